/*
 * Exercises returning rented discs, from pricing the rent to booking the return. ReturnRent prices
 * a period by rule and ParseAmountBox reads the amount boxes. ProposeReturn works out rent and
 * refund for the ticked lines, and ReturnWithRefund or ReturnOnly then book those amounts against
 * the bill, the member, the discs and the lines. FindOpenRentals and OpenOverdueList search what
 * is still out. Most tests rent through RentalFixture helpers, tick lines, propose, book and then
 * read back the header, deposit and stock. Refusal and failure tests compare a whole-table
 * snapshot before and after, and check that no transaction is left open.
 */
#include "RentalFixture.h"

#include "bills/Overdue.h"
#include "bills/Return.h"

namespace shop::test {
namespace {

// Adds a few helpers to RentalFixture: renting on a chosen business date, a text snapshot of every
// table a return writes, and a bill's header row.
class ReturnTest : public RentalFixture {
protected:
    // Moves session.SysDate to the given date only for this one rental and then puts it back. The
    // bill gets that date while later rentals and returns in the same test still see the fixture's
    // date.
    std::string rentOn(const Date& date, const std::string& member,
                       const std::vector<std::pair<std::string, int>>& items, Money paid = Money()) {
        const Date keep = session.SysDate;
        session.SysDate = date;
        const std::string no = rent(member, items, paid);
        session.SysDate = keep;
        return no;
    }
    // Everything a return may touch, as one text.
    std::string snapshot() {
        // Joins, with '|' between tables, disc stock and rent counts, member deposit and count
        // out, bill state, return date and amounts, and each line's returned flag with its remark.
        // Two snapshots are equal only if none of these changed.
        return textOf(
            "select (select group_concat(Code || '/' || Quantity || '/' || Times) from Bookinfo) || '|' ||"
            " (select group_concat(Code || '/' || Deposit || '/' || ThisQty) from Readerinfo) || '|' ||"
            " (select group_concat(BillNo || '/' || State || '/' || coalesce(ReturnDate, '') || '/' ||"
            "  BackDepo || '/' || BeRentSum) from Borrowinfo) || '|' ||"
            " (select group_concat(IsBack || coalesce(Remarks, '')) from DetailBorrow)");
    }
    // The Borrowinfo row of one bill. Tests read BackDepo, BeRentSum, State and ReturnDate from
    // it.
    Dataset header(const std::string& billNo) {
        return db.query("select * from Borrowinfo where BillNo = ?", {billNo});
    }
};

// Only rent type 1 counts days: the days between the two dates times the stored rent, with zero
// for the same day or a date set back. For example, 10th to 13th is 3 × 2.00 = 6.00, and 27 Feb to
// 1 Mar 2006 is 2 × 1.50 = 3.00. Types 0 and 2 return the stored rent unchanged.
TEST(ReturnRentRule, WholeDaysUnderThePerDayRule) {
    struct Case {
        int rentType;
        Date borrowed;
        Date returned;
        const char* rentsum;
        const char* expected;
    };
    const Case cases[] = {
        {1, Date(2006, 3, 10), Date(2006, 3, 13), "2.00", "6.00"},
        {1, Date(2006, 3, 10), Date(2006, 3, 10), "2.00", "0.00"}, // the day of renting costs nothing
        {1, Date(2006, 2, 27), Date(2006, 3, 1), "1.50", "3.00"},  // across the month's end
        {1, Date(2006, 3, 10), Date(2006, 3, 9), "2.00", "0.00"},  // business date set back: no negative rent
        {0, Date(2006, 3, 10), Date(2006, 3, 13), "2.00",
         "2.00"}, // per disc: the stored rent, whatever the days
        {2, Date(2006, 3, 10), Date(2006, 3, 20), "3.20", "3.20"},
    };
    for (const Case& c : cases) {
        // Labels a failing case with its two dates.
        SCOPED_TRACE(c.borrowed.toString() + " to " + c.returned.toString());
        EXPECT_EQ(ReturnRent(c.rentType, c.borrowed, c.returned, *Money::parse(c.rentsum)).toString(),
                  c.expected);
    }
}

// Blanks around a number are trimmed, and a sign and a decimal part are taken. Five decimals,
// thousands separators, full-width digits and a unit after the number are refused. An empty or
// blank box gets one message and anything else another; both start with the box name passed in.
TEST(ReturnAmounts, BottomBoxesTakeNumbersOnly) {
    const std::pair<const char*, const char*> good[] = {
        {"12.5", "12.50"}, {" 3 ", "3.00"}, {"-1.2", "-1.20"}, {"0", "0.00"}};
    for (const auto& [text, value] : good) {
        // The name passed here only matters for refusals, so a good value is read the same under
        // any box name.
        auto m = ParseAmountBox(text, "退押金");
        ASSERT_TRUE(m) << text;
        EXPECT_EQ(m->toString(), value);
    }
    const std::pair<const char*, const char*> bad[] = {
        {"", "本次租金不能为空!"},         {"  ", "本次租金不能为空!"},
        {"abc", "本次租金只能输入数字!"},  {"1,000", "本次租金只能输入数字!"},
        {"１２", "本次租金只能输入数字!"}, {"1.23456", "本次租金只能输入数字!"},
        {"3元", "本次租金只能输入数字!"},
    };
    for (const auto& [text, message] : bad) {
        auto m = ParseAmountBox(text, "本次租金");
        ASSERT_FALSE(m) << text;
        EXPECT_EQ(m.error().message, message);
    }
}

TEST_F(ReturnTest, ProposalIsTheTickedLinesDepositLessTheirRent) {
    // Three discs at 25.00 deposit; rents 1.60, 1.60 and 2.00.
    Dataset ds = rentalLines({{"D1", 1}, {"D1", 1}, {"D2", 1}}, money("0.8"));
    ds.setField("RentPrice", money("2"));
    UpdateRentalLineAmounts(ds);
    ds.post();
    auto saved = SaveRental(db, session, ds, "M2", Money());
    ASSERT_TRUE(saved) << saved.error().display();

    const Date borrowed = session.SysDate;
    // With nothing ticked, the bill's whole open deposit is still reported, but rent and refund
    // stay zero.
    auto none = ProposeReturn(ticked(saved->billNo, {}), 0, borrowed, borrowed);
    EXPECT_EQ(none.openDeposit.toString(), "75.00");
    EXPECT_TRUE(none.rent.isZero());
    EXPECT_TRUE(none.refund.isZero()); // nothing ticked, nothing to pay back
    EXPECT_FALSE(none.allTicked);

    const Dataset two = ticked(saved->billNo, {0, 1});
    // Per disc (type 0), the rent is the ticked lines' stored rents, 1.60 + 1.60 = 3.20. The
    // refund is their deposit less that rent, 50.00 − 3.20 = 46.80.
    auto perDisc = ProposeReturn(two, 0, borrowed, borrowed.addDays(3));
    EXPECT_EQ(perDisc.rent.toString(), "3.20");
    EXPECT_EQ(perDisc.tickedDeposit.toString(), "50.00");
    EXPECT_EQ(perDisc.refund.toString(), "46.80"); // not the whole bill's 75.00 less the rent
    EXPECT_EQ(perDisc.ticked, 2);
    // Per day (type 1) over 3 days, each ticked line costs 3 × 1.60, so 2 × 4.80 = 9.60 and the
    // refund is 50.00 − 9.60 = 40.40.
    auto perDay = ProposeReturn(two, 1, borrowed, borrowed.addDays(3));
    EXPECT_EQ(perDay.rent.toString(), "9.60");
    EXPECT_EQ(perDay.refund.toString(), "40.40");
    // allTicked turns true only once every line still out is ticked.
    EXPECT_TRUE(ProposeReturn(ticked(saved->billNo, {0, 1, 2}), 0, borrowed, borrowed).allTicked);
}

// The fault mended here: the rent was proposed to four decimals while the boxes show cents, so the
// rent and the refund as shown (and booked) came to a cent more than the deposit released.
TEST_F(ReturnTest, ProposedRentIsInCentsAndRentPlusRefundIsTheDepositReleased) {
    // One rental of D1 and its return. The same rule value is used for the per-disc price, the
    // per-day price and the disc's own rent price, so every rent type starts from one base.
    struct Case {
        const char* what;
        int rentType;
        const char* rule; // the per-disc, per-day and the disc's own rent alike
        const char* rebate;
        int copies;
        int days;
        const char* rent; // as proposed, exactly
        const char* refund;
    };
    // Rounding comes after the multiplying. Per day, 3 × 1.275 = 3.825 gives 3.83, not 3 × 1.28 =
    // 3.84. Two copies give 2.55, not 2.56. Half a cent rounds up (0.995 to 1.00), and less than
    // half rounds down (1.6915 to 1.69). The refund is always 25.00 per copy less the rent, for
    // example 25.00 − 1.28 = 23.72.
    const Case cases[] = {
        {"1.50 x 0.85 = 1.275", 2, "1.5", "0.85", 1, 0, "1.2800", "23.7200"},
        {"per day, 3 x 1.275 = 3.825", 1, "1.5", "0.85", 1, 3, "3.8300", "21.1700"},
        {"two copies of 1.275 make whole cents", 0, "1.5", "0.85", 2, 1, "2.5500", "47.4500"},
        {"1.99 x 0.85 = 1.6915 rounds down", 0, "1.99", "0.85", 1, 2, "1.6900", "23.3100"},
        {"1.99 x 0.5 = 0.995 rounds up", 2, "1.99", "0.5", 1, 0, "1.0000", "24.0000"},
        {"no discount", 0, "2", "0", 1, 0, "2.0000", "23.0000"},
    };
    const Date borrowed(2006, 3, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.SysRentType = c.rentType;
        session.SysPianRent = money(c.rule);
        session.SysTianRent = money(c.rule);
        db.exec("update Bookinfo set RentPrice = ? where Code = 'D1'", {money(c.rule)});
        session.SysDate = borrowed;
        Dataset out = rentalLines({{"D1", c.copies}}, money(c.rebate));
        // A walk-in rental that pays 25.00 of deposit per copy.
        auto saved = SaveRental(db, session, out, "", Money::fromYuan(25) * c.copies);
        ASSERT_TRUE(saved) << saved.error().display();

        const Date returned = borrowed.addDays(c.days);
        const Dataset lines = ticked(saved->billNo, {0});
        auto p = ProposeReturn(lines, c.rentType, borrowed, returned);
        // toString4 shows four decimals, so any leftover fraction of a cent in the proposal would
        // show here.
        EXPECT_EQ(p.rent.toString4(), c.rent);
        EXPECT_EQ(p.refund.toString4(), c.refund);
        // The boxes show cents; what they show is what the return books.
        auto rent = ParseAmountBox(p.rent.toString(), "本次租金");
        auto refund = ParseAmountBox(p.refund.toString(), "退押金");
        ASSERT_TRUE(rent && refund);
        EXPECT_EQ((*rent + *refund).toString4(), p.tickedDeposit.toString4());
        auto done = ReturnWithRefund(db, returned, saved->billNo, lines, *rent, *refund);
        ASSERT_TRUE(done) << done.error().display();
        Dataset h = header(saved->billNo);
        // The header's rent plus refund must equal the deposit the return reports as released.
        EXPECT_EQ((h.field("BeRentSum").asMoney() + h.field("BackDepo").asMoney()).toString4(),
                  done->released.toString4());
        EXPECT_EQ(h.field("BeRentSum").asMoney().toString4(), c.rent);
        EXPECT_EQ(h.field("BackDepo").asMoney().toString4(), c.refund);
    }
}

// The fault mended here: a return in parts paid the whole deposit back at each part.
TEST_F(ReturnTest, ReturnsInPartsReleaseTheBillsDepositExactlyOnce) {
    // Three discs at 25.00 each tie 75.00 of the member's deposit.
    const std::string no = rent("M1", {{"D1", 1}, {"D1", 1}, {"D2", 1}}); // 75.00 deposit, 6.00 rent
    ASSERT_FALSE(no.empty());
    // Available is the deposit less what open bills tie up: 80.00 − 75.00 = 5.00.
    EXPECT_EQ(LookupRentalMember(db, "M1")->available().toString(), "5.00");

    // Ticks only the D2 line and gives it a remark, which the return stores on that detail line.
    Dataset first = ticked(no, {2});
    first.moveTo(2);
    first.setField("Remarks", "盒子破损");
    first.post();
    // A one-day return of D2 proposes 2.00 rent and 23.00 refund, and both show in the done
    // message.
    auto p1 = ProposeReturn(first, session.SysRentType, Date(2006, 3, 15), Date(2006, 3, 16));
    auto r1 = ReturnWithRefund(db, Date(2006, 3, 16), no, first, p1.rent, p1.refund);
    ASSERT_TRUE(r1) << r1.error().display();
    EXPECT_EQ(ReturnDoneMessage(*r1, true), "还碟成功,租金2.00,退押金23.00！");
    EXPECT_FALSE(r1->billClosed);
    // The deposit falls by only the released 25.00 (2.00 rent + 23.00 refund), from 80.00 to
    // 55.00.
    EXPECT_EQ(deposit("M1"), "55.00");
    // Only the deposit of the two discs still out stays tied.
    EXPECT_EQ(LookupRentalMember(db, "M1")->available().toString(), "5.00");
    // The header keeps its open state while two lines are still out.
    EXPECT_EQ(textOf("select State from Borrowinfo where BillNo = ?", {no}), "未还");
    EXPECT_EQ(textOf("select Remarks from DetailBorrow where Code = 'D2'"), "盒子破损");

    // Found again, the bill proposes the deposit of what is still out.
    Dataset found = FindOpenRentals(db, ReturnSearch{"M1", "", std::nullopt});
    ASSERT_EQ(found.recordCount(), 1);
    // OpenDeposit is the bill's 75.00 less the 25.00 already released.
    EXPECT_EQ(found.field("OpenDeposit").asMoney().toString(), "50.00");
    // ticked lists only the lines not yet back.
    Dataset rest = ticked(no, {0, 1});
    EXPECT_EQ(rest.recordCount(), 2);
    auto p2 = ProposeReturn(rest, session.SysRentType, Date(2006, 3, 15), Date(2006, 3, 17));
    EXPECT_EQ(p2.openDeposit.toString(), "50.00");
    // The last part closes the bill.
    auto r2 = ReturnWithRefund(db, Date(2006, 3, 17), no, rest, p2.rent, p2.refund);
    ASSERT_TRUE(r2) << r2.error().display();
    EXPECT_TRUE(r2->billClosed);

    EXPECT_EQ(deposit("M1"), "5.00"); // 80.00 less the bill's 75.00, once
    Dataset h = header(no);
    // The header totals both parts: refunds 23.00 + 46.00 and rents 2.00 + 4.00.
    EXPECT_EQ(h.field("BackDepo").asMoney().toString(), "69.00"); // 75.00 less 6.00 rent
    EXPECT_EQ(h.field("BeRentSum").asMoney().toString(), "6.00");
    EXPECT_EQ(h.field("State").asText(), "已还");
    EXPECT_EQ(h.field("ReturnDate").asText(), "2006-03-17");
    EXPECT_EQ(intOf("select ThisQty from Readerinfo where Code = 'M1'"), 0);
    // Every copy is back on the shelf, and each disc's Times shows its rentals.
    EXPECT_EQ(textOf("select group_concat(Code || ':' || Quantity || ':' || Times) from Bookinfo where Code "
                     "in ('D1', 'D2')"),
              "D1:5:2,D2:1:1");
    EXPECT_EQ(LookupRentalMember(db, "M1")->available().toString(), "5.00");
    // A closed bill drops out of the search.
    EXPECT_EQ(FindOpenRentals(db, ReturnSearch{"M1", "", std::nullopt}).recordCount(), 0);
}

// Returns a two-copy bill in one go, per case, with a refund or as return only.
TEST_F(ReturnTest, WholeBillInOneGo) {
    struct Case {
        const char* what;
        bool withRefund;
        int rentType;
        Date returned;
        const char* rent;        // as proposed
        const char* depositFall; // of the member's balance
        const char* backDepo;
    };
    // With a refund, the member's deposit falls by the whole 50.00 and BackDepo holds 50.00 less
    // rent. Return only takes just the rent from the deposit and books no refund, so the rest
    // stays with the member.
    const Case cases[] = {
        {"refund, per disc", true, 0, Date(2006, 3, 13), "4.00", "50.00", "46.00"},
        {"refund, per day, same day", true, 1, Date(2006, 3, 10), "0.00", "50.00", "50.00"},
        {"return only, per disc", false, 0, Date(2006, 3, 13), "4.00", "4.00", "0.00"},
        // The rent shown, three days of 2.00, not the stored 2.00 once.
        {"return only, per day", false, 1, Date(2006, 3, 13), "6.00", "6.00", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.SysRentType = c.rentType;
        db.exec("update Readerinfo set TotalQty = 0 where Code = 'M1'"); // no level change between cases
        // Each case rents on the 10th, paying 50.00, so the returned date alone sets the day
        // count.
        const std::string no = rentOn(Date(2006, 3, 10), "M1", {{"D1", 2}}, Money::fromYuan(50));
        // Read after the rental so the payment itself does not count in the fall.
        const Money before = valueMoney(db.scalar("select Deposit from Readerinfo where Code = 'M1'"));
        Dataset lines = ticked(no, {0});
        auto p = ProposeReturn(lines, c.rentType, Date(2006, 3, 10), c.returned);
        EXPECT_EQ(p.rent.toString(), c.rent);
        EXPECT_TRUE(p.allTicked);
        auto done = c.withRefund ? ReturnWithRefund(db, c.returned, no, lines, p.rent, p.refund)
                                 : ReturnOnly(db, c.returned, no, lines, p.rent);
        ASSERT_TRUE(done) << done.error().display();
        EXPECT_TRUE(done->billClosed);
        EXPECT_EQ(
            (before - valueMoney(db.scalar("select Deposit from Readerinfo where Code = 'M1'"))).toString(),
            c.depositFall);
        Dataset h = header(no);
        EXPECT_EQ(h.field("BackDepo").asMoney().toString(), c.backDepo);
        EXPECT_EQ(h.field("BeRentSum").asMoney().toString(), c.rent);
        EXPECT_EQ(h.field("State").asText(), "已还");
        EXPECT_EQ(h.field("ReturnDate").asText(), c.returned.toString());
        EXPECT_EQ(intOf("select ThisQty from Readerinfo where Code = 'M1'"), 0);
        EXPECT_EQ(stock("D1"), 5);
    }
    // Times is checked once after the loop because it accumulates over all four cases' rentals.
    EXPECT_EQ(intOf("select Times from Bookinfo where Code = 'D1'"), 8);
}

// Walk-in bills have no member deposit to keep, so only a return with refund is allowed.
TEST_F(ReturnTest, WalkInReturnsWithRefundOnly) {
    const std::string no = rent("", {{"D2", 1}}, Money::fromYuan(25));
    // Member rows before the walk-in return; they must not change.
    const std::string members = textOf("select group_concat(Code || Deposit || ThisQty) from Readerinfo");
    Dataset found = FindOpenRentals(db, ReturnSearch{"", no, std::nullopt});
    ASSERT_EQ(found.recordCount(), 1);
    // The rule is decided from the bill's member code alone: empty refuses, a member code allows.
    EXPECT_FALSE(CanReturnOnly(found.field("RCode").asText()));
    EXPECT_TRUE(CanReturnOnly("M1"));
    Dataset lines = ticked(no, {0});
    auto only = ReturnOnly(db, session.SysDate, no, lines, Money::fromYuan(2));
    ASSERT_FALSE(only);
    EXPECT_EQ(only.error().message, "该单没有会员,不能仅还碟!");
    // The refusal above left the bill open, so the same lines can still be returned with a refund.
    auto done = ReturnWithRefund(db, session.SysDate, no, lines, Money::fromYuan(2), Money::fromYuan(23));
    ASSERT_TRUE(done) << done.error().display();
    EXPECT_EQ(header(no).field("BackDepo").asMoney().toString(), "23.00");
    EXPECT_EQ(textOf("select group_concat(Code || Deposit || ThisQty) from Readerinfo"), members);
}

// The fault mended here: a member code also listed every walk-in bill.
TEST_F(ReturnTest, SearchListsOpenBillsOfThatMemberOnly) {
    // m1Closed is fully returned just below, so only open bills should appear.
    const std::string m1 = rent("M1", {{"D1", 1}});
    const std::string m1Closed = rent("M1", {{"D1", 1}});
    const std::string m2 = rent("M2", {{"D1", 2}});
    const std::string walkIn = rent("", {{"D2", 1}}, Money::fromYuan(25));
    Dataset back = ticked(m1Closed, {0});
    ASSERT_TRUE(ReturnWithRefund(db, session.SysDate, m1Closed, back, Money(), Money::fromYuan(25)));

    struct Case {
        ReturnSearch search;
        std::string expected;
    };
    // The member code is trimmed and matched in any case; blank boxes list every open bill. Member
    // and bill number must both match. A money value matches the bills with that deposit: m2's two
    // copies make 50.00, and m1 and the walk-in 25.00 each. An unknown member lists nothing.
    const Case cases[] = {
        {{"M1", "", std::nullopt}, m1},
        {{" m1 ", "", std::nullopt}, m1},
        {{"", "", std::nullopt}, m1 + "," + m2 + "," + walkIn},
        {{"", walkIn, std::nullopt}, walkIn},
        {{"M1", m2, std::nullopt}, ""},
        {{"", "", Money::fromYuan(50)}, m2},
        {{"", "", Money::fromYuan(25)}, m1 + "," + walkIn},
        {{"M9", "", std::nullopt}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.memberCode + "/" + c.search.billNo);
        Dataset found = FindOpenRentals(db, c.search);
        std::string got;
        // Joins the found bill numbers with commas, in the order the search returns them.
        for (found.first(); !found.eof(); found.next()) {
            got += (got.empty() ? "" : ",") + found.field("BillNo").asText();
        }
        EXPECT_EQ(got, c.expected);
    }
    // A found row carries the member's name from the member table and the deposit still out.
    Dataset one = FindOpenRentals(db, ReturnSearch{"", m2, std::nullopt});
    EXPECT_EQ(one.field("RName").asText(), "李强");
    EXPECT_EQ(one.field("OpenDeposit").asMoney().toString(), "50.00");
}

TEST_F(ReturnTest, RefusedReturnsWriteNothing) {
    // Sets up an open bill with one line already back, a walk-in bill, and a closed bill. stale
    // and oneBack keep the lines as they were ticked before those returns.
    const std::string no = rent("M1", {{"D1", 1}, {"D2", 1}});
    const std::string walkIn = rent("", {{"D1", 1}}, Money::fromYuan(25));
    const std::string done = rent("M1", {{"D1", 1}});
    Dataset stale = ticked(done, {0});
    ASSERT_TRUE(ReturnWithRefund(db, session.SysDate, done, stale, Money(), Money::fromYuan(25)));
    Dataset oneBack = ticked(no, {0});
    ASSERT_TRUE(ReturnWithRefund(db, session.SysDate, no, oneBack, Money(), Money::fromYuan(25)));
    // Taken after the setup returns, so each refusal must leave exactly this.
    const std::string before = snapshot();

    struct Case {
        const char* what;
        std::string billNo;
        Dataset lines;
        bool withRefund;
        const char* message;
    };
    // Not const: the loop passes each case's lines as a non-const reference, and two cases move
    // their datasets in.
    Case cases[] = {
        {"F2, no line listed", no, OpenReturnLines(db, "none"), true, "请选择还碟明细资料,否则不能存盘!"},
        {"F2, none ticked", no, ticked(no, {}), true, "请选择还碟明细资料,否则不能存盘!"},
        {"F3, none ticked", no, ticked(no, {}), false, "请选择要还碟片资料,否则不能存盘!"},
        {"F3, walk-in", walkIn, ticked(walkIn, {0}), false, "该单没有会员,不能仅还碟!"},
        {"again, bill closed", done, std::move(stale), true, "此单已还或不存在,请重新查询!"},
        // The screen still shows a line that has since come back.
        {"again, line back", no, std::move(oneBack), true, "存盘失败！"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The amounts are the same in every case.
        auto r = c.withRefund ? ReturnWithRefund(db, session.SysDate, c.billNo, c.lines, Money::fromYuan(1),
                                                 Money::fromYuan(1))
                              : ReturnOnly(db, session.SysDate, c.billNo, c.lines, Money::fromYuan(1));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, c.message);
        // Each refusal leaves the tables as they were and closes any transaction.
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(db.inTransaction());
    }
}

TEST_F(ReturnTest, AFailedReturnRollsEverythingBack) {
    const std::string no = rent("M1", {{"D1", 1}, {"D2", 1}});
    // The trigger aborts only the stock update of D2. The return fails partway, after D1's line
    // could already have been written.
    db.exec("create trigger NoD2 before update of Quantity on Bookinfo when new.Code = 'D2'"
            " begin select raise(abort, 'shelf full'); end");
    const std::string before = snapshot();
    Dataset lines = ticked(no, {0, 1});
    // Both lines are returned together, so the D1 changes must be rolled back with the failure.
    auto r = ReturnWithRefund(db, Date(2006, 3, 16), no, lines, Money::fromYuan(4), Money::fromYuan(46));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "存盘失败！");
    // The user sees a general message, and the database's own text is kept in detail.
    EXPECT_NE(r.error().detail.find("shelf full"), std::string::npos);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db.inTransaction());
}

// The actions' bodies run inside a transaction the caller holds (the demo history is made so):
// nothing of them stays when the caller does not commit, and a refusal inside one is thrown as a
// refusal.
TEST_F(ReturnTest, RentalAndReturnComposeInTheCallersTransaction) {
    const std::string before = snapshot();
    {
        // Never committed: leaving the block must undo the rental, the level change and the
        // return.
        Transaction tx(db);
        Dataset out = rentalLines({{"D1", 2}});
        const RentalSaved saved =
            SaveRental(tx, session, out, RentalEntryOf(session, "M1", Money::fromYuan(20)));
        EXPECT_EQ(saved.level, "银卡"); // 28 + 2 reaches 30, in the same transaction
        Dataset back = ticked(saved.billNo, {0});
        const ReturnDone done = ReturnWithRefund(tx, Date(2006, 3, 16), saved.billNo, back,
                                                 Money::fromYuan(4), Money::fromYuan(46));
        EXPECT_TRUE(done.billClosed);
        EXPECT_EQ(deposit("M1"), "50.00"); // 80 + 20 paid - 50 released
        try {
            Dataset tooMany = rentalLines({{"D2", 2}});
            // Only two copies of D2 were asked for while just one is in stock, so this must throw.
            SaveRental(tx, session, tooMany, RentalEntryOf(session, "M1", Money()));
            ADD_FAILURE() << "a short stock was not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.error().message, "D2 库存数量不足!\n库存为:1");
            EXPECT_EQ(e.error().refused, Refusal::ErrorBox);
        }
        // A caught refusal leaves the caller's transaction open.
        EXPECT_TRUE(db.inTransaction());
    } // never committed
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(snapshot(), before);
    // No bill and no ReaderAdd row remain, and the member's level is back as it was.
    EXPECT_EQ(intOf("select count(*) from Borrowinfo") + intOf("select count(*) from ReaderAdd"), 0);
    EXPECT_EQ(textOf("select SortCode from Readerinfo where Code = 'M1'"), "普通");
}

TEST_F(ReturnTest, OverdueListsLinesStillOutPastTheirDueDate) {
    // Set before any rental in this test.
    session.SysIfcheck = true;
    // M1's level gives 3 days: rented on the 12th, due on the 15th; on the 13th, due the 16th.
    const std::string late =
        rentOn(Date(2006, 3, 12), "M1", {{"D1", 1}, {"D2", 1}, {"D3", 1}}, Money::fromYuan(100));
    // Due on the 16th and so not overdue on the 16th: a line is listed only after its due date.
    const std::string dueToday = rentOn(Date(2006, 3, 13), "M1", {{"D1", 1}}, Money::fromYuan(25));
    const std::string noPeriod = rentOn(Date(2006, 3, 1), "M3", {{"D1", 1}});
    const std::string walkIn = rentOn(Date(2006, 3, 1), "", {{"D1", 1}}, Money::fromYuan(25));
    // Fully returned on the 5th, so none of its lines are listed.
    const std::string back = rentOn(Date(2006, 3, 1), "M2", {{"D1", 1}, {"D2", 1}});
    Dataset all = ticked(back, {0, 1});
    ASSERT_TRUE(ReturnWithRefund(db, Date(2006, 3, 5), back, all, Money(), Money::fromYuan(50)));
    // Partly returned on the 5th. Only its D2 line stays out, and it is listed from the 5th's due
    // date.
    const std::string part = rentOn(Date(2006, 3, 1), "M2", {{"D1", 1}, {"D2", 1}});
    Dataset one = ticked(part, {0});
    ASSERT_TRUE(ReturnWithRefund(db, Date(2006, 3, 5), part, one, Money(), Money::fromYuan(25)));

    const Date today(2006, 3, 16);
    // On the 15th the three discs are due that day: only what is left of the partly returned bill.
    Dataset list = OpenOverdueList(db, today.addDays(-1));
    // On the 15th, only the partly returned bill's remaining line is past due.
    EXPECT_EQ(list.recordCount(), 1);
    list = OpenOverdueList(db, today);
    std::string got;
    for (list.first(); !list.eof(); list.next()) {
        got += list.field("BillNo").asText() + ":" + list.field("Code").asText() + ":" +
               list.field("ReturnDate").asText() + ":" + list.field("RName").asText() + " ";
    }
    // The partly returned bill's due date became the date of its return; its line back is not listed.
    EXPECT_EQ(got, part + ":D2:2006-03-05:李强 " + late + ":D1:2006-03-15:王芳 " + late +
                       ":D2:2006-03-15:王芳 " + late + ":D3:2006-03-15:王芳 ");
    (void)dueToday;
    (void)noPeriod;
    (void)walkIn;
}

} // namespace
} // namespace shop::test
