#include "TestDb.h"

#include "app/DemoData.h"
#include "data/Dataset.h"
#include "data/Error.h"

namespace shop::test {
namespace {

using DemoDataTest = DbTest;

// The demo history must add up exactly as the shop's own actions would leave it.
// Asked for a number of rental lines, the history runs day after day until it holds them and
// stops within the day that reached them; the connection gets its own cache back.
TEST_F(DemoDataTest, AHistoryAskedForByLinesStopsOnceItHoldsThem) {
    DemoOptions opt;
    opt.discs = 60;
    opt.members = 25;
    opt.days = 1; // not counted when lines are asked for
    opt.rentalLines = 500;
    const int64_t cacheBefore = valueInt(db.scalar("pragma cache_size"));
    const DemoSummary s = fillDemoData(db, opt);
    EXPECT_EQ(s.rentalLines, valueInt(db.scalar("select count(*) from DetailBorrow")));
    EXPECT_GE(s.rentalLines, 500);
    // At most 6 rentals of 3 lines a day for 25 members.
    EXPECT_LT(s.rentalLines, 500 + 18);
    EXPECT_EQ(valueInt(db.scalar("pragma cache_size")), cacheBefore);
}

TEST_F(DemoDataTest, HistoryKeepsEveryCounterConsistent) {
    DemoOptions opt;
    opt.discs = 60;
    opt.members = 25;
    opt.days = 40;
    opt.seed = 11;
    DemoOptions none = opt;
    none.members = 0;
    EXPECT_THROW(fillDemoData(db, none), DbError); // nothing to rent to: refused, nothing written
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Bookinfo")), 0);
    const DemoSummary s = fillDemoData(db, opt);
    EXPECT_EQ(s.discs, 60);
    EXPECT_GT(s.rentalBills, 40);
    EXPECT_GT(s.returns, 0);
    EXPECT_GT(s.salesBills, 0);

    const char* const checks[] = {
        // stock = in - rented out and not back - sold, and never negative
        "select count(*) from Bookinfo b where Quantity <> "
        " coalesce((select sum(Quantity) from DetailIn where Code = b.Code), 0)"
        " - coalesce((select sum(Quantity) from DetailBorrow where Code = b.Code and not IsBack), 0)"
        " - coalesce((select sum(Quantity) from DetailOut where Code = b.Code), 0) or Quantity < 0",
        // times rented = copies come back
        "select count(*) from Bookinfo b where Times <>"
        " coalesce((select sum(Quantity) from DetailBorrow where Code = b.Code and IsBack), 0)",
        // discs out and discs rented in all
        "select count(*) from Readerinfo r where ThisQty <> coalesce((select sum(d.Quantity) from "
        "DetailBorrow d"
        " join Borrowinfo h on h.BillNo = d.Billno where h.RCode = r.Code and not d.IsBack), 0)"
        " or TotalQty <> coalesce((select sum(TotalQty) from Borrowinfo where RCode = r.Code), 0)",
        // a bill's header agrees with its lines, and its state with its lines
        "select count(*) from Borrowinfo h where TotalQty <> (select sum(Quantity) from DetailBorrow where "
        "Billno = h.BillNo)"
        " or abs(Deposit - (select sum(Sums) from DetailBorrow where Billno = h.BillNo)) > 0.00005"
        " or (State = '已还') <> not exists (select 1 from DetailBorrow where Billno = h.BillNo and not "
        "IsBack)",
        // deposit = registration + postings - deposits of bills returned with refund - rent taken on return
        // only
        "select count(*) from Readerinfo r where abs(Deposit - (FirstDepo"
        " + coalesce((select sum(Addsum) from ReaderAdd where Code = r.Code), 0)"
        " - coalesce((select sum(Deposit) from Borrowinfo where RCode = r.Code and State = '已还' and "
        "BackDepo <> 0), 0)"
        " - coalesce((select sum(BeRentSum) from Borrowinfo where RCode = r.Code and State = '已还' and "
        "BackDepo = 0), 0)"
        ")) > 0.00005",
        // available deposit never negative: open bills are covered
        "select count(*) from Readerinfo r where Deposit - coalesce((select sum(Deposit) from Borrowinfo"
        " where RCode = r.Code and State = '未还'), 0) < -0.00005",
        // each member is at the highest level his count reaches
        "select count(*) from Readerinfo r join ReaderType t on t.Code = r.SortCode where exists"
        " (select 1 from ReaderType u where u.CeQty <= r.TotalQty and u.CeQty > t.CeQty)",
    };
    for (const char* sql : checks) {
        EXPECT_EQ(valueInt(db.scalar(sql)), 0) << sql;
    }
    // A second fill is refused rather than mixed into what is there.
    EXPECT_THROW(fillDemoData(db, opt), DbError);
}

} // namespace
} // namespace shop::test
