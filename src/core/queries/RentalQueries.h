#pragma once

#include "Queries.h"

#include "data/Date.h"

#include <string>
#include <string_view>

namespace shop {

class Connection;

// Which rental bills 借还查询 lists.
enum class BorrowState { All, Out, Returned };

// What the rental query's condition dialog asks for. A chosen state (未还 /
// 已还) lists every bill in that state: the dates, the member and the bill
// number then do not narrow it.
struct BorrowFilter {
    Date from;
    Date to;
    std::string memberCode; // contained in the member's code, searched as typed
    std::string billNo;     // contained in the bill number, searched as typed
    BorrowState state = BorrowState::All;
};

Condition BorrowCondition(const BorrowFilter& filter);
// "借出日期: 从{from} 到 {to}": the condition line of 借还查询 (also under 未还
// / 已还).
std::string BorrowConditionLine(const Date& from, const Date& to);

// 借还查询: one row per rental bill of the condition, its RentSum the sum of
// the lines' rents.
QueryStatement BorrowBillsQuery(Connection& conn, const Condition& condition);
// 借还查询 for a long result (every returned bill of all time): the same rows in the same order
// (by bill number), counted by the bills of the condition and read in pages.
PagedQuery BorrowBillsPaged(Connection& conn, const Condition& condition);
// The rental window's 租借查询: one member's bills rented between two dates
// (both included).
QueryStatement MemberBorrowQuery(Connection& conn, std::string_view memberCode, const Date& from,
                                 const Date& to);
// 借还明细: the lines of one rental bill with the discs' names (none for an
// empty bill number).
QueryStatement BorrowLinesQuery(std::string_view billNo);

// "日期: {date}": the condition line of the daily lists.
std::string DayConditionLine(const Date& day);
// 每日借阅: the rental lines of the bills of that day still out.
QueryStatement DayBorrowQuery(Connection& conn, const Date& day);
// 每日归还: the rental lines of the bills whose last disc came back that day.
QueryStatement DayReturnQuery(Connection& conn, const Date& day);

} // namespace shop
