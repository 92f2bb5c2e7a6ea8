// The disc picker's list over a large catalogue, through core as the picker runs it, against the
// bare statement it runs, in the same run:
//   - opening: every disc's shown columns by code (BM_PickerOpen against BM_BareOpen), and the
//     memory the list holds (counter "MB");
//   - a key in the search box: by code (codes beginning with the text) and by name (names
//     containing it), each a character typed and the box cleared again (two passes over the list);
//   - the switch to search by name and back (sort by the mode's field, filter with the box's text),
//     the first time (the name order is built) and after that.
// Run: build/bin/pickerbench. SHOP_BENCH_DISCS (default 100,000) sets the catalogue's size, or
// SHOP_BENCH_DB names a database to use as it is (made with `shoptool demo <db> --discs N`).

#include "BareStep.h"
#include "app/DemoData.h"
#include "catalogue/Lookups.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Schema.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const char* const Statement =
    "select Code, Name, CodeSet, Quantity, SortCode, SortCodes from Bookinfo order by Code";

struct BenchDb {
    std::filesystem::path dir;
    shop::Connection conn;
    int64_t discs = 0;
    std::string nameKey; // one character of a name, as the operator types it

    BenchDb() {
        if (const char* given = std::getenv("SHOP_BENCH_DB")) {
            conn.open(given);
        } else {
            dir = std::filesystem::temp_directory_path() / ("shopbench-picker-" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir);
            const std::filesystem::path path = dir / "Database.mdb";
            shop::createDatabase(path, SHOP_SQL_DIR);
            conn.open(path.string());
            shop::DemoOptions options;
            options.discs = 100'000;
            if (const char* n = std::getenv("SHOP_BENCH_DISCS")) {
                options.discs = std::atoi(n);
            }
            options.members = 1000;
            options.days = 2;
            shop::fillDemoData(conn, options);
        }
        discs = shop::valueInt(conn.scalar("select count(*) from Bookinfo"));
        // The first character (three bytes) of the most common name: the longest list a key leaves.
        const std::string name = shop::valueText(
            conn.scalar("select Name from Bookinfo group by Name order by count(*) desc limit 1"));
        nameKey = name.substr(0, 3);
        std::fprintf(stderr, "catalogue: %lld discs; name key %s\n", static_cast<long long>(discs),
                     nameKey.c_str());
    }
    ~BenchDb() {
        conn.close();
        if (!dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
};

BenchDb& db() {
    static BenchDb instance;
    return instance;
}

size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_BareOpen(benchmark::State& state) {
    sqlite3* h = db().conn.handle();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, Statement, -1, &st, nullptr);
        benchmark::DoNotOptimize(StepAllRows(st));
        sqlite3_finalize(st);
    }
    state.counters["discs"] = double(db().discs);
}

// What the picker's opening runs: the list, then the box's (empty) text as its filter.
void BM_PickerOpen(benchmark::State& state) {
    double megabytes = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        shop::Dataset ds = shop::OpenBookLookup(db().conn);
        ds.setFilter("Code", "", shop::Match::Prefix);
        megabytes = double(heapInUse() - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["MB"] = megabytes;
}

// A key typed in the box and the box cleared again, in the mode given by the field.
void keyAndClear(benchmark::State& state, const char* field, shop::Match how, const std::string& text) {
    shop::Dataset ds = shop::OpenBookLookup(db().conn);
    ds.sort(field);
    for (auto _ : state) {
        ds.setFilter(field, text, how);
        benchmark::DoNotOptimize(ds.recordCount());
        ds.setFilter(field, "", how);
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

void BM_KeyByCode(benchmark::State& state) {
    keyAndClear(state, "Code", shop::Match::Prefix, "D");
}

void BM_KeyByName(benchmark::State& state) {
    keyAndClear(state, "Name", shop::Match::Contains, db().nameKey);
}

// 按名称查找 with a character in the box: sort by name, filter by name; then 按编码查找 again.
void switchModes(shop::Dataset& ds) {
    ds.sort("Name");
    ds.setFilter("Name", db().nameKey, shop::Match::Contains);
    ds.sort("Code");
    ds.setFilter("Code", db().nameKey, shop::Match::Prefix);
}

void BM_FirstModeSwitch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        shop::Dataset ds = shop::OpenBookLookup(db().conn);
        state.ResumeTiming();
        switchModes(ds);
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        ds.close();
        state.ResumeTiming();
    }
}

void BM_ModeSwitch(benchmark::State& state) {
    shop::Dataset ds = shop::OpenBookLookup(db().conn);
    switchModes(ds);
    for (auto _ : state) {
        switchModes(ds);
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

BENCHMARK(BM_BareOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyByCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstModeSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModeSwitch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
