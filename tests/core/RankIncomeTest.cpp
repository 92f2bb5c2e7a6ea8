#include "RentalFixture.h"

#include "app/DemoData.h"
#include "data/Error.h"
#include "maintenance/Maintenance.h"
#include "queries/IncomeQueries.h"
#include "queries/RankQueries.h"

#include <map>
#include <variant>
#include <vector>

namespace shop::test {
namespace {

// Rows of a result as "field=value" joined, one text per row, in the result's order.
std::vector<std::string> rowsOf(const Dataset& rows, std::initializer_list<const char*> fields) {
    std::vector<std::string> out;
    for (int r = 0; r < rows.recordCount(); ++r) {
        std::string line;
        for (const char* f : fields) {
            const Value v = rows.fieldAt(r, rows.fieldIndex(f)).value();
            line += (line.empty() ? "" : " ") +
                    (std::holds_alternative<double>(v) ? valueMoney(v).toString() : valueText(v));
        }
        out.push_back(line);
    }
    return out;
}

// The bills whose return rows do not add up to their header (the relation the table keeps).
int64_t billsOutOfStep(Connection& db) {
    return valueInt(
        db.scalar("select count(*) from Borrowinfo b join (select BillNo, sum(BackDepo) as back,"
                  " sum(RentSum) as rent, max(rowid) as last from BorrowReturn group by BillNo) e"
                  " on e.BillNo = b.BillNo"
                  " where round(e.back - b.BackDepo, 4) <> 0 or round(e.rent - b.BeRentSum, 4) <> 0"
                  " or (select Dates from BorrowReturn where rowid = e.last) is not b.ReturnDate"));
}

std::string moneyIn(Connection& db, const std::string& sql) {
    return valueMoney(db.scalar(sql)).toString();
}

class RankIncomeTest : public RentalFixture {
protected:
    void SetUp() override {
        RentalFixture::SetUp();
        // Neither stock, deposit nor the levels' limits are what these tests are about.
        db.exec("update Bookinfo set Quantity = 100");
        db.exec("update Readerinfo set Deposit = 1000");
        db.exec("update ReaderType set IsLimit = 0");
    }
    Dataset run(const QueryStatement& st) { return OpenQuery(db, st); }

    std::string rentOn(const Date& on, const std::string& member,
                       const std::vector<std::pair<std::string, int>>& items, Money paid = Money()) {
        const Date keep = session.SysDate;
        session.SysDate = on;
        const std::string bill = rent(member, items, paid);
        session.SysDate = keep;
        return bill;
    }
    void returnWithRefund(const Date& on, const std::string& billNo, std::initializer_list<int> rows,
                          const char* rent, const char* refund) {
        auto done = ReturnWithRefund(db, on, billNo, ticked(billNo, rows), money(rent), money(refund));
        ASSERT_TRUE(done) << done.error().display();
    }
    // Income and expense of a period by kind: "type get pay".
    std::map<std::string, std::string> movements(const Date& from, const Date& to) {
        Dataset rows = db.query("select type, sum(Getsum) as g, sum(Paysum) as p from QryStatDlt"
                                " where Dates >= ? and Dates <= ? group by type",
                                {from, to});
        std::map<std::string, std::string> out;
        for (rows.first(); !rows.eof(); rows.next()) {
            out[rows.field("type").asText()] =
                rows.field("g").asMoney().toString() + " " + rows.field("p").asMoney().toString();
        }
        return out;
    }
    int64_t billsOutOfStepWithTheirReturns() { return billsOutOfStep(db); }

    const Date day{2006, 3, 15};
};

TEST(RankThreshold, NumbersOnlyInTheirRange) {
    struct Case {
        const char* typed;
        int64_t value; // -1: refused
    };
    const Case cases[] = {{"", 0},    {"  ", 0},     {"0", 0},    {" 3 ", 3},  {"999999", 999999},
                          {"-1", -1}, {"1.5", -1},   {"abc", -1}, {"1e3", -1}, {"1000000", -1},
                          {"3'", -1}, {"3 or 1", -1}};
    for (const Case& c : cases) {
        const auto n = ParseRankThreshold(c.typed, "借阅碟数");
        if (c.value < 0) {
            ASSERT_FALSE(n) << c.typed;
            EXPECT_TRUE(n.error().isRefusal());
            EXPECT_EQ(n.error().message, "借阅碟数只能输入0到999999之间的整数!") << c.typed;
        } else {
            ASSERT_TRUE(n) << c.typed;
            EXPECT_EQ(*n, c.value) << c.typed;
        }
    }
}

// All-time totals before the period: M1 28, M2 35, M3 60 (the fixture). In March: M1 rents 4
// discs, M2 1, M3 2, and a walk-in customer 3; M3 rented in February too.
TEST_F(RankIncomeTest, MembersListedByPeriodThresholdOrderedByAllTimeTotal) {
    rentOn(Date(2006, 2, 20), "M3", {{"D1", 5}});
    rentOn(Date(2006, 3, 2), "M1", {{"D1", 3}});
    rentOn(Date(2006, 3, 9), "M1", {{"D2", 1}});
    rentOn(Date(2006, 3, 9), "M2", {{"D1", 1}});
    rentOn(Date(2006, 3, 15), "M3", {{"D1", 2}});
    rentOn(Date(2006, 3, 15), "", {{"D1", 3}}, money("75"));
    db.exec("update Readerinfo set TotalQty = 40 where Code = 'M2'"); // M1 and M2 now share 40
    db.exec("update Readerinfo set TotalQty = 40 where Code = 'M1'");
    struct Case {
        int64_t threshold;
        std::vector<std::string> rows; // code, period discs, all-time, rank
    };
    const Case cases[] = {
        // threshold 0: everyone with a rental in March, no other; M3's February bill does not count
        {0, {"M3 2 67 1", "M1 4 40 2", "M2 1 40 3"}},
        // a high all-time total ranks above a member who rented more in the period
        {2, {"M3 2 67 1", "M1 4 40 2"}},
        {4, {"M1 4 40 1"}},
        {5, {}},
    };
    for (const Case& c : cases) {
        Dataset rows = run(MemberRankQuery({Date(2006, 3, 1), day, c.threshold}));
        EXPECT_EQ(rowsOf(rows, {"code", "TotalQty", "Rqty", "OrderId"}), c.rows) << c.threshold;
    }
    Dataset all = run(MemberRankQuery({Date(2006, 3, 1), day, 0}));
    for (const char* f : {"code", "Name", "Sortcode", "TotalQty", "ThisQty", "Rqty", "OrderId"}) {
        EXPECT_TRUE(all.hasField(f)) << f;
    }
    EXPECT_EQ(all.fieldCount(), 7);
}

TEST_F(RankIncomeTest, DiscsListedByPeriodCopiesOrderedByTimesRented) {
    rentOn(Date(2006, 2, 20), "M3", {{"D3", 4}});
    rentOn(Date(2006, 3, 2), "M1", {{"D1", 2}, {"D2", 1}});
    rentOn(Date(2006, 3, 9), "", {{"D1", 1}}, money("25"));
    db.exec("update Bookinfo set Times = case Code when 'D1' then 5 when 'D2' then 9 else 30 end");
    struct Case {
        int64_t threshold;
        std::vector<std::string> rows; // code, all-time times, rank
    };
    const Case cases[] = {
        {0, {"D2 9 1", "D1 5 2"}}, // D3 was rented in February only
        {2, {"D1 5 1"}},           // the walk-in's copy counts as well
        {4, {}},
    };
    for (const Case& c : cases) {
        Dataset rows = run(DiscRankQuery({Date(2006, 3, 1), day, c.threshold}));
        EXPECT_EQ(rowsOf(rows, {"code", "times", "OrderId"}), c.rows) << c.threshold;
        EXPECT_FALSE(rows.hasField("TotalQty"));
    }
}

TEST_F(RankIncomeTest, RanksFollowTheRowsAfterASort) {
    for (const char* m : {"M1", "M2", "M3"}) {
        rentOn(Date(2006, 3, 2), m, {{"D1", 1}});
    }
    Dataset rows = run(MemberRankQuery({Date(2006, 3, 1), day, 0}));
    EXPECT_EQ(rowsOf(rows, {"code", "OrderId"}), (std::vector<std::string>{"M3 1", "M2 2", "M1 3"}));
    rows.sort("code");
    NumberRows(rows, "OrderId");
    EXPECT_EQ(rowsOf(rows, {"code", "OrderId"}), (std::vector<std::string>{"M1 1", "M2 2", "M3 3"}));
}

// One day of a shop, computed by hand (rent is never what the boxes propose here: it is typed).
//   03-10  M2 rents D1 and D2 (deposit 25.00 each, 50.00 on the bill), paying 50.00 in
//   03-15  M1 rents D1 x2 (deposit 50.00), paying 30.00 in             续补押金 +30.00
//          M2 returns D1: 25.00 released, rent 4.00, 21.00 handed back 收租金 +4.00, 退押金 -25.00
//          a sale of D3 x1 at 10.00                                     销售 +10.00
//          a stock-in of D2 x4 at 12.50                                 进货 -50.00
//   03-17  M2 returns D2: 25.00 released, rent 6.00, 19.00 handed back 收租金 +6.00, 退押金 -25.00
// Income of 03-15: 30.00 + 4.00 + 10.00 = 44.00; expense: 25.00 + 50.00 = 75.00; the cash drawer
// moved 30.00 - 21.00 + 10.00 - 50.00 = -31.00 = 44.00 - 75.00.
TEST_F(RankIncomeTest, ADayOfRentalReturnSaleAndStockInByHand) {
    const std::string m2Bill = rentOn(Date(2006, 3, 10), "M2", {{"D1", 1}, {"D2", 1}}, money("50"));
    rentOn(day, "M1", {{"D1", 2}}, money("30"));
    returnWithRefund(day, m2Bill, {0}, "4", "21");
    db.exec("insert into BookOut (BillNo, Dates, Rcode) values ('XS060315001', '2006-03-15', '')");
    db.exec("insert into DetailOut (Billno, Code, Quantity, Price, Sums) values ('XS060315001', 'D3', 1, 10, "
            "10)");
    db.exec("insert into BookIn (BillNo, Dates, Supplier) values ('JH060315001', '2006-03-15', '新华音像')");
    db.exec("insert into DetailIn (Billno, Code, Quantity, Price, Sums) values ('JH060315001', 'D2', 4, "
            "12.5, 50)");
    returnWithRefund(Date(2006, 3, 17), m2Bill, {0}, "6", "19");

    EXPECT_EQ(movements(day, day), (std::map<std::string, std::string>{{"续补押金", "30.00 0.00"},
                                                                       {"收租金", "4.00 0.00"},
                                                                       {"退押金", "0.00 25.00"},
                                                                       {"销售", "10.00 0.00"},
                                                                       {"进货", "0.00 50.00"}}));
    EXPECT_EQ(moneyOf("select sum(Getsum) from QryStatDlt where Dates = ?", {day}), "44.00");
    EXPECT_EQ(moneyOf("select sum(Paysum) from QryStatDlt where Dates = ?", {day}), "75.00");
    EXPECT_EQ(movements(Date(2006, 3, 17), Date(2006, 3, 17)),
              (std::map<std::string, std::string>{{"收租金", "6.00 0.00"}, {"退押金", "0.00 25.00"}}));

    // The summary: one row per kind in the kinds' order, each on its own side's amount.
    Dataset summary = run(IncomeSummaryQuery(day, day));
    EXPECT_EQ(rowsOf(summary, {"orderid", "type", "Sums"}),
              (std::vector<std::string>{"1 收租金 4.00", "3 续补押金 30.00", "4 退押金 25.00", "5 进货 50.00",
                                        "6 销售 10.00"}));
    EXPECT_EQ(run(IncomeSummaryQuery(Date(2006, 3, 16), Date(2006, 3, 16))).recordCount(), 0);
    EXPECT_EQ(billsOutOfStepWithTheirReturns(), 0);
}

TEST_F(RankIncomeTest, DetailNarrowsByKindAndMember) {
    const std::string bill = rentOn(Date(2006, 3, 10), "M2", {{"D1", 1}}, money("20"));
    returnWithRefund(Date(2006, 3, 12), bill, {0}, "2", "23");
    db.exec("update Readerinfo set FirstDepo = 80, RegDate = '2006-03-01' where Code = 'M1'");
    db.exec("insert into ReaderAdd (Code, Name, Dates, Addsum) values ('M1', '王芳', '2006-03-05', -15),"
            " ('M1', '王芳', '2006-03-06', 0)"); // a settlement, and a posting that moved nothing
    db.exec("insert into BookOut (BillNo, Dates, Rcode) values ('XS060311001', '2006-03-11', 'M1')");
    db.exec("insert into DetailOut (Billno, Code, Quantity, Price, Sums) values ('XS060311001', 'D3', 1, 10, "
            "10)");
    const Condition march = IncomeCondition(Date(2006, 3, 1), day, "");
    struct Case {
        MoneyKind kind;
        std::vector<std::string> rows; // date, type, income, expense
    };
    const Case cases[] = {
        {MoneyKind::Deposit,
         {"2006-03-01 新办押金 80.00 0.00", "2006-03-05 退押金 0.00 15.00", "2006-03-10 续补押金 20.00 0.00",
          "2006-03-12 退押金 0.00 25.00"}},
        {MoneyKind::Rent, {"2006-03-12 收租金 2.00 0.00"}},
        {MoneyKind::Sales, {"2006-03-11 销售 10.00 0.00"}},
        {MoneyKind::StockIn, {}},
    };
    for (const Case& c : cases) {
        Dataset rows = run(IncomeDetailByDate(db, march, c.kind));
        EXPECT_EQ(rowsOf(rows, {"Dates", "type", "Getsum", "Paysum"}), c.rows) << int(c.kind);
    }
    EXPECT_EQ(run(IncomeDetailByDate(db, march, MoneyKind::All)).recordCount(), 6);
    EXPECT_EQ(run(IncomeDetailQuery(db, march)).recordCount(), 6);

    // The member box is searched as typed: part of a code finds it, a quote, % or _ is a character.
    struct Member {
        const char* typed;
        int rows;
    };
    for (const Member& m : std::initializer_list<Member>{{"m1", 3}, {"2", 3}, {"'", 0}, {"%", 0}, {"_", 0}}) {
        const QueryStatement st = IncomeDetailQuery(db, IncomeCondition(Date(2006, 3, 1), day, m.typed));
        EXPECT_EQ(run(st).recordCount(), m.rows) << m.typed;
    }
}

// Bills returned in part before return rows were kept take their money on ReturnDate; the next
// return first books what the header held, so nothing is counted twice or lost.
TEST_F(RankIncomeTest, BillsFromBeforeReturnRowsFallBackToTheirHeader) {
    const std::string bill = rentOn(Date(2006, 3, 1), "M1", {{"D1", 1}, {"D2", 1}}, money("50"));
    returnWithRefund(Date(2006, 3, 5), bill, {0}, "3", "22");
    db.exec("delete from BorrowReturn"); // as a database of the earlier program left it
    EXPECT_EQ(movements(Date(2006, 3, 5), Date(2006, 3, 5)),
              (std::map<std::string, std::string>{{"收租金", "3.00 0.00"}, {"退押金", "0.00 25.00"}}));

    returnWithRefund(Date(2006, 3, 9), bill, {0}, "5", "20");
    EXPECT_EQ(movements(Date(2006, 3, 5), Date(2006, 3, 5)),
              (std::map<std::string, std::string>{{"收租金", "3.00 0.00"}, {"退押金", "0.00 25.00"}}));
    EXPECT_EQ(movements(Date(2006, 3, 9), Date(2006, 3, 9)),
              (std::map<std::string, std::string>{{"收租金", "5.00 0.00"}, {"退押金", "0.00 25.00"}}));
    EXPECT_EQ(intOf("select count(*) from BorrowReturn where BillNo = ?", {bill}), 2);
    EXPECT_EQ(billsOutOfStepWithTheirReturns(), 0);
}

// A database from before the table: returns still work, and its own saved queries answer.
TEST_F(RankIncomeTest, OlderDatabaseWithoutReturnRowsStillReturns) {
    const std::string bill = rentOn(Date(2006, 3, 1), "M1", {{"D1", 1}, {"D2", 1}}, money("50"));
    db.exec("drop view QryStatTotal");
    db.exec("drop view QryStatDlt");
    db.exec("drop view StatMoves");
    db.exec("drop table BorrowReturn");
    returnWithRefund(Date(2006, 3, 5), bill, {0}, "3", "22");
    EXPECT_EQ(moneyOf("select BeRentSum from Borrowinfo where BillNo = ?", {bill}), "3.00");
    auto cleared = ClearData(db, ClearScope::BusinessOnly, day);
    EXPECT_TRUE(cleared) << (cleared ? "" : cleared.error().display());
}

TEST_F(RankIncomeTest, ClearingTakesTheReturnRowsWithTheirBills) {
    const std::string early = rentOn(Date(2006, 3, 1), "M1", {{"D1", 1}});
    const std::string late = rentOn(Date(2006, 3, 2), "M2", {{"D1", 1}, {"D2", 1}});
    returnWithRefund(Date(2006, 3, 3), early, {0}, "2", "23");
    returnWithRefund(Date(2006, 3, 3), late, {0}, "2", "23");
    ASSERT_TRUE(ClearData(db, ClearScope::UpToDate, Date(2006, 3, 10)));
    EXPECT_EQ(intOf("select count(*) from BorrowReturn where BillNo = ?", {early}), 0);
    EXPECT_EQ(intOf("select count(*) from BorrowReturn where BillNo = ?", {late}), 1); // still out
    ASSERT_TRUE(ClearData(db, ClearScope::BusinessOnly, day));
    EXPECT_EQ(intOf("select count(*) from BorrowReturn"), 0);
}

// Over a whole demo history: every bill's return rows add up to its header, and over all time
// the income windows count exactly the rent and released deposit the headers hold.
using IncomeHistoryTest = DbTest;

TEST_F(IncomeHistoryTest, DemoHistoryKeepsReturnsAndHeadersInStep) {
    DemoOptions opt;
    opt.discs = 60;
    opt.members = 25;
    opt.days = 40;
    opt.seed = 7;
    fillDemoData(db, opt);
    ASSERT_GT(valueInt(db.scalar("select count(*) from BorrowReturn")), 0);
    EXPECT_EQ(billsOutOfStep(db), 0);
    EXPECT_EQ(moneyIn(db, "select sum(Getsum) from QryStatDlt where type = '收租金'"),
              moneyIn(db, "select sum(BeRentSum) from Borrowinfo"));
    EXPECT_EQ(moneyIn(db, "select sum(Paysum) from QryStatDlt where type = '退押金' and BillNo <> ''"),
              moneyIn(db, "select sum(BackDepo + BeRentSum) from Borrowinfo"));
    EXPECT_EQ(moneyIn(db, "select sum(Sums) from QryStatTotal"),
              moneyIn(db, "select sum(Getsum + Paysum) from QryStatDlt"));
}

} // namespace
} // namespace shop::test
