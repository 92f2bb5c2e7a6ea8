#include "TestDb.h"

#include "app/DemoData.h"
#include "catalogue/Books.h"
#include "data/Dataset.h"
#include "data/Error.h"
#include "data/SearchIndex.h"
#include "members/Readers.h"

#include <string>
#include <utility>
#include <vector>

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

// A seed stands for one history: what a demo database holds must not change with the generator's
// own workings (the figures below are the history of this seed as the shop's actions wrote it).
TEST_F(DemoDataTest, TheSameSeedGivesTheSameHistory) {
    DemoOptions opt;
    opt.discs = 60;
    opt.members = 25;
    opt.days = 120; // long enough for members to reach the higher levels
    opt.seed = 11;
    fillDemoData(db, opt);
    const char* const figures =
        "select (select count(*) || ' ' || total(Deposit) || ' ' || total(TotalQty) || ' ' || total(ThisQty)"
        " from Readerinfo)"
        " || ' | ' || (select group_concat(SortCode || ' ' || n, ', ') from"
        " (select SortCode, count(*) as n from Readerinfo group by SortCode order by SortCode))"
        " || ' | ' || (select count(*) || ' ' || total(Addsum) from ReaderAdd)"
        " || ' | ' || (select count(*) || ' ' || total(Deposit) || ' ' || total(BeRentSum) || ' ' ||"
        " total(BackDepo) || ' ' || total(rowid * cast(substr(RCode, 2) as integer)) from Borrowinfo)"
        " || ' | ' || (select count(*) || ' ' || total(Sums) || ' ' || total(Rentsum) from DetailBorrow)"
        " || ' | ' || (select count(*) || ' ' || total(Sums) from DetailOut)"
        " || ' | ' || (select total(Quantity) || ' ' || total(Times) from Bookinfo)";
    EXPECT_EQ(valueText(db.scalar(figures)), "25 1044.75 865.0 21.0 | 普通会员 6, 银卡会员 19 | 380 18705.9"
                                             " | 488 26400.75 1844.6 20488.55 1391374.0 | 959 26400.75 1886.6"
                                             " | 104 2889.75 | 335.0 937.0");
}

// The fill writes the quick search's index once at its end instead of through the triggers row by
// row: the index must hold what a rebuild from the tables gives, and the triggers must be back for
// every write that follows.
TEST_F(DemoDataTest, TheSearchIndexEndsAsTheTriggersWouldHaveLeftIt) {
    const char* const triggers = "select group_concat(name, ' ') from"
                                 " (select name from sqlite_master where type = 'trigger' order by name)";
    const Value triggersBefore = db.scalar(triggers);
    DemoOptions opt;
    opt.discs = 300;
    opt.members = 120;
    opt.days = 4;
    fillDemoData(db, opt);
    EXPECT_EQ(db.scalar(triggers), triggersBefore);
    for (const char* index : {"BookSearch", "ReaderSearch"}) {
        EXPECT_NO_THROW(db.exec(std::string("insert into ") + index + " (" + index +
                                ", rank) values ('integrity-check', 1)"))
            << index;
    }

    // Titles, codes and member names of the demo: texts the index serves (three characters and more).
    const char* const terms[] = {"天空之", "城市传说", "之旅", "D0001",  "d00299",
                                 "M0001",  "m00120",   "秀英", "王小红", "zzz"};
    auto searched = [&] {
        std::vector<std::pair<Codes, Codes>> found;
        for (const char* t : terms) {
            found.emplace_back(codesOf(SearchBooks(db, t)), codesOf(SearchReaders(db, t)));
        }
        return found;
    };
    const auto filled = searched();
    ASSERT_EQ(filled[0].first.empty(), false); // the table finds something
    ASSERT_EQ(filled[5].second.size(), 10u);
    RebuildSearchIndexes(db);
    EXPECT_EQ(searched(), filled);

    // The triggers follow the shop's writes again.
    db.exec("insert into Bookinfo (Code, Name) values ('NEW01', '功夫熊猫')");
    db.exec("update Readerinfo set Name = '功夫大师' where Code = 'M00007'");
    EXPECT_EQ(codesOf(SearchBooks(db, "功夫熊")), Codes{"NEW01"});
    EXPECT_EQ(codesOf(SearchReaders(db, "功夫大")), Codes{"M00007"});
}

} // namespace
} // namespace shop::test
