#include "RentalFixture.h"

#include "bills/Receipt.h"
#include "data/SearchIndex.h"

namespace shop::test {
namespace {

using RentalTest = RentalFixture;

TEST(RentalRent, RuleTimesLevelFactorExactToFourDecimals) {
    struct Case {
        int rentType;
        const char* perDisc;
        const char* perDay;
        const char* discRent;
        const char* rebate;
        const char* expected; // four decimals
    };
    const Case cases[] = {
        {0, "2", "1", "3", "0.8", "1.6000"}, // per disc, with the level's factor
        {0, "2", "1", "3", "0", "2.0000"},   // factor 0 means no discount
        {1, "2", "1", "3", "0.8", "0.8000"}, // per day
        {2, "2", "1", "3", "0.8", "2.4000"}, // the disc's own rent
        {2, "2", "1", "3", "0", "3.0000"},
        {0, "1.99", "1", "3", "0.85", "1.6915"},   // not rounded to cents
        {0, "0.33", "1", "3", "0.3333", "0.1100"}, // 0.109989 rounds to the ten-thousandth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rentType == 0   ? "per disc "
                                 : c.rentType == 1 ? "per day "
                                                   : "disc's own ") +
                     c.rebate);
        EXPECT_EQ(RentPerCopy(c.rentType, *Money::parse(c.perDisc), *Money::parse(c.perDay),
                              *Money::parse(c.discRent), *Money::parse(c.rebate))
                      .toString4(),
                  c.expected);
    }
}

TEST_F(RentalTest, LinesTakeDepositValueAndRentAndFollowTheQuantity) {
    db.exec("update Bookinfo set OutPrice = 25.005 where Code = 'D1'");
    session.SysRentType = 2;
    Dataset ds = rentalLines({{"D1", 2}}, money("0.8"));
    EXPECT_EQ(ds.field("Price").asMoney().toString4(), "25.0100"); // sale price, rounded to cents
    EXPECT_EQ(ds.field("RentPrice").asMoney().toString4(), "2.4000");
    EXPECT_EQ(ds.field("Sums").asMoney().toString(), "50.02");
    EXPECT_EQ(ds.field("Rentsum").asMoney().toString(), "4.80");
    ds.setField("Quantity", 3);
    UpdateRentalLineAmounts(ds);
    ds.post();
    const RentalTotals t = RentalTotalsOf(ds);
    EXPECT_EQ(t.quantity, 3);
    EXPECT_EQ(t.deposit.toString(), "75.03");
    EXPECT_EQ(t.rent.toString(), "7.20");
    EXPECT_EQ(StockHint(db, "D1"), "D1库存:5");
    EXPECT_EQ(StockHint(db, "DX"), "DX库存:0");
}

TEST_F(RentalTest, RepricingFollowsTheMemberNowOnTheBill) {
    session.SysRentType = 2; // the disc's own rent: each line is looked up again
    Dataset ds = rentalLines({{"D1", 2}, {"DX", 1}, {"D3", 3}}, money("0.8"));
    ds.moveTo(1);
    ds.setField("RentPrice", money("9"));
    ds.post();
    ds.moveTo(2);
    RepriceRentalLines(db, ds, session, Money());
    EXPECT_EQ(ds.recNo(), 2); // the current line stays current
    const char* expected[][2] = {{"3.00", "6.00"}, {"9.00", ""}, {"1.50", "4.50"}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(ds.fieldAt(r, ds.fieldIndex("RentPrice")).asMoney().toString(), expected[r][0]);
        if (*expected[r][1]) {
            EXPECT_EQ(ds.fieldAt(r, ds.fieldIndex("Rentsum")).asMoney().toString(), expected[r][1]);
        }
    }
    RepriceRentalLines(db, ds, session, money("0.7"));
    // 2 x 2.10 + 3 x 1.05; the line of the disc that is gone has no rent sum to count.
    EXPECT_EQ(RentalTotalsOf(ds).rent.toString(), "7.35");
    EXPECT_EQ(RentalTotalsOf(ds).deposit.toString(), "80.00");
}

TEST_F(RentalTest, MemberStateOrNoSuchMember) {
    rent("M1", {{"D1", 1}, {"D2", 1}}, Money()); // ties 50.00 of M1's 80.00
    auto m = LookupRentalMember(db, " m1 ");     // codes compare without case; blanks around are ignored
    ASSERT_TRUE(m) << m.error().display();
    EXPECT_EQ(m->code, "M1");
    EXPECT_EQ(m->name, "王芳");
    EXPECT_EQ(m->deposit.toString(), "80.00");
    EXPECT_EQ(m->tied.toString(), "50.00");
    EXPECT_EQ(m->available().toString(), "30.00");
    EXPECT_EQ(m->level, "银卡"); // 28 + 2 reached the next level, with its factor
    EXPECT_EQ(m->rebate.toString4(), "0.8000");
    EXPECT_EQ(m->levelQty, 30);

    auto silver = LookupRentalMember(db, "M2");
    ASSERT_TRUE(silver);
    EXPECT_EQ(silver->rebate.toString4(), "0.8000");
    EXPECT_EQ(silver->levelQty, 30);
    EXPECT_EQ(silver->available().toString(), "100.00");

    // A code of no member is said so; the window clears what it showed of the previous member.
    auto none = LookupRentalMember(db, "M9");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "无此会员!");
    // No code at all is a walk-in customer with nothing available.
    auto walkIn = LookupRentalMember(db, "");
    ASSERT_TRUE(walkIn);
    EXPECT_TRUE(walkIn->code.empty());
    EXPECT_TRUE(walkIn->available().isZero());
}

TEST_F(RentalTest, ChecksRefuseWithTheOperatorsMessages) {
    rent("M1", {{"D1", 1}}, Money::fromYuan(15)); // M1: 95.00 held, 25.00 tied, 70.00 available; D1 stock 4
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> lines;
        const char* member;
        const char* paid;
        bool negativeStock;
        const char* message; // "" passes
        bool isError;
    };
    const Case cases[] = {
        {"no lines", {}, "M1", "0", false, "请输入业务明细数据,否则不能保存!", false},
        {"quantity 0", {{"D1", 1}, {"D3", 0}}, "M1", "0", true, "D3数量为零,不能存盘!", true},
        // Below zero would put copies back into stock; refused even where negative stock is allowed.
        {"quantity below 0", {{"D1", 1}, {"D2", -1}}, "M1", "0", true, "D2数量不能为负数,不能存盘!", true},
        // A cleared code would store a line and a stock row without a code, stock check or not.
        {"no disc code", {{"D1", 1}, {"", 1}}, "M1", "0", true, "第2行没有光碟编号,不能存盘!", false},
        {"blank disc code, before its quantity",
         {{" ", 0}},
         "M1",
         "0",
         false,
         "第1行没有光碟编号,不能存盘!",
         false},
        {"no such disc", {{"DX", 1}}, "M1", "0", false, "DX 没有库存数量!", true},
        {"short", {{"D2", 2}}, "M1", "0", false, "D2 库存数量不足!\n库存为:1", true},
        {"stock is checked line by line, in order",
         {{"D3", 1}, {"D1", 0}},
         "M1",
         "0",
         false,
         "D3 库存数量不足!\n库存为:0",
         true},
        // Each line against the whole stock on its own: two lines of the one copy of D2 pass.
        {"each line alone", {{"D2", 1}, {"D2", 1}}, "M1", "0", false, "", false},
        {"negative stock allowed", {{"D3", 2}, {"DX", 1}}, "M1", "0", true, "", false},
        {"unknown member", {{"D1", 1}}, "M9", "100", false, "无此会员!", false},
        // 4 x 25.00 needed, 70.00 available: 30 short.
        {"deposit short", {{"D1", 4}}, "M1", "0", false, "应付押金100.00元,还差30元!", false},
        {"deposit short by a part", {{"D1", 4}}, "M1", "29.5", false, "应付押金100.00元,还差0.5元!", false},
        {"deposit just covered", {{"D1", 4}}, "M1", "30", false, "", false},
        {"walk-in pays it all", {{"D1", 2}}, "", "49.99", false, "应付押金50.00元,还差0.01元!", false},
        {"walk-in paid", {{"D1", 2}}, "", "50", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.SysIfcheck = c.negativeStock;
        Dataset ds = rentalLines(c.lines);
        auto check = CheckRentalBill(db, session, ds, c.member, money(c.paid));
        if (*c.message == '\0') {
            EXPECT_TRUE(check) << check.error().message;
        } else {
            ASSERT_FALSE(check);
            EXPECT_EQ(check.error().message, c.message);
            EXPECT_EQ(check.error().refused, c.isError ? Refusal::ErrorBox : Refusal::Info);
        }
    }
}

TEST_F(RentalTest, SaveBooksMemberPostingHeaderLinesAndStock) {
    // 80.00 held, 40.00 tied by an open bill, two copies at 25.00 wanted.
    db.exec("update Bookinfo set OutPrice = 40 where Code = 'D3'");
    db.exec("update Bookinfo set Quantity = 1 where Code = 'D3'");
    ASSERT_EQ(rent("M1", {{"D3", 1}}), "ZJ060315001");
    EXPECT_EQ(deposit("M1"), "80.00");
    auto m = LookupRentalMember(db, "M1");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->available().toString(), "40.00");

    Dataset ds = rentalLines({{"D1", 2}});
    auto refused = SaveRental(db, session, ds, "M1", Money());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "应付押金50.00元,还差10元!");
    // A double click on the paid box proposes the shortfall.
    const Money pay = ProposedDepositPayment(RentalTotalsOf(ds).deposit, m->available());
    EXPECT_EQ(pay.toString(), "10.00");
    auto saved = SaveRental(db, session, ds, "M1", pay);
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_EQ(saved->billNo, "ZJ060315002");

    Dataset h = db.query("select * from Borrowinfo where BillNo = ?", {saved->billNo});
    EXPECT_EQ(h.field("RCode").asText(), "M1");
    EXPECT_EQ(h.field("BorrowDate").asText(), "2006-03-15");
    EXPECT_EQ(h.field("ReturnDate").asText(), "2006-03-18"); // level with a 3-day period
    EXPECT_EQ(h.field("Operator").asText(), "张三");
    EXPECT_EQ(h.field("Deposit").asMoney().toString(), "50.00");
    EXPECT_EQ(h.field("TotalQty").asInt(), 2);
    EXPECT_EQ(h.field("State").asText(), "未还");
    EXPECT_TRUE(h.field("BackDepo").asMoney().isZero());
    EXPECT_TRUE(h.field("BeRentSum").asMoney().isZero());
    Dataset l = db.query("select * from DetailBorrow where Billno = ?", {saved->billNo});
    EXPECT_EQ(l.field("Code").asText(), "D1");
    EXPECT_EQ(l.field("Price").asMoney().toString(), "25.00");
    EXPECT_EQ(l.field("Sums").asMoney().toString(), "50.00");
    EXPECT_EQ(l.field("RentPrice").asMoney().toString(), "2.00");
    EXPECT_EQ(l.field("Rentsum").asMoney().toString(), "4.00");
    EXPECT_FALSE(l.field("IsBack").asBool());
    EXPECT_FALSE(l.field("IsBack").isNull());

    EXPECT_EQ(stock("D1"), 3);
    EXPECT_EQ(deposit("M1"), "90.00");
    EXPECT_EQ(intOf("select ThisQty from Readerinfo where Code = 'M1'"), 3);
    EXPECT_EQ(intOf("select TotalQty from Readerinfo where Code = 'M1'"), 31);
    Dataset posts = db.query("select * from ReaderAdd");
    ASSERT_EQ(posts.recordCount(), 1);
    EXPECT_EQ(posts.field("Code").asText(), "M1");
    EXPECT_EQ(posts.field("Name").asText(), "王芳");
    EXPECT_EQ(posts.field("Dates").asText(), "2006-03-15");
    EXPECT_EQ(posts.field("Addsum").asMoney().toString(), "10.00");
    EXPECT_EQ(saved->level, "银卡"); // 28 + 1 + 2 reached 30
}

TEST_F(RentalTest, PaidAmountAndMemberDecideTheMemberRowAndPosting) {
    struct Case {
        const char* what;
        const char* member;
        const char* paid;
        const char* depositAfter; // "" : no member row to look at
        int postings;
        bool dueDate;
    };
    const Case cases[] = {
        {"covered, nothing paid", "M1", "0", "80.00", 0, true}, // 50.00 of M1's deposit now tied
        // Paying back what the rental does not need lowers the balance, without a posting.
        {"negative paid", "M2", "-30", "70.00", 0, true},
        {"paid in", "M1", "20", "100.00", 1, true},
        {"level without a rental period", "M3", "0", "200.00", 0, false},
        {"walk-in", "", "50", "", 0, false},
    };
    session.SysIfcheck = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("delete from ReaderAdd");
        const std::string before =
            textOf("select group_concat(Code || Deposit || ThisQty, ',') from Readerinfo");
        const std::string no = rent(c.member, {{"D1", 2}}, money(c.paid));
        ASSERT_FALSE(no.empty());
        EXPECT_EQ(intOf("select count(*) from ReaderAdd"), c.postings);
        EXPECT_EQ(!textOf("select ReturnDate from Borrowinfo where BillNo = ?", {no}).empty(), c.dueDate);
        EXPECT_EQ(textOf("select RCode from Borrowinfo where BillNo = ?", {no}), c.member);
        if (*c.depositAfter) {
            EXPECT_EQ(deposit(c.member), c.depositAfter);
        } else {
            EXPECT_EQ(textOf("select group_concat(Code || Deposit || ThisQty, ',') from Readerinfo"), before);
        }
    }
    EXPECT_EQ(textOf("select ReturnDate from Borrowinfo where RCode = 'M2'"), "2006-03-20");
}

TEST_F(RentalTest, NegativeStockAllowedGoesBelowZero) {
    session.SysIfcheck = true;
    rent("M1", {{"D3", 1}});
    EXPECT_EQ(stock("D3"), -1);
}

TEST_F(RentalTest, LevelRisesToTheHighestReachedNeverDown) {
    struct Case {
        const char* what;
        const char* member;
        const char* level;
        int totalBefore;
        int rented;
        const char* expected;
    };
    const Case cases[] = {
        {"28 + 3 reaches 30", "M1", "普通", 28, 3, "银卡"},
        {"28 + 1 reaches nothing", "M1", "普通", 28, 1, "普通"},
        {"past two thresholds at once", "M1", "普通", 28, 25, "金卡"},
        {"never down", "M3", "金卡", 10, 1, "金卡"},
        // A member without a level counts as threshold 0 (this case used to expect "普通": a missing
        // level was taken as -1, below the threshold-0 level); 0 is not above 0, so he stays.
        {"no level counts as threshold 0", "M2", "", 0, 1, ""},
        {"no level, reaching 30", "M2", "", 29, 1, "银卡"},
    };
    session.SysIfcheck = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(
            "update Readerinfo set SortCode = nullif(?, ''), TotalQty = ?, Deposit = 10000 where Code = ?",
            {c.level, c.totalBefore, c.member});
        ASSERT_FALSE(rent(c.member, {{"D1", c.rented}}).empty());
        EXPECT_EQ(textOf("select SortCode from Readerinfo where Code = ?", {c.member}), c.expected);
    }
}

// The fault mended here: of two levels with one threshold the alphabetically first was taken; the
// one the ascending list gives later (the later made) wins, and a level of the same threshold as
// the member's own is no step up.
TEST_F(RentalTest, OfTwoLevelsWithOneThresholdTheLaterListedWins) {
    db.exec("insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values"
            " ('乙卡', 40, 0.75, 5, -1), ('甲卡', 40, 0.75, 5, -1)");
    session.SysIfcheck = true;
    struct Case {
        const char* what;
        const char* level;
        int totalBefore;
        const char* expected;
    };
    const Case cases[] = {
        {"38 + 3 reaches the shared 40", "普通", 38, "甲卡"},
        {"from one of them to the other is no step up", "乙卡", 41, "乙卡"},
        {"past both", "普通", 48, "金卡"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("update Readerinfo set SortCode = ?, TotalQty = ?, Deposit = 10000 where Code = 'M1'",
                {c.level, c.totalBefore});
        Dataset ds = rentalLines({{"D1", 3}});
        auto saved = SaveRental(db, session, ds, "M1", Money());
        ASSERT_TRUE(saved) << saved.error().display();
        EXPECT_EQ(saved->level, c.expected);
        EXPECT_EQ(textOf("select SortCode from Readerinfo where Code = 'M1'"), c.expected);
    }
}

// The fault mended here: the due date counted from the date on the bill; it counts from the
// business date, which moves on when the date is set while a bill is being entered.
TEST_F(RentalTest, DueDateCountsFromTheBusinessDate) {
    session.SysDate = Date(2006, 3, 16);
    RentalEntry entry = RentalEntryOf(session, "M1", Money());
    entry.billDate = Date(2006, 3, 15); // the bill was opened the day before
    Dataset ds = rentalLines({{"D1", 1}});
    auto saved = SaveRental(db, session, ds, entry);
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_EQ(saved->billNo, "ZJ060316001");
    Dataset h = db.query("select * from Borrowinfo where BillNo = ?", {saved->billNo});
    EXPECT_EQ(h.field("BorrowDate").asText(), "2006-03-15");
    EXPECT_EQ(h.field("ReturnDate").asText(), "2006-03-19"); // 16th + the level's 3 days
}

// The fault mended here: a member's change put the disc's deposit price back on every line, over
// the one the operator had typed.
TEST_F(RentalTest, RepricingKeepsATypedDepositPrice) {
    Dataset ds = rentalLines({{"D1", 2}, {"D3", 1}}, money("0.8"));
    ds.moveTo(0);
    ds.setField("Price", money("30"));
    UpdateRentalLineAmounts(ds);
    ds.post();
    RepriceRentalLines(db, ds, session, Money());
    const char* expected[][4] = {{"30.00", "60.00", "2.00", "4.00"}, {"10.00", "10.00", "2.00", "2.00"}};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        int column = 0;
        for (const char* field : {"Price", "Sums", "RentPrice", "Rentsum"}) {
            EXPECT_EQ(ds.fieldAt(r, ds.fieldIndex(field)).asMoney().toString(), expected[r][column++])
                << field;
        }
    }
    EXPECT_EQ(RentalTotalsOf(ds).deposit.toString(), "70.00");
}

// The fault mended here: a deposit price below zero was saved; the deposit required fell below
// what the member held, and the return then paid the negative deposit "back" into his balance.
TEST_F(RentalTest, ADepositPriceBelowZeroIsRefusedBeforeTheDeposit) {
    db.exec("update Readerinfo set Deposit = 0 where Code = 'M1'");
    const std::string before = textOf("select group_concat(Code || Quantity) from Bookinfo") +
                               textOf("select group_concat(Code || Deposit || TotalQty) from Readerinfo");
    struct Case {
        const char* price;
        int quantity;
        const char* message;
    };
    const Case cases[] = {
        {"-100", 1, "D1押金单价不能为负数,不能存盘!"},
        {"-0.01", 2, "D1押金单价不能为负数,不能存盘!"},
        // A price of 0 is no deposit at all, and a refusal of the deposit comes after the prices.
        {"0", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        Dataset ds = rentalLines({{"D1", c.quantity}});
        ds.setField("Price", money(c.price));
        UpdateRentalLineAmounts(ds);
        ds.post();
        auto check = CheckRentalBill(db, session, ds, "M1", Money());
        if (*c.message == '\0') {
            EXPECT_TRUE(check) << check.error().message;
            continue;
        }
        ASSERT_FALSE(check);
        EXPECT_EQ(check.error().message, c.message);
        EXPECT_EQ(check.error().refused, Refusal::ErrorBox);
        auto saved = SaveRental(db, session, ds, "M1", Money());
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message, c.message);
    }
    EXPECT_EQ(textOf("select group_concat(Code || Quantity) from Bookinfo") +
                  textOf("select group_concat(Code || Deposit || TotalQty) from Readerinfo"),
              before);
    EXPECT_EQ(intOf("select count(*) from Borrowinfo"), 0);
}

TEST_F(RentalTest, AFailedSaveChangesNoMemberNoStockNoPosting) {
    db.exec("create trigger NoLines before insert on DetailBorrow begin select raise(abort, 'line refused'); "
            "end");
    Dataset ds = rentalLines({{"D1", 2}});
    auto saved = SaveRental(db, session, ds, "M1", Money::fromYuan(20));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "存盘失败！");
    EXPECT_EQ(deposit("M1"), "80.00");
    EXPECT_EQ(intOf("select TotalQty from Readerinfo where Code = 'M1'"), 28);
    EXPECT_EQ(stock("D1"), 5);
    EXPECT_EQ(intOf("select count(*) from ReaderAdd") + intOf("select count(*) from Borrowinfo"), 0);
    EXPECT_FALSE(db.inTransaction());
}

// The fault mended here: the upgrade ran after the bill's commit, so a failure in between left a
// saved rental and a member below the level his rentals had reached.
TEST_F(RentalTest, TheLevelUpgradeIsPartOfTheRentalsTransaction) {
    db.exec("create trigger NoUpgrade before update of SortCode on Readerinfo"
            " begin select raise(abort, 'level locked'); end");
    Dataset ds = rentalLines({{"D1", 3}});
    auto saved = SaveRental(db, session, ds, "M1", Money::fromYuan(20)); // 28 + 3 reaches 银卡
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "存盘失败！");
    EXPECT_FALSE(saved.error().isRefusal());
    EXPECT_NE(saved.error().detail.find("level locked"), std::string::npos);
    EXPECT_EQ(deposit("M1"), "80.00");
    EXPECT_EQ(intOf("select TotalQty from Readerinfo where Code = 'M1'"), 28);
    EXPECT_EQ(stock("D1"), 5);
    EXPECT_EQ(intOf("select count(*) from ReaderAdd") + intOf("select count(*) from Borrowinfo") +
                  intOf("select count(*) from DetailBorrow"),
              0);
    EXPECT_FALSE(db.inTransaction());

    // Without the upgrade to make, the same trigger is never reached and the rental is saved.
    Dataset one = rentalLines({{"D1", 1}});
    auto small = SaveRental(db, session, one, "M1", Money());
    ASSERT_TRUE(small) << small.error().display();
    EXPECT_EQ(small->level, "普通");
}

TEST_F(RentalTest, StoredRentalIsNeitherChangedNorDeleted) {
    const std::string no = rent("M1", {{"D1", 1}});
    const BillTables t{"Borrowinfo", "DetailBorrow", "BillNo"};
    Dataset lines = OpenBillLines(db, t, no);
    RentalRules rules(lines);
    rules.entry.memberCode = "M1";
    EXPECT_FALSE(DeleteBill(db, t, rules, no));
    EXPECT_FALSE(SaveBill(db, t, rules, lines, false, no, session.SysDate));
    EXPECT_EQ(stock("D1"), 4);
    EXPECT_EQ(intOf("select count(*) from DetailBorrow"), 1);
}

TEST_F(RentalTest, PrintDataAndReceiptOfAStoredBill) {
    db.exec("update Bookinfo set OutPrice = 30 where Code = 'D2'");
    const std::string no = rent("M2", {{"D1", 2}, {"D2", 1}}, Money::fromYuan(0));
    Dataset h = RentalPrintHeader(db, no);
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h.field("RName").asText(), "李强");
    EXPECT_EQ(h.field("TotalQuantity").asInt(), 3);
    EXPECT_EQ(h.field("TotalSum").asMoney().toString(), "80.00");
    EXPECT_EQ(h.field("Rentsum").asMoney().toString(), "4.80"); // 3 x 2.00 x 0.8
    EXPECT_EQ(h.field("Operator").asText(), "张三");
    Dataset l = RentalPrintLines(db, no);
    ASSERT_EQ(l.recordCount(), 2);
    EXPECT_EQ(l.field("BName").asText(), "英雄");
    EXPECT_EQ(l.field("Sums").asMoney().toString(), "50.00");

    auto receipt = RentalReceiptOf(db, no);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->memberName, "李强");
    EXPECT_EQ(receipt->billNo, no);
    EXPECT_EQ(receipt->deposit.toString(), "80.00");
    EXPECT_EQ(receipt->quantity, 3);
    EXPECT_EQ(receipt->rent.toString(), "4.80");
    EXPECT_FALSE(RentalReceiptOf(db, "ZJ000000001"));
}

// A refusal that names a disc cuts a pasted code to a few characters instead of echoing it whole.
// The deposit check runs at every rental; it must visit a member's open bills only (the open bills'
// index), count what is still out of them, and the index must reach a database made before it.
TEST_F(RentalTest, TiedDepositCountsOpenLinesThroughTheOpenBillsIndex) {
    const std::string first = rent("M1", {{"D1", 1}}, money("0"));
    const std::string second = rent("M1", {{"D1", 1}, {"D2", 1}}, money("100"));
    rent("M1", {{"D1", 1}}, money("100"));
    Dataset all = ticked(first, {0});
    ASSERT_TRUE(ReturnWithRefund(db, session.SysDate, first, all, money("2"), money("23")));
    Dataset part = ticked(second, {0});
    ASSERT_TRUE(ReturnWithRefund(db, session.SysDate, second, part, money("2"), money("23")));
    // Closed: nothing; returned in part: the line still out; open: all of it.
    EXPECT_EQ(TiedDeposit(db, " M1 ").toString(), "50.00");
    EXPECT_EQ(TiedDeposit(db, "M2").toString(), "0.00");

    const auto plan = [&] {
        std::string steps;
        Statement st = db.prepare("explain query plan select coalesce(sum(d.Sums), 0) from Borrowinfo b"
                                  " join DetailBorrow d on d.Billno = b.BillNo"
                                  " where b.RCode = ? and b.State = '未还' and not d.IsBack");
        while (st.step()) {
            steps += valueText(st.column(3)) + "\n";
        }
        return steps;
    };
    EXPECT_NE(plan().find("IxBorrowinfoOpen"), std::string::npos) << plan();
    db.exec("drop index IxBorrowinfoOpen");
    RebuildSearchIndexes(db); // what a compaction runs on an older database
    EXPECT_NE(plan().find("IxBorrowinfoOpen"), std::string::npos) << plan();
    EXPECT_EQ(TiedDeposit(db, "M1").toString(), "50.00");
}

TEST_F(RentalTest, ARefusalEchoesAPastedCodeCut) {
    Dataset lines = rentalLines({{std::string(30000, 'X'), 1}});
    auto refused = CheckRentalBill(db, session, lines, "", Money());
    ASSERT_FALSE(refused);
    EXPECT_LT(refused.error().message.size(), 120u);
    EXPECT_NE(refused.error().message.find("没有库存数量"), std::string::npos);
}

} // namespace
} // namespace shop::test
