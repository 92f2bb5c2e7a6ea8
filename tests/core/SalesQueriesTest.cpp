/*
 * Checks the SQL built for stock-in and sales bills against a small March 2006 data set loaded in
 * SetUp. Conditions from StockInCondition and SalesCondition feed StockInBillsSql and
 * SalesBillsSql. The day lists and a bill's line detail come from their own builders, and
 * OpenQuery runs each statement. The rows helper flattens every result row into '|'-joined texts,
 * so whole results, order included, compare as one vector. Cases cover summing lines per bill, how
 * the boxes match text, inclusive periods, exact days, refused columns, and bills whose disc or
 * member was deleted.
 */
#include "TestDb.h"

#include "data/Error.h"
#include "queries/SalesQueries.h"

#include <string>
#include <vector>

namespace shop::test {
namespace {

using Rows = std::vector<std::string>;

// March 2006 of a small shop. Stock-in: JH060301001 (华纳, two discs), JH060315001 (a supplier
// with a quote and a percent sign in its name), JH060401001 (April). Sales: XS060301001 to M01
// (two discs), XS060301002 to a walk-in customer, XS060310001 to M101, XS060320001 to M2.
class SalesQueriesTest : public DbTest {
protected:
    // Each test starts from this data; the April stock-in bill lies outside the March period most
    // tests ask for.
    void SetUp() override {
        DbTest::SetUp();
        db.exec(
            "insert into Bookinfo (Code, Name) values ('D1', '英雄'), ('D2', '天空之城'), ('D3', '无间道')");
        db.exec(
            "insert into Readerinfo (Code, Name) values ('M01', '王芳'), ('M101', '李强'), ('M2', '赵敏')");
        db.exec("insert into BookIn (BillNo, Dates, Supplier, Operator) values"
                " ('JH060301001', '2006-03-01', '华纳', '张三'),"
                " ('JH060315001', '2006-03-15', 'O''Brien 100%', '李四'),"
                " ('JH060401001', '2006-04-01', '华纳', '张三')");
        // JH060301001 has two lines, 3 + 2 = 5 discs and 30 + 25 = 55.
        db.exec("insert into DetailIn (Billno, Code, Quantity, Price, Sums, ReMarks) values"
                " ('JH060301001', 'D1', 3, 10, 30, '首批'), ('JH060301001', 'D2', 2, 12.5, 25, ''),"
                " ('JH060315001', 'D3', 1, 8, 8, ''), ('JH060401001', 'D1', 4, 10, 40, '')");
        db.exec(
            "insert into BookOut (BillNo, Dates, Rcode, Operator) values"
            " ('XS060301001', '2006-03-01', 'M01', '张三'), ('XS060301002', '2006-03-01', '', '张三'),"
            " ('XS060310001', '2006-03-10', 'M101', '李四'), ('XS060320001', '2006-03-20', 'M2', '李四')");
        // XS060301001 has two lines, 1 + 2 = 3 discs and 20 + 31 = 51. XS060301002 has an empty
        // member code.
        db.exec("insert into DetailOut (Billno, Code, Quantity, Price, Sums, ReMarks) values"
                " ('XS060301001', 'D2', 1, 20, 20, ''), ('XS060301001', 'D1', 2, 15.5, 31, '促销'),"
                " ('XS060301002', 'D3', 1, 12, 12, ''), ('XS060310001', 'D1', 1, 16, 16, ''),"
                " ('XS060320001', 'D2', 1, 18, 18, '')");
    }

    // Each row as its fields' texts joined by '|'.
    Rows rows(const QueryStatement& statement, const std::vector<std::string>& fields) {
        // Walks every row from first to eof and reads each named field as text.
        Dataset ds = OpenQuery(db, statement);
        Rows out;
        for (ds.first(); !ds.eof(); ds.next()) {
            std::string row;
            for (const std::string& f : fields) {
                // A field with no value reads as an empty text, as the walk-in and deleted-member
                // rows show.
                row += (row.empty() ? "" : "|") + ds.field(f).asText();
            }
            out.push_back(row);
        }
        return out;
    }
    Rows billNumbers(const QueryStatement& statement) { return rows(statement, {"BillNo"}); }
};

// Both ends of the period most tests use.
const Date March1{2006, 3, 1};
const Date March31{2006, 3, 31};

TEST_F(SalesQueriesTest, StockInBillIsOneRowWithItsLinesSummed) {
    // One row per bill, with its lines summed; the April bill falls outside the period.
    const Rows bills = rows(StockInBillsSql(StockInCondition(March1, March31, "", "")),
                            {"BillNo", "Dates", "TotalQty", "Sums", "Supplier"});
    EXPECT_EQ(bills, (Rows{"JH060301001|2006-03-01|5|55|华纳", "JH060315001|2006-03-15|1|8|O'Brien 100%"}));

    Dataset ds = OpenQuery(db, StockInBillsSql(StockInCondition(March1, March31, "", "")));
    // Sums reads as money, so 55 prints with cents.
    EXPECT_EQ(ds.field("Sums").asMoney().toString(), "55.00");

    // The same bill's two lines in the day's list and in its detail, in the order they were entered.
    EXPECT_EQ(
        rows(DayStockInSql(March1), {"BillNo", "Supplier", "Code", "BName", "Quantity", "Sums", "ReMarks"}),
        (Rows{"JH060301001|华纳|D1|英雄|3|30|首批", "JH060301001|华纳|D2|天空之城|2|25|"}));
    EXPECT_EQ(rows(StockInLinesSql("JH060301001"),
                   {"code", "Name", "BillNo", "price", "sums", "Quantity", "Remarks"}),
              (Rows{"D1|英雄|JH060301001|10|30|3|首批", "D2|天空之城|JH060301001|12.5|25|2|"}));
    // A lower-case bill number finds the same two lines, and an empty one finds none.
    EXPECT_EQ(rows(StockInLinesSql("jh060301001"), {"code"}).size(), 2u); // bill numbers ignore case
    EXPECT_TRUE(rows(StockInLinesSql(""), {"code"}).empty());
}

TEST_F(SalesQueriesTest, SaleIsOneRowWithItsMemberAndItsLinesInTheDetail) {
    // A bill with no member has empty Rcode and RName. The member's name comes from Readerinfo by
    // code.
    EXPECT_EQ(rows(SalesBillsSql(SalesCondition(March1, March31, "", "")),
                   {"BillNo", "Dates", "TotalQty", "Sums", "Rcode", "RName"}),
              (Rows{"XS060301001|2006-03-01|3|51|M01|王芳", "XS060301002|2006-03-01|1|12||",
                    "XS060310001|2006-03-10|1|16|M101|李强", "XS060320001|2006-03-20|1|18|M2|赵敏"}));
    EXPECT_EQ(rows(SalesLinesSql("XS060301001"), {"code", "Name", "price", "sums", "Quantity", "Remarks"}),
              (Rows{"D2|天空之城|20|20|1|", "D1|英雄|15.5|31|2|促销"}));
    // The day list has one row per line, with the bill's member and operator repeated on each.
    EXPECT_EQ(
        rows(DaySalesSql(March1),
             {"BillNo", "Rcode", "RName", "Code", "Bname", "Quantity", "Sums", "Operator", "Operationer"}),
        (Rows{"XS060301001|M01|王芳|D2|天空之城|1|20|张三|张三",
              "XS060301001|M01|王芳|D1|英雄|2|31|张三|张三", "XS060301002|||D3|无间道|1|12|张三|张三"}));
}

// The texts are searched as typed, anywhere in the column, without regard to case; quotes and %
// are plain characters.
TEST_F(SalesQueriesTest, ConditionsSelectTheBillsTheirBoxesDescribe) {
    struct Case {
        const char* what;
        bool sales;
        Date from, to;
        const char* party;
        const char* bill;
        Rows expected;
    };
    // Both period ends count (15 March and 1 April). "华" is found inside the supplier name of both
    // March and April bills. "%" and "_" match only themselves, and "01" matches both M01 and
    // M101. A lone quote returns no rows without an error. Both boxes filled must match together.
    const Case cases[] = {
        {"stock-in: March", false, March1, March31, "", "", {"JH060301001", "JH060315001"}},
        {"stock-in: both ends included",
         false,
         Date(2006, 3, 15),
         Date(2006, 4, 1),
         "",
         "",
         {"JH060315001", "JH060401001"}},
        {"stock-in: supplier contained",
         false,
         March1,
         Date(2006, 4, 30),
         "华",
         "",
         {"JH060301001", "JH060401001"}},
        {"stock-in: quote as typed", false, March1, March31, "o'b", "", {"JH060315001"}},
        {"stock-in: percent as typed", false, March1, March31, "100%", "", {"JH060315001"}},
        {"stock-in: percent is no wildcard", false, March1, March31, "%", "", {"JH060315001"}},
        {"stock-in: bill number contained", false, March1, Date(2006, 4, 30), "", "0301", {"JH060301001"}},
        {"stock-in: blank boxes are all", false, March1, March31, "  ", " ", {"JH060301001", "JH060315001"}},
        {"stock-in: period backwards", false, March31, March1, "", "", {}},
        {"sales: every bill of the period",
         true,
         March1,
         Date(2006, 3, 10),
         "",
         "",
         {"XS060301001", "XS060301002", "XS060310001"}},
        {"sales: member code contained", true, March1, March31, "01", "", {"XS060301001", "XS060310001"}},
        {"sales: member code in any case", true, March1, March31, "m2", "", {"XS060320001"}},
        {"sales: underscore is no wildcard", true, March1, March31, "M_", "", {}},
        {"sales: quote finds nothing, no error", true, March1, March31, "'", "", {}},
        {"sales: member and bill together", true, March1, March31, "M", "0310", {"XS060310001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Picks the sales or the stock-in builder for the case.
        const QueryStatement st = c.sales ? SalesBillsSql(SalesCondition(c.from, c.to, c.party, c.bill))
                                          : StockInBillsSql(StockInCondition(c.from, c.to, c.party, c.bill));
        EXPECT_EQ(billNumbers(st), c.expected);
    }
}

// A condition on any column other than the ones the dialogs offer throws DbError, even when the
// name has more SQL after it.
TEST_F(SalesQueriesTest, ConditionOnAColumnTheDialogsDoNotOfferIsRefused) {
    EXPECT_THROW(StockInBillsSql(Condition().contains("Rcode", "M01")), DbError);
    EXPECT_THROW(SalesBillsSql(Condition().contains("Supplier", "华纳")), DbError);
    EXPECT_THROW(SalesBillsSql(Condition().contains("Rcode; drop table BookOut", "x")), DbError);
}

TEST_F(SalesQueriesTest, DailyListsTakeTheBillsOfExactlyThatDay) {
    // A date stored with a time of day is another day for the lists.
    db.exec(
        "insert into BookIn (BillNo, Dates, Supplier) values ('JH060301002', '2006-03-01 10:30', '华纳')");
    db.exec("insert into DetailIn (Billno, Code, Quantity) values ('JH060301002', 'D3', 1)");
    db.exec("insert into BookOut (BillNo, Dates, Rcode) values ('XS060301003', '2006-03-01 10:30', 'M2')");
    db.exec("insert into DetailOut (Billno, Code, Quantity) values ('XS060301003', 'D3', 1)");
    struct Case {
        Date day;
        Rows in, out;
    };
    const Case cases[] = {
        {March1, {"JH060301001", "JH060301001"}, {"XS060301001", "XS060301001", "XS060301002"}},
        {Date(2006, 3, 2), {}, {}},
        {Date(2006, 3, 10), {}, {"XS060310001"}},
        {Date(2006, 3, 15), {"JH060315001"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString());
        EXPECT_EQ(billNumbers(DayStockInSql(c.day)), c.in);
        EXPECT_EQ(billNumbers(DaySalesSql(c.day)), c.out);
    }
}

// With its disc and member deleted, a bill still lists with its summed quantity, and the missing
// names read as empty.
TEST_F(SalesQueriesTest, BillWhoseDiscOrMemberIsGoneIsStillListed) {
    db.exec("delete from Bookinfo where Code = 'D1'");
    db.exec("delete from Readerinfo where Code = 'M01'");
    EXPECT_EQ(rows(SalesBillsSql(SalesCondition(March1, March1, "M01", "")), {"BillNo", "TotalQty", "RName"}),
              (Rows{"XS060301001|3|"}));
    EXPECT_EQ(rows(StockInLinesSql("JH060301001"), {"code", "Name"}), (Rows{"D1|", "D2|天空之城"}));
}

} // namespace
} // namespace shop::test
