#include "Maintenance.h"

#include "bills/Return.h"
#include "data/Connection.h"
#include "data/SearchIndex.h"
#include "data/UnitOfWork.h"
#include "data/UseLock.h"
#include "data/Value.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace shop {

namespace fs = std::filesystem;

namespace {

const char* const InUseText = "数据库正被其他程序或窗口使用，请关闭后再试。";
const char* const NotOursText = "所选文件不是本系统的数据文件（无法用本系统的密码打开）。";
const char* const NoTablesText = "所选文件不是本系统的数据文件（缺少本系统的数据表）。";
const char* const DamagedText = "所选文件已损坏，不能使用。";

// Passes progress on, and between two values keeps telling the caller the current one while a
// long statement runs (through the engine's progress handler), at most every 50 ms.
class Ticker {
public:
    explicit Ticker(const Progress& progress) : m_progress(progress) {}
    void operator()(int percent) {
        m_percent = percent;
        m_last = std::chrono::steady_clock::now();
        if (m_progress) {
            m_progress(percent);
        }
    }
    void tick() {
        const auto now = std::chrono::steady_clock::now();
        if (m_progress && now - m_last >= std::chrono::milliseconds(50)) {
            m_last = now;
            m_progress(m_percent);
        }
    }
    int percent() const { return m_percent; }

private:
    const Progress& m_progress;
    int m_percent = 0;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

// Ticks while the engine works on `conn`, for as long as it lives.
class TickWhileRunning {
public:
    TickWhileRunning(Connection& conn, Ticker& ticker) : m_db(conn.handle()) {
        sqlite3_progress_handler(
            m_db, 20000,
            [](void* t) {
                static_cast<Ticker*>(t)->tick();
                return 0;
            },
            &ticker);
    }
    ~TickWhileRunning() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    TickWhileRunning(const TickWhileRunning&) = delete;
    TickWhileRunning& operator=(const TickWhileRunning&) = delete;

private:
    sqlite3* m_db;
};

// Tests stop the process here to kill it at a chosen step (SHOP_MAINTENANCE_PAUSE_AT=<step>).
void pauseHook(const char* step) {
    const char* at = std::getenv("SHOP_MAINTENANCE_PAUSE_AT");
    if (at && std::strcmp(at, step) == 0) {
        std::raise(SIGSTOP);
    }
}

[[noreturn]] void failIo(const std::string& what, const std::string& path) {
    throw DbError(what, path + ": " + std::strerror(errno), errno);
}

class Fd {
public:
    Fd(const std::string& path, int flags) : m_fd(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd;
};

constexpr int NewFile = O_WRONLY | O_CREAT | O_TRUNC;

void syncFd(const Fd& fd, const std::string& path) {
    if (!fd.ok() || ::fsync(fd.get()) != 0) {
        failIo("写入磁盘失败", path);
    }
}

void syncFile(const std::string& path) {
    syncFd(Fd(path, O_RDONLY), path);
}

// A rename is only durable once the folder holding it is synced.
void syncFolderOf(const std::string& path) {
    const std::string folder =
        fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().string();
    Fd fd(folder, O_RDONLY | O_DIRECTORY);
    if (!fd.ok() || ::fsync(fd.get()) != 0) {
        failIo("写入磁盘失败", folder);
    }
}

void replaceWith(const std::string& complete, const std::string& target) {
    if (std::rename(complete.c_str(), target.c_str()) != 0) {
        failIo("文件替换失败", target);
    }
}

// Copies the open file `in` (named `from`) into the new file `out` (named `to`); progress runs
// from `first` to `last`. The disk starts writing each piece as soon as it is copied, so the
// caller's sync of `out` (which must follow) finds little left to wait for.
void copyFile(const Fd& in, const std::string& from, const Fd& out, const std::string& to, Ticker& ticker,
              int first, int last) {
    if (!in.ok()) {
        failIo("无法读取文件", from);
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) {
        failIo("无法读取文件", from);
    }
    if (!out.ok()) {
        failIo("无法写入文件", to);
    }
    const off_t size = st.st_size;
    constexpr size_t Chunk = size_t(32) << 20;
    off_t done = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    while (done < size) {
        const size_t want = size_t(std::min<off_t>(off_t(Chunk), size - done));
        ssize_t n = -1;
        if (kernelCopy) {
            n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, want, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            buffer.resize(Chunk);
            n = ::read(in.get(), buffer.data(), want);
            for (ssize_t written = 0; n > 0 && written < n;) {
                const ssize_t w = ::write(out.get(), buffer.data() + written, size_t(n - written));
                if (w < 0 && errno != EINTR) {
                    failIo("无法写入文件", to);
                }
                written += std::max<ssize_t>(w, 0);
            }
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failIo("文件复制失败", to);
        }
        if (n == 0) {
            break; // the source shrank meanwhile: the check that follows refuses the copy
        }
        // Only a hint: where the kernel cannot, the sync afterwards writes it all.
        (void)::sync_file_range(out.get(), done, n, SYNC_FILE_RANGE_WRITE);
        done += n;
        ticker(first + int((last - first) * double(done) / double(size)));
    }
}

void removeIfThere(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// What a failed or killed run may have left beside the database; never in the way of the next.
void removeTemporaries(const std::string& temp) {
    removeIfThere(temp);
    removeIfThere(temp + "-journal");
}

std::string tempPathBeside(const std::string& dbPath) {
    return (fs::path(dbPath).parent_path() / TempDatabaseName).string();
}

// The program's connection closed, no other program or connection on the file, and the engine's
// exclusive lock held by a handle of our own for as long as `body` runs. The program's connection
// is opened again afterwards whatever happened.
template <typename Body>
Result<void> WithSoleUse(Connection& conn, const std::string& dbPath, const std::string& failure,
                         Body&& body) {
    conn.close();
    Result<void> result = guarded(
        [&] {
            UseLock lock;
            if (lock.acquire(dbPath, UseLock::Mode::Exclusive) != UseLock::Outcome::Held) {
                throw RefusalError(InUseText);
            }
            Connection sole;
            sole.open(dbPath, Connection::FixedKey, Connection::Use::Unlocked);
            // A program of another kind that reads or writes right now holds the engine's lock;
            // kept from here to the end, nobody starts meanwhile.
            sqlite3_busy_timeout(sole.handle(), 300);
            sole.exec("pragma locking_mode = EXCLUSIVE");
            try {
                sole.exec("begin exclusive");
                sole.exec("commit");
            } catch (const DbError&) {
                throw RefusalError(InUseText);
            }
            const std::string temp = tempPathBeside(dbPath);
            removeTemporaries(temp);
            try {
                body(sole, temp);
            } catch (...) {
                removeTemporaries(temp);
                throw;
            }
        },
        failure);
    // The lock is gone with the scope above; the connection comes back to the file now in place.
    const Result<void> reopened = guarded([&] { conn.open(dbPath); }, "数据库无法重新打开");
    if (result && !reopened) {
        return reopened;
    }
    return result;
}

} // namespace

std::string BackupFileName(const Date& computerDate) {
    return "Bck" + computerDate.toYyyyMmDd() + ".KXB";
}

Result<void> CheckDatabaseFile(const std::string& file, const Progress& progress) {
    Ticker ticker(progress);
    return guarded([&] {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            throw RefusalError("文件不存在：" + file);
        }
        Connection candidate;
        try {
            candidate.open(file, Connection::FixedKey, Connection::Use::Unlocked);
        } catch (const DbError& e) {
            const int code = e.error().code & 0xff;
            throw RefusalError(code == SQLITE_NOTADB &&
                                       e.error().detail.find("不是本系统") != std::string::npos
                                   ? NoTablesText
                               : code == SQLITE_CORRUPT ? DamagedText
                                                        : NotOursText,
                               e.error().detail);
        }
        for (const char* table : {"Bookinfo", "Readerinfo", "Borrowinfo", "DetailBorrow", "SystemUser",
                                  "UserModule", "ModuleTable", "TableStructure", "AcctInfo", "BillType"}) {
            if (!candidate.hasTable(table)) {
                throw RefusalError(NoTablesText, table);
            }
        }
        TickWhileRunning ticking(candidate, ticker);
        // Every page's HMAC (a page changed, cut or from another file), then every B-tree's structure
        // and every page's use (a file cut short, pages missing or used twice). The engine's full
        // check would also look each index entry up in its table: several times the time on a
        // large file (bench/README.md), for a fault that needs pages each whole and signed yet
        // written at different moments, which the backup's copy under the read lock never is.
        std::string verdict;
        try {
            // Silent when every page is sound; otherwise a row per fault.
            const Value pageFault = candidate.scalar("pragma cipher_integrity_check");
            verdict = valueIsNull(pageFault) ? valueText(candidate.scalar("pragma quick_check(1)"))
                                             : valueText(pageFault);
        } catch (const DbError& e) {
            throw RefusalError(DamagedText, e.error().detail);
        }
        if (verdict != "ok") {
            throw RefusalError(DamagedText, verdict);
        }
    });
}

Result<void> BackupDatabase(Connection& conn, const std::string& target, const Progress& progress) {
    Ticker ticker(progress);
    const std::string part = target + ".part";
    auto result = guarded(
        [&] {
            ticker(0);
            // A NUL would cut the name short; a name longer than the file system takes fails later
            // with the system's own English text.
            if (target.find('\0') != std::string::npos || target.size() >= PATH_MAX ||
                fs::path(target).filename().string().size() > NAME_MAX) {
                throw RefusalError("备份文件名不正确，请另选文件。");
            }
            std::error_code ec;
            if (fs::equivalent(target, conn.path(), ec)) {
                // Renaming a copy over the open database would cut the program off from it.
                throw RefusalError("不能备份到数据库文件本身，请另选文件。");
            }
            removeIfThere(part);
            // A byte copy of the encrypted file taken inside a read transaction: the engine's shared
            // lock keeps every writer out until the copy is complete (the journal mode is DELETE, so
            // the file alone holds all committed data). The descriptor is closed only after the
            // transaction ends: closing a descriptor of the database drops this process's locks.
            const Fd source(conn.path(), O_RDONLY);
            const Fd copy(part, NewFile);
            {
                conn.exec("begin");
                struct EndRead {
                    Connection& c;
                    ~EndRead() {
                        try {
                            c.exec("rollback");
                        } catch (...) {
                            // Nothing was written; the engine ends the read on its own at close.
                        }
                    }
                } endRead{conn};
                conn.scalar("select count(*) from sqlite_master");
                copyFile(source, conn.path(), copy, part, ticker, 0, 95);
            }
            // Writers wait no longer than the copy: the copy is complete, only the disk is behind.
            syncFd(copy, part);
            replaceWith(part, target);
            syncFolderOf(target);
            ticker(100);
        },
        "备份不成功！");
    if (!result) {
        removeIfThere(part);
    }
    return result;
}

Result<void> RestoreDatabase(Connection& conn, const std::string& dbPath, const std::string& backup,
                             const Progress& progress) {
    Ticker ticker(progress);
    return WithSoleUse(conn, dbPath, "恢复不成功！", [&](Connection&, const std::string& temp) {
        ticker(5);
        std::error_code ec;
        if (!fs::is_regular_file(backup, ec)) {
            throw RefusalError("备份文件不存在：" + backup);
        }
        // The copy is what gets checked and renamed: a backup file changed meanwhile cannot slip in.
        const Fd copy(temp, NewFile);
        copyFile(Fd(backup, O_RDONLY), backup, copy, temp, ticker, 5, 40);
        pauseHook("copied");
        // The check reads the copy while the disk is still writing it; the sync then waits for
        // whatever is left, before the rename makes the copy the database.
        throwIfFailed(CheckDatabaseFile(temp, [&](int p) { ticker(40 + p * 50 / 100); }));
        syncFd(copy, temp);
        ticker(95);
        pauseHook("replace");
        replaceWith(temp, dbPath);
        pauseHook("replaced");
        syncFolderOf(dbPath);
        ticker(100);
    });
}

Result<void> RepairDatabase(Connection& conn, const std::string& dbPath, const Progress& progress) {
    Ticker ticker(progress);
    return WithSoleUse(conn, dbPath, "数据整理出错！", [&](Connection& sole, const std::string& temp) {
        ticker(20);
        {
            TickWhileRunning ticking(sole, ticker);
            sole.exec("vacuum into ?1", {temp});
        }
        RebuildSearchIndexes(temp, [&] { ticker.tick(); });
        ticker(60);
        throwIfFailed(CheckDatabaseFile(temp, [&](int p) { ticker(60 + p * 35 / 100); }));
        syncFile(temp); // as in restore: after the check, which reads while the disk writes
        ticker(95);
        replaceWith(temp, dbPath);
        syncFolderOf(dbPath);
        ticker(100);
    });
}

Date DefaultClearDate(const Date& businessDate) {
    return businessDate.addDays(-int(businessDate.day()));
}

Result<void> ClearData(Connection& conn, ClearScope scope, const Date& upTo, const Progress& progress) {
    Ticker ticker(progress);
    ticker(0);
    auto clear = [&conn](std::initializer_list<const char*> tables) {
        for (const char* table : tables) {
            conn.exec(std::string("delete from ") + table);
        }
    };
    auto result = InTransaction(conn, "清理不成功!", [&](Transaction&) {
        TickWhileRunning ticking(conn, ticker);
        switch (scope) {
        case ClearScope::Everything:
            ticker(20);
            clear({"Bookinfo", "Bookposi", "Bookpub"});
            ticker(40);
            clear({"BookReject", "BookRemark", "BookShort", "Booksupplier", "Borrowinfo", "DetailBorrow",
                   "BookIn", "DetailIn", "BookOut", "DetailOut", "Readerinfo", "ReaderAddr"});
            ticker(60);
            clear(
                {"ReaderAdd", "ReaderRemark", "ReaderPrice", "SupplierPrice", "ReaderType", "Type", "Types"});
            break;
        case ClearScope::BusinessOnly:
            ticker(40);
            clear({"Borrowinfo", "DetailBorrow", "BookIn", "DetailIn", "BookOut", "DetailOut", "ReaderPrice",
                   "SupplierPrice"});
            break;
        case ClearScope::UpToDate: {
            ticker(40);
            const std::string d = upTo.toString();
            // Lines first, while their headers still say which bills go.
            conn.exec("delete from DetailBorrow where Billno in "
                      "(select BillNo from Borrowinfo where State = ?1 and ReturnDate <= ?2)",
                      {"已还", d});
            conn.exec("delete from Borrowinfo where State = ?1 and ReturnDate <= ?2", {"已还", d});
            conn.exec("delete from DetailIn where Billno in (select BillNo from BookIn where Dates <= ?1)",
                      {d});
            conn.exec("delete from BookIn where Dates <= ?1", {d});
            conn.exec("delete from DetailOut where Billno in (select BillNo from BookOut where Dates <= ?1)",
                      {d});
            conn.exec("delete from BookOut where Dates <= ?1", {d});
            break;
        }
        }
        RemoveStrayReturnEvents(conn);
    });
    if (result) {
        ticker(100);
    }
    return result;
}

} // namespace shop
