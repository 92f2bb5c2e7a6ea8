#pragma once

#include <cstdint>
#include <string_view>

namespace shop {

class Connection;

// Changes the stock of one disc by a signed amount: kind 1 adds `quantity`, kind 2 takes it
// away. A code the table does not hold gets a row with just that quantity (negative for kind
// 2). Stock may go below zero. Runs on the caller's connection, so it joins the caller's
// transaction; errors propagate to the caller.
void ChangeStock(Connection& conn, int kind, std::string_view code, int64_t quantity);

inline constexpr int StockAdd = 1;
inline constexpr int StockSubtract = 2;

} // namespace shop
