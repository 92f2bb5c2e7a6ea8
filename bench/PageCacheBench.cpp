// The page cache of the program's connection: the overdue list (as at start) and the return
// window's list of every open bill, through core, against the same SQL run bare with the C API
// (prepare, bind, step, read every cell) on a connection of its own with a given cache, on demo
// shops of 10k, 100k and 1M rental lines (20,000 discs, 10,000 members).
// Run: build/bin/pagecachebench. BM_Bare*/<lines>/<KiB> sweeps the cache size the connection could
// take (2000 is the engine's default); BM_Core*/<lines> runs with the size the connection sets.
// "Warm" repeats the statement on an open connection (the list opened again); "Cold" opens the
// connection before each run, untimed (the list at start). The databases are kept in
// SHOP_BENCH_DIR (a temporary folder unless set), so a second run starts at once.

#include "BareStep.h"

#include "app/DemoData.h"
#include "bills/Overdue.h"
#include "bills/Return.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Schema.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// What the two lists run (as in src/core/bills), for the bare side.
const char* const OverdueSql =
    "select b.BillNo, d.Code, k.Name as BName, b.RCode, r.Name as RName, b.State, b.BorrowDate,"
    " b.ReturnDate, b.Deposit, d.Quantity"
    " from Borrowinfo b join DetailBorrow d on d.Billno = b.BillNo"
    " left join Bookinfo k on k.Code = d.Code left join Readerinfo r on r.Code = b.RCode"
    " where b.State = '未还' and b.ReturnDate <> '' and b.ReturnDate < ? and not d.IsBack"
    " order by b.ReturnDate, b.BillNo, d.rowid";
const char* const OpenBillsSql =
    "select b.*, r.Name as RName,"
    " (select coalesce(sum(d.Sums), 0) from DetailBorrow d where d.Billno = b.BillNo and not d.IsBack)"
    " as OpenDeposit"
    " from Borrowinfo b left join Readerinfo r on r.Code = b.RCode where b.State = '未还'"
    " order by b.BillNo";

// Every open bill is overdue on this date (the demo's history ends years before).
const shop::Date Business(2030, 1, 1);

fs::path benchDir() {
    const char* folder = std::getenv("SHOP_BENCH_DIR");
    fs::path dir = folder ? fs::path(folder) : fs::temp_directory_path() / "shopbench-pagecache";
    fs::create_directories(dir);
    return dir;
}

// The demo shop of that many rental lines, made once.
std::string database(int64_t lines) {
    static std::map<int64_t, std::string> made;
    if (auto it = made.find(lines); it != made.end()) {
        return it->second;
    }
    const fs::path path = benchDir() / ("demo-" + std::to_string(lines) + ".mdb");
    if (!fs::exists(path)) {
        const fs::path building = benchDir() / "building.mdb";
        fs::remove(building);
        shop::createDatabase(building, SHOP_SQL_DIR);
        {
            shop::Connection c;
            c.open(building.string());
            shop::DemoOptions opt = shop::DemoOptions::ofSize(20000, {});
            opt.rentalLines = lines;
            shop::fillDemoData(c, opt); // no statistics: as a shop's own file has none
        }
        fs::remove(building.string() + ".lock");
        fs::rename(building, path);
    }
    std::fprintf(stderr, "%lld lines: %s, %.0f MB\n", static_cast<long long>(lines), path.c_str(),
                 double(fs::file_size(path)) / (1 << 20));
    return made[lines] = path.string();
}

sqlite3* openBare(const std::string& path, int64_t cacheKiB) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw std::runtime_error("open failed");
    }
    const std::string_view key = shop::Connection::FixedKey;
    sqlite3_key(db, key.data(), int(key.size()));
    const std::string pragma = "pragma cache_size = -" + std::to_string(cacheKiB);
    if (sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error("cache size refused");
    }
    return db;
}

int64_t runBare(sqlite3* db, const char* sql, bool withDate) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    const std::string date = Business.toString();
    if (withDate) {
        sqlite3_bind_text(st, 1, date.data(), int(date.size()), SQLITE_TRANSIENT);
    }
    const int64_t rows = StepAllRows(st);
    sqlite3_finalize(st);
    return rows;
}

enum class List { Overdue, OpenBills };

int64_t runCore(shop::Connection& conn, List list) {
    const shop::Dataset ds =
        list == List::Overdue ? shop::OpenOverdueList(conn, Business) : shop::FindOpenRentals(conn, {});
    return ds.recordCount();
}

void bare(benchmark::State& state, List list, bool cold) {
    const std::string path = database(state.range(0));
    const int64_t cacheKiB = state.range(1);
    const char* sql = list == List::Overdue ? OverdueSql : OpenBillsSql;
    sqlite3* db = openBare(path, cacheKiB);
    int64_t rows = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            sqlite3_close_v2(db);
            db = openBare(path, cacheKiB);
            sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
            state.ResumeTiming();
        }
        rows = runBare(db, sql, list == List::Overdue);
    }
    sqlite3_close_v2(db);
    state.counters["rows"] = double(rows);
}

void core(benchmark::State& state, List list, bool cold) {
    const std::string path = database(state.range(0));
    shop::Connection conn;
    conn.open(path);
    int64_t rows = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            conn.close();
            conn.open(path);
            state.ResumeTiming();
        }
        rows = runCore(conn, list);
    }
    state.counters["rows"] = double(rows);
}

void BM_BareOverdueWarm(benchmark::State& s) {
    bare(s, List::Overdue, false);
}
void BM_CoreOverdueWarm(benchmark::State& s) {
    core(s, List::Overdue, false);
}
void BM_BareOverdueCold(benchmark::State& s) {
    bare(s, List::Overdue, true);
}
void BM_CoreOverdueCold(benchmark::State& s) {
    core(s, List::Overdue, true);
}
void BM_BareOpenBillsWarm(benchmark::State& s) {
    bare(s, List::OpenBills, false);
}
void BM_CoreOpenBillsWarm(benchmark::State& s) {
    core(s, List::OpenBills, false);
}
void BM_BareOpenBillsCold(benchmark::State& s) {
    bare(s, List::OpenBills, true);
}
void BM_CoreOpenBillsCold(benchmark::State& s) {
    core(s, List::OpenBills, true);
}

// Lines x cache sizes in KiB: the engine's default, then larger.
void sweep(benchmark::internal::Benchmark* b) {
    for (int64_t lines : {10000, 100000, 1000000}) {
        for (int64_t kib : {2000, 16 << 10, 64 << 10, 256 << 10}) {
            b->Args({lines, kib});
        }
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t lines : {10000, 100000, 1000000}) {
        b->Args({lines});
    }
}

} // namespace

BENCHMARK(BM_BareOverdueWarm)->Apply(sweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreOverdueWarm)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOpenBillsWarm)->Apply(sweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreOpenBillsWarm)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOverdueCold)->Apply(sweep)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CoreOverdueCold)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareOpenBillsCold)->Apply(sweep)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CoreOpenBillsCold)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
