/*
 * Builds the date-and-member condition, the condition line and the statements of the two income
 * windows. The detail reads QryStatDlt, narrowed by the condition and optionally by one money
 * kind. The summary groups QryStatTotal by kind over a date range alone.
 */
#include "IncomeQueries.h"

namespace shop {

namespace {

constexpr std::string_view DetailView = "QryStatDlt";

// One Term whose anyOf list holds an equality test on Type for each text given, so the Deposit
// kind matches any of its three movement names.
Term typeIn(std::initializer_list<std::string_view> types) {
    Term t;
    for (std::string_view type : types) {
        t.anyOf.push_back({"Type", Op::Equals, Param(type)});
    }
    return t;
}

} // namespace

Condition IncomeCondition(const Date& from, const Date& to, std::string_view memberCode) {
    Condition c;
    c.between("Dates", from, to);
    return c.contains("Rcode", memberCode);
}

std::string IncomeConditionLine(const Date& from, const Date& to) {
    return "日期: 从" + from.toString() + " 到 " + to.toString();
}

QueryStatement IncomeDetailQuery(Connection& conn, const Condition& condition) {
    return SelectWhere(conn, "*", DetailView, condition);
}

QueryStatement IncomeDetailByDate(Connection& conn, const Condition& condition, MoneyKind kind) {
    // A copy, so the caller's condition stays as it was; MoneyKind::All adds nothing and only the
    // ordering differs from IncomeDetailQuery.
    Condition c = condition;
    switch (kind) {
    case MoneyKind::All:
        break;
    case MoneyKind::Rent:
        c.add(typeIn({"收租金"}));
        break;
    case MoneyKind::Deposit:
        c.add(typeIn({"新办押金", "续补押金", "退押金"}));
        break;
    case MoneyKind::StockIn:
        c.add(typeIn({"进货"}));
        break;
    case MoneyKind::Sales:
        c.add(typeIn({"销售"}));
        break;
    }
    return SelectWhere(conn, "*", DetailView, c, "order by Dates");
}

// Binds the two dates directly and takes no member text, so the summary ignores whatever the
// detail's member box holds.
QueryStatement IncomeSummaryQuery(const Date& from, const Date& to) {
    return {"select orderid, type, sum(Sums) as Sums from QryStatTotal where Dates >= ? and Dates <= ?"
            " group by orderid, type order by orderid",
            {Param(from), Param(to)}};
}

} // namespace shop
