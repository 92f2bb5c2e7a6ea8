#pragma once

// The query benchmarks' shop: the demo of 2000 discs over DemoDays days in a temporary folder of
// its own (removed afterwards), its rental history copied back in time to about a million lines.

#include "app/DemoData.h"
#include "data/Connection.h"
#include "data/Date.h"
#include "data/Schema.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

constexpr int DemoDays = 60;

inline int64_t CountRows(shop::Connection& conn, const char* table) {
    return shop::valueInt(conn.scalar(std::string("select count(*) from ") + table));
}

// SHOP_BENCH_LINES, else a million rental lines.
inline int64_t AimedRentalLines() {
    const char* env = std::getenv("SHOP_BENCH_LINES");
    return env ? std::atoll(env) : 1000000;
}

struct DemoShop {
    std::filesystem::path dir;
    shop::Connection conn;
    shop::Date day; // the demo's last day: the windows' business date

    explicit DemoShop(const std::string& name) {
        dir =
            std::filesystem::temp_directory_path() / ("shopbench-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const auto path = dir / "Database.mdb";
        shop::createDatabase(path, SHOP_SQL_DIR);
        conn.open(path.string());
        shop::DemoOptions opt = shop::DemoOptions::ofSize(2000, {});
        opt.days = DemoDays;
        shop::fillDemoData(conn, opt);
        day = opt.start.addDays(DemoDays - 1);
    }
    ~DemoShop() {
        conn.close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // How many copies of the rental history bring its lines to `aim` (0 when the demo made none).
    int64_t copiesFor(int64_t aim) {
        const int64_t have = CountRows(conn, "DetailBorrow");
        return have == 0 ? 0 : (aim + have - 1) / have - 1;
    }

    // One copy of the rental bills and lines kept in the temporary tables OrigBorrowinfo and
    // OrigDetailBorrow, their numbers with `suffix`, their dates moved by `shift`, returned long
    // ago (so the shop's open bills stay those of the demo).
    void copyRentals(const std::string& suffix, const std::string& shift) {
        conn.exec("insert into Borrowinfo (BillNo, RCode, BorrowDate, ReturnDate, State, Deposit, BackDepo,"
                  " BeRentSum, TotalQty, Operator, Operationer)"
                  " select BillNo || ?1, RCode, date(BorrowDate, ?2),"
                  " date(coalesce(ReturnDate, date(BorrowDate, '+3 days')), ?2), '已还', Deposit,"
                  " max(Deposit - TotalQty * 2, 0), TotalQty * 2, TotalQty, Operator, Operationer"
                  " from OrigBorrowinfo",
                  {suffix, shift});
        conn.exec("insert into DetailBorrow (Billno, Code, Quantity, Price, Sums, RentPrice, Rentsum, IsBack,"
                  " Remarks) select Billno || ?, Code, Quantity, Price, Sums, RentPrice, Rentsum, -1, Remarks"
                  " from OrigDetailBorrow",
                  {suffix});
    }
};
