#include "UseLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace shop {

UseLock::~UseLock() {
    release();
}

UseLock::UseLock(UseLock&& o) noexcept : m_fd(o.m_fd) {
    o.m_fd = -1;
}

UseLock& UseLock::operator=(UseLock&& o) noexcept {
    if (this != &o) {
        release();
        m_fd = o.m_fd;
        o.m_fd = -1;
    }
    return *this;
}

std::string UseLock::LockFileOf(const std::string& databasePath) {
    return databasePath + ".lock";
}

UseLock::Outcome UseLock::acquire(const std::string& databasePath, Mode mode) {
    release();
    // A file of its own, not the database: closing any descriptor of the database would drop the
    // engine's record locks on it in this process.
    const int fd = ::open(LockFileOf(databasePath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return Outcome::NoLockFile;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return Outcome::InUse;
    }
    m_fd = fd;
    return Outcome::Held;
}

void UseLock::release() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace shop
