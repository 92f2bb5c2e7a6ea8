// The crash-consistency tests; with --run, the harness alone:
//   crash_tests --run [--kills N] [--seed N] [--discs N] [--power-loss] [--synchronous MODE] [--verbose]
#include "Harness.h"
#include "LossyVfs.h"
#include "ShopChecks.h"

#include "app/DemoData.h"
#include "data/Connection.h"
#include "data/Schema.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace shop::crash {
namespace {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() {
        std::random_device rd;
        m_path =
            fs::temp_directory_path() / ("shopcrash-test-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string file(const char* name) const { return (m_path / name).string(); }
    std::string path() const { return m_path.string(); }

private:
    fs::path m_path;
};

// A demo database, built once: the checks must find it whole before they find anything broken.
const std::string& demoDatabase() {
    static Folder folder;
    static const std::string path = [] {
        const std::string p = folder.file("demo.mdb");
        createDatabase(p, SHOP_SQL_DIR);
        Connection conn;
        conn.open(p);
        DemoOptions demo;
        demo.discs = 60;
        demo.members = 25;
        demo.days = 40;
        demo.seed = 5;
        fillDemoData(conn, demo);
        return p;
    }();
    return path;
}

const std::string& demoKey() {
    static const std::string key = RawKeyOf(demoDatabase());
    return key;
}

// Each way a torn or wrong write could leave the shop must be named by the check that sees it.
TEST(ShopChecks, NameEveryBrokenRule) {
    Folder dir;
    Offsets clean;
    {
        Connection conn;
        conn.open(demoDatabase(), demoKey());
        clean = MeasureOffsets(conn);
        EXPECT_TRUE(CheckShop(conn, clean).empty());
        EXPECT_TRUE(CheckEngine(conn).empty());
    }
    // An open bill of the demo with its first line still out.
    const char* const openLine =
        "(select min(d.rowid) from DetailBorrow d join Borrowinfo h on h.BillNo = d.Billno"
        " where h.State = '未还' and not d.IsBack)";
    struct Case {
        std::string sql;
        const char* check;
    };
    const Case cases[] = {
        {std::string("delete from DetailBorrow where rowid = ") + openLine,
         "rental header disagrees with its lines"},
        {"delete from DetailIn where Billno = (select min(BillNo) from BookIn)",
         "stock-in header without lines"},
        {"delete from BookOut where BillNo = (select min(BillNo) from BookOut)", "sales line without header"},
        {"delete from Borrowinfo where BillNo = (select min(BillNo) from Borrowinfo)",
         "rental line without header"},
        {"delete from DetailOut where Billno = (select min(BillNo) from BookOut)",
         "sales header without lines"},
        {"update Borrowinfo set State = '已还' where State = '未还'",
         "rental state disagrees with its lines"},
        {std::string("update DetailBorrow set IsBack = -1 where rowid = ") + openLine, "relation stock"},
        {"update Bookinfo set Times = Times + 1 where Code = 'D00001'", "relation times"},
        {"update Readerinfo set ThisQty = ThisQty + 1 where Code = 'M00001'", "relation thisqty"},
        {"update Readerinfo set TotalQty = TotalQty - 1 where Code = 'M00002'", "relation totalqty"},
        {"update Readerinfo set Deposit = Deposit + 0.0001 where Code = 'M00003'", "relation deposit"},
        {"delete from ReaderAdd where rowid = (select min(rowid) from ReaderAdd)", "relation deposit"},
        {"update Bookinfo set Quantity = Quantity - 1 where Code = 'D00002'", "relation stock"},
        {"update BorrowReturn set RentSum = RentSum + 1 where rowid = (select min(rowid) from BorrowReturn)",
         "rental header disagrees with its return rows"},
        {"delete from Borrowinfo where BillNo = (select min(BillNo) from BorrowReturn)",
         "return row without its rental"},
    };
    for (const Case& c : cases) {
        const std::string copy = dir.file("case.mdb");
        fs::remove(copy);
        fs::copy_file(demoDatabase(), copy);
        Connection conn;
        conn.open(copy, demoKey());
        ASSERT_GT(conn.exec(c.sql), 0) << c.sql;
        std::string named;
        for (const Violation& v : CheckShop(conn, clean)) {
            named += v.check + "; ";
        }
        EXPECT_NE(named.find(c.check), std::string::npos) << c.sql << " gave: " << named;
    }
}

// The lossy file system loses what a power cut loses, and no more. A rollback journal deleted
// at commit is gone for good only once its folder is synced, which the engine does for that
// deletion under synchronous = EXTRA and not under FULL: under FULL a cut just after a commit
// brings the journal back and the next open rolls the committed action back.
TEST(LossyVfs, PowerCutKeepsWhatWasMadeDurable) {
    struct Case {
        const char* what;
        const char* synchronous; // null: as the shop's connection sets it
        bool bigOpenTransaction; // written in part (cache spills, early write-backs) when the power goes
        bool committedKept;
    };
    const Case cases[] = {
        {"a commit just before the cut, as the shop opens the file", nullptr, false, true},
        {"a commit just before the cut, FULL", "FULL", false, false},
        {"a commit just before the cut, EXTRA", "EXTRA", false, true},
        {"a large transaction half written at the cut", nullptr, true, true},
    };
    Folder base;
    createDatabase(base.file("Database.mdb"), SHOP_SQL_DIR);
    const std::string key = RawKeyOf(base.file("Database.mdb"));
    for (const Case& c : cases) {
        Folder dir;
        const std::string db = dir.file("Database.mdb");
        fs::copy_file(base.file("Database.mdb"), db);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            InstallLossyVfs(7);
            Connection conn;
            conn.open(db, key);
            if (c.synchronous) {
                conn.exec(std::string("pragma synchronous = ") + c.synchronous);
            }
            conn.exec("insert into Type (Code) values ('committed')");
            if (c.bigOpenTransaction) {
                conn.exec("pragma cache_size = 20");
                conn.exec("begin immediate");
                for (int i = 0; i < 3000; ++i) {
                    conn.exec("insert into Bookinfo (Code, Name, Remarks) values (?, 'x', ?)",
                              {"C" + std::to_string(i), std::string(200, 'r')});
                }
            }
            if (::write(ready[1], "r", 1) != 1) {
                ::_exit(2);
            }
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << c.what;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        RecoverAfterPowerCut(dir.path());

        Connection conn;
        conn.open(db, key);
        EXPECT_TRUE(CheckEngine(conn).empty()) << c.what;
        EXPECT_EQ(valueInt(conn.scalar("select count(*) from Type where Code = 'committed'")),
                  c.committedKept ? 1 : 0)
            << c.what;
        EXPECT_EQ(valueInt(conn.scalar("select count(*) from Bookinfo")), 0) << c.what;
    }
}

TEST(CrashHarness, FiftyKillsBreakNothing) {
    HarnessOptions o;
    o.kills = 50;
    o.seed = 20061;
    const HarnessReport r = RunHarness(o);
    std::printf("%s", Describe(r).c_str());
    EXPECT_TRUE(r.violations.empty()) << Describe(r);
    EXPECT_EQ(r.kills, 50);
    EXPECT_GT(r.actionsDone, 100); // enough work between kills to mean something
    EXPECT_GT(r.inFlight, 10);     // and kills that caught an action mid-way
}

// The same run on a file system that loses what a power cut loses: an action reported done must
// still be there (the engine syncs the journal's deletion at commit, see LossyVfs above).
TEST(CrashHarness, PowerCutsLoseNothingReportedDone) {
    HarnessOptions o;
    o.kills = 30;
    o.seed = 20062;
    o.powerLoss = true;
    const HarnessReport r = RunHarness(o);
    std::printf("%s", Describe(r).c_str());
    EXPECT_TRUE(r.violations.empty()) << Describe(r);
    EXPECT_EQ(r.kills, 30);
    EXPECT_GT(r.actionsDone, 100);
}

} // namespace
} // namespace shop::crash

int main(int argc, char** argv) {
    shop::crash::HarnessOptions o;
    bool run = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--run") {
            run = true;
        } else if (a == "--power-loss") {
            o.powerLoss = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--kills" && hasValue) {
            o.kills = std::stoi(argv[++i]);
        } else if (a == "--seed" && hasValue) {
            o.seed = unsigned(std::stoul(argv[++i]));
        } else if (a == "--synchronous" && hasValue) {
            o.synchronous = argv[++i];
        } else if (a == "--discs" && hasValue) {
            o.discs = std::stoi(argv[++i]);
        }
    }
    if (run) {
        std::printf("seed %u%s\n", o.seed, o.powerLoss ? ", power loss" : "");
        const shop::crash::HarnessReport r = shop::crash::RunHarness(o);
        std::printf("%s", shop::crash::Describe(r).c_str());
        return r.violations.empty() ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
