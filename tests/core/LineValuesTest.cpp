/*
 * Checks that saving a stock-in bill or a rental refuses any line whose quantity or price lies
 * outside the allowed range, and that the refusal leaves every table, the stock counts and the
 * member's deposit as they were. written() adds up the rows of every table a save can write, so
 * one comparison with zero shows that nothing was booked. The stock-in test runs its cases through
 * one loop that builds a new two-line bill each time. The last test calls CheckLineValues directly
 * on a query result, with no save involved.
 */
#include "RentalFixture.h"

#include "bills/Bills.h"
#include "bills/LineValues.h"
#include "bills/StockIn.h"

#include <cstdint>
#include <limits>

namespace shop::test {
namespace {

// The fault mended here: a stock-in line of 400000000000000 copies wrapped its amount and booked
// the copies; core now refuses any line value out of range, whatever the window let through.
class LineValuesTest : public RentalFixture {
protected:
    int64_t count(const std::string& sql) { return intOf(sql); }
    // Counts rows in both the stock-in tables and the rental ones, so a save that wrote to any of
    // them shows up as a nonzero total.
    int64_t written() {
        return count("select count(*) from BookIn") + count("select count(*) from DetailIn") +
               count("select count(*) from SupplierPrice") + count("select count(*) from Borrowinfo") +
               count("select count(*) from DetailBorrow") + count("select count(*) from ReaderAdd");
    }
};

TEST_F(LineValuesTest, StockInRefusesLineValuesOutOfRangeAndWritesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        // Quantity and price are Values, so a case can hold an integer, a double, text or nothing;
        // text is refused even when it reads as a valid number, such as "12" or "13".
        Value quantity;
        Value price;
        const char* message; // "" saves
    };
    // Worked number for the wrapping case: a price of 13.0 is raw 130000, so 73786976294839 copies
    // come to about 9.59e18 raw, past int64's 9.22e18. Each bad-count case keeps a valid price and
    // each bad-price case a valid count, so every message names only the one column that is out of
    // range.
    const Case cases[] = {
        {"int64's largest count", int64_t(9223372036854775807), 13.0, "第2行数量只能输入0到99999之间的整数!"},
        {"a count whose amount wraps", int64_t(73786976294839), 13.0, "第2行数量只能输入0到99999之间的整数!"},
        {"400000000000000 copies", int64_t(400000000000000), 0.0, "第2行数量只能输入0到99999之间的整数!"},
        {"one above the bound", int64_t(100000), 13.0, "第2行数量只能输入0到99999之间的整数!"},
        {"a negative count", int64_t(-1), 13.0, "第2行数量只能输入0到99999之间的整数!"},
        {"an exponent typed as text", std::string("1e3"), 13.0, "第2行数量只能输入0到99999之间的整数!"},
        {"trailing letters", std::string("12abc"), 13.0, "第2行数量只能输入0到99999之间的整数!"},
        {"a whole number as text", std::string("12"), 13.0, "第2行数量只能输入0到99999之间的整数!"},
        {"a fraction", 1.5, 13.0, "第2行数量只能输入0到99999之间的整数!"},
        {"NaN", nan, 13.0, "第2行数量只能输入0到99999之间的整数!"},
        {"no count", Value(), 13.0, "第2行数量只能输入0到99999之间的整数!"},
        {"a negative price", int64_t(2), -100.0, "第2行单价只能输入0到999999.99之间的数!"},
        {"a price above the bound", int64_t(2), 1000000.0, "第2行单价只能输入0到999999.99之间的数!"},
        {"a whole price above the bound", int64_t(2), int64_t(1000000),
         "第2行单价只能输入0到999999.99之间的数!"},
        {"a price overflowing Money", int64_t(2), 1e300, "第2行单价只能输入0到999999.99之间的数!"},
        {"a NaN price", int64_t(2), nan, "第2行单价只能输入0到999999.99之间的数!"},
        {"a price as text", int64_t(2), std::string("13"), "第2行单价只能输入0到999999.99之间的数!"},
        {"no price", int64_t(2), Value(), "第2行单价只能输入0到999999.99之间的数!"},
        // The bounds themselves are booked.
        {"the largest line", int64_t(99999), 999999.99, ""},
        {"a free line of none", int64_t(0), int64_t(0), ""},
    };
    const BillTables t{"BookIn", "DetailIn", "BillNo"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a new bill whose first line is valid and posted, so the bad values
        // always sit on row 2, the row the messages name.
        Dataset lines = OpenBillLines(db, t, "新单");
        lines.append();
        lines.setField("Code", "D1");
        lines.setField("Quantity", 1);
        lines.setField("Price", 13.0);
        lines.post();
        // The second line stays in the middle of being appended, as the grid leaves it.
        lines.append();
        lines.setField("Code", "D2");
        lines.setField("Quantity", Param(c.quantity));
        lines.setField("Price", Param(c.price));
        StockInRules rules;
        rules.supplier = "新华音像";
        rules.date = Date(2006, 3, 15);
        auto saved = SaveBill(db, t, rules, lines, true, "", Date(2006, 3, 15));
        // An empty message marks a case that must save. Its rows are deleted and the two stock
        // counts set back to 5 and 1, so the next case starts from the state the refusal checks
        // expect.
        if (*c.message == '\0') {
            ASSERT_TRUE(saved) << saved.error().display();
            db.exec("delete from DetailIn");
            db.exec("delete from BookIn");
            db.exec("delete from SupplierPrice");
            db.exec("update Bookinfo set Quantity = 5 where Code = 'D1'");
            db.exec("update Bookinfo set Quantity = 1 where Code = 'D2'");
            continue;
        }
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message, c.message);
        // A refused save must have written no row in any of the six tables and must not have moved
        // either stock count.
        EXPECT_EQ(written(), 0);
        EXPECT_EQ(stock("D1"), 5);
        EXPECT_EQ(stock("D2"), 1);
        // A refusal must also leave no transaction open on the connection.
        EXPECT_FALSE(db.inTransaction());
    }
}

TEST_F(LineValuesTest, RentalRefusesARentPriceOutOfRange) {
    // One rent lies a cent below zero and the other just above 999999.99, so each is only just
    // outside the accepted range.
    for (const double rent : {-0.01, 1000000.0}) {
        SCOPED_TRACE(rent);
        Dataset lines = rentalLines({{"D1", 1}, {"D2", 1}});
        // last() moves to the second line so the bad rent lands on row 2, which the message names;
        // post() commits the edit before the save reads it.
        lines.last();
        lines.setField("RentPrice", rent);
        lines.post();
        auto saved = SaveRental(db, session, lines, "M3", Money());
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message, "第2行租价只能输入0到999999.99之间的数!");
        EXPECT_EQ(written(), 0);
        EXPECT_EQ(stock("D1"), 5);
        // The member's deposit keeps its starting value, so no part of the rental was booked.
        EXPECT_EQ(deposit("M3"), "200.00");
    }
}

TEST_F(LineValuesTest, OtherPriceColumnsAreCheckedWhereTheLinesHaveThem) {
    // The query adds InPrice and OutPrice beside Price, and CheckLineValues must check those
    // columns as well. A buying price of -1 on row 1 is refused, and 0 passes.
    Dataset lines =
        db.query("select 'D1' as Code, 1 as Quantity, 2.5 as Price, 3 as OutPrice, -1 as InPrice");
    auto checked = CheckLineValues(lines);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().message, "第1行进价只能输入0到999999.99之间的数!");
    Dataset fine = db.query("select 'D1' as Code, 1 as Quantity, 2.5 as Price, 3 as OutPrice, 0 as InPrice");
    EXPECT_TRUE(CheckLineValues(fine));
}

} // namespace
} // namespace shop::test
