// The dataset cursor against stepping the same statement with the bare C API, in the same run:
//   - opening a result of 40 rows (a bill's lines: the fixed cost of a dataset), 10,000, 100,000
//     and 1,000,000 rows (BM_DatasetOpen/N against BM_BareStep/N);
//   - sorting and filtering what it holds (no baseline: compare with the opening of as many rows);
//   - a long query result read in pages, as 借还查询 reads every returned bill: the count, the first
//     page and a page further on (each against the same statement bare), and every page one after
//     the other. These need a rental history: SHOP_BENCH_RENTAL_DB names a demo database (see
//     bench/README.md for one of a million rental lines); without it they are skipped.
// Run: build/bin/datasetbench. SHOP_BENCH_ROWS sets the rows of the disc table (default 1,000,000).

#include "BareStep.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Schema.h"
#include "queries/RentalQueries.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* const Query = "select * from Bookinfo where rowid <= ?";

int tableRows() {
    const char* env = std::getenv("SHOP_BENCH_ROWS");
    return env ? std::atoi(env) : 1'000'000;
}

struct BenchDb {
    std::filesystem::path dir;
    std::filesystem::path path;
    shop::Connection conn;

    BenchDb() {
        dir = std::filesystem::temp_directory_path() / ("shopbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = dir / "Database.mdb";
        std::filesystem::remove(path);
        shop::createDatabase(path, SHOP_SQL_DIR);
        conn.open(path.string());
        shop::Transaction tx(conn);
        const int rows = tableRows();
        for (int i = 0; i < rows; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "D%07d", i);
            conn.exec(
                "insert into Bookinfo (Code, Name, CodeSet, SortCode, SortCodes, Publisher, Actor, BookPosi,"
                " Quantity, Times, InPrice, OutPrice, RentPrice) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?)",
                {code, "天空之城第" + std::to_string((i * 7919) % 5000) + "集", "第1集", "电影", "动作",
                 "星光音像", "张三", "A1", i % 7, i % 13, shop::Money::fromCents(1050),
                 shop::Money::fromCents(1575), shop::Money::fromCents(200)});
        }
        tx.commit();
    }
    ~BenchDb() {
        conn.close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

BenchDb& db() {
    static BenchDb instance;
    return instance;
}

// The baseline: prepare, bind, step every row, touch every column the way a reader must.
void BM_BareStep(benchmark::State& state) {
    sqlite3* h = db().conn.handle();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, Query, -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, state.range(0));
        const int64_t rows = StepAllRows(st);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DatasetOpen(benchmark::State& state) {
    for (auto _ : state) {
        shop::Dataset ds = db().conn.query(Query, {static_cast<long long>(state.range(0))});
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Sorting by a text with many equal values (ties keep the fetch order), the first time.
void BM_SortByName(benchmark::State& state) {
    shop::Dataset ds = db().conn.query(Query, {static_cast<long long>(state.range(0))});
    for (auto _ : state) {
        state.PauseTiming();
        ds.requery(); // forgets the orders built
        state.ResumeTiming();
        ds.sort("Name");
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

// A containment filter over every row held, in name order, then cleared.
void BM_FilterContains(benchmark::State& state) {
    shop::Dataset ds = db().conn.query(Query, {static_cast<long long>(state.range(0))});
    ds.sort("Name");
    for (auto _ : state) {
        ds.setFilter("Name", "第12", shop::Match::Contains);
        benchmark::DoNotOptimize(ds.recordCount());
        ds.clearFilter();
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {40, 10'000, 100'000, 1'000'000}) {
        if (n <= tableRows()) {
            b->Arg(n);
        }
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BareStep)->Apply(sizes);
BENCHMARK(BM_DatasetOpen)->Apply(sizes);
BENCHMARK(BM_SortByName)->Apply(sizes);
BENCHMARK(BM_FilterContains)->Apply(sizes);

// Paging: 借还查询 under "已还" over the rental history named by SHOP_BENCH_RENTAL_DB.

struct RentalDb {
    shop::Connection conn;
    shop::PagedQuery query;
    std::string middleKey; // the bill number half-way through the result

    explicit RentalDb(const char* path) {
        conn.open(path);
        shop::BorrowFilter filter;
        filter.state = shop::BorrowState::Returned;
        query = shop::BorrowBillsPaged(conn, shop::BorrowCondition(filter));
        const int64_t bills = shop::CountRows(conn, query);
        middleKey = shop::valueText(
            conn.scalar("select BillNo from Borrowinfo where State = '已还' order by BillNo limit 1 offset ?",
                        {bills / 2}));
        std::fprintf(stderr, "returned bills: %lld\n", static_cast<long long>(bills));
    }
};

RentalDb* rental() {
    static const std::unique_ptr<RentalDb> instance = [] {
        const char* path = std::getenv("SHOP_BENCH_RENTAL_DB");
        return path ? std::make_unique<RentalDb>(path) : nullptr;
    }();
    return instance.get();
}

constexpr int PageRows = 1000; // as the query windows read

bool haveRental(benchmark::State& state) {
    if (!rental()) {
        state.SkipWithError("SHOP_BENCH_RENTAL_DB not set");
    }
    return rental() != nullptr;
}

// What the window runs at its opening: the count, then the first page.
void BM_PagedOpen(benchmark::State& state) {
    if (!haveRental(state)) {
        return;
    }
    for (auto _ : state) {
        shop::PagedQuery query = rental()->query;
        benchmark::DoNotOptimize(shop::CountRows(rental()->conn, query));
        shop::Dataset rows;
        std::string key;
        shop::FetchPage(rental()->conn, query, rows, key, PageRows);
        benchmark::DoNotOptimize(rows.recordCount());
    }
}

// A page half-way through, added to the rows already read.
void BM_PagedNext(benchmark::State& state) {
    if (!haveRental(state)) {
        return;
    }
    shop::Dataset rows;
    std::string key;
    shop::FetchPage(rental()->conn, rental()->query, rows, key, PageRows);
    for (auto _ : state) {
        key = rental()->middleKey;
        shop::FetchPage(rental()->conn, rental()->query, rows, key, PageRows);
        benchmark::DoNotOptimize(rows.recordCount());
    }
}

// Every page one after the other: what the window reads while the operator looks at the first.
void BM_PagedAll(benchmark::State& state) {
    if (!haveRental(state)) {
        return;
    }
    int rowsRead = 0;
    for (auto _ : state) {
        shop::Dataset rows;
        std::string key;
        while (shop::FetchPage(rental()->conn, rental()->query, rows, key, PageRows)) {
        }
        rowsRead = rows.recordCount();
    }
    state.counters["rows"] = rowsRead;
}

// A statement bare: prepared, its values (texts) and the extra ones bound, every row stepped.
void stepBare(const shop::QueryStatement& statement, const std::string* after) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(rental()->conn.handle(), statement.sql.c_str(), -1, &st, nullptr);
    int at = 1;
    for (const shop::Param& p : statement.params) {
        const std::string text = shop::valueText(p.value());
        sqlite3_bind_text(st, at++, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    }
    if (after) {
        sqlite3_bind_text(st, at++, after->c_str(), int(after->size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, at, PageRows);
    }
    benchmark::DoNotOptimize(StepAllRows(st));
    sqlite3_finalize(st);
}

// The count statement and the first page, bare.
void BM_BareOpenPage(benchmark::State& state) {
    if (!haveRental(state)) {
        return;
    }
    const std::string first;
    for (auto _ : state) {
        stepBare(rental()->query.count, nullptr);
        stepBare(rental()->query.tableCount, nullptr);
        stepBare(rental()->query.byKey, &first);
    }
}

void BM_BareNextPage(benchmark::State& state) {
    if (!haveRental(state)) {
        return;
    }
    for (auto _ : state) {
        stepBare(rental()->query.byKey, &rental()->middleKey);
    }
}

BENCHMARK(BM_BareOpenPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagedOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareNextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagedNext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagedAll)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
