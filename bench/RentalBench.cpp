// Saving a 5-line rental bill, and returning all of it with refund, through core, against the same
// writes issued with the bare C API (prepared statements, bound parameters, one transaction).
// Run: build/bin/rentalbench; compare BM_CoreRental with BM_BareRental and BM_CoreReturn with
// BM_BareReturn of the same run. The argument is the engine's synchronous level: 2 (FULL, as the
// program runs: every commit waits for the disk) and 0 (OFF: what the statements themselves cost).

#include "bills/Rental.h"
#include "bills/Return.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Schema.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Lines = 5;
constexpr int Members = 50;
constexpr int BillsPerDay = 500; // numbers run to 999 a day

struct BenchDb {
    std::filesystem::path dir;
    std::filesystem::path path;
    shop::Connection conn;
    shop::Session session;
    int bills = 0; // bills made so far, by core and bare alike: they share the numbering

    BenchDb() {
        // The directory name carries the process id, so two runs at once never share a database
        // file.
        dir = std::filesystem::temp_directory_path() / ("shopbench-rental-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = dir / "Database.mdb";
        // Any file left by an earlier run is removed, so createDatabase always starts from
        // nothing.
        std::filesystem::remove(path);
        shop::createDatabase(path, SHOP_SQL_DIR);
        conn.open(path.string());
        shop::Transaction tx(conn);
        conn.exec(
            "insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values ('普通', 0, 0.9, 3, -1)");
        for (int i = 0; i < Lines; ++i) {
            // The five rented discs get a stock of 1000000. Every benchmark iteration returns what
            // it rents, so the stock only dips by five at a time.
            conn.exec("insert into Bookinfo (Code, Name, Quantity, OutPrice, RentPrice) values (?, ?, "
                      "1000000, 25, 3)",
                      {disc(i), "天空之城第" + std::to_string(i) + "集"});
        }
        // The codes run X00000 to X01999, which fits the 16-byte buffer with room to spare.
        for (int i = 0; i < 2000; ++i) { // a catalogue around them
            char code[16];
            std::snprintf(code, sizeof code, "X%05d", i);
            conn.exec("insert into Bookinfo (Code, Name, Quantity, OutPrice) values (?, '别的光碟', 3, 20)",
                      {code});
        }
        for (int i = 0; i < Members; ++i) {
            conn.exec(
                "insert into Readerinfo (Code, Name, SortCode, Deposit) values (?, '王芳', '普通', 100)",
                {member(i)});
        }
        // The whole seed is written in one transaction.
        tx.commit();
        // The connection is closed before the copy, so Start.mdb is the complete committed file.
        // restart copies that file back over Database.mdb.
        conn.close();
        std::filesystem::copy_file(path, dir / "Start.mdb");
        conn.open(path.string());
        // These session values feed FillRentalLine and SaveRental. coreRental overwrites SysDate
        // for each bill.
        session.SysUserName = "张三";
        session.SysPianRent = shop::Money::fromYuan(2);
        session.SysDate = shop::Date(2006, 3, 1);
    }
    ~BenchDb() {
        conn.close();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during static destruction
        // at exit.
        std::filesystem::remove_all(dir, ec);
    }

    // Each benchmark starts from the same database, so none runs on what an earlier one left behind.
    void restart() {
        // The file is overwritten only while the connection is closed. Resetting bills puts
        // numbering back at 001 on the first day, and the fresh copy has no bill with those
        // numbers yet.
        conn.close();
        std::filesystem::copy_file(dir / "Start.mdb", path,
                                   std::filesystem::copy_options::overwrite_existing);
        conn.open(path.string());
        bills = 0;
    }

    static std::string disc(int i) { return "D" + std::to_string(i + 1); }
    static std::string member(int i) { return "M" + std::to_string(i + 1); }

    // The business date and number of the next bill.
    shop::Date nextDate() const { return shop::Date(2006, 3, 1).addDays(bills / BillsPerDay); }
    // The serial is bills % 500 + 1. For example, bills = 1234 gives day 1 + 1234/500 = 2 days
    // later, so 2006-03-03, and serial 1234 % 500 + 1 = 235.
    std::string nextNumber() const {
        char serial[8];
        std::snprintf(serial, sizeof serial, "%03d", bills % BillsPerDay + 1);
        return "ZJ" + nextDate().toYyMmDd() + serial;
    }
    const std::string& nextMember() const {
        // The codes are built once and kept in a static vector. The returned reference therefore
        // stays valid after bills moves on, which BM_BareRental relies on.
        static std::vector<std::string> codes = [] {
            std::vector<std::string> v;
            for (int i = 0; i < Members; ++i) {
                v.push_back(member(i));
            }
            return v;
        }();
        return codes[size_t(bills % Members)];
    }

    // The five lines as the rental window has them when the operator presses save.
    shop::Dataset rentalLines() {
        // This is an empty line dataset opened over the rental bill tables. Lines are appended to
        // it the way the window adds them.
        shop::Dataset ds =
            shop::OpenBillLines(conn, shop::BillTables{"Borrowinfo", "DetailBorrow", "BillNo"}, "");
        for (int i = 0; i < Lines; ++i) {
            ds.append();
            ds.setField("Code", disc(i));
            ds.setField("Quantity", 1);
            // LookupBook is dereferenced without a check. The setup guarantees that D1 to D5
            // exist.
            shop::FillRentalLine(ds, session, *shop::LookupBook(conn, disc(i)), shop::Money::fromRaw(9000));
            ds.post();
        }
        return ds;
    }

    // The save button: checks, the bill in one transaction, the level upgrade.
    std::string coreRental(shop::Dataset& lines) {
        // The business date is set before saving, so the saved bill's date matches the date in its
        // number.
        session.SysDate = nextDate();
        // The deposit of 125 yuan is the same amount the bare path binds as 125.0.
        auto saved = shop::SaveRental(conn, session, lines, nextMember(), shop::Money::fromYuan(125));
        if (!saved) {
            throw std::runtime_error(saved.error().display());
        }
        // The counter advances only after a successful save, so a failed save never skips a
        // number.
        ++bills;
        return saved->billNo;
    }

    void coreReturn(const std::string& billNo) {
        // The saved bill's lines are reopened and every line is ticked as returned, as the return
        // window does.
        shop::Dataset lines = shop::OpenReturnLines(conn, billNo);
        for (lines.first(); !lines.eof(); lines.next()) {
            lines.setField("IsBack", true);
            lines.post();
        }
        // Both dates are SysDate, so the proposal is for a same-day return. Its rent and refund
        // are passed on unchanged.
        const auto p = shop::ProposeReturn(lines, 0, session.SysDate, session.SysDate);
        auto done = shop::ReturnWithRefund(conn, session.SysDate, billNo, lines, p.rent, p.refund);
        if (!done) {
            throw std::runtime_error(done.error().display());
        }
    }
};

BenchDb& db() {
    // The function-local static is built on the first call, which is the first benchmark's start,
    // and it is destroyed at program exit.
    static BenchDb instance;
    return instance;
}

// Prepared once, like the connection's statement cache keeps them.
class Bare {
public:
    // Bare only borrows the handle. It finalizes its own statements but never closes the
    // connection.
    explicit Bare(sqlite3* h) : m_h(h) {}
    ~Bare() {
        for (sqlite3_stmt* s : m_all) {
            sqlite3_finalize(s);
        }
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_h, sql, -1, &s, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_h));
        }
        // Each prepared statement is recorded so the destructor finalizes all of them.
        m_all.push_back(s);
        return s;
    }
    void run(sqlite3_stmt* s) {
        // Only statements that return no rows pass this check. The reset lets the same statement
        // run again, and its bindings stay until they are rebound.
        if (sqlite3_step(s) != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(m_h));
        }
        sqlite3_reset(s);
    }
    static void text(sqlite3_stmt* s, int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as a disc code may die
        // right after binding.
        sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3* m_h;
    std::vector<sqlite3_stmt*> m_all;
};

struct BareStatements {
    // The statements are prepared on the handle that is open now. Once restart reopens the
    // connection they are stale, so start rebuilds them.
    Bare bare{db().conn.handle()};
    // "Immediate" takes the write lock at begin rather than at the first write.
    sqlite3_stmt* begin = bare.prepare("begin immediate");
    sqlite3_stmt* commit = bare.prepare("commit");
    sqlite3_stmt* member = bare.prepare("update Readerinfo set Deposit = Deposit + ?, TotalQty = TotalQty + "
                                        "?, ThisQty = ThisQty + ? where Code = ?");
    sqlite3_stmt* posting =
        bare.prepare("insert into ReaderAdd (Code, Name, Dates, Addsum) values (?, ?, ?, ?)");
    sqlite3_stmt* header =
        bare.prepare("insert into Borrowinfo (BillNo, RCode, BorrowDate, ReturnDate, State, Deposit,"
                     " TotalQty, Operator) values (?, ?, ?, ?, '未还', ?, ?, ?)");
    sqlite3_stmt* stockOut = bare.prepare("update Bookinfo set Quantity = Quantity - ? where Code = ?");
    sqlite3_stmt* line =
        bare.prepare("insert into DetailBorrow (Billno, Code, Quantity, Price, Sums, RentPrice, Rentsum)"
                     " values (?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* back = bare.prepare("update DetailBorrow set IsBack = -1 where Billno = ?");
    sqlite3_stmt* stockIn =
        bare.prepare("update Bookinfo set Quantity = Quantity + ?, Times = Times + ? where Code = ?");
    sqlite3_stmt* memberBack =
        bare.prepare("update Readerinfo set Deposit = Deposit - ?, ThisQty = ThisQty - ? where Code = ?");
    sqlite3_stmt* closeBill =
        bare.prepare("update Borrowinfo set State = '已还', ReturnDate = ?, BeRentSum = BeRentSum + ?,"
                     " BackDepo = BackDepo + ? where BillNo = ?");

    // This is one bill in one transaction: the member update, the deposit posting, the header,
    // then a stock update and a line for each disc, and a single commit. It advances the same
    // counter as core, so the next bill from either path gets a new number.
    std::string rental() {
        BenchDb& d = db();
        const std::string no = d.nextNumber();
        const std::string date = d.nextDate().toString();
        // The due date is three days after the business date.
        const std::string due = d.nextDate().addDays(3).toString();
        const std::string& m = d.nextMember();
        bare.run(begin);
        sqlite3_bind_double(member, 1, 125.0);
        sqlite3_bind_int(member, 2, Lines);
        sqlite3_bind_int(member, 3, Lines);
        Bare::text(member, 4, m);
        bare.run(member);
        Bare::text(posting, 1, m);
        Bare::text(posting, 2, "王芳");
        Bare::text(posting, 3, date);
        sqlite3_bind_double(posting, 4, 125.0);
        bare.run(posting);
        Bare::text(header, 1, no);
        Bare::text(header, 2, m);
        Bare::text(header, 3, date);
        Bare::text(header, 4, due);
        sqlite3_bind_double(header, 5, 125.0);
        sqlite3_bind_int(header, 6, Lines);
        Bare::text(header, 7, "张三");
        bare.run(header);
        for (int i = 0; i < Lines; ++i) {
            const std::string code = BenchDb::disc(i);
            sqlite3_bind_int(stockOut, 1, 1);
            Bare::text(stockOut, 2, code);
            bare.run(stockOut);
            Bare::text(line, 1, no);
            Bare::text(line, 2, code);
            sqlite3_bind_int(line, 3, 1);
            sqlite3_bind_double(line, 4, 25.0);
            sqlite3_bind_double(line, 5, 25.0);
            sqlite3_bind_double(line, 6, 1.8);
            sqlite3_bind_double(line, 7, 1.8);
            bare.run(line);
        }
        bare.run(commit);
        ++d.bills;
        return no;
    }

    // The member and date come from the caller. rental() has already advanced bills, so asking
    // nextMember() here would name the next bill's member.
    void giveBack(const std::string& no, const std::string& m, const std::string& date) {
        bare.run(begin);
        Bare::text(back, 1, no);
        bare.run(back);
        for (int i = 0; i < Lines; ++i) {
            const std::string code = BenchDb::disc(i);
            sqlite3_bind_int(stockIn, 1, 1);
            sqlite3_bind_int(stockIn, 2, 1);
            Bare::text(stockIn, 3, code);
            bare.run(stockIn);
        }
        sqlite3_bind_double(memberBack, 1, 125.0);
        sqlite3_bind_int(memberBack, 2, Lines);
        Bare::text(memberBack, 3, m);
        bare.run(memberBack);
        Bare::text(closeBill, 1, date);
        // The rent of 9 plus the refund of 116 makes 125, the deposit that memberBack takes off
        // the member.
        sqlite3_bind_double(closeBill, 2, 9.0);
        sqlite3_bind_double(closeBill, 3, 116.0);
        Bare::text(closeBill, 4, no);
        bare.run(closeBill);
        bare.run(commit);
    }
};

// g_bare is only valid after start has run. bare() dereferences it without a check.
std::unique_ptr<BareStatements> g_bare;
BareStatements& bare() {
    return *g_bare;
}

// A fresh database and the engine's synchronous level for one benchmark.
void start(benchmark::State& state) {
    // The old statements are finalized while their connection is still open, before restart closes
    // it. New statements are prepared on the reopened handle afterwards.
    g_bare.reset();
    db().restart();
    db().conn.exec(state.range(0) == 0 ? "pragma synchronous = OFF" : "pragma synchronous = FULL");
    g_bare = std::make_unique<BareStatements>();
}

void BM_CoreRental(benchmark::State& state) {
    // Only the save is timed. Building the lines beforehand and the return afterwards are paused.
    start(state);
    for (auto _ : state) {
        state.PauseTiming();
        shop::Dataset lines = db().rentalLines();
        state.ResumeTiming();
        const std::string no = db().coreRental(lines);
        state.PauseTiming();
        db().coreReturn(no); // keeps every member's open deposit as it was
        state.ResumeTiming();
    }
}

void BM_BareRental(benchmark::State& state) {
    start(state);
    for (auto _ : state) {
        // The member and date are read before rental() advances the counter, so giveBack gets this
        // bill's values.
        const std::string& m = db().nextMember();
        const std::string date = db().nextDate().toString();
        const std::string no = bare().rental();
        state.PauseTiming();
        // The untimed return restores the stock and the member's deposit, keeping every iteration
        // on the same data.
        bare().giveBack(no, m, date);
        state.ResumeTiming();
    }
}

void BM_CoreReturn(benchmark::State& state) {
    start(state);
    for (auto _ : state) {
        state.PauseTiming();
        // Everything up to the proposal is untimed: the rental, the reopened lines and the ticks.
        // Only ReturnWithRefund is timed.
        shop::Dataset rented = db().rentalLines();
        const std::string no = db().coreRental(rented);
        // The window's line list with every line ticked, and the boxes' proposal.
        shop::Dataset lines = shop::OpenReturnLines(db().conn, no);
        for (lines.first(); !lines.eof(); lines.next()) {
            lines.setField("IsBack", true);
            lines.post();
        }
        const auto p = shop::ProposeReturn(lines, 0, db().session.SysDate, db().session.SysDate);
        state.ResumeTiming();
        auto done = shop::ReturnWithRefund(db().conn, db().session.SysDate, no, lines, p.rent, p.refund);
        if (!done) {
            state.SkipWithError(done.error().display().c_str());
            // The loop is left at once. After SkipWithError the library expects no further
            // iterations.
            break;
        }
    }
}

void BM_BareReturn(benchmark::State& state) {
    start(state);
    for (auto _ : state) {
        // The bare rental is paused, so only giveBack's transaction is timed.
        state.PauseTiming();
        const std::string& m = db().nextMember();
        const std::string date = db().nextDate().toString();
        const std::string no = bare().rental();
        state.ResumeTiming();
        bare().giveBack(no, m, date);
    }
}

// Each benchmark runs twice, with FULL and then OFF, for at least one second each, and reports in
// microseconds.
BENCHMARK(BM_CoreRental)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BareRental)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CoreReturn)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BareReturn)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

// The benchmark library's main runs every benchmark registered above.
BENCHMARK_MAIN();
