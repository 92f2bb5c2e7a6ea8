// Saving a 5-line sales bill through core (checks, number, header, remembered prices, stock and
// lines in one transaction), against the same writes issued with the bare C API (prepared
// statements, bound parameters, one transaction). Run: build/bin/salesbench; compare BM_CoreSale
// with BM_BareSale of the same run. The argument is the engine's synchronous level: 2 (FULL, as
// the program runs: every commit waits for the disk) and 0 (OFF: what the statements cost).

#include "bills/Sales.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Schema.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Lines = 5;
constexpr int Members = 50;
constexpr int BillsPerDay = 500; // numbers run to 999 a day

struct BenchDb {
    std::filesystem::path dir;
    std::filesystem::path path;
    shop::Connection conn;
    int bills = 0; // bills made so far, by core and bare alike: they share the numbering

    BenchDb() {
        dir = std::filesystem::temp_directory_path() / ("shopbench-sales-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = dir / "Database.mdb";
        std::filesystem::remove(path);
        shop::createDatabase(path, SHOP_SQL_DIR);
        conn.open(path.string());
        shop::Transaction tx(conn);
        for (int i = 0; i < Lines; ++i) {
            conn.exec("insert into Bookinfo (Code, Name, Quantity, OutPrice) values (?, ?, 100000000, 25)",
                      {disc(i), "天空之城第" + std::to_string(i) + "集"});
        }
        for (int i = 0; i < 2000; ++i) { // a catalogue around them
            char code[16];
            std::snprintf(code, sizeof code, "X%05d", i);
            conn.exec("insert into Bookinfo (Code, Name, Quantity, OutPrice) values (?, '别的光碟', 3, 20)",
                      {code});
        }
        for (int i = 0; i < Members; ++i) {
            conn.exec("insert into Readerinfo (Code, Name) values (?, '王芳')", {member(i)});
        }
        tx.commit();
        conn.close();
        std::filesystem::copy_file(path, dir / "Start.mdb");
        conn.open(path.string());
    }
    ~BenchDb() {
        conn.close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Each benchmark starts from the same database, so none runs on what an earlier one left behind.
    void restart() {
        conn.close();
        std::filesystem::copy_file(dir / "Start.mdb", path,
                                   std::filesystem::copy_options::overwrite_existing);
        conn.open(path.string());
        bills = 0;
    }

    static std::string disc(int i) { return "D" + std::to_string(i + 1); }
    static std::string member(int i) { return "M" + std::to_string(i + 1); }

    shop::Date nextDate() const { return shop::Date(2006, 3, 1).addDays(bills / BillsPerDay); }
    std::string nextNumber() const {
        char serial[8];
        std::snprintf(serial, sizeof serial, "%03d", bills % BillsPerDay + 1);
        return "XS" + nextDate().toYyMmDd() + serial;
    }
    std::string nextMember() const { return member(bills % Members); }

    // The five lines as the sales window has them when the operator presses save.
    shop::Dataset saleLines() {
        shop::Dataset ds = shop::OpenBillLines(conn, shop::SalesTables(), "");
        const std::string m = nextMember();
        for (int i = 0; i < Lines; ++i) {
            ds.append();
            ds.setField("Code", disc(i));
            ds.setField("Quantity", 1);
            ds.setField("Price", shop::ProposedOutPrice(conn, disc(i), m));
            shop::UpdateLineSums(ds);
            ds.post();
        }
        return ds;
    }

    // The save button.
    void coreSale(shop::Dataset& lines) {
        shop::SalesEntry entry{nextMember(), nextDate(), "张三", false};
        auto saved = shop::SaveSale(conn, lines, entry, nextDate());
        if (!saved) {
            throw std::runtime_error(saved.error().display());
        }
        ++bills;
    }
};

BenchDb& db() {
    static BenchDb instance;
    return instance;
}

// Prepared once, like the connection's statement cache keeps them.
class BareSale {
public:
    explicit BareSale(sqlite3* h) : m_h(h) {}
    ~BareSale() {
        for (sqlite3_stmt* s : {m_begin, m_commit, m_header, m_price, m_stock, m_line}) {
            sqlite3_finalize(s);
        }
    }
    BareSale(const BareSale&) = delete;
    BareSale& operator=(const BareSale&) = delete;

    void sale() {
        BenchDb& d = db();
        const std::string no = d.nextNumber();
        const std::string date = d.nextDate().toString();
        const std::string m = d.nextMember();
        run(m_begin);
        text(m_header, 1, no);
        text(m_header, 2, date);
        text(m_header, 3, m);
        text(m_header, 4, "张三");
        run(m_header);
        for (int i = 0; i < Lines; ++i) {
            const std::string code = BenchDb::disc(i);
            text(m_price, 1, code);
            text(m_price, 2, m);
            sqlite3_bind_double(m_price, 3, 25.0);
            run(m_price);
            sqlite3_bind_int(m_stock, 1, 1);
            text(m_stock, 2, code);
            run(m_stock);
            text(m_line, 1, no);
            text(m_line, 2, code);
            sqlite3_bind_int(m_line, 3, 1);
            sqlite3_bind_double(m_line, 4, 25.0);
            sqlite3_bind_double(m_line, 5, 25.0);
            run(m_line);
        }
        run(m_commit);
        ++d.bills;
    }

private:
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_h, sql, -1, &s, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_h));
        }
        return s;
    }
    void run(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(m_h));
        }
        sqlite3_reset(s);
    }
    static void text(sqlite3_stmt* s, int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }

    sqlite3* m_h;
    sqlite3_stmt* m_begin = prepare("begin immediate");
    sqlite3_stmt* m_commit = prepare("commit");
    sqlite3_stmt* m_header =
        prepare("insert into BookOut (BillNo, Dates, Rcode, Operator) values (?, ?, ?, ?)");
    sqlite3_stmt* m_price = prepare("insert into ReaderPrice (code, Rcode, Price) values (?, ?, ?)"
                                    " on conflict (code, Rcode) do update set Price = excluded.Price");
    sqlite3_stmt* m_stock = prepare("update Bookinfo set Quantity = Quantity - ? where Code = ?");
    sqlite3_stmt* m_line =
        prepare("insert into DetailOut (Billno, Code, Quantity, Price, Sums) values (?, ?, ?, ?, ?)");
};

// A fresh database and the engine's synchronous level for one benchmark.
void start(benchmark::State& state) {
    db().restart();
    db().conn.exec(state.range(0) == 0 ? "pragma synchronous = OFF" : "pragma synchronous = FULL");
}

void BM_CoreSale(benchmark::State& state) {
    start(state);
    for (auto _ : state) {
        state.PauseTiming();
        shop::Dataset lines = db().saleLines();
        state.ResumeTiming();
        db().coreSale(lines);
    }
}

void BM_BareSale(benchmark::State& state) {
    start(state);
    BareSale bare(db().conn.handle());
    for (auto _ : state) {
        bare.sale();
    }
}

BENCHMARK(BM_CoreSale)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BareSale)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
