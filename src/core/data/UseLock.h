#pragma once

#include <string>

namespace shop {

// Who works on a database file. Every program holds a shared lock on a small file beside the
// database ("<database>.lock") for as long as its connection is open; maintenance takes it alone
// before it replaces the file. The engine's own locks show a program only while it reads or
// writes, this one also shows a program that merely has the file open. The lock file stays:
// removing it would let two holders lock two different files.
class UseLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class Outcome { Held, InUse, NoLockFile };

    UseLock() = default;
    ~UseLock();
    UseLock(UseLock&& o) noexcept;
    UseLock& operator=(UseLock&& o) noexcept;
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;

    static std::string LockFileOf(const std::string& databasePath);

    // Never waits: InUse when another holder's lock conflicts, NoLockFile when the lock file cannot
    // be made (a read-only folder).
    Outcome acquire(const std::string& databasePath, Mode mode);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace shop
