#include "RentalFixture.h"

#include "data/Error.h"
#include "queries/Queries.h"

namespace shop::test {

class QueriesTest : public RentalFixture {
protected:
    void SetUp() override {
        RentalFixture::SetUp();
        db.exec("update Bookinfo set Quantity = 100");
    }
    Dataset run(const QueryStatement& st) { return OpenQuery(db, st); }
};

TEST_F(QueriesTest, FieldTotalAddsWholeNumbersAndAmounts) {
    Dataset rows =
        db.query("select 2 as Quantity, 1.25 as RentSum, null as Sums union all select 3, 2.5, null");
    EXPECT_EQ(valueInt(FieldTotal(rows, "Quantity")), 5);
    EXPECT_EQ(valueMoney(FieldTotal(rows, "RentSum")).toString(), "3.75");
    EXPECT_EQ(valueInt(FieldTotal(rows, "Sums")), 0); // nulls add nothing
    EXPECT_EQ(valueInt(FieldTotal(rows, "NoSuchField")), 0);
    Dataset none = db.query("select Quantity from DetailBorrow");
    EXPECT_EQ(valueInt(FieldTotal(none, "Quantity")), 0);
    Dataset huge = db.query("select 9223372036854775807 as Quantity union all select 1");
    EXPECT_THROW(FieldTotal(huge, "Quantity"), DbError);
}

TEST_F(QueriesTest, SelectWhereBindsTheConditionAndRefusesUnknownColumns) {
    Condition c;
    c.contains("RCode", "x' or '1'='1");
    const QueryStatement st = SelectWhere(db, "BillNo", "QryBorrow", c, "order by BillNo");
    EXPECT_EQ(st.sql.find("1'='1"), std::string::npos);
    ASSERT_EQ(st.params.size(), 1u);
    EXPECT_EQ(run(st).recordCount(), 0);
    Condition bad;
    bad.equals("Nope", "1");
    EXPECT_THROW(SelectWhere(db, "*", "QryBorrow", bad), DbError);
}

} // namespace shop::test
