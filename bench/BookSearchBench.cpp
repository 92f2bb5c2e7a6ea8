// The disc list over a large catalogue (demo data, 1,000,000 discs by default), through core, against
// the bare statements it runs, in the same run:
//   - the quick search ("12": code or name containing it, or shelf index number equal to it), all rows
//     fetched as the list window holds them;
//   - the list window's opening (the first 1000 discs by code), which must not read the rest.
// Run: build/bin/booksearchbench; compare BM_CoreQuickSearch with BM_BareQuickSearch and
// BM_CoreListOpen with BM_BareListOpen. BM_BareWholeList reads every disc by code: the opening must
// stay far below it.
// SHOP_BENCH_DISCS sets the catalogue's size; SHOP_BENCH_DB names a database to use as it is (made
// with `shoptool demo <db> --discs N`), so a large one need not be generated again.

#include "DemoCatalogue.h"
#include "catalogue/Books.h"
#include "data/Dataset.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* Typed = "12";

struct BenchDb : DemoCatalogue {
    BenchDb() : DemoCatalogue("books", 1'000'000) { checkOpeningPlan(); }

    // The opening walks the key's index and stops after 1000 rows: no sort of the whole table.
    void checkOpeningPlan() {
        shop::Dataset plan = conn.query("explain query plan select * from Bookinfo order by Code limit 1000");
        for (plan.first(); !plan.eof(); plan.next()) {
            const std::string step = plan.field("detail").asText();
            std::fprintf(stderr, "opening plan: %s\n", step.c_str());
            if (step.find("TEMP B-TREE") != std::string::npos) {
                throw std::runtime_error("the list's opening sorts the whole catalogue");
            }
        }
    }
};

BenchDb& db() {
    static BenchDb instance;
    return instance;
}

// Steps a statement to its end, reading every cell as the list's cursor does.
int64_t readAll(sqlite3_stmt* s) {
    int64_t rows = 0;
    const int columns = sqlite3_column_count(s);
    int rc = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(s, i));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(s, i));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(s, i));
                benchmark::DoNotOptimize(sqlite3_column_bytes(s, i));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    if (rc != SQLITE_DONE) {
        throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(s)));
    }
    sqlite3_reset(s);
    return rows;
}

sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db().conn.handle(), sql, -1, &s, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db().conn.handle()));
    }
    return s;
}

void BM_CoreQuickSearch(benchmark::State& state) {
    int64_t rows = 0;
    for (auto _ : state) {
        shop::Dataset found = shop::SearchBooks(db().conn, Typed);
        rows = found.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// A bare statement run to its end again and again; `bind` sets its parameters once.
void bareRuns(benchmark::State& state, const char* sql, const std::function<void(sqlite3_stmt*)>& bind = {}) {
    sqlite3_stmt* s = prepare(sql);
    if (bind) {
        bind(s);
    }
    int64_t rows = 0;
    for (auto _ : state) {
        rows = readAll(s);
    }
    sqlite3_finalize(s);
    state.counters["rows"] = double(rows);
}

void BM_BareQuickSearch(benchmark::State& state) {
    const std::string pattern = std::string("%") + Typed + "%";
    bareRuns(state,
             "select * from Bookinfo where (Code like ?1 escape '\\' or Name like ?1 escape '\\'"
             " or Scode = ?2) order by Code",
             [&pattern](sqlite3_stmt* s) {
                 sqlite3_bind_text(s, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(s, 2, Typed, -1, SQLITE_TRANSIENT);
             });
}

void BM_CoreListOpen(benchmark::State& state) {
    int64_t rows = 0;
    for (auto _ : state) {
        shop::Dataset list = shop::OpenBookList(db().conn);
        rows = list.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_BareListOpen(benchmark::State& state) {
    bareRuns(state, "select * from Bookinfo order by Code limit 1000");
}

void BM_BareWholeList(benchmark::State& state) {
    bareRuns(state, "select * from Bookinfo order by Code");
}

} // namespace

BENCHMARK(BM_CoreQuickSearch)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BareQuickSearch)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CoreListOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareListOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWholeList)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
