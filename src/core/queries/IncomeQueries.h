#pragma once

#include "Queries.h"

#include "data/Conditions.h"
#include "data/Date.h"

#include <string>
#include <string_view>

namespace shop {

class Connection;

// Which money movements 收支明细查询 shows (its radio buttons).
enum class MoneyKind {
    All,     // 全部
    Rent,    // 租金: 收租金
    Deposit, // 押金: 新办押金, 续补押金 and 退押金 together
    StockIn, // 进货
    Sales,   // 销售
};

// The detail's condition: movements dated from `from` to `to` (both included) whose member code
// contains the text typed (a blank box restricts nothing; a quote, % or _ is searched as the
// character it is).
Condition IncomeCondition(const Date& from, const Date& to, std::string_view memberCode);
// "日期: 从{from} 到 {to}": the condition line of both income windows.
std::string IncomeConditionLine(const Date& from, const Date& to);

// 收支明细查询 as it first opens: every movement of the condition in the order QryStatDlt
// delivers (by date, kind and bill).
QueryStatement IncomeDetailQuery(Connection& conn, const Condition& condition);
// After a radio button or 查询: the movements of one kind (or all), by date.
QueryStatement IncomeDetailByDate(Connection& conn, const Condition& condition, MoneyKind kind);

// 收支汇总查询: one row per kind with movements from `from` to `to` (orderid, type, Sums), in the
// kinds' order; no row for a kind without any.
QueryStatement IncomeSummaryQuery(const Date& from, const Date& to);

} // namespace shop
