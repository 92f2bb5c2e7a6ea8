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
#include "DemoHistory.h"
#include "data/Dataset.h"
#include "queries/IncomeQueries.h"
#include "queries/RankQueries.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct BenchDb : DemoShop {
    BenchDb() : DemoShop("rankincome") {
        multiply(AimedRentalLines());
        conn.exec("analyze");
        std::fprintf(
            stderr,
            "rental lines %lld (%lld bills, %lld return rows), sales bills %lld, stock-in bills %lld,"
            " postings %lld\n",
            (long long)CountRows(conn, "DetailBorrow"), (long long)CountRows(conn, "Borrowinfo"),
            (long long)CountRows(conn, "BorrowReturn"), (long long)CountRows(conn, "BookOut"),
            (long long)CountRows(conn, "BookIn"), (long long)CountRows(conn, "ReaderAdd"));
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
        if (CountRows(conn, "DetailBorrow") == 0) {
            throw std::runtime_error("the demo made no rental lines");
        }
        const int64_t copies = copiesFor(aim);
        for (const char* t :
             {"Borrowinfo", "DetailBorrow", "BookIn", "DetailIn", "BookOut", "DetailOut", "ReaderAdd"}) {
            conn.exec(std::string("create temp table Orig") + t + " as select * from " + t);
        }
        shop::Transaction tx(conn);
        for (int64_t k = 1; k <= copies; ++k) {
            const std::string shift = "-" + std::to_string(k * DemoDays) + " days";
            const std::string suffix = "H" + std::to_string(k);
            copyRentals(suffix, shift);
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
        rows = RunBare(d.conn.handle(), q);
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
