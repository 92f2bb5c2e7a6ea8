#pragma once

#include "Date.h"
#include "Money.h"

#include <string>

namespace shop {

// The logged-in operator, the shop settings and the business date. One object per run, owned by
// the data module; core calls take it (or the values they need) as an argument.
struct Session {
    std::string SysUserCode; // empty before login
    std::string SysUserName;
    std::string SysCorpName;
    std::string SysTel;
    int SysRentType = 0; // 0 per disc, 1 per day, 2 the disc's own rent
    Money SysPianRent;
    Money SysTianRent;
    bool SysIfExcced = false; // open the overdue list at start
    bool SysIfcheck = false;  // negative stock allowed
    int SysRowQty = 0;        // blank lines after a receipt
    int SysLspcQty = 0;       // leading blanks of receipt lines
    Date SysDate = Date::today();
};

} // namespace shop
