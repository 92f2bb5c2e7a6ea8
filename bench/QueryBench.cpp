// The rental query windows' statements through core (statement built from the typed condition, run
// into the windows' dataset) against the same SQL run bare with the C API (prepare, bind, step, read
// every cell), over a demo shop multiplied to about a million rental lines.
// Run: build/bin/querybench; compare each BM_Core/<query> with BM_Bare/<query> of the same run.
// SHOP_BENCH_LINES sets the number of rental lines aimed at (default 1,000,000).

#include "app/DemoData.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Schema.h"
#include "queries/RentalQueries.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DemoDays = 60;

struct BenchDb {
    std::filesystem::path dir;
    shop::Connection conn;
    shop::Date day;     // the demo's last day: the daily lists' day
    std::string billNo; // a bill of that day: the drill-down's bill
    int64_t lines = 0;

    BenchDb() {
        dir = std::filesystem::temp_directory_path() / ("shopbench-query-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const auto path = dir / "Database.mdb";
        shop::createDatabase(path, SHOP_SQL_DIR);
        conn.open(path.string());
        shop::DemoOptions opt = shop::DemoOptions::ofSize(2000, {});
        opt.days = DemoDays;
        shop::fillDemoData(conn, opt);
        day = opt.start.addDays(DemoDays - 1);
        multiply(aimedLines());
        conn.exec("analyze");
        lines = shop::valueInt(conn.scalar("select count(*) from DetailBorrow"));
        billNo =
            shop::valueText(conn.scalar("select BillNo from Borrowinfo where BorrowDate = ? limit 1", {day}));
    }
    ~BenchDb() {
        conn.close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static int64_t aimedLines() {
        const char* env = std::getenv("SHOP_BENCH_LINES");
        return env ? std::atoll(env) : 1000000;
    }

    // Older history: copies of the demo's bills moved back by whole demo periods, returned long ago
    // (so the shop's open bills stay those of the demo), until the lines reach the aim.
    void multiply(int64_t aim) {
        const int64_t have = shop::valueInt(conn.scalar("select count(*) from DetailBorrow"));
        if (have == 0) {
            return;
        }
        const int64_t copies = (aim + have - 1) / have - 1;
        conn.exec("create temp table OrigBill as select * from Borrowinfo");
        conn.exec("create temp table OrigLine as select * from DetailBorrow");
        shop::Transaction tx(conn);
        for (int64_t k = 1; k <= copies; ++k) {
            const std::string shift = "-" + std::to_string(k * DemoDays) + " days";
            const std::string suffix = "H" + std::to_string(k);
            conn.exec(
                "insert into Borrowinfo (BillNo, RCode, BorrowDate, ReturnDate, State, Deposit, BackDepo,"
                " BeRentSum, TotalQty, Operator, Operationer)"
                " select BillNo || ?, RCode, date(BorrowDate, ?),"
                " date(coalesce(ReturnDate, date(BorrowDate, '+3 days')), ?), '已还', Deposit,"
                " max(Deposit - TotalQty * 2, 0), TotalQty * 2, TotalQty, Operator, Operationer from "
                "OrigBill",
                {suffix, shift, shift});
            conn.exec(
                "insert into DetailBorrow (Billno, Code, Quantity, Price, Sums, RentPrice, Rentsum, IsBack,"
                " Remarks) select Billno || ?, Code, Quantity, Price, Sums, RentPrice, Rentsum, -1, Remarks"
                " from OrigLine",
                {suffix});
        }
        tx.commit();
    }
};

BenchDb& db() {
    static BenchDb instance;
    return instance;
}

// The statements of the four windows, as the windows build them.
std::vector<std::pair<std::string, std::function<shop::QueryStatement()>>> statements() {
    BenchDb& b = db();
    const shop::Date from = b.day.addDays(1 - int(b.day.day()));
    return {
        {"BorrowMonth",
         [&b, from] {
             return shop::BorrowBillsQuery(
                 b.conn, shop::BorrowCondition({from, b.day, "", "", shop::BorrowState::All}));
         }},
        {"BorrowMember01",
         [&b, from] {
             return shop::BorrowBillsQuery(
                 b.conn, shop::BorrowCondition({from, b.day, "01", "", shop::BorrowState::All}));
         }},
        {"BorrowOut",
         [&b, from] {
             return shop::BorrowBillsQuery(
                 b.conn, shop::BorrowCondition({from, b.day, "", "", shop::BorrowState::Out}));
         }},
        {"BorrowReturned",
         [&b, from] {
             return shop::BorrowBillsQuery(
                 b.conn, shop::BorrowCondition({from, b.day, "", "", shop::BorrowState::Returned}));
         }},
        {"MemberMonth",
         [&b, from] {
             const std::string member = shop::valueText(
                 b.conn.scalar("select RCode from Borrowinfo where BorrowDate = ? limit 1", {b.day}));
             return shop::MemberBorrowQuery(b.conn, member, from, b.day);
         }},
        {"BorrowLines", [&b] { return shop::BorrowLinesQuery(b.billNo); }},
        {"DayBorrow", [&b] { return shop::DayBorrowQuery(b.conn, b.day); }},
        {"DayReturn", [&b] { return shop::DayReturnQuery(b.conn, b.day); }},
    };
}

void BM_Core(benchmark::State& state, std::function<shop::QueryStatement()> make) {
    BenchDb& b = db();
    int rows = 0;
    for (auto _ : state) {
        shop::Dataset ds = shop::OpenQuery(b.conn, make());
        rows = ds.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    state.counters["lines"] = double(b.lines);
}

// The same text and values, prepared, bound and stepped with the C API, every cell read.
void BM_Bare(benchmark::State& state, std::function<shop::QueryStatement()> make) {
    BenchDb& b = db();
    const shop::QueryStatement st = make();
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(b.conn.handle(), st.sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(b.conn.handle()));
        }
        for (size_t i = 0; i < st.params.size(); ++i) {
            const shop::Value& v = st.params[i].value();
            const int at = int(i) + 1;
            if (const auto* n = std::get_if<int64_t>(&v)) {
                sqlite3_bind_int64(s, at, *n);
            } else if (const auto* d = std::get_if<double>(&v)) {
                sqlite3_bind_double(s, at, *d);
            } else if (const auto* t = std::get_if<std::string>(&v)) {
                sqlite3_bind_text(s, at, t->c_str(), int(t->size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(s, at);
            }
        }
        rows = 0;
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(s, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(s, c));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(s, c));
                    break;
                default:
                    break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(s);
    }
    state.counters["rows"] = rows;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (auto& [name, make] : statements()) {
        benchmark::RegisterBenchmark(("BM_Core/" + name).c_str(), BM_Core, make)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Bare/" + name).c_str(), BM_Bare, make)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
