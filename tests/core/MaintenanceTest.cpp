/*
 * Tests backup, restore, repair and data clearing against a real database file in a temporary
 * directory. Restore and repair must refuse while another process holds the file, and must refuse
 * backups that are damaged, foreign, beside an unfinished journal or rewritten during the restore.
 * When a process is killed at a named step, the file must still open whole as either the old or
 * the new database. OtherProcess forks a child that holds the database until the object is
 * destroyed. A second fork sets SHOP_MAINTENANCE_PAUSE_AT so the restore stops itself and the
 * parent can kill it there. The tests compare raw file bytes and the exact set of files left in
 * the directory; ClearDataTest seeds bills and rentals on both sides of one clearing date.
 */
#include "TestDb.h"

#include "data/Value.h"
#include "maintenance/Maintenance.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace shop;
using namespace shop::test;
namespace fs = std::filesystem;

namespace {

// Restore and repair must both give this message whenever another program holds the database.
const std::string InUse = "数据库正被其他程序或窗口使用，请关闭后再试。";

// Reads the whole file as raw bytes, so a database and its backup can be compared byte for byte.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Lists plain file names, so leftovers() can compare what a run left behind against an exact set.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// Another program on the database: a child process that opens it and waits until it is killed.
class OtherProcess {
public:
    // The two holders differ: OpenConnection opens the database as the program does, while
    // ReadTransaction takes no use lock but stays in the middle of a read. Each test runs against
    // both.
    enum class Holds { OpenConnection, ReadTransaction };

    OtherProcess(const std::string& dbPath, Holds holds) {
        // The pipe lets the child report that it holds the database. The parent blocks on the
        // pipe, so no check runs before the other program is in place.
        int fds[2];
        if (::pipe(fds) != 0) {
            throw std::runtime_error("pipe");
        }
        m_pid = ::fork();
        // In the child, any exception ends the process through _exit(1), which skips the
        // destructors and exit handlers copied from the test process. When it exits, its write end
        // closes and the parent's read sees end of file.
        if (m_pid == 0) {
            ::close(fds[0]);
            try {
                Connection c;
                if (holds == Holds::OpenConnection) {
                    c.open(dbPath);
                } else {
                    // A program of another kind: no use lock, but in the middle of reading.
                    c.open(dbPath, Connection::FixedKey, Connection::Use::Unlocked);
                    // A plain begin takes no lock on its own. The select that follows is what
                    // leaves the transaction holding a read on the file.
                    c.exec("begin");
                    c.scalar("select count(*) from Bookinfo");
                }
                (void)!::write(fds[1], "r", 1);
                // After signalling, the child sleeps until the destructor's SIGKILL. pause() can
                // return after a caught signal, hence the loop.
                for (;;) {
                    ::pause();
                }
            } catch (...) {
                ::_exit(1);
            }
        }
        ::close(fds[1]);
        // The parent closed its own write end first. If the child dies before writing, read()
        // therefore returns 0 instead of blocking for ever.
        char ready = 0;
        if (::read(fds[0], &ready, 1) != 1) {
            ::close(fds[0]);
            throw std::runtime_error("the other process did not open the database");
        }
        ::close(fds[0]);
    }
    // Kills and reaps the child, which ends its hold on the database before the next case and
    // leaves no zombie process.
    ~OtherProcess() {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    // Copying is deleted so that only one object kills and waits on the child.
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

private:
    pid_t m_pid = -1;
};

class MaintenanceTest : public DbTest {
protected:
    int64_t count(const char* sql) { return valueInt(db.scalar(sql)); }
    std::string backupPath() const { return m_dir.file("Bck20060305.KXB"); }
    // The scratch copy that restore and repair work through; several tests require that it no
    // longer exists afterwards.
    std::string tempPath() const { return m_dir.file("DBtmp.mdb"); }
    void addMember(const char* code) {
        db.exec("insert into Readerinfo (Code, Name) values (?, '王芳')", {code});
    }
    // What a run may leave beside the database, besides the database and its lock file.
    std::set<std::string> leftovers() {
        // Files a run may keep are erased from the listing, so any temporary copy or journal left
        // behind makes the set non-empty.
        std::set<std::string> names = filesIn(m_dir.path());
        names.erase("Database.mdb");
        names.erase("Database.mdb.lock");
        names.erase("Bck20060305.KXB");
        return names;
    }
    // Opens the file with the fixed key and no use lock, and requires the full integrity_check to
    // answer "ok".
    void expectSound(const std::string& path) {
        Connection c;
        ASSERT_NO_THROW(c.open(path, Connection::FixedKey, Connection::Use::Unlocked));
        EXPECT_EQ(valueText(c.scalar("pragma integrity_check")), "ok");
    }
};

TEST_F(MaintenanceTest, RestoreBringsBackExactlyTheBackupAndLeavesNothingBehind) {
    // M1 exists in the backup's data, while M2 and the AcctInfo row are added only after it. The
    // row counts after the restore therefore show which state came back.
    addMember("M1");
    std::vector<int> seen;
    // The backup reports progress from 0 to 100 while the program's connection stays open.
    ASSERT_TRUE(BackupDatabase(db, backupPath(), [&](int p) { seen.push_back(p); }));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(db.isOpen()); // taken while the program works on
    const std::string backedUp = bytesOf(backupPath());
    EXPECT_EQ(backedUp, bytesOf(dbPath()));

    addMember("M2");
    db.exec("delete from Readerinfo where Code = 'M1'");
    db.exec("insert into AcctInfo (CorpName) values ('新店名')");
    seen.clear();
    // Restore receives the program's connection and must leave it open on the restored file.
    auto restored = RestoreDatabase(db, dbPath(), backupPath(), [&](int p) { seen.push_back(p); });
    ASSERT_TRUE(restored) << restored.error().display();
    // Progress never goes backwards during a restore.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);

    ASSERT_TRUE(db.isOpen()); // the program's connection is back, on the restored file
    EXPECT_EQ(count("select count(*) from Readerinfo where Code = 'M1'"), 1);
    EXPECT_EQ(count("select count(*) from Readerinfo where Code = 'M2'"), 0);
    EXPECT_EQ(count("select count(*) from AcctInfo"), 0);
    // The connection is closed first so the file's bytes can be compared exactly with the
    // backup's.
    db.close();
    EXPECT_EQ(bytesOf(dbPath()), backedUp);
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}

TEST_F(MaintenanceTest, ABackupReplacesAnOlderFileAndNeverTheDatabaseItself) {
    { std::ofstream(backupPath()) << "an older backup"; }
    ASSERT_TRUE(BackupDatabase(db, backupPath()));
    EXPECT_EQ(bytesOf(backupPath()), bytesOf(dbPath()));

    const std::string before = bytesOf(dbPath());
    // Backing up onto the database's own path counts as a refusal, not a failure, and the file
    // stays byte-identical.
    auto self = BackupDatabase(db, dbPath());
    ASSERT_FALSE(self);
    EXPECT_TRUE(self.error().isRefusal());
    EXPECT_EQ(bytesOf(dbPath()), before);
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}

TEST_F(MaintenanceTest, RestoreAndRepairAreRefusedWhileAnotherProgramHoldsTheDatabase) {
    ASSERT_TRUE(BackupDatabase(db, backupPath()));
    // The backup lacks M9, so any restore that went through would remove it; M9's presence shows
    // the database was left alone.
    addMember("M9"); // the backup differs from the database
    const std::string before = bytesOf(dbPath());
    // Each kind of holder is tried with both restore and repair. The child lives for one outer
    // iteration, and its destructor frees the database before the next one.
    for (auto holds : {OtherProcess::Holds::OpenConnection, OtherProcess::Holds::ReadTransaction}) {
        SCOPED_TRACE(holds == OtherProcess::Holds::OpenConnection ? "an idle program" : "a reading program");
        OtherProcess other(dbPath(), holds);
        for (bool repair : {false, true}) {
            auto r = repair ? RepairDatabase(db, dbPath()) : RestoreDatabase(db, dbPath(), backupPath());
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message, InUse);
            ASSERT_TRUE(db.isOpen());
            EXPECT_EQ(count("select count(*) from Readerinfo where Code = 'M9'"), 1);
            EXPECT_EQ(bytesOf(dbPath()), before);
            // No temporary copy may exist, so the refusal came before anything was written.
            EXPECT_FALSE(fs::exists(tempPath()));
        }
    }
    // Once the other program is gone both go through.
    ASSERT_TRUE(RepairDatabase(db, dbPath()));
    ASSERT_TRUE(RestoreDatabase(db, dbPath(), backupPath()));
    // Repair keeps M9, and the restore that follows brings back the backup without it.
    EXPECT_EQ(count("select count(*) from Readerinfo where Code = 'M9'"), 0);
}

TEST_F(MaintenanceTest, ABackupThatIsNotSoundIsRefusedAndTheDatabaseIsUntouched) {
    ASSERT_TRUE(BackupDatabase(db, backupPath()));
    const std::string good = bytesOf(backupPath());
    // Truncates the file and writes the given bytes, to plant each damaged or foreign backup.
    auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    // Three foreign databases are built: one unencrypted, one under another key but with the
    // shop's table names, and one under the program's key without the shop's tables. Each must
    // draw its own refusal message.
    const std::string plainDb = m_dir.file("plain.db");
    {
        Connection c;
        c.create(plainDb, ""); // an unencrypted database of some other program
        c.execScript("create table Notes (Text text); insert into Notes values ('x');");
    }
    const std::string otherKey = m_dir.file("otherkey.db");
    {
        Connection c;
        c.create(otherKey, "another key");
        c.execScript("create table Bookinfo (Code text); create table SystemUser (UseCode text);"
                     "create table AcctInfo (CorpName text);");
    }
    const std::string ourKeyNoTables = m_dir.file("ours.db");
    {
        Connection c;
        c.create(ourKeyNoTables);
        c.execScript("create table Notes (Text text);");
    }
    fs::remove(plainDb + ".lock");
    fs::remove(otherKey + ".lock");
    fs::remove(ourKeyNoTables + ".lock");

    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Three messages are expected: one for a damaged file, one for a file the program's key cannot
    // open, and one for a file that opens but lacks the shop's tables. A text file falls in the
    // second group and an empty file in the third. The overwritten case replaces bytes 8192 to
    // 12287 with 'x' and keeps the file length.
    const Case cases[] = {
        {"cut in half", good.substr(0, good.size() / 2), "所选文件已损坏，不能使用。"},
        {"cut short by one page", good.substr(0, good.size() - 4096), "所选文件已损坏，不能使用。"},
        {"a page overwritten", good.substr(0, 8192) + std::string(4096, 'x') + good.substr(12288),
         "所选文件已损坏，不能使用。"},
        {"another program's database", bytesOf(plainDb),
         "所选文件不是本系统的数据文件（无法用本系统的密码打开）。"},
        {"a shop database under another key", bytesOf(otherKey),
         "所选文件不是本系统的数据文件（无法用本系统的密码打开）。"},
        {"our key but not the shop's tables", bytesOf(ourKeyNoTables),
         "所选文件不是本系统的数据文件（缺少本系统的数据表）。"},
        {"a text file", "Bck file", "所选文件不是本系统的数据文件（无法用本系统的密码打开）。"},
        {"an empty file", "", "所选文件不是本系统的数据文件（缺少本系统的数据表）。"},
    };
    // M9 is added after the backup was taken, so any restore that went through would lose it.
    addMember("M9");
    const std::string before = bytesOf(dbPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(backupPath(), c.bytes);
        auto r = RestoreDatabase(db, dbPath(), backupPath());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, c.message);
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(count("select count(*) from Readerinfo where Code = 'M9'"), 1);
        EXPECT_EQ(bytesOf(dbPath()), before);
        EXPECT_FALSE(fs::exists(tempPath()));
    }
    // A backup path that does not exist is refused with a message naming that path.
    auto missing = RestoreDatabase(db, dbPath(), m_dir.file("none.KXB"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "备份文件不存在：" + m_dir.file("none.KXB"));
    EXPECT_EQ(bytesOf(dbPath()), before);
}

// The quick check reads only the pages in use: a backup whose free page is damaged is refused too,
// and so is one changed while the restore reads it.
TEST_F(MaintenanceTest, ADamagedFreePageAndABackupChangedMeanwhileAreRefused) {
    // The pages a dropped table held at the end of the file are free, one of them (the first
    // freed) the free list's own page, which the quick check reads; the damage goes to another.
    const int64_t pagesBefore = count("pragma page_count");
    db.execScript(
        "create table Filler (x); insert into Filler select randomblob(3000) from"
        " (with recursive n(i) as (select 1 union all select i + 1 from n where i < 40) select i from n);"
        " drop table Filler;");
    // Pages are numbered from 1, and Filler's pages lie between the old and new page counts. The
    // midpoint plus one picks a page well inside them: with 10 pages before and 60 after, page 36
    // is damaged.
    const int64_t freePage = (pagesBefore + count("pragma page_count")) / 2 + 1;
    // The dropped table must have left more than 20 free pages, so the chosen page is one of them.
    ASSERT_GT(count("pragma freelist_count"), 20);
    ASSERT_TRUE(BackupDatabase(db, backupPath()));
    const int64_t pageSize = count("pragma page_size");
    std::string bytes = bytesOf(backupPath());
    // A page starts at (page - 1) times the page size; page 36 with 4096-byte pages starts at byte
    // 143360. The page is replaced by as many 'x' bytes, keeping the file length.
    bytes.replace(size_t((freePage - 1) * pageSize), size_t(pageSize), size_t(pageSize), 'x');
    { std::ofstream(backupPath(), std::ios::binary | std::ios::trunc) << bytes; }
    {
        Connection damaged;
        damaged.open(backupPath(), Connection::FixedKey, Connection::Use::Unlocked);
        EXPECT_EQ(valueText(damaged.scalar("pragma quick_check")), "ok"); // blind to it
    }
    // Opening the damaged backup can leave a lock file beside it; it is removed so leftovers()
    // sees only the expected files.
    fs::remove(backupPath() + ".lock");

    addMember("M9");
    const std::string before = bytesOf(dbPath());
    // Every refusal must keep the program's connection open, leave the database's bytes unchanged
    // and leave no extra file.
    auto expectRefused = [&](const Result<void>& r, const std::string& message) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, message);
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(bytesOf(dbPath()), before);
        EXPECT_EQ(leftovers(), std::set<std::string>{});
    };
    expectRefused(RestoreDatabase(db, dbPath(), backupPath()), "所选文件已损坏，不能使用。");

    // A sound backup beside the journal of a write never finished: not whole, and left as it is.
    ASSERT_TRUE(BackupDatabase(db, backupPath()));
    const std::string good = bytesOf(backupPath());
    { std::ofstream(backupPath() + "-journal") << "unfinished"; }
    auto beside = RestoreDatabase(db, dbPath(), backupPath());
    ASSERT_FALSE(beside);
    EXPECT_EQ(beside.error().message, "所选文件已损坏，不能使用。");
    // The backup's bytes must stay exactly as written, so the refusal leaves both the file and its
    // planted journal alone.
    EXPECT_EQ(bytesOf(backupPath()), good);
    fs::remove(backupPath() + "-journal");

    // A sound backup, written again (the same bytes) while it is being checked.
    db.exec("delete from Readerinfo where Code = 'M9'");
    const std::string beforeChange = bytesOf(dbPath());
    bool written = false;
    // Once progress passes 5, the callback rewrites the backup a single time with identical bytes.
    // The test still expects a refusal even though the content did not change.
    auto r = RestoreDatabase(db, dbPath(), backupPath(), [&](int p) {
        if (p > 5 && !written) {
            written = true;
            std::ofstream(backupPath(), std::ios::binary | std::ios::trunc) << good;
        }
    });
    // written guards against progress never passing 5, which would make the refusal check
    // meaningless.
    ASSERT_TRUE(written);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "备份文件在恢复过程中被改动，请重试。");
    EXPECT_EQ(bytesOf(dbPath()), beforeChange);
    EXPECT_EQ(leftovers(), std::set<std::string>{});
    // With nothing touching the backup, the same restore goes through and brings back M9, which
    // the backup holds.
    ASSERT_TRUE(RestoreDatabase(db, dbPath(), backupPath()));
    EXPECT_EQ(count("select count(*) from Readerinfo where Code = 'M9'"), 1);
}

// A power cut or a kill while the database is being replaced: the child stops itself at the step,
// is killed there, and the file must open whole, as the old or the new database.
TEST_F(MaintenanceTest, AKillDuringARestoreLeavesOneWholeDatabase) {
    // OLD exists only in the backup and NEW only in the database after it, so the two counts show
    // which version survived the kill.
    addMember("OLD");
    ASSERT_TRUE(BackupDatabase(db, backupPath()));
    db.exec("delete from Readerinfo where Code = 'OLD'");
    addMember("NEW");
    const std::string afterBackup = bytesOf(dbPath());
    struct Case {
        const char* step;
        bool restored;
    };
    // Killed at "copied" or "replace", the old database must survive; killed at "replaced", the
    // backup's data must.
    for (const Case& c : {Case{"copied", false}, Case{"replace", false}, Case{"replaced", true}}) {
        SCOPED_TRACE(c.step);
        // The test's connection is closed before the file is overwritten with the newer bytes, and
        // reopened after each check.
        db.close();
        {
            // The restored one is put back to the newer data for the next case.
            std::ofstream(dbPath(), std::ios::binary | std::ios::trunc) << afterBackup;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("SHOP_MAINTENANCE_PAUSE_AT", c.step, 1);
            Connection program;
            program.open(dbPath());
            (void)RestoreDatabase(program, dbPath(), backupPath());
            ::_exit(3); // only when the step never came
        }
        int status = 0;
        // WUNTRACED makes waitpid return when the child stops, not only when it exits; a stop
        // means the restore reached the step.
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the restore did not reach the step";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);

        // The file must pass the full integrity check before the test's connection reopens it.
        expectSound(dbPath());
        db.open(dbPath());
        EXPECT_EQ(count("select count(*) from Readerinfo where Code = 'OLD'"), c.restored ? 1 : 0);
        EXPECT_EQ(count("select count(*) from Readerinfo where Code = 'NEW'"), c.restored ? 0 : 1);
    }
    // What the killed runs left behind is in nobody's way.
    { std::ofstream(tempPath()) << "stale"; }
    { std::ofstream(tempPath() + "-journal") << "stale"; }
    // A stale temporary copy and journal from killed runs must block neither repair nor restore,
    // and neither may be left behind afterwards.
    ASSERT_TRUE(RepairDatabase(db, dbPath()));
    { std::ofstream(tempPath()) << "stale"; }
    ASSERT_TRUE(RestoreDatabase(db, dbPath(), backupPath()));
    EXPECT_EQ(count("select count(*) from Readerinfo where Code = 'OLD'"), 1);
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}

TEST_F(MaintenanceTest, RepairCompactsAndKeepsEveryRow) {
    // One transaction around the 3000 inserts and the delete keeps the setup to a single commit.
    Transaction tx(db);
    for (int i = 0; i < 3000; ++i) {
        db.exec("insert into Readerinfo (Code, Name, Remarks) values (?, '王芳', hex(randomblob(200)))",
                {"M" + std::to_string(i)});
    }
    // The comparison is on text, so M10 and every longer code sort after M1. Only M0 and M1 stay,
    // which leaves two rows and many free pages.
    db.exec("delete from Readerinfo where Code > 'M1'");
    tx.commit();
    const int64_t rows = count("select count(*) from Readerinfo");
    const auto sizeBefore = fs::file_size(dbPath());
    std::vector<int> seen;
    auto r = RepairDatabase(db, dbPath(), [&](int p) { seen.push_back(p); });
    ASSERT_TRUE(r) << r.error().display();
    // Repair's progress starts at 20, not at 0.
    EXPECT_EQ(seen.front(), 20);
    EXPECT_EQ(seen.back(), 100);
    // The smaller file shows the free pages were given back, while the row count and the integrity
    // check show nothing was lost.
    EXPECT_LT(fs::file_size(dbPath()), sizeBefore);
    EXPECT_EQ(count("select count(*) from Readerinfo"), rows);
    EXPECT_EQ(valueText(db.scalar("pragma integrity_check")), "ok");
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}

TEST(MaintenanceDates, TheClearingDateIsTheLastDayOfThePreviousMonth) {
    struct Case {
        Date business, proposed;
    };
    // The cases cover an ordinary February, a leap-year February and a January that rolls back
    // into the previous year.
    for (const Case& c : {Case{{2006, 3, 15}, {2006, 2, 28}}, Case{{2004, 3, 1}, {2004, 2, 29}},
                          Case{{2006, 1, 31}, {2005, 12, 31}}}) {
        EXPECT_EQ(DefaultClearDate(c.business), c.proposed) << c.business.toString();
    }
    // The backup name is "Bck", then the date as yyyymmdd, then ".KXB".
    EXPECT_EQ(BackupFileName(Date(2006, 3, 5)), "Bck20060305.KXB");
}

class ClearDataTest : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        // Each master table gets one row, so the Everything scope has something to empty.
        db.exec("insert into AcctInfo (CorpName) values ('光碟小店')");
        db.exec("insert into ReaderType (Code) values ('普通')");
        db.exec("insert into Type (Code) values ('故事片')");
        db.exec("insert into Bookinfo (Code, Name) values ('D1', '英雄')");
        addMember("M1");
        db.exec("insert into ReaderPrice (code, Rcode, Price) values ('D1', 'M1', 20)");
        // Rentals: out since long ago, returned on the date, returned the day after.
        rental("ZJ1", "2005-12-01", "未还", nullptr);
        rental("ZJ2", "2006-02-01", "已还", "2006-02-28");
        rental("ZJ3", "2006-02-01", "已还", "2006-03-01");
        // ZJ4 was also borrowed before the clearing date and is still out.
        rental("ZJ4", "2006-02-27", "未还", nullptr);
        // For both stock-in and stock-out, bill 1 falls on the clearing date used below and bill 2
        // on the day after, each with one line.
        for (const char* kind : {"In", "Out"}) {
            for (auto [no, date] : {std::pair{"1", "2006-02-28"}, std::pair{"2", "2006-03-01"}}) {
                const std::string bill = std::string(kind) + no;
                db.exec(std::string("insert into Book") + kind + " (BillNo, Dates) values (?, ?)",
                        {bill, date});
                db.exec(std::string("insert into Detail") + kind +
                            " (Billno, Code, Quantity) values (?, 'D1', 1)",
                        {bill});
            }
        }
    }
    // Each rental gets two lines, so DetailBorrow's counts show whether a rental's lines went with
    // it. A null ReturnDate marks a rental still out.
    void rental(const char* no, const char* borrowed, const char* state, const char* returned) {
        db.exec(
            "insert into Borrowinfo (BillNo, RCode, BorrowDate, State, ReturnDate) values (?, 'M1', ?, ?, ?)",
            {no, borrowed, state, returned ? Param(returned) : Param(nullptr)});
        db.exec("insert into DetailBorrow (Billno, Code, Quantity) values (?, 'D1', 1), (?, 'D1', 1)",
                {no, no});
    }
    // Joins the bill numbers in sorted order, each followed by a space, so a whole table's content
    // compares as one string.
    std::string bills(const char* table) {
        std::string s;
        Statement st = db.prepare(std::string("select BillNo from ") + table + " order by BillNo");
        while (st.step()) {
            s += valueText(st.column(0)) + " ";
        }
        return s;
    }
    // Gives each bill with its line count as "BILLxN ".
    std::string lineBills(const char* table) {
        std::string s;
        Statement st =
            db.prepare(std::string("select Billno, count(*) from ") + table + " group by Billno order by 1");
        while (st.step()) {
            s += valueText(st.column(0)) + "x" + valueText(st.column(1)) + " ";
        }
        return s;
    }
};

TEST_F(ClearDataTest, ToADateKeepsEveryRentalStillOutAndTheBillsAfterTheDate) {
    std::vector<int> seen;
    // The callback records a progress value only when it differs from the last one, so repeated
    // reports do not change the expected sequence.
    ASSERT_TRUE(ClearData(db, ClearScope::UpToDate, Date(2006, 2, 28), [&](int p) {
        if (seen.empty() || seen.back() != p) {
            seen.push_back(p);
        }
    }));
    EXPECT_EQ(seen, (std::vector<int>{0, 40, 100}));
    // ZJ2, returned on the clearing date, goes. ZJ3, returned the day after, stays, and so do ZJ1
    // and ZJ4, which are still out although borrowed before the date.
    EXPECT_EQ(bills("Borrowinfo"), "ZJ1 ZJ3 ZJ4 ");
    EXPECT_EQ(lineBills("DetailBorrow"), "ZJ1x2 ZJ3x2 ZJ4x2 ");
    // Bills dated on the clearing date go with their lines, and those dated after it stay.
    EXPECT_EQ(bills("BookIn"), "In2 ");
    EXPECT_EQ(lineBills("DetailIn"), "In2x1 ");
    EXPECT_EQ(bills("BookOut"), "Out2 ");
    EXPECT_EQ(lineBills("DetailOut"), "Out2x1 ");
    // Master data stays untouched: one row each in Bookinfo, Readerinfo and ReaderPrice.
    EXPECT_EQ(count("select count(*) from Bookinfo") + count("select count(*) from Readerinfo") +
                  count("select count(*) from ReaderPrice"),
              3);
}

TEST_F(ClearDataTest, EachScopeEmptiesItsTablesAndNeverTheProgramsOwn) {
    const char* business[] = {"Borrowinfo", "DetailBorrow", "BookIn",     "DetailIn",
                              "BookOut",    "DetailOut",    "ReaderPrice"};
    const char* master[] = {"Bookinfo", "Readerinfo", "ReaderType", "Type"};
    const char* kept[] = {"SystemUser",     "UserModule", "ModuleTable",
                          "TableStructure", "AcctInfo",   "BillType"};
    std::map<std::string, int64_t> keptRows;
    // Each kept table must already have rows, so an equal count afterwards shows it was not
    // emptied.
    for (const char* t : kept) {
        keptRows[t] = count((std::string("select count(*) from ") + t).c_str());
        EXPECT_GT(keptRows[t], 0) << t;
    }
    // BusinessOnly empties the bill, rental and ReaderPrice tables but keeps the master tables.
    ASSERT_TRUE(ClearData(db, ClearScope::BusinessOnly, Date(2006, 2, 28)));
    for (const char* t : business) {
        EXPECT_EQ(count((std::string("select count(*) from ") + t).c_str()), 0) << t;
    }
    for (const char* t : master) {
        EXPECT_GT(count((std::string("select count(*) from ") + t).c_str()), 0) << t;
    }
    std::vector<int> seen;
    ASSERT_TRUE(ClearData(db, ClearScope::Everything, Date(2006, 2, 28), [&](int p) {
        if (seen.empty() || seen.back() != p) {
            seen.push_back(p);
        }
    }));
    // Everything reports two more progress steps than UpToDate, at 20 and at 60.
    EXPECT_EQ(seen, (std::vector<int>{0, 20, 40, 60, 100}));
    for (const char* t : master) {
        EXPECT_EQ(count((std::string("select count(*) from ") + t).c_str()), 0) << t;
    }
    for (const char* t : kept) {
        EXPECT_EQ(count((std::string("select count(*) from ") + t).c_str()), keptRows[t]) << t;
    }
}

TEST_F(ClearDataTest, AClearingThatFailsHalfWayIsRolledBackWhole) {
    // The rentals and their lines go first; the stock-in bills refuse.
    db.exec("create trigger KeepIn before delete on BookIn begin select raise(abort, 'kept'); end");
    // For each scope: the failure message, no open transaction, and all four rentals, their eight
    // lines, the master row and both stock-in bills still present.
    for (ClearScope scope : {ClearScope::UpToDate, ClearScope::BusinessOnly, ClearScope::Everything}) {
        auto r = ClearData(db, scope, Date(2006, 2, 28));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, "清理不成功!");
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(bills("Borrowinfo"), "ZJ1 ZJ2 ZJ3 ZJ4 ");
        EXPECT_EQ(count("select count(*) from DetailBorrow"), 8);
        EXPECT_EQ(count("select count(*) from Bookinfo"), 1);
        EXPECT_EQ(bills("BookIn"), "In1 In2 ");
    }
}

} // namespace
