/*
 * Tests how query statements are built, filtered and read page by page, against rentals posted
 * through RentalFixture's rent() (members such as M1 and discs such as D1). The helpers turn a
 * Dataset into a set of one column's values, or into every row as field=value text, so results can
 * be compared regardless of order or in full. QueriesTest adds rentOn and returnOn, which post a
 * bill or a return on a chosen day. The tests cover FieldTotal, parameter binding in SelectWhere,
 * the borrow filter cases, the member and daily lists, and paged reading checked against the whole
 * result.
 */
#include "RentalFixture.h"

#include "bills/Return.h"
#include "data/Error.h"
#include "queries/Queries.h"
#include "queries/RentalQueries.h"

#include <algorithm>
#include <set>

namespace shop::test {

namespace {

// Duplicates and row order are dropped, so a test compares only which values appear. The field
// index is looked up once, before the loop.
std::set<std::string> column(const Dataset& rows, std::string_view field) {
    std::set<std::string> out;
    const int index = rows.fieldIndex(field);
    for (int r = 0; r < rows.recordCount(); ++r) {
        out.insert(rows.fieldAt(r, index).asText());
    }
    return out;
}

// Every row of a result in its order, each field as text.
std::vector<std::vector<std::string>> allRows(const Dataset& rows) {
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < rows.recordCount(); ++r) {
        std::vector<std::string> row;
        for (int f = 0; f < rows.fieldCount(); ++f) {
            // Each value is prefixed with its field name, so a column mismatch shows up in a
            // comparison and not only a value mismatch.
            row.push_back(rows.fieldName(f) + "=" + rows.fieldAt(r, f).asText());
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

class QueriesTest : public RentalFixture {
protected:
    void SetUp() override {
        RentalFixture::SetUp();
        // Stock is raised so that no rental in these tests is refused for lack of copies.
        db.exec("update Bookinfo set Quantity = 100");
    }
    Dataset run(const QueryStatement& st) { return OpenQuery(db, st); }

    std::string rentOn(const Date& day, const std::string& member,
                       const std::vector<std::pair<std::string, int>>& items) {
        // SysDate is swapped only around the rent() call and then restored, so later rentals use
        // the fixture's date again.
        const Date keep = session.SysDate;
        session.SysDate = day;
        const std::string bill = rent(member, items);
        session.SysDate = keep;
        return bill;
    }
    void returnOn(const Date& day, const std::string& billNo, std::initializer_list<int> rows) {
        // The ticked helper picks the bill's lines by index. An ASSERT inside this void helper
        // ends only the helper, not the test.
        auto done = ReturnOnly(db, day, billNo, ticked(billNo, rows), Money());
        ASSERT_TRUE(done) << done.error().display();
    }
};

TEST_F(QueriesTest, FieldTotalAddsWholeNumbersAndAmounts) {
    // Two rows: Quantity 2 + 3 = 5, RentSum 1.25 + 2.5 = 3.75, and Sums is null in both rows, so
    // its total is 0.
    Dataset rows = db.query("select 2 as Quantity, 1.25 as RentSum, null as Sums "
                            "union all select 3, 2.5, null");
    EXPECT_EQ(valueInt(FieldTotal(rows, "Quantity")), 5);
    EXPECT_EQ(valueMoney(FieldTotal(rows, "RentSum")).toString(), "3.75");
    EXPECT_EQ(valueInt(FieldTotal(rows, "Sums")), 0); // nulls add nothing
    EXPECT_EQ(valueInt(FieldTotal(rows, "NoSuchField")), 0);
    Dataset none = db.query("select Quantity from DetailBorrow");
    EXPECT_EQ(valueInt(FieldTotal(none, "Quantity")), 0);
    // INT64_MAX + 1 does not fit, and FieldTotal must throw DbError instead of wrapping around.
    Dataset huge = db.query("select 9223372036854775807 as Quantity union all select 1");
    EXPECT_THROW(FieldTotal(huge, "Quantity"), DbError);
}

TEST_F(QueriesTest, SelectWhereBindsTheConditionAndRefusesUnknownColumns) {
    Condition c;
    // A quoted OR clause typed into the box must end up as a bound parameter: it is absent from
    // the SQL text, there is exactly one parameter, and no rows match.
    c.contains("RCode", "x' or '1'='1");
    const QueryStatement st = SelectWhere(db, "BillNo", "QryBorrow", c, "order by BillNo");
    EXPECT_EQ(st.sql.find("1'='1"), std::string::npos);
    ASSERT_EQ(st.params.size(), 1u);
    EXPECT_EQ(run(st).recordCount(), 0);
    Condition bad;
    bad.equals("Nope", "1");
    // A column unknown to QryBorrow is refused with DbError when the statement is built.
    EXPECT_THROW(SelectWhere(db, "*", "QryBorrow", bad), DbError);
}

TEST_F(QueriesTest, BorrowBillsAreOneRowEachWithTheLinesRent) {
    const std::string bill = rent("M1", {{"D1", 1}, {"D2", 1}});
    rent("M2", {{"D1", 2}});
    // The filter holds the from and to dates, the member text, the bill text and the state.
    const BorrowFilter all{Date(2006, 3, 1), Date(2006, 3, 15), "", "", BorrowState::All};
    Dataset rows = run(BorrowBillsQuery(db, BorrowCondition(all)));
    ASSERT_EQ(rows.recordCount(), 2);
    ASSERT_TRUE(rows.locate("BillNo", bill));
    EXPECT_EQ(rows.field("RentSum").asMoney().toString(), "4.00");
    EXPECT_EQ(rows.field("TotalQty").asInt(), 2);
    EXPECT_EQ(rows.field("RName").asText(), "王芳");
    for (const char* f :
         {"RCode", "BorrowDate", "ReturnDate", "Operationer", "State", "Deposit", "BackDepo", "BeRentsum"}) {
        EXPECT_TRUE(rows.hasField(f)) << f;
    }
    EXPECT_EQ(BorrowConditionLine(all.from, all.to), "借出日期: 从2006-03-01 到 2006-03-15");
}

TEST_F(QueriesTest, BorrowConditionCases) {
    // The member codes are chosen for the substring cases. "01" occurs in A01 and 0199. x%y and
    // o'k check that % and a quote are searched as plain characters. xzy is a code a leaked
    // wildcard would also catch.
    db.exec("insert into Readerinfo (Code, Name, SortCode, Deposit) values"
            " ('A01', '甲', '普通', 500), ('0199', '乙', '普通', 500), ('B10', "
            "'丙', '普通', 500),"
            " ('x%y', '丁', '普通', 500), ('o''k', '戊', '普通', 500), ('xzy', "
            "'己', '普通', 500)");
    const std::string a01 = rentOn(Date(2006, 3, 2), "A01", {{"D1", 1}});
    const std::string b0199 = rentOn(Date(2006, 3, 3), "0199", {{"D1", 1}});
    const std::string b10 = rentOn(Date(2006, 3, 4), "B10", {{"D1", 1}});
    const std::string pct = rentOn(Date(2006, 3, 5), "x%y", {{"D1", 1}});
    const std::string quote = rentOn(Date(2006, 3, 5), "o'k", {{"D1", 1}});
    const std::string xzy = rentOn(Date(2006, 3, 5), "xzy", {{"D1", 1}});
    // These two January bills fall outside the March period. The second is returned on its only
    // line, so it becomes 已还.
    const std::string old = rentOn(Date(2006, 1, 10), "B10", {{"D1", 1}});
    const std::string back = rentOn(Date(2006, 1, 11), "A01", {{"D1", 1}});
    returnOn(Date(2006, 1, 12), back, {0});

    struct Case {
        const char* name;
        BorrowFilter filter;
        std::set<std::string> bills;
    };
    const Date from(2006, 3, 1), to(2006, 3, 15);
    // The 未还 case keeps the January bill and drops the returned one even though the dates and
    // texts match nothing. The 已还 case finds the January return outside the period.
    const std::vector<Case> cases = {
        {"the period", {from, to, "", "", BorrowState::All}, {a01, b0199, b10, pct, quote, xzy}},
        {"member code contains 01", {from, to, "01", "", BorrowState::All}, {a01, b0199}},
        {"% searched as typed", {from, to, "%", "", BorrowState::All}, {pct}},
        {"quote searched as typed", {from, to, "o'k", "", BorrowState::All}, {quote}},
        {"blank member box asks nothing",
         {from, to, "  ", "", BorrowState::All},
         {a01, b0199, b10, pct, quote, xzy}},
        {"bill number contains", {from, to, "", b10.substr(2, 6), BorrowState::All}, {b10}},
        {"dates bound both ends",
         {Date(2006, 3, 3), Date(2006, 3, 4), "", "", BorrowState::All},
         {b0199, b10}},
        {"未还 ignores dates, member and bill",
         {Date(2006, 3, 3), Date(2006, 3, 3), "zzz", "zzz", BorrowState::Out},
         {a01, b0199, b10, pct, quote, xzy, old}},
        {"已还 ignores them too", {from, to, "", "", BorrowState::Returned}, {back}},
    };
    for (const Case& c : cases) {
        // Compares the set of bill numbers each filter yields against the expected bills.
        EXPECT_EQ(column(run(BorrowBillsQuery(db, BorrowCondition(c.filter))), "BillNo"), c.bills) << c.name;
    }
}

TEST_F(QueriesTest, MemberMonthIsTheMembersOwnBillsOnly) {
    db.exec("insert into Readerinfo (Code, Name, SortCode, Deposit) values "
            "('M10', '甲', '普通', 500)");
    const std::string mine = rent("M1", {{"D1", 1}});
    rent("M10", {{"D1", 1}});
    rentOn(Date(2006, 2, 28), "M1", {{"D1", 1}});
    // "m1" matches M1 regardless of case but not M10, and the February bill is outside the dates,
    // so only one bill remains.
    EXPECT_EQ(column(run(MemberBorrowQuery(db, "m1", Date(2006, 3, 1), Date(2006, 3, 15))), "BillNo"),
              std::set<std::string>{mine});
}

TEST_F(QueriesTest, BorrowLinesListTheBillsLinesWithDiscNames) {
    const std::string bill = rent("M1", {{"D1", 1}, {"D2", 1}});
    rent("M2", {{"D3", 1}});
    Dataset lines = run(BorrowLinesQuery(bill));
    EXPECT_EQ(column(lines, "Name"), (std::set<std::string>{"英雄", "天空之城"}));
    for (const char* f : {"IsBack", "Code", "BillNo", "RentPrice", "Rentsum", "Quantity", "Remarks"}) {
        EXPECT_TRUE(lines.hasField(f)) << f;
    }
    // An empty bill number yields no lines.
    EXPECT_EQ(run(BorrowLinesQuery("")).recordCount(), 0);
}

TEST_F(QueriesTest, DailyListsFollowTheBillsState) {
    const Date day(2006, 3, 15);
    // Four bills on and around 03-15. sameDay is rented and fully returned that day. partly is
    // rented on 03-14 and half returned on 03-15. out is rented on 03-15 with two lines and stays
    // out. The 03-10 bill is outside both days.
    const std::string sameDay = rentOn(day, "M1", {{"D1", 1}});
    returnOn(day, sameDay, {0});
    const std::string partly = rentOn(Date(2006, 3, 14), "M2", {{"D1", 1}, {"D2", 1}});
    returnOn(day, partly, {0});
    const std::string out = rentOn(day, "M3", {{"D1", 2}, {"D3", 1}});
    rentOn(Date(2006, 3, 10), "M3", {{"D1", 1}});

    Dataset rentals = run(DayBorrowQuery(db, day));
    // Only the still-out bill is listed as rented on 03-15. It appears once per line, hence 2
    // rows.
    EXPECT_EQ(column(rentals, "BillNo"), std::set<std::string>{out});
    EXPECT_EQ(rentals.recordCount(), 2); // one row a line
    // Only the fully returned bill counts as returned on 03-15. The partial return of partly does
    // not.
    EXPECT_EQ(column(run(DayReturnQuery(db, day)), "BillNo"), std::set<std::string>{sameDay});
    EXPECT_EQ(column(run(DayBorrowQuery(db, Date(2006, 3, 14))), "BillNo"), std::set<std::string>{partly});
    EXPECT_EQ(run(DayReturnQuery(db, Date(2006, 3, 14))).recordCount(), 0);
    EXPECT_EQ(DayConditionLine(day), "日期: 2006-03-15");
}

} // namespace shop::test

namespace shop::test {

// A long 借还查询 result is read in pages: together they are the rows of the whole statement, in
// its order, with its count and totals, and a sort after the last page orders them as it would the
// whole result.
TEST_F(QueriesTest, PagedBillsAreTheWholeResult) {
    db.exec("insert into Readerinfo (Code, Name, SortCode, Deposit) values"
            " ('A01', '甲', '普通', 500), ('0199', '乙', '普通', 500), ('B10', '丙', '普通', 500)");
    std::vector<std::string> bills;
    const char* members[] = {"A01", "0199", "B10", "M1", "A01", "0199", "B10"};
    for (int i = 0; i < 7; ++i) {
        // D1's quantity alternates between 1 and 2, so the rent and quantity totals differ from
        // bill to bill.
        bills.push_back(rentOn(Date(2006, 3, 1 + i), members[i], {{"D1", 1 + i % 2}, {"D2", 1}}));
    }
    for (int i : {0, 2, 3, 5}) {
        returnOn(Date(2006, 3, 10), bills[size_t(i)], {0, 1}); // every line back: 已还
    }
    returnOn(Date(2006, 3, 11), bills[6], {0}); // one line of two: still 未还
    // A header with no member and no lines, inserted directly into the period as 已还, must come
    // through paging exactly as in the whole result.
    db.exec("insert into Borrowinfo (BillNo, RCode, BorrowDate, State) values ('ZZ0', null, '2006-03-02', "
            "'已还')");

    const Date from(2006, 3, 1), to(2006, 3, 15);
    const std::vector<std::pair<const char*, BorrowFilter>> filters = {
        {"已还", {from, to, "", "", BorrowState::Returned}},
        {"未还", {from, to, "", "", BorrowState::Out}},
        {"the period", {from, to, "", "", BorrowState::All}},
        {"member contains 01", {from, to, "01", "", BorrowState::All}},
        {"nothing", {from, to, "nobody", "", BorrowState::All}},
    };
    for (const auto& [name, filter] : filters) {
        const Condition condition = BorrowCondition(filter);
        const Dataset whole = run(BorrowBillsQuery(db, condition));
        PagedQuery paged = BorrowBillsPaged(db, condition);
        // The paged count must equal the number of rows of the whole statement.
        EXPECT_EQ(CountRows(db, paged), whole.recordCount()) << name;
        // Each page size is tried with one of the two walkKey modes.
        for (auto [pageSize, walkKey] : {std::pair{1, true}, {2, false}, {3, true}, {50, false}}) {
            // Both ways of reading pages give the same rows.
            paged.walkKey = walkKey;
            SCOPED_TRACE(std::string(name) + ", pages of " + std::to_string(pageSize));
            Dataset rows;
            std::string lastKey;
            int pages = 1;
            // FetchPage appends to rows and carries lastKey forward, returning true after a full
            // page. With 7 rows and pages of 2, three calls return true and the fourth false, so
            // pages is 4 = 7 / 2 + 1. With 6 rows and pages of 3, the third call reads nothing and
            // pages is 3 = 6 / 3 + 1.
            while (FetchPage(db, paged, rows, lastKey, pageSize)) {
                ++pages;
            }
            EXPECT_EQ(pages, whole.recordCount() / pageSize + 1);
            EXPECT_EQ(allRows(rows), allRows(whole));
            EXPECT_EQ(FieldTotal(rows, "RentSum"), FieldTotal(whole, "RentSum"));
            EXPECT_EQ(FieldTotal(rows, "TotalQty"), FieldTotal(whole, "TotalQty"));

            // A fresh whole result is needed because sort() reorders its Dataset in place. Both
            // sides are sorted by each field in turn, so each sort starts from the same order on
            // both sides.
            Dataset sortedWhole = run(BorrowBillsQuery(db, condition));
            for (const char* field : {"RCode", "BorrowDate", "RentSum"}) {
                rows.sort(field);
                sortedWhole.sort(field);
                EXPECT_EQ(allRows(rows), allRows(sortedWhole)) << field;
            }
        }
    }
}

} // namespace shop::test
