#pragma once

#include "data/Date.h"

#include <cstdint>

namespace shop {

class Connection;

struct DemoOptions {
    int discs = 200;
    int members = 80;
    int days = 60;
    // Above 0: the history runs on, day after day, until it holds this many rental lines (days
    // does not count then).
    int64_t rentalLines = 0;
    unsigned seed = 1;
    Date start{2006, 1, 1};

    // Discs = n, members = n / 2 (at least 5), days as they were.
    static DemoOptions ofSize(int n, DemoOptions base);
};

struct DemoSummary {
    int discs = 0;
    int members = 0;
    int stockInBills = 0;
    int rentalBills = 0;
    int64_t rentalLines = 0;
    int returns = 0;
    int salesBills = 0;
};

// Fills an empty shop database with levels, vocabularies, discs, members and a history of
// stock-in, rental, return, sales and top-up activity that keeps to the shop's rules: stock never
// goes below zero, a rental is covered by deposit, returns pay the deposit back less the rent,
// and every counter (stock, times rented, discs out, discs rented, deposit) adds up. The same
// seed gives the same data. Runs in one transaction.
DemoSummary fillDemoData(Connection& conn, const DemoOptions& options);

} // namespace shop
