// The quick search of the disc list through its trigram index, against the plain scan it replaces,
// on demo catalogues of 10k, 100k and 1M discs, for texts of 1, 2, 3 and 5 characters (a 3-character
// Chinese title part too), in the same run:
//   - BM_Scan: the plain statement (code or name containing the text, or shelf index equal), bare;
//   - BM_Index: the statement narrowed by the index, bare (the same rows);
//   - BM_Core: SearchBooks, all rows fetched as the list window holds them;
//   - BM_CoreScan: SearchBooks as it ran before the index (its fallback on a database without one).
// Texts under three characters take the scan in core: BM_Core against BM_CoreScan shows that path
// is no slower. The machine is shared: compare CPU times of the same run.
// What the index costs the writes:
//   - BM_SaveDisc/{index,none}: a new disc saved through its rules, committed (disk sync included);
//   - BM_InsertDisc/{index,none} and BM_RenameDisc: the statement alone inside an open transaction;
//   - BM_DemoFill/{index,none}/N: the demo generator filling N discs (SHOP_BENCH_FILL, default
//     100000; 0 skips it), once each.
// Run: build/bin/quicksearchbench. SHOP_BENCH_SIZES (default "10000,100000,1000000") picks the
// catalogues; SHOP_BENCH_DIR keeps them between runs (made once with the demo generator).

#include "BareStep.h"
#include "app/DemoData.h"
#include "catalogue/Books.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Records.h"
#include "data/Schema.h"
#include "data/SearchIndex.h"
#include "data/Text.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 1, 2, 3 and 5 characters of the demo's codes ("D" and a number) and a 3-character part of its
// titles, which repeat (200 titles over the whole catalogue).
const char* const Texts[] = {"7", "12", "123", "D0123", "天空之"};

const char* const ScanSql =
    "select * from Bookinfo where Code like ?1 escape '\\' or Name like ?1 escape '\\'"
    " or Scode = ?2 order by Code";
const char* const IndexSql =
    "select * from Bookinfo where (rowid in (select rowid from BookSearch where BookSearch match ?3)"
    " or Scode = ?2) and (Code like ?1 escape '\\' or Name like ?1 escape '\\' or Scode = ?2) order by Code";

fs::path benchDir() {
    static const fs::path dir = [] {
        if (const char* given = std::getenv("SHOP_BENCH_DIR")) {
            fs::create_directories(given);
            return fs::path(given);
        }
        const fs::path d =
            fs::temp_directory_path() / ("shopbench-quicksearch-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void dropIndexes(shop::Connection& conn) {
    conn.execScript(
        "drop trigger BookSearchAdd; drop trigger BookSearchDrop; drop trigger BookSearchChange;"
        " drop trigger ReaderSearchAdd; drop trigger ReaderSearchDrop; drop trigger ReaderSearchChange;"
        " drop table BookSearch; drop table ReaderSearch;");
}

shop::DemoOptions demoOf(int discs) {
    shop::DemoOptions options;
    options.discs = discs;
    options.members = 1000;
    options.days = 2;
    return options;
}

// A demo catalogue of `discs` discs, made once and kept in the bench folder.
std::unique_ptr<shop::Connection> catalogue(int discs) {
    const fs::path path = benchDir() / ("Books" + std::to_string(discs) + ".mdb");
    auto conn = std::make_unique<shop::Connection>();
    if (!fs::exists(path)) {
        shop::createDatabase(path, SHOP_SQL_DIR);
        conn->open(path.string());
        shop::fillDemoData(*conn, demoOf(discs));
    } else {
        conn->open(path.string());
    }
    return conn;
}

std::map<int, std::unique_ptr<shop::Connection>>& catalogues() {
    static std::map<int, std::unique_ptr<shop::Connection>> all;
    return all;
}

shop::Connection& at(int discs) {
    auto& c = catalogues()[discs];
    if (!c) {
        c = catalogue(discs);
    }
    return *c;
}

sqlite3_stmt* prepare(shop::Connection& conn, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(conn.handle(), sql, -1, &s, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(conn.handle()));
    }
    return s;
}

// The narrowed statement must start from the index, never from a scan of the table.
void checkIndexPlan(shop::Connection& conn) {
    sqlite3_stmt* s = prepare(conn, (std::string("explain query plan ") + IndexSql).c_str());
    std::string plan;
    while (sqlite3_step(s) == SQLITE_ROW) {
        plan += reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
        plan += "; ";
    }
    sqlite3_finalize(s);
    if (plan.find("SCAN Bookinfo") != std::string::npos || plan.find("BookSearch") == std::string::npos) {
        throw std::runtime_error("the narrowed search does not start from the index: " + plan);
    }
}

void bareRuns(benchmark::State& state, int discs, const char* sql, const char* text) {
    shop::Connection& conn = at(discs);
    checkIndexPlan(conn);
    sqlite3_stmt* s = prepare(conn, sql);
    const std::string pattern = shop::LikeContains(text);
    sqlite3_bind_text(s, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, text, -1, SQLITE_TRANSIENT);
    const auto match = shop::TrigramMatch(text);
    if (sqlite3_bind_parameter_count(s) == 3) {
        if (!match) {
            sqlite3_finalize(s);
            state.SkipWithError("the index serves no text under three characters");
            return;
        }
        sqlite3_bind_text(s, 3, match->c_str(), -1, SQLITE_TRANSIENT);
    }
    int64_t rows = 0;
    for (auto _ : state) {
        rows = StepAllRows(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    state.counters["rows"] = double(rows);
}

void BM_Scan(benchmark::State& state, int discs, const char* text) {
    bareRuns(state, discs, ScanSql, text);
}

void BM_Index(benchmark::State& state, int discs, const char* text) {
    bareRuns(state, discs, IndexSql, text);
}

// Writes measured on the smallest catalogue, with the index's triggers or (`indexed` false) with
// them dropped for the benchmark's time inside a transaction that is rolled back.
class WriteScope {
public:
    WriteScope(shop::Connection& conn, bool indexed) : m_conn(conn) {
        m_conn.exec("begin immediate");
        if (!indexed) {
            dropIndexes(m_conn);
        }
    }
    ~WriteScope() { m_conn.exec("rollback"); }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

private:
    shop::Connection& m_conn;
};

// SearchBooks run again and again. Without the index it is dropped first inside a transaction rolled
// back at the end, so the search takes its fallback, the scan: the search as it ran before the index.
void coreRuns(benchmark::State& state, int discs, const char* text, bool indexed) {
    shop::Connection& conn = at(discs);
    std::optional<WriteScope> scope;
    if (!indexed) {
        scope.emplace(conn, false);
    }
    int64_t rows = 0;
    for (auto _ : state) {
        shop::Dataset found = shop::SearchBooks(conn, text);
        rows = found.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_Core(benchmark::State& state, int discs, const char* text) {
    coreRuns(state, discs, text, true);
}

void BM_CoreScan(benchmark::State& state, int discs, const char* text) {
    coreRuns(state, discs, text, false);
}

int smallest() {
    return catalogues().begin()->first;
}

void BM_InsertDisc(benchmark::State& state, bool indexed) {
    shop::Connection& conn = at(smallest());
    WriteScope scope(conn, indexed);
    int64_t n = 0;
    for (auto _ : state) {
        conn.exec("insert into Bookinfo (Code, Name, Scode) values (?, ?, ?)",
                  {"B" + std::to_string(++n), "星球大战前传之" + std::to_string(n), "S"});
    }
}

void BM_RenameDisc(benchmark::State& state, bool indexed) {
    shop::Connection& conn = at(smallest());
    WriteScope scope(conn, indexed);
    int64_t n = 0;
    for (auto _ : state) {
        conn.exec("update Bookinfo set Name = ? where Code = 'D00042'", {"天空之城" + std::to_string(++n)});
    }
}

// The stock moves of the bills do not touch the index.
void BM_StockMove(benchmark::State& state, bool indexed) {
    shop::Connection& conn = at(smallest());
    WriteScope scope(conn, indexed);
    for (auto _ : state) {
        conn.exec("update Bookinfo set Quantity = Quantity + 1 where Code = 'D00042'");
    }
}

// A committed save of a new disc through its rules, as the edit dialog saves it. Without the index
// it runs on a copy of the catalogue with the index dropped.
void BM_SaveDisc(benchmark::State& state, bool indexed) {
    const int discs = smallest();
    shop::Connection* conn = &at(discs);
    shop::Connection plain;
    if (!indexed) {
        const fs::path copy = benchDir() / ("Plain" + std::to_string(discs) + ".mdb");
        fs::copy_file(benchDir() / ("Books" + std::to_string(discs) + ".mdb"), copy,
                      fs::copy_options::overwrite_existing);
        plain.open(copy.string());
        shop::Transaction tx(plain);
        dropIndexes(plain);
        tx.commit();
        conn = &plain;
    }
    shop::BookRules rules;
    int64_t n = 0;
    for (auto _ : state) {
        shop::Dataset row = shop::OpenBookEdit(*conn, std::nullopt);
        row.append();
        row.setField("Code", "SAVE" + std::to_string(++n));
        row.setField("Name", "星球大战前传之" + std::to_string(n));
        if (auto saved = shop::SaveRecord(*conn, rules, row); !saved) {
            state.SkipWithError(saved.error().display().c_str());
            break;
        }
    }
    conn->exec("delete from Bookinfo where Code like 'SAVE%'");
}

void BM_DemoFill(benchmark::State& state, bool indexed, int discs) {
    for (auto _ : state) {
        const fs::path path = benchDir() / ("Fill" + std::to_string(::getpid()) + ".mdb");
        fs::remove(path);
        shop::createDatabase(path, SHOP_SQL_DIR);
        shop::Connection conn;
        conn.open(path.string());
        if (!indexed) {
            shop::Transaction tx(conn);
            dropIndexes(conn);
            tx.commit();
        }
        const auto start = std::chrono::steady_clock::now();
        shop::fillDemoData(conn, demoOf(discs));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        conn.close();
        fs::remove(path);
    }
}

std::vector<int> sizes() {
    std::vector<int> out;
    std::stringstream list(std::getenv("SHOP_BENCH_SIZES") ? std::getenv("SHOP_BENCH_SIZES")
                                                           : "10000,100000,1000000");
    for (std::string item; std::getline(list, item, ',');) {
        out.push_back(std::stoi(item));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const int discs : sizes()) {
        catalogues()[discs] = nullptr; // made on first use, so a filter that skips a size skips its making
        for (const char* text : Texts) {
            const std::string tail = "/" + std::to_string(discs) + "/" + text;
            benchmark::RegisterBenchmark(("BM_Scan" + tail).c_str(), BM_Scan, discs, text)
                ->Unit(benchmark::kMillisecond);
            if (shop::TrigramMatch(text)) {
                benchmark::RegisterBenchmark(("BM_Index" + tail).c_str(), BM_Index, discs, text)
                    ->Unit(benchmark::kMillisecond);
            }
            benchmark::RegisterBenchmark(("BM_Core" + tail).c_str(), BM_Core, discs, text)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_CoreScan" + tail).c_str(), BM_CoreScan, discs, text)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const bool indexed : {true, false}) {
        const std::string which = indexed ? "/index" : "/none";
        benchmark::RegisterBenchmark(("BM_InsertDisc" + which).c_str(), BM_InsertDisc, indexed)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_RenameDisc" + which).c_str(), BM_RenameDisc, indexed)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_StockMove" + which).c_str(), BM_StockMove, indexed)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_SaveDisc" + which).c_str(), BM_SaveDisc, indexed)
            ->Unit(benchmark::kMillisecond);
    }
    const int fill = std::getenv("SHOP_BENCH_FILL") ? std::atoi(std::getenv("SHOP_BENCH_FILL")) : 100000;
    if (fill > 0) {
        for (const bool indexed : {true, false}) {
            benchmark::RegisterBenchmark(
                ("BM_DemoFill" + std::string(indexed ? "/index/" : "/none/") + std::to_string(fill)).c_str(),
                BM_DemoFill, indexed, fill)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    catalogues().clear();
    if (!std::getenv("SHOP_BENCH_DIR")) {
        std::error_code ec;
        fs::remove_all(benchDir(), ec);
    }
    return 0;
}
