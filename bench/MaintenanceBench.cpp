// Backup and restore of a big shop database through core, against a plain copy of the file in the
// same run. Run: build/bin/maintenancebench; compare BM_Backup (aim <= 1.5x) and BM_Restore (with
// its exclusive-access proof, the copy, the integrity check and the synced rename; aim <= 2x) with
// BM_PlainCopy (what `cp` does: nothing waits for the disk) and BM_PlainCopySynced (the same copy
// written to disk, as a backup must be). BM_OnlineBackup (the engine's backup API) and
// BM_VacuumInto are the engine's own ways to take a consistent encrypted copy, both synced too:
// they decrypt and encrypt every page, which the byte copy that core takes under the engine's
// shared lock does not.
//
// The database is the demo data grown by copies of its rental lines (with a remark each) up to
// SHOP_BENCH_MB megabytes (500 unless set); generating that much demo history would take the better
// part of an hour on a small machine. It is kept in SHOP_BENCH_DIR (a temporary folder unless set),
// so a second run starts at once.

#include "app/DemoData.h"
#include "data/Connection.h"
#include "data/Schema.h"
#include "data/Value.h"
#include "maintenance/Maintenance.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int64_t fileSize(const shop::Connection& conn) {
    return int64_t(fs::file_size(conn.path()));
}

struct BigDb {
    fs::path dir;
    fs::path path;
    fs::path backup;
    shop::Connection conn;

    BigDb() {
        const char* folder = std::getenv("SHOP_BENCH_DIR");
        dir = folder ? fs::path(folder) : fs::temp_directory_path() / "shopbench-maintenance";
        fs::create_directories(dir / "Data");
        path = dir / "Data" / "Database.mdb";
        backup = dir / "Bck.KXB";
        const char* mb = std::getenv("SHOP_BENCH_MB");
        const int64_t wanted = int64_t(mb ? std::atoi(mb) : 500) << 20;
        if (!fs::exists(path)) {
            const fs::path building = dir / "Data" / "building.mdb";
            fs::remove(building);
            shop::createDatabase(building, SHOP_SQL_DIR);
            {
                shop::Connection c;
                c.open(building.string());
                shop::fillDemoData(c, shop::DemoOptions::ofSize(2000, {}));
            }
            fs::rename(building, path);
        }
        conn.open(path.string());
        while (fileSize(conn) < wanted) {
            shop::Transaction tx(conn);
            conn.exec(
                "insert into DetailBorrow (Billno, Code, Quantity, Price, Sums, RentPrice, Rentsum, IsBack, "
                "Remarks) select Billno, Code, Quantity, Price, Sums, RentPrice, Rentsum, IsBack, "
                "hex(randomblob(60)) from DetailBorrow limit 400000");
            tx.commit();
        }
        std::fprintf(stderr, "database: %s, %.0f MB\n", path.c_str(), double(fileSize(conn)) / (1 << 20));
    }
};

BigDb& db() {
    static BigDb instance;
    return instance;
}

void report(benchmark::State& state) {
    state.counters["MB"] = double(fileSize(db().conn)) / (1 << 20);
}

void BM_PlainCopy(benchmark::State& state) {
    const fs::path copy = db().dir / "plain.copy";
    for (auto _ : state) {
        fs::remove(copy);
        fs::copy_file(db().path, copy);
    }
    fs::remove(copy);
    report(state);
}

void syncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        throw std::runtime_error("sync failed");
    }
    ::close(fd);
}

void BM_PlainCopySynced(benchmark::State& state) {
    const fs::path copy = db().dir / "plain.copy";
    for (auto _ : state) {
        fs::remove(copy);
        fs::copy_file(db().path, copy);
        syncFile(copy);
    }
    fs::remove(copy);
    report(state);
}

void BM_OnlineBackup(benchmark::State& state) {
    const fs::path copy = db().dir / "online.copy";
    const std::string_view key = shop::Connection::FixedKey;
    for (auto _ : state) {
        fs::remove(copy);
        sqlite3* dest = nullptr;
        sqlite3_open_v2(copy.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_key(dest, key.data(), int(key.size()));
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", db().conn.handle(), "main");
        while (b && sqlite3_backup_step(b, 2048) == SQLITE_OK) {
        }
        const int rc = b ? sqlite3_backup_finish(b) : sqlite3_errcode(dest);
        sqlite3_close_v2(dest);
        if (rc != SQLITE_OK) {
            state.SkipWithError("online backup failed");
            break;
        }
        syncFile(copy);
    }
    fs::remove(copy);
    report(state);
}

void BM_Backup(benchmark::State& state) {
    for (auto _ : state) {
        if (!shop::BackupDatabase(db().conn, db().backup.string())) {
            state.SkipWithError("backup failed");
            break;
        }
    }
    report(state);
}

void BM_VacuumInto(benchmark::State& state) {
    const fs::path copy = db().dir / "vacuum.copy";
    for (auto _ : state) {
        fs::remove(copy);
        db().conn.exec("vacuum into ?1", {copy.string()});
        syncFile(copy);
    }
    fs::remove(copy);
    report(state);
}

// The backup the restore and the checks read, made once.
bool haveBackup(benchmark::State& state) {
    if (!fs::exists(db().backup) && !shop::BackupDatabase(db().conn, db().backup.string())) {
        state.SkipWithError("backup failed");
        return false;
    }
    return true;
}

void BM_Restore(benchmark::State& state) {
    if (!haveBackup(state)) {
        return;
    }
    for (auto _ : state) {
        if (!shop::RestoreDatabase(db().conn, db().path.string(), db().backup.string())) {
            state.SkipWithError("restore failed");
            break;
        }
    }
    report(state);
}

// The restore's check of a backup alone: as core runs it (BM_CheckFile), and bare, as it was
// weighed: 0 the engine's full check with its default cache, 1 the same with a cache as large as
// the file, 2 the page HMACs (cipher_integrity_check) and the quick check, which leaves out the
// check of every index entry against its row, 3 the quick check alone with a cache as large as the
// file (what core runs when the file has no free pages), 4 the page HMACs alone.
// The restore and the check may use a second thread: their CPU time is the whole process's.
void BM_CheckFile(benchmark::State& state) {
    if (!haveBackup(state)) {
        return;
    }
    for (auto _ : state) {
        if (!shop::CheckDatabaseFile(db().backup.string())) {
            state.SkipWithError("check failed");
            break;
        }
    }
    report(state);
}

void BM_CheckBare(benchmark::State& state) {
    if (!haveBackup(state)) {
        return;
    }
    const std::string_view key = shop::Connection::FixedKey;
    const int64_t fileKiB = int64_t(fs::file_size(db().backup) >> 10);
    for (auto _ : state) {
        sqlite3* c = nullptr;
        sqlite3_open_v2(db().backup.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_key(c, key.data(), int(key.size()));
        std::string sql;
        switch (state.range(0)) {
        case 0:
            sql = "pragma integrity_check(1)";
            break;
        case 1:
            sql = "pragma cache_size = -" + std::to_string(fileKiB + 1024) + "; pragma integrity_check(1)";
            break;
        case 3:
            sql = "pragma cache_size = -" + std::to_string(fileKiB + 1024) + "; pragma quick_check(1)";
            break;
        case 4:
            sql = "pragma cipher_integrity_check; select 'ok'";
            break;
        default:
            sql = "pragma cipher_integrity_check; pragma quick_check(1)";
            break;
        }
        std::string verdict;
        const int rc = sqlite3_exec(
            c, sql.c_str(),
            [](void* out, int, char** cells, char**) {
                *static_cast<std::string*>(out) += cells[0] ? cells[0] : "";
                return 0;
            },
            &verdict, nullptr);
        sqlite3_close_v2(c);
        if (rc != SQLITE_OK || verdict != "ok") {
            state.SkipWithError(("check said: " + verdict).c_str());
            break;
        }
    }
    report(state);
}

} // namespace

// Copies first and last: the machine's load shows in how far the two runs of each differ.
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainCopySynced)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OnlineBackup)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VacuumInto)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_CheckFile)->Unit(benchmark::kMillisecond)->Iterations(2)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_CheckBare)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainCopySynced)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
