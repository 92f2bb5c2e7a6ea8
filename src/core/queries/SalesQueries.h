#pragma once

#include "Queries.h"
#include "data/Conditions.h"
#include "data/Date.h"

#include <string_view>

namespace shop {

// The stock-in query's condition: bills dated from `from` to `to` (both included) whose supplier
// and bill number contain the texts typed (a blank box restricts nothing; a quote, % or _ is
// searched as the character it is).
Condition StockInCondition(const Date& from, const Date& to, std::string_view supplier,
                           std::string_view billNo);
// The sales query's: the same with the member code in place of the supplier.
Condition SalesCondition(const Date& from, const Date& to, std::string_view memberCode,
                         std::string_view billNo);

// One row per stock-in bill, in bill-number order: BillNo, Dates, TotalQty (copies on the bill),
// Sums (its amount), Supplier. The condition names Dates, Supplier or BillNo; another column is a
// fault of the caller's and throws DbError.
QueryStatement StockInBillsSql(const Condition& condition);
// One row per sales bill, in bill-number order: BillNo, Dates, TotalQty, Sums, Rcode, RName. The
// condition names Dates, Rcode or BillNo.
QueryStatement SalesBillsSql(const Condition& condition);

// The lines of one bill in the order they were entered: code, Name, BillNo, price, sums,
// Quantity, Remarks. An empty number (no bill chosen) lists nothing.
QueryStatement StockInLinesSql(std::string_view billNo);
QueryStatement SalesLinesSql(std::string_view billNo);

// Every QryIn / QryOut line of bills dated exactly `day`, by bill number.
QueryStatement DayStockInSql(const Date& day);
QueryStatement DaySalesSql(const Date& day);

} // namespace shop
