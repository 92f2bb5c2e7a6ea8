// The statements of the stock-in and sales query windows and of the daily lists, each opened
// through core (condition to bound statement, every row fetched into a dataset) against the same
// SQL stepped with the bare C API, every column read. Run: build/bin/salesquerybench; compare each
// BM_Core/<case> with BM_Bare/<case> of the same run.
//
// The data: a demo history, multiplied in the setup to 1,000,000 rental lines with 100,000 sales
// lines and 100,000 stock-in lines over the same five years (the demo itself sells and buys in
// far less than a shop does: a tenth of the rental volume each holds these queries to a heavier
// load). Each copy of the history is moved by whole blocks of the demo's days and numbered again
// per day, so bill numbers, dates and lines per day stay as the program writes them.

#include "BareStep.h"
#include "app/DemoData.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Schema.h"
#include "queries/SalesQueries.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int RentalLines = 1000000;
constexpr int SalesLines = 100000;
constexpr int StockInLines = 100000;
constexpr int DemoDays = 60;
constexpr int Blocks = 30; // five years of demo-sized blocks

struct Copies {
    const char* header;
    const char* detail;
    const char* numberedBy; // the header's date the bill number carries
    std::vector<const char*> dates;
};

int64_t count(shop::Connection& conn, const std::string& table) {
    return shop::valueInt(conn.scalar("select count(*) from " + table));
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : ", ") + p;
    }
    return out;
}

// Makes `copies` copies of every bill (header and lines) of the tables in place of the originals.
// Copy j lands (j % Blocks) blocks of demo days later; copies on the same day are numbered on
// after each other.
void multiply(shop::Connection& conn, const Copies& t, int copies) {
    conn.exec(std::string("update ") + t.header + " set BillNo = '~' || BillNo");
    conn.exec(std::string("update ") + t.detail + " set Billno = '~' || Billno");
    conn.exec("drop table if exists temp.Copy");
    conn.exec("drop table if exists temp.NewNo");
    conn.exec("create temp table Copy (j integer primary key)");
    for (int j = 0; j < copies; ++j) {
        conn.exec("insert into temp.Copy (j) values (?)", {j});
    }
    conn.exec("create temp table NewNo (Old text, J integer, Shift text, New text, primary key (Old, J))");
    conn.exec(
        std::string(
            "insert into temp.NewNo (Old, J, Shift, New)"
            " select Old, J, Shift, Prefix || substr(Day, 3, 2) || substr(Day, 6, 2) || substr(Day, 9, 2) ||"
            "   printf('%03d', row_number() over (partition by Prefix, Day order by J, Old))"
            " from (select h.BillNo as Old, c.j as J, substr(h.BillNo, 2, 2) as Prefix,"
            "   '+' || ((c.j % ") +
        std::to_string(Blocks) + ") * " + std::to_string(DemoDays) + ") || ' days' as Shift, date(h." +
        t.numberedBy + ", '+' || ((c.j % " + std::to_string(Blocks) + ") * " + std::to_string(DemoDays) +
        ") || ' days') as Day from " + t.header + " h, temp.Copy c)");
    const auto copyRows = [&](const char* table, const char* numberColumn,
                              const std::vector<const char*>& dates) {
        std::vector<std::string> columns = conn.columnsOf(table);
        std::vector<std::string> values;
        for (const std::string& c : columns) {
            bool isDate = false;
            for (const char* d : dates) {
                isDate = isDate || c == d;
            }
            if (c == numberColumn) {
                values.push_back("n.New");
            } else if (isDate) {
                values.push_back("case when coalesce(x." + c + ", '') = '' then x." + c + " else date(x." +
                                 c + ", n.Shift) end");
            } else {
                values.push_back("x." + c);
            }
        }
        conn.exec(std::string("insert into ") + table + " (" + joined(columns) + ") select " +
                  joined(values) + " from " + table + " x join temp.NewNo n on n.Old = x." + numberColumn +
                  " order by n.New, x.rowid");
        conn.exec(std::string("delete from ") + table + " where " + numberColumn + " like '~%'");
    };
    copyRows(t.header, "BillNo", t.dates);
    copyRows(t.detail, "Billno", {});
}

int copiesFor(shop::Connection& conn, const char* detail, int lines) {
    const int64_t have = count(conn, detail);
    if (have == 0) {
        throw std::runtime_error(std::string("the demo made no rows in ") + detail);
    }
    return int((lines + have - 1) / have);
}

struct BenchDb {
    std::filesystem::path dir;
    std::filesystem::path path;
    shop::Connection conn;
    shop::Date lastDay;
    std::string biggestIn, biggestOut; // the bills with the most lines
    shop::Date busiestInDay;           // the day with the most stock-in lines

    BenchDb() {
        dir = std::filesystem::temp_directory_path() / ("shopbench-salesquery-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = dir / "Database.mdb";
        std::filesystem::remove(path);
        // SALESQUERYBENCH_DB names a copy kept between runs: made by the first, taken by the next.
        const char* kept = std::getenv("SALESQUERYBENCH_DB");
        if (kept && std::filesystem::exists(kept)) {
            std::filesystem::copy_file(kept, path);
            conn.open(path.string());
        } else {
            make();
            if (kept) {
                std::filesystem::copy_file(path, kept);
            }
        }
        lastDay = *shop::valueDate(conn.scalar("select max(Dates) from BookOut"));
        biggestIn = text("select Billno from DetailIn group by Billno order by count(*) desc limit 1");
        biggestOut = text("select Billno from DetailOut group by Billno order by count(*) desc limit 1");
        busiestInDay =
            *shop::Date::parse(text("select h.Dates from BookIn h join DetailIn l on l.Billno = h.BillNo"
                                    " group by h.Dates order by count(*) desc limit 1"));
        std::fprintf(stderr,
                     "rental lines %lld, sales lines %lld (%lld bills), stock-in lines %lld (%lld bills)\n",
                     (long long)count(conn, "DetailBorrow"), (long long)count(conn, "DetailOut"),
                     (long long)count(conn, "BookOut"), (long long)count(conn, "DetailIn"),
                     (long long)count(conn, "BookIn"));
    }
    void make() {
        shop::createDatabase(path, SHOP_SQL_DIR);
        conn.open(path.string());
        shop::DemoOptions opt;
        opt.days = DemoDays;
        shop::fillDemoData(conn, shop::DemoOptions::ofSize(2000, opt));
        shop::Transaction tx(conn);
        const int rentals = copiesFor(conn, "DetailBorrow", RentalLines);
        const int sales = copiesFor(conn, "DetailOut", SalesLines);
        const int stockIn = copiesFor(conn, "DetailIn", StockInLines);
        multiply(conn, {"Borrowinfo", "DetailBorrow", "BorrowDate", {"BorrowDate", "ReturnDate"}}, rentals);
        multiply(conn, {"BookOut", "DetailOut", "Dates", {"Dates"}}, sales);
        multiply(conn, {"BookIn", "DetailIn", "Dates", {"Dates"}}, stockIn);
        tx.commit();
    }
    ~BenchDb() {
        conn.close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    shop::Date monthStart() const { return lastDay.addDays(1 - int(lastDay.day())); }
    std::string text(const std::string& sql) { return shop::valueText(conn.scalar(sql)); }
};

BenchDb& db() {
    static BenchDb instance;
    return instance;
}

using MakeStatement = std::function<shop::QueryStatement(BenchDb&)>;

void BM_Core(benchmark::State& state, const MakeStatement& make) {
    BenchDb& d = db();
    int64_t rows = 0;
    for (auto _ : state) {
        shop::Dataset ds = shop::OpenQuery(d.conn, make(d));
        rows = ds.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The same statement text and values, stepped to the end with every column read.
void BM_Bare(benchmark::State& state, const MakeStatement& make) {
    BenchDb& d = db();
    const shop::QueryStatement q = make(d);
    int64_t rows = 0;
    for (auto _ : state) {
        rows = RunBare(d.conn.handle(), q);
    }
    state.counters["rows"] = double(rows);
}

// The windows as the shop opens them: the condition dialogs' default month up to the last
// business day, the same with boxes filled, a whole year, the biggest bills' details and the
// busiest day of each daily list.
const std::vector<std::pair<const char*, MakeStatement>>& cases() {
    static const std::vector<std::pair<const char*, MakeStatement>> all{
        {"QryIn/month",
         [](BenchDb& d) {
             return shop::StockInBillsSql(shop::StockInCondition(d.monthStart(), d.lastDay, "", ""));
         }},
        {"QryIn/month+supplier+bill",
         [](BenchDb& d) {
             return shop::StockInBillsSql(shop::StockInCondition(d.monthStart(), d.lastDay, "音像", "1"));
         }},
        {"QryIn/year",
         [](BenchDb& d) {
             return shop::StockInBillsSql(shop::StockInCondition(d.lastDay.addDays(-365), d.lastDay, "", ""));
         }},
        {"QryInDlt/biggest", [](BenchDb& d) { return shop::StockInLinesSql(d.biggestIn); }},
        {"QryOut/month",
         [](BenchDb& d) {
             return shop::SalesBillsSql(shop::SalesCondition(d.monthStart(), d.lastDay, "", ""));
         }},
        {"QryOut/month+member+bill",
         [](BenchDb& d) {
             return shop::SalesBillsSql(shop::SalesCondition(d.monthStart(), d.lastDay, "01", "1"));
         }},
        {"QryOut/year",
         [](BenchDb& d) {
             return shop::SalesBillsSql(shop::SalesCondition(d.lastDay.addDays(-365), d.lastDay, "", ""));
         }},
        {"QryOutDlt/biggest", [](BenchDb& d) { return shop::SalesLinesSql(d.biggestOut); }},
        {"DayIn/busiest", [](BenchDb& d) { return shop::DayStockInSql(d.busiestInDay); }},
        {"DayOut/last", [](BenchDb& d) { return shop::DaySalesSql(d.lastDay); }},
    };
    return all;
}

const bool registered = [] {
    for (const auto& [name, make] : cases()) {
        benchmark::RegisterBenchmark((std::string("BM_Core/") + name).c_str(), BM_Core, make)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Bare/") + name).c_str(), BM_Bare, make)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
