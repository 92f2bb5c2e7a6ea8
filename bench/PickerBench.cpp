// The disc picker's list over a large catalogue, through core as the picker runs it, against the
// bare statement it runs, in the same run:
//   - opening: every disc's shown columns by code (BM_PickerOpen against BM_BareOpen), the
//     orders of both search modes started on workers as the picker does; the memory the list holds
//     once they are built (counter "MB"), the whole process's resident memory then ("RSS_MB") and
//     the engine's page cache ("cache_MB");
//   - a key in the search box: by code (codes beginning with the text) and by name (names
//     containing it), each a character typed and the box cleared again (two passes over the list);
//   - the switch to search by name and back (sort by the mode's field, filter with the box's text),
//     the first time and after that. The first time: with no order built ahead (the whole sort on
//     the switch), at once after opening (the switch waits for what is left of the worker's
//     sort), and some time after opening (an operator's pause: the order is there).
// Run: build/bin/pickerbench. SHOP_BENCH_DISCS (default 100,000) sets the catalogue's size, or
// SHOP_BENCH_DB names a database to use as it is (made with `shoptool demo <db> --discs N`).

#include "BareStep.h"
#include "DemoCatalogue.h"
#include "catalogue/Lookups.h"
#include "data/Connection.h"
#include "data/Dataset.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const char* const Statement =
    "select Code, Name, CodeSet, Quantity, SortCode, SortCodes from Bookinfo order by Code";

struct BenchDb {
    DemoCatalogue catalogue{"picker", 100'000};
    shop::Connection& conn = catalogue.conn;
    int64_t discs = catalogue.discs;
    std::string nameKey; // one character of a name, as the operator types it

    BenchDb() {
        // The first character (three bytes) of the most common name: the longest list a key leaves.
        const std::string name = shop::valueText(
            conn.scalar("select Name from Bookinfo group by Name order by count(*) desc limit 1"));
        nameKey = name.substr(0, 3);
        std::fprintf(stderr, "name key %s\n", nameKey.c_str());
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

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double pageCacheMegabytes() {
    int used = 0;
    int highest = 0;
    sqlite3_db_status(db().conn.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return double(used) / (1024.0 * 1024.0);
}

// The bare read from an emptied page cache, as the picker's opening reads after the first time
// (it hands the cached pages back once its rows are held).
void BM_BareOpenUncached(benchmark::State& state) {
    sqlite3* h = db().conn.handle();
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_db_release_memory(h);
        state.ResumeTiming();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, Statement, -1, &st, nullptr);
        benchmark::DoNotOptimize(StepAllRows(st));
        sqlite3_finalize(st);
    }
}

// What the picker's opening runs: the list, the box's (empty) text as its filter, and the orders of
// both modes started on workers.
shop::Dataset openPicker() {
    shop::Dataset ds = shop::OpenBookLookup(db().conn);
    ds.setFilter("Code", "", shop::Match::Prefix);
    ds.prepareSort("Code");
    ds.prepareSort("Name");
    return ds;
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

void BM_PickerOpen(benchmark::State& state) {
    double megabytes = 0;
    double resident = 0;
    double cache = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        shop::Dataset ds = openPicker();
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        ds.sort("Code"); // waits for the workers
        megabytes = double(heapInUse() - before) / (1024.0 * 1024.0);
        resident = residentMegabytes();
        cache = pageCacheMegabytes();
        ds.close();
        state.ResumeTiming();
    }
    state.counters["MB"] = megabytes;
    state.counters["RSS_MB"] = resident;
    state.counters["cache_MB"] = cache;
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

// The argument: -1 no order built ahead; otherwise the milliseconds between opening and the switch.
void BM_FirstModeSwitch(benchmark::State& state) {
    const int64_t after = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        shop::Dataset ds = after < 0 ? shop::OpenBookLookup(db().conn) : openPicker();
        if (after > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
        }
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
BENCHMARK(BM_BareOpenUncached)->Unit(benchmark::kMillisecond);
// Process CPU time: the workers' sorting counts too.
BENCHMARK(BM_PickerOpen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyByCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstModeSwitch)
    ->ArgName("after_ms")
    ->Arg(-1)
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
// A second's pause, as an operator takes to open the menu: the order is built by then.
BENCHMARK(BM_FirstModeSwitch)
    ->ArgName("after_ms")
    ->Arg(1000)
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModeSwitch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
