#include "SalesQueries.h"

#include <string>

namespace shop {

namespace {

Condition periodBillCondition(const Date& from, const Date& to, const char* partyColumn,
                              std::string_view party, std::string_view billNo) {
    Condition c;
    c.between("Dates", from, to);
    c.contains(partyColumn, party);
    c.contains("BillNo", billNo);
    return c;
}

// One row per bill of the view: the quantities and amounts of its lines summed. The group keys
// lead with the bill number, so the grouping already delivers the bill order. The condition may
// name the columns the dialogs filter on; the list is ours, so no look at the view is needed.
QueryStatement billsSql(std::string_view view, const std::string& headerColumns, const char* partyColumn,
                        const Condition& condition) {
    WhereClause where = BuildWhere(condition, {"Dates", partyColumn, "BillNo"});
    return {"select BillNo, Dates, sum(Quantity) as TotalQty, sum(Sums) as Sums, " + headerColumns +
                " from " + std::string(view) + where.where() + " group by BillNo, Dates, " + headerColumns +
                " order by BillNo",
            std::move(where.params)};
}

QueryStatement linesSql(std::string_view table, std::string_view billNo) {
    return {"select a.Code as code, b.Name as Name, a.Billno as BillNo, a.Price as price, a.Sums as sums,"
            " a.Quantity as Quantity, a.ReMarks as Remarks from " +
                std::string(table) +
                " a left join Bookinfo b on b.Code = a.Code where a.Billno = ? order by a.rowid",
            {Param(billNo)}};
}

QueryStatement daySql(std::string_view view, const Date& day) {
    return {"select * from " + std::string(view) + " where Dates = ? order by BillNo", {Param(day)}};
}

} // namespace

Condition StockInCondition(const Date& from, const Date& to, std::string_view supplier,
                           std::string_view billNo) {
    return periodBillCondition(from, to, "Supplier", supplier, billNo);
}

Condition SalesCondition(const Date& from, const Date& to, std::string_view memberCode,
                         std::string_view billNo) {
    return periodBillCondition(from, to, "Rcode", memberCode, billNo);
}

QueryStatement StockInBillsSql(const Condition& condition) {
    return billsSql("QryIn", "Supplier", "Supplier", condition);
}

QueryStatement SalesBillsSql(const Condition& condition) {
    return billsSql("QryOut", "Rcode, RName", "Rcode", condition);
}

QueryStatement StockInLinesSql(std::string_view billNo) {
    return linesSql("DetailIn", billNo);
}

QueryStatement SalesLinesSql(std::string_view billNo) {
    return linesSql("DetailOut", billNo);
}

QueryStatement DayStockInSql(const Date& day) {
    return daySql("QryIn", day);
}

QueryStatement DaySalesSql(const Date& day) {
    return daySql("QryOut", day);
}

} // namespace shop
