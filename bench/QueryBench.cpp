// The rental query windows' statements through core (statement built from the typed condition, run
// into the windows' dataset) against the same SQL run bare with the C API (prepare, bind, step, read
// every cell), over a demo shop multiplied to about a million rental lines.
// Run: build/bin/querybench; compare each BM_Core/<query> with BM_Bare/<query> of the same run.
// SHOP_BENCH_LINES sets the number of rental lines aimed at (default 1,000,000).

#include "BareStep.h"
#include "DemoHistory.h"
#include "data/Dataset.h"
#include "queries/RentalQueries.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct BenchDb : DemoShop {
    std::string billNo; // a bill of the last day: the drill-down's bill
    int64_t lines = 0;

    BenchDb() : DemoShop("query") {
        multiply(AimedRentalLines());
        conn.exec("analyze");
        lines = CountRows(conn, "DetailBorrow");
        billNo =
            shop::valueText(conn.scalar("select BillNo from Borrowinfo where BorrowDate = ? limit 1", {day}));
    }

    // Older history: copies of the demo's bills moved back by whole demo periods.
    void multiply(int64_t aim) {
        const int64_t copies = copiesFor(aim);
        conn.exec("create temp table OrigBorrowinfo as select * from Borrowinfo");
        conn.exec("create temp table OrigDetailBorrow as select * from DetailBorrow");
        shop::Transaction tx(conn);
        for (int64_t k = 1; k <= copies; ++k) {
            copyRentals("H" + std::to_string(k), "-" + std::to_string(k * DemoDays) + " days");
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
    int64_t rows = 0;
    for (auto _ : state) {
        rows = RunBare(b.conn.handle(), st);
    }
    state.counters["rows"] = double(rows);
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
