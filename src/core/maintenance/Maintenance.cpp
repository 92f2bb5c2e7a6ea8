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
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <future>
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

// Opens a file that claims to be a shop database, telling apart in its refusal a file of another
// kind or key, one without the shop's tables and a damaged one.
void openCandidate(Connection& candidate, const std::string& file) {
    try {
        candidate.open(file, Connection::FixedKey, Connection::Use::Unlocked);
    } catch (const DbError& e) {
        const int code = e.error().code & 0xff;
        throw RefusalError(code == SQLITE_NOTADB && e.error().detail.find("不是本系统") != std::string::npos
                               ? NoTablesText
                           : code == SQLITE_CORRUPT ? DamagedText
                                                    : NotOursText,
                           e.error().detail);
    }
}

// Empty when the HMAC of every page of `file` is right, else the first fault.
std::string pageSignatureFault(const std::string& file) {
    Connection c;
    c.open(file, Connection::FixedKey, Connection::Use::Unlocked);
    const Value fault = c.scalar("pragma cipher_integrity_check");
    return valueIsNull(fault) ? std::string() : valueText(fault);
}

// A page cache as large as the file, up to a quarter of the memory (above that the check decrypts
// the pages in use twice, which is slower but as sure).
int64_t checkCacheKiB(const std::string& file) {
    const int64_t fileKiB = int64_t(fs::file_size(file) >> 10) + 1024;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const int64_t quarterKiB = pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize / 4 / 1024 : 0;
    return std::max<int64_t>(2048, std::min(fileKiB, quarterKiB));
}

// What tells a file changed: replaced, written or cut between two looks at it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        failIo("无法读取文件", path);
    }
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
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
        openCandidate(candidate, file);
        for (const char* table : {"Bookinfo", "Readerinfo", "Borrowinfo", "DetailBorrow", "SystemUser",
                                  "UserModule", "ModuleTable", "TableStructure", "AcctInfo", "BillType"}) {
            if (!candidate.hasTable(table)) {
                throw RefusalError(NoTablesText, table);
            }
        }
        // Every page of the file is looked at, and each one read is decrypted and its HMAC proved
        // (a page changed, or of another file). The quick check walks every B-tree and reads every
        // page in use (a file cut short, pages missing or used twice), but not the free pages: when
        // there are any, the cipher's own check proves every page's HMAC on a second connection,
        // beside it on the other core. The engine's full check would also look each index entry up
        // in its table: several times the time on a large file (bench/README.md), for a fault that
        // needs pages each whole and signed yet written at different moments.
        std::string verdict;
        try {
            const int64_t pageSize = valueInt(candidate.scalar("pragma page_size"));
            const int64_t pages = valueInt(candidate.scalar("pragma page_count"));
            if (pageSize <= 0 || int64_t(fs::file_size(file)) < pages * pageSize) {
                throw RefusalError(DamagedText, "文件比它的页数短：" + file);
            }
            std::future<std::string> freePages;
            if (valueInt(candidate.scalar("pragma freelist_count")) > 0) {
                freePages = std::async(std::launch::async, [&file] { return pageSignatureFault(file); });
            }
            // Each page decrypted once: the quick check reads every table's rows again after its
            // walk, which finds them in the cache (filled only as far as pages are read).
            candidate.exec("pragma cache_size = -" + std::to_string(checkCacheKiB(file)));
            {
                TickWhileRunning ticking(candidate, ticker);
                verdict = valueText(candidate.scalar("pragma quick_check(1)"));
            }
            if (freePages.valid()) {
                while (freePages.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                    ticker.tick();
                }
                const std::string fault = freePages.get();
                if (verdict == "ok" && !fault.empty()) {
                    verdict = fault;
                }
            }
        } catch (const RefusalError&) {
            throw;
        } catch (const DbError& e) {
            throw RefusalError(DamagedText, e.error().detail);
        }
        if (verdict != "ok") {
            throw RefusalError(DamagedText, verdict);
        }
        ticker(100);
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
        // The check reads the backup itself: beside an unfinished write's journal the engine would
        // first roll it back, changing the user's file; such a file is no whole backup anyway.
        if (fs::file_size(backup + "-journal", ec) > 0 && !ec) {
            throw RefusalError(DamagedText, backup + "-journal");
        }
        // The copy is disk work and the check CPU work: the backup is copied beside the database
        // and written to disk on another thread while this one checks it. A backup changed
        // meanwhile cannot slip in: the copy is used only when the file is the same before and after.
        const FileStamp before = stampOf(backup);
        const Fd copy(temp, NewFile);
        auto copying = std::async(std::launch::async, [&] {
            const Progress none;
            Ticker quiet(none);
            copyFile(Fd(backup, O_RDONLY), backup, copy, temp, quiet, 0, 0);
            syncFd(copy, temp);
        });
        const Result<void> checked = CheckDatabaseFile(backup, [&](int p) { ticker(5 + p * 85 / 100); });
        while (copying.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            ticker.tick();
        }
        std::exception_ptr copyFailed;
        try {
            copying.get();
        } catch (...) {
            copyFailed = std::current_exception();
        }
        throwIfFailed(checked);
        if (copyFailed) {
            std::rethrow_exception(copyFailed);
        }
        if (!(stampOf(backup) == before)) {
            throw RefusalError("备份文件在恢复过程中被改动，请重试。");
        }
        pauseHook("copied");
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
            // The quick search's index goes with its table in one step, not an entry at a time.
            ClearWithSearchIndex(conn, SearchIndex::Books);
            clear({"Bookposi", "Bookpub"});
            ticker(40);
            clear({"BookReject", "BookRemark", "BookShort", "Booksupplier", "Borrowinfo", "DetailBorrow",
                   "BookIn", "DetailIn", "BookOut", "DetailOut"});
            ClearWithSearchIndex(conn, SearchIndex::Readers);
            clear({"ReaderAddr"});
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
