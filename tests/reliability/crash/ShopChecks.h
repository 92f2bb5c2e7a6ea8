#pragma once

#include "data/Connection.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace shop::crash {

// What a database must always satisfy, between any two actions and after any crash. Every check
// is here, in the two tables of ShopChecks.cpp: a new table or rule adds a row there.

struct Violation {
    std::string check;
    std::string detail;
};

// A counter kept on a row (stock, a member's counters and deposit) against the history it sums:
// key "relation:code" -> stored minus history, in raw units (copies, or ten-thousandths of a
// yuan). Most are 0; they differ by what no history table records (a deposit handed back on a
// rental, a stock typed by hand, history cleared up to a date), which the harness carries.
using Offsets = std::map<std::string, int64_t>;

// Every key whose stored value differs from its history.
Offsets MeasureOffsets(Connection& conn);

// The bill rules (headers and lines belong together and agree) and every relation against the
// offsets expected.
std::vector<Violation> CheckShop(Connection& conn, const Offsets& expected);

// The engine's own checks of the file: structure, and every page's authentication code.
std::vector<Violation> CheckEngine(Connection& conn);

// Every row of every table (with its rowid), in order: two databases with the same text hold
// the same data.
std::string DumpDatabase(Connection& conn);

// Where two dumps first differ, for a failure message.
std::string FirstDifference(const std::string& a, const std::string& b);

} // namespace shop::crash
