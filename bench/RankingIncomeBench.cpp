// The statements of the two rankings and the two income windows through core (statement built
// from the dialog's values, every row fetched into the windows' dataset) against the same SQL run
// bare with the C API (prepare, bind, step, read every cell), over a demo shop multiplied to
// about a million rental lines. Run: build/bin/rankingincomebench; compare each BM_Core/<query>
// with BM_Bare/<query> of the same run. SHOP_BENCH_LINES sets the rental lines aimed at (default
// 1,000,000).
//
// Each copy of the demo's history is moved back by whole demo periods and returned long ago, its
// sales, stock-in and deposit postings with it; every other copy keeps its return rows (as the
// program writes them now), the others have none (bills from before they were kept), so both
// ways the income windows date a return's money are measured.

#include "BareStep.h"
#include "app/DemoData.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Schema.h"
#include "queries/IncomeQueries.h"
#include "queries/RankQueries.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DemoDays = 60;

int64_t count(shop::Connection& conn, const char* table) {
    return shop::valueInt(conn.scalar(std::string("select count(*) from ") + table));
}

struct BenchDb {
    std::filesystem::path dir;
    shop::Connection conn;
    shop::Date day; // the demo's last day: the dialogs' business date

    BenchDb() {
        dir = std::filesystem::temp_directory_path() / ("shopbench-rankincome-" + std::to_string(::getpid()));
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
        std::fprintf(
            stderr,
            "rental lines %lld (%lld bills, %lld return rows), sales bills %lld, stock-in bills %lld,"
            " postings %lld\n",
            (long long)count(conn, "DetailBorrow"), (long long)count(conn, "Borrowinfo"),
            (long long)count(conn, "BorrowReturn"), (long long)count(conn, "BookOut"),
            (long long)count(conn, "BookIn"), (long long)count(conn, "ReaderAdd"));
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

    // The rows of Orig<table> again, their bill number with the suffix, their date moved.
    void copyRows(const char* table, const char* numberColumn, const char* dateColumn,
                  const std::string& suffix, const std::string& shift) {
        std::string columns, values;
        for (const std::string& c : conn.columnsOf(table)) {
            columns += (columns.empty() ? "" : ", ") + c;
            values += values.empty() ? "" : ", ";
            values += c == numberColumn               ? "x." + c + " || ?1"
                      : dateColumn && c == dateColumn ? "date(x." + c + ", ?2)"
                                                      : "x." + c;
        }
        const std::string sql = std::string("insert into ") + table + " (" + columns + ") select " + values +
                                " from Orig" + table + " x";
        if (dateColumn) {
            conn.exec(sql, {suffix, shift});
        } else {
            conn.exec(sql, {suffix});
        }
    }

    void multiply(int64_t aim) {
        const int64_t have = count(conn, "DetailBorrow");
        if (have == 0) {
            throw std::runtime_error("the demo made no rental lines");
        }
        const int64_t copies = (aim + have - 1) / have - 1;
        for (const char* t :
             {"Borrowinfo", "DetailBorrow", "BookIn", "DetailIn", "BookOut", "DetailOut", "ReaderAdd"}) {
            conn.exec(std::string("create temp table Orig") + t + " as select * from " + t);
        }
        shop::Transaction tx(conn);
        for (int64_t k = 1; k <= copies; ++k) {
            const std::string shift = "-" + std::to_string(k * DemoDays) + " days";
            const std::string suffix = "H" + std::to_string(k);
            conn.exec(
                "insert into Borrowinfo (BillNo, RCode, BorrowDate, ReturnDate, State, Deposit, BackDepo,"
                " BeRentSum, TotalQty, Operator, Operationer)"
                " select BillNo || ?1, RCode, date(BorrowDate, ?2),"
                " date(coalesce(ReturnDate, date(BorrowDate, '+3 days')), ?2), '已还', Deposit,"
                " max(Deposit - TotalQty * 2, 0), TotalQty * 2, TotalQty, Operator, Operationer"
                " from OrigBorrowinfo",
                {suffix, shift});
            conn.exec(
                "insert into DetailBorrow (Billno, Code, Quantity, Price, Sums, RentPrice, Rentsum, IsBack,"
                " Remarks) select Billno || ?, Code, Quantity, Price, Sums, RentPrice, Rentsum, -1, Remarks"
                " from OrigDetailBorrow",
                {suffix});
            if (k % 2 == 1) {
                conn.exec(
                    "insert into BorrowReturn (BillNo, Dates, BackDepo, RentSum)"
                    " select BillNo, ReturnDate, BackDepo, BeRentSum from Borrowinfo where BillNo like ?",
                    {"%" + suffix});
            }
            copyRows("BookIn", "BillNo", "Dates", suffix, shift);
            copyRows("DetailIn", "Billno", nullptr, suffix, shift);
            copyRows("BookOut", "BillNo", "Dates", suffix, shift);
            copyRows("DetailOut", "Billno", nullptr, suffix, shift);
            conn.exec("insert into ReaderAdd (Code, Name, Dates, Addsum)"
                      " select Code, Name, date(Dates, ?), Addsum from OrigReaderAdd",
                      {shift});
        }
        tx.commit();
    }
};

BenchDb& db() {
    static BenchDb instance;
    return instance;
}

using MakeStatement = std::function<shop::QueryStatement(BenchDb&)>;

// The demo ends on the first of a month, where the dialogs' proposal is that one day: a whole
// month before it is what the windows show at a month's end.
shop::Date monthStart(const shop::Date& d) {
    return d.addDays(-30);
}

// The windows as the shop opens them: a month up to the business date, with
// threshold 0 (everyone with a rental in it) and, for the detail, all kinds, one kind and one
// member's part of a code.
const std::vector<std::pair<const char*, MakeStatement>>& cases() {
    static const std::vector<std::pair<const char*, MakeStatement>> all{
        {"MemberRank/month",
         [](BenchDb& d) {
             return shop::MemberRankQuery({monthStart(d.day), d.day, 0});
         }},
        {"MemberRank/year",
         [](BenchDb& d) {
             return shop::MemberRankQuery({d.day.addDays(-365), d.day, 0});
         }},
        {"DiscRank/month",
         [](BenchDb& d) {
             return shop::DiscRankQuery({monthStart(d.day), d.day, 0});
         }},
        {"DiscRank/year",
         [](BenchDb& d) {
             return shop::DiscRankQuery({d.day.addDays(-365), d.day, 0});
         }},
        {"StatDlt/month",
         [](BenchDb& d) {
             return shop::IncomeDetailQuery(d.conn, shop::IncomeCondition(monthStart(d.day), d.day, ""));
         }},
        {"StatDlt/month+deposit",
         [](BenchDb& d) {
             return shop::IncomeDetailByDate(d.conn, shop::IncomeCondition(monthStart(d.day), d.day, ""),
                                             shop::MoneyKind::Deposit);
         }},
        {"StatDlt/month+member",
         [](BenchDb& d) {
             return shop::IncomeDetailQuery(d.conn, shop::IncomeCondition(monthStart(d.day), d.day, "01"));
         }},
        {"StatTotal/month", [](BenchDb& d) { return shop::IncomeSummaryQuery(monthStart(d.day), d.day); }},
        {"StatTotal/year", [](BenchDb& d) { return shop::IncomeSummaryQuery(d.day.addDays(-365), d.day); }},
    };
    return all;
}

void BM_Core(benchmark::State& state, const MakeStatement& make) {
    BenchDb& d = db();
    int64_t rows = 0;
    for (auto _ : state) {
        shop::Dataset ds = shop::OpenQuery(d.conn, make(d));
        rows = ds.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_Bare(benchmark::State& state, const MakeStatement& make) {
    BenchDb& d = db();
    const shop::QueryStatement q = make(d);
    int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(d.conn.handle(), q.sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(d.conn.handle()));
        }
        BindParams(st, q.params);
        rows = StepAllRows(st);
        sqlite3_finalize(st);
    }
    state.counters["rows"] = double(rows);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const auto& [name, make] : cases()) {
        benchmark::RegisterBenchmark((std::string("BM_Core/") + name).c_str(), BM_Core, make)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Bare/") + name).c_str(), BM_Bare, make)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
