// The next bill number through core (prefix from BillType, the day's range on the key) at 0, 10k,
// 100k and 1M stored rental bills, against the bare indexed lookup of the same day's highest
// number with the C API, and against the cut of the key (`substr(BillNo, 1, 8) = ?`) that cannot
// use the index.
// Run: build/bin/billnumberbench; compare BM_CoreNumber/<day>/<bills> with
// BM_BareLookup/<day>/<bills> of the same run. Day 0 is a new day (its first bill), day 1 a day
// in the middle of the history with 500 bills.

#include "bills/Bills.h"
#include "data/Connection.h"
#include "data/Schema.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr int BillsPerDay = 500;
const shop::Date FirstDay(2006, 3, 1);

struct BenchDb {
    std::filesystem::path dir;
    shop::Connection conn;
    int64_t bills = 0;

    explicit BenchDb(int64_t count) : bills(count) {
        dir = std::filesystem::temp_directory_path() /
              ("shopbench-billno-" + std::to_string(::getpid()) + "-" + std::to_string(count));
        std::filesystem::create_directories(dir);
        const auto path = dir / "Database.mdb";
        std::filesystem::remove(path);
        shop::createDatabase(path, SHOP_SQL_DIR);
        conn.open(path.string());
        shop::Transaction tx(conn);
        // BillsPerDay rental bills a day from FirstDay on, numbered as the program numbers them.
        conn.exec(
            "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ?)"
            " insert into Borrowinfo (BillNo, RCode, BorrowDate, State)"
            " select 'ZJ' || substr(strftime('%Y%m%d', d), 3) || printf('%03d', i % ? + 1), 'M1', d, '未还'"
            " from (select i, date(julianday(?) + i / ?) as d from n)",
            {count, BillsPerDay, FirstDay, BillsPerDay});
        if (count == 0) {
            conn.exec("delete from Borrowinfo");
        }
        tx.commit();
        conn.exec("analyze");
    }
    ~BenchDb() {
        conn.close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The day after the last stored one (a day's first bill), or a day in the middle (a busy day).
    shop::Date day(int which) const {
        const int64_t days = (bills + BillsPerDay - 1) / BillsPerDay;
        return which == 0 ? FirstDay.addDays(int(days)) : FirstDay.addDays(int(days / 2));
    }
};

BenchDb& db(int64_t bills) {
    static std::map<int64_t, std::unique_ptr<BenchDb>> dbs;
    auto& slot = dbs[bills];
    if (!slot) {
        dbs.clear(); // one database on disk at a time
        auto& fresh = dbs[bills];
        fresh = std::make_unique<BenchDb>(bills);
        return *fresh;
    }
    return *slot;
}

void BM_CoreNumber(benchmark::State& state, int which, int64_t bills) {
    BenchDb& b = db(bills);
    const shop::Date day = b.day(which);
    for (auto _ : state) {
        benchmark::DoNotOptimize(shop::NextBillNumber(b.conn, "Borrowinfo", day));
    }
    state.SetLabel(shop::NextBillNumber(b.conn, "Borrowinfo", day));
}

// The same day's highest number with one prepared statement of the C API.
void runBare(benchmark::State& state, int which, int64_t bills, const char* sql, bool range) {
    BenchDb& b = db(bills);
    const std::string head = "ZJ" + b.day(which).toYyMmDd();
    const std::string low = head + "000";
    const std::string high = head + "999";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(b.conn.handle(), sql, -1, &st, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(b.conn.handle()));
    }
    for (auto _ : state) {
        if (range) {
            sqlite3_bind_text(st, 1, low.c_str(), int(low.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, high.c_str(), int(high.size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_text(st, 1, head.c_str(), int(head.size()), SQLITE_STATIC);
        }
        if (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// The key's index, as numbering uses it.
void BM_BareLookup(benchmark::State& state, int which, int64_t bills) {
    runBare(state, which, bills, "select max(BillNo) from Borrowinfo where BillNo >= ?1 and BillNo <= ?2",
            true);
}

// What numbering cost when it cut the key: every stored bill is read.
void BM_CutOfKey(benchmark::State& state, int which, int64_t bills) {
    runBare(state, which, bills, "select max(BillNo) from Borrowinfo where substr(BillNo, 1, 8) = ?1", false);
}

} // namespace

// Registered size by size, so each database is built once.
int main(int argc, char** argv) {
    for (int64_t bills : {int64_t(0), int64_t(10'000), int64_t(100'000), int64_t(1'000'000)}) {
        for (int which : {0, 1}) {
            const std::string args = "/day:" + std::to_string(which) + "/bills:" + std::to_string(bills);
            benchmark::RegisterBenchmark(("BM_CoreNumber" + args).c_str(), BM_CoreNumber, which, bills);
            benchmark::RegisterBenchmark(("BM_BareLookup" + args).c_str(), BM_BareLookup, which, bills);
            benchmark::RegisterBenchmark(("BM_CutOfKey" + args).c_str(), BM_CutOfKey, which, bills);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
