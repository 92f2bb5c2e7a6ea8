#include "RentalQueries.h"

#include "data/Connection.h"

namespace shop {

namespace {

constexpr std::string_view BillColumns =
    "BillNo,RCode,BorrowDate,ReturnDate,Operationer,State,Deposit,TotalQty,"
    "RName,BackDepo,BeRentsum";

constexpr std::string_view NotReturned = "未还";
constexpr std::string_view Returned = "已还";

} // namespace

Condition BorrowCondition(const BorrowFilter& filter) {
    Condition c;
    switch (filter.state) {
    case BorrowState::Out:
        return c.equals("State", NotReturned);
    case BorrowState::Returned:
        return c.equals("State", Returned);
    case BorrowState::All:
        break;
    }
    c.between("BorrowDate", filter.from, filter.to);
    // A box holding only blanks asks for nothing.
    return c.contains("Rcode", filter.memberCode).contains("BillNo", filter.billNo);
}

std::string BorrowConditionLine(const Date& from, const Date& to) {
    return "借出日期: 从" + from.toString() + " 到 " + to.toString();
}

QueryStatement BorrowBillsQuery(Connection& conn, const Condition& condition) {
    return SelectWhere(conn, std::string(BillColumns) + ",sum(RentSum) as RentSum", "QryBorrow", condition,
                       "group by " + std::string(BillColumns));
}

PagedQuery BorrowBillsPaged(Connection& conn, const Condition& condition) {
    PagedQuery q;
    // A bill is one row of the grouped result, and the condition only names the bill's own
    // columns: the bills themselves are counted, and a page's bills are picked from them.
    q.count = SelectWhere(conn, "count(*)", "Borrowinfo", condition);
    q.tableCount = {"select count(*) from Borrowinfo", {}};
    const WhereClause where = BuildWhere(conn, "Borrowinfo", condition);
    const std::string after = (where.empty() ? std::string(" where ") : where.where() + " and ") +
                              "BillNo > ? order by BillNo limit ?";
    // Every other column of a row is the bill's (or its member's), so grouping by the bill number
    // alone gives the same rows, and in the same order.
    auto page = [&](std::string_view access) {
        return QueryStatement{
            "select " + std::string(BillColumns) +
                ",sum(RentSum) as RentSum from QryBorrow where BillNo in (select BillNo from "
                "Borrowinfo" +
                std::string(access) + after + ") group by BillNo order by BillNo",
            where.params};
    };
    // The primary key's own index, walked in bill-number order: without it the engine may pick the
    // condition's index and sort all its bills for every page.
    q.byKey = page(" indexed by sqlite_autoindex_Borrowinfo_1");
    q.byCondition = page("");
    q.key = "BillNo";
    return q;
}

QueryStatement MemberBorrowQuery(Connection& conn, std::string_view memberCode, const Date& from,
                                 const Date& to) {
    Condition c;
    c.equalsNumber("Rcode", Param(memberCode)).between("BorrowDate", from, to);
    return BorrowBillsQuery(conn, c);
}

QueryStatement BorrowLinesQuery(std::string_view billNo) {
    return {"select "
            "a.IsBack,a.Code,b.Name,a.BillNo,a.RentPrice,a.Rentsum,a.Quantity,a."
            "Remarks"
            " from DetailBorrow a left join Bookinfo b on a.Code = b.Code where "
            "a.BillNo = ?",
            {Param(billNo)}};
}

std::string DayConditionLine(const Date& day) {
    return "日期: " + day.toString();
}

QueryStatement DayBorrowQuery(Connection& conn, const Date& day) {
    Condition c;
    c.equals("State", NotReturned).equalsNumber("BorrowDate", day);
    return SelectWhere(conn, "*", "QryBorrow", c);
}

QueryStatement DayReturnQuery(Connection& conn, const Date& day) {
    Condition c;
    c.equals("State", Returned).equalsNumber("ReturnDate", day);
    return SelectWhere(conn, "*", "QryBorrow", c);
}

} // namespace shop
