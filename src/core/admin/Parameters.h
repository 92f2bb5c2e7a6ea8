#pragma once

#include "data/Error.h"
#include "data/Money.h"

#include <cstdint>
#include <string>

namespace shop {

class Connection;
struct Session;

// The shop's settings: the one row of AcctInfo as the settings dialog edits it.
struct ShopParameters {
    std::string corpName;
    std::string tel;
    std::string fax;
    std::string addr;
    std::string remarks;
    bool ifExcced = true; // open the overdue list at start
    int rentType = 0;     // 0 per disc, 1 per day, 2 the disc's own rent
    Money pianRent;       // rent per disc
    Money tianRent;       // rent per day
    bool ifcheck = false; // negative stock allowed
    int rowQty = 3;       // blank lines after a receipt
    int lspcQty = 0;      // leading blanks of receipt lines
};

// Receipts are a few dozen characters wide; more blanks than these would push the text off the
// paper or waste a roll.
inline constexpr int64_t MaxReceiptGap = 20;
inline constexpr int64_t MaxReceiptIndent = 40;

// The titles the range messages name.
inline constexpr std::string_view PianRentTitle = "每碟租金";
inline constexpr std::string_view TianRentTitle = "每天租金";
inline constexpr std::string_view RowQtyTitle = "小票间距";
inline constexpr std::string_view LspcQtyTitle = "左空格";

// The stored settings (the first row; the defaults when there is none).
ShopParameters ReadShopParameters(Connection& conn);
// Every number within its range: rents 0 to 999999.99 with four decimals at most (a rent must fit
// a bill line), the receipt's blank lines and left blanks within theirs, a known rent rule.
Result<void> CheckShopParameters(const ShopParameters& p);
// Stores the settings in the first row (a field that did not change keeps its stored value as it
// was) and reloads the session's settings from the row, so they take effect at once.
Result<void> SaveShopParameters(Connection& conn, const ShopParameters& p, Session& session);

} // namespace shop
