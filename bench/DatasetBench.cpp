// Opening a dataset over 100,000 rows against stepping the same statement with the bare C API.
// Run: build/bin/datasetbench; compare BM_DatasetOpen with BM_BareStep of the same run.

#include "BareStep.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Schema.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int Rows = 100000;
const char* const Query = "select * from Bookinfo";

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
        for (int i = 0; i < Rows; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "D%06d", i);
            conn.exec(
                "insert into Bookinfo (Code, Name, CodeSet, SortCode, SortCodes, Publisher, Actor, BookPosi,"
                " Quantity, Times, InPrice, OutPrice, RentPrice) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?)",
                {code, "天空之城第" + std::to_string(i % 50) + "集", "第1集", "电影", "动作", "星光音像",
                 "张三", "A1", i % 7, i % 13, shop::Money::fromCents(1050), shop::Money::fromCents(1575),
                 shop::Money::fromCents(200)});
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

// The baseline: prepare, step every row, touch every column the way a reader must.
void BM_BareStep(benchmark::State& state) {
    sqlite3* h = db().conn.handle();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, Query, -1, &st, nullptr);
        const int64_t rows = StepAllRows(st);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_DatasetOpen(benchmark::State& state) {
    for (auto _ : state) {
        shop::Dataset ds = db().conn.query(Query);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

BENCHMARK(BM_BareStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DatasetOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
