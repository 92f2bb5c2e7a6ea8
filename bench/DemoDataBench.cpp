// The demo generator (the shop's own stock-in, rental, return and sales actions in one transaction)
// at 10k, 100k and 1M rental lines, against writing the very rows it made with the bare C API:
// one prepared insert per table, every row bound and stepped, in one transaction, into a new
// delivered database with the same page cache.
// Run: build/bin/demodatabench; compare BM_Demo/<lines> with BM_BareInserts/<lines> of the same run
// (BM_BareInserts copies what BM_Demo made, so it runs after it). Aim: 1M lines in under a minute.

#include "app/DemoData.h"
#include "data/Connection.h"
#include "data/Schema.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every table the generator writes.
const char* const Written[] = {"ReaderType", "Type",          "Types",      "Bookpub",      "Booksupplier",
                               "Bookposi",   "Bookinfo",      "Readerinfo", "ReaderAdd",    "BookIn",
                               "DetailIn",   "SupplierPrice", "Borrowinfo", "DetailBorrow", "BookOut",
                               "DetailOut",  "ReaderPrice"};

// A folder of this run's own, gone at exit.
struct BenchDir {
    fs::path path = fs::temp_directory_path() / ("shopbench-demo-" + std::to_string(::getpid()));
    BenchDir() { fs::create_directories(path); }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& benchDir() {
    static const BenchDir dir;
    return dir.path;
}

fs::path madeBy(int64_t lines) {
    return benchDir() / ("demo-" + std::to_string(lines) + ".mdb");
}

fs::path fresh(const std::string& name) {
    const fs::path path = benchDir() / name;
    fs::remove(path);
    fs::remove(path.string() + ".lock");
    shop::createDatabase(path, SHOP_SQL_DIR);
    return path;
}

void BM_Demo(benchmark::State& state) {
    const int64_t lines = state.range(0);
    shop::DemoSummary made;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path path = fresh("demo.mdb");
        shop::Connection conn;
        conn.open(path.string());
        shop::DemoOptions opt = shop::DemoOptions::ofSize(20000, {});
        opt.rentalLines = lines;
        state.ResumeTiming();
        made = shop::fillDemoData(conn, opt);
        state.PauseTiming();
        conn.close();
        fs::rename(path, madeBy(lines));
        state.ResumeTiming();
    }
    state.counters["lines"] = double(made.rentalLines);
    state.counters["bills"] = double(made.rentalBills + made.returns + made.stockInBills + made.salesBills);
}

sqlite3* openKeyed(const fs::path& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw std::runtime_error("open failed");
    }
    const std::string_view key = shop::Connection::FixedKey;
    sqlite3_key(db, key.data(), int(key.size()));
    return db;
}

void must(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

// Each row of the source's table, bound column by column into the target's insert.
int64_t copyRows(sqlite3* from, sqlite3* to, const std::string& table) {
    sqlite3_stmt* read = nullptr;
    must(from, sqlite3_prepare_v2(from, ("select * from " + table).c_str(), -1, &read, nullptr));
    const int n = sqlite3_column_count(read);
    std::string insert = "insert into " + table + " values (";
    for (int i = 0; i < n; ++i) {
        insert += i ? ", ?" : "?";
    }
    insert += ")";
    sqlite3_stmt* write = nullptr;
    must(to, sqlite3_prepare_v2(to, insert.c_str(), -1, &write, nullptr));
    int64_t rows = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            must(to, sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i)));
        }
        must(to, sqlite3_step(write));
        sqlite3_reset(write);
        ++rows;
    }
    sqlite3_finalize(write);
    sqlite3_finalize(read);
    return rows;
}

void BM_BareInserts(benchmark::State& state) {
    const fs::path source = madeBy(state.range(0));
    if (!fs::exists(source)) {
        state.SkipWithError("BM_Demo did not run for this size");
        return;
    }
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path path = fresh("bare.mdb");
        sqlite3* from = openKeyed(source);
        sqlite3* to = openKeyed(path);
        must(to,
             sqlite3_exec(to, "pragma cache_size = -1048576; begin immediate", nullptr, nullptr, nullptr));
        state.ResumeTiming();
        rows = 0;
        for (const char* table : Written) {
            rows += copyRows(from, to, table);
        }
        must(to, sqlite3_exec(to, "commit", nullptr, nullptr, nullptr));
        state.PauseTiming();
        sqlite3_close_v2(to);
        sqlite3_close_v2(from);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t lines : {10000, 100000, 1000000}) {
        b->Args({lines});
    }
}

} // namespace

BENCHMARK(BM_Demo)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareInserts)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
