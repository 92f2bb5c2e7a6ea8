/*
 * Tests how member records and their deposits are saved, refused, listed, searched, deleted,
 * topped up and settled, all against the database that RentalFixture seeds. The helpers open an
 * edit dataset for a new or stored member, type fields into it, and save it through SaveRecord
 * with the fixture's ReaderRules. The tests then read the tables back with plain SQL. Top-ups and
 * settlements change Readerinfo.Deposit and append a row to ReaderAdd, and several tests count
 * those rows to prove that a refused or failed call writes nothing.
 */
#include "RentalFixture.h"

#include "members/Deposits.h"
#include "members/Readers.h"

#include <cstdio>

namespace shop::test {
namespace {

// The filter dialog's boxes as typed.
ReaderFilter filterOf(const std::vector<std::pair<std::string, std::string>>& typed) {
    ReaderFilter f;
    for (const auto& [box, text] : typed) {
        // Any box name other than code, name, sort or tel lands in the address box, and a box
        // typed twice keeps its last text.
        std::string* to = box == "code"   ? &f.code
                          : box == "name" ? &f.name
                          : box == "sort" ? &f.sort
                          : box == "tel"  ? &f.tel
                                          : &f.addr;
        *to = text;
    }
    return f;
}

// Levels 普通, 银卡, 金卡; members M1 (deposit 80), M2 (100), M3 (200); business date 2006-03-15.
class ReadersTest : public RentalFixture {
protected:
    Dataset newMember(const std::string& code, const std::string& name, const std::string& level = "普通") {
        // With no code the edit dataset holds no stored row, so the append below is a new member;
        // NewReaderDefaults gets the session's business date rather than the clock's, and nothing
        // reaches the database until refusalOf saves it.
        Dataset ds = OpenReaderEdit(db, std::nullopt);
        ds.append();
        NewReaderDefaults(ds, session.SysDate);
        ds.setField("Code", code);
        ds.setField("Name", name);
        ds.setField("SortCode", level);
        return ds;
    }
    Dataset member(const std::string& code) {
        // Opens the stored member by code and puts it in edit mode, so setField changes an
        // existing row instead of adding one.
        Dataset ds = OpenReaderEdit(db, code);
        ds.edit();
        return ds;
    }
    std::string refusalOf(Dataset& row) {
        // An empty string means the save went through; otherwise the refusal's message, so each
        // test compares against the rules' own text.
        auto saved = SaveRecord(db, rules, row);
        return saved ? std::string() : saved.error().message;
    }
    // An open rental bill of `member` whose lines hold these deposits; `back` marks lines returned.
    void openBill(const char* billNo, const char* member, std::vector<std::pair<const char*, bool>> lines) {
        // The bill head is always open (未还); each pair becomes one DetailBorrow line for disc D1,
        // quantity 1, with the deposit as Sums and the returned flag as IsBack.
        db.exec("insert into Borrowinfo (BillNo, RCode, State) values (?, ?, '未还')", {billNo, member});
        for (const auto& [sums, back] : lines) {
            db.exec(
                "insert into DetailBorrow (Billno, Code, Quantity, Sums, IsBack) values (?, 'D1', 1, ?, ?)",
                {billNo, money(sums), back});
        }
    }
    // Counts every row of ReaderAdd, the ledger that top-ups and settlements append to, whatever
    // member it belongs to.
    int64_t postings() { return intOf("select count(*) from ReaderAdd"); }

    // One rules object serves every save and delete made through the fixture helpers.
    ReaderRules rules;
};

TEST_F(ReadersTest, FirstDepositIsWrittenOnTheFirstSaveOnlyAndRegistrationIsTheBusinessDate) {
    // If the business date were today, the RegDate check below could not tell it from the clock's
    // date.
    ASSERT_NE(session.SysDate, Date::today());
    Dataset row = newMember("N1", "新会员");
    row.setField("Deposit", money("100"));
    ASSERT_EQ(refusalOf(row), "");
    EXPECT_EQ(moneyOf("select Deposit from Readerinfo where Code = 'N1'"), "100.00");
    EXPECT_EQ(moneyOf("select FirstDepo from Readerinfo where Code = 'N1'"), "100.00");
    EXPECT_EQ(textOf("select RegDate from Readerinfo where Code = 'N1'"), "2006-03-15");
    EXPECT_EQ(intOf("select ThisQty + TotalQty from Readerinfo where Code = 'N1'"), 0);

    Dataset later = member("N1");
    // Changing the balance later leaves FirstDepo at 100, so only the first save copies Deposit
    // into it.
    later.setField("Deposit", money("80"));
    ASSERT_EQ(refusalOf(later), "");
    EXPECT_EQ(moneyOf("select Deposit from Readerinfo where Code = 'N1'"), "80.00");
    EXPECT_EQ(moneyOf("select FirstDepo from Readerinfo where Code = 'N1'"), "100.00");

    // A save refused first and then made is still the first save.
    Dataset retried = newMember("N2", "又一个", "");
    retried.setField("Deposit", money("30"));
    // The empty level makes the first save fail; the same dataset, once given a level, still
    // counts as a first save and gets FirstDepo 30.
    EXPECT_EQ(refusalOf(retried), ReaderRules::Required);
    retried.setField("SortCode", "银卡");
    ASSERT_EQ(refusalOf(retried), "");
    EXPECT_EQ(moneyOf("select FirstDepo from Readerinfo where Code = 'N2'"), "30.00");
}

TEST_F(ReadersTest, SaveRefusesWhatTheRulesForbidAndWritesNothing) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, Param>> typed; // field -> value over a valid new member
        std::string_view refusal;
    } cases[] = {
        {"no code", {{"Code", "  "}}, ReaderRules::Required},
        {"no name", {{"Name", ""}}, ReaderRules::Required},
        {"no level", {{"SortCode", ""}}, ReaderRules::Required},
        {"a level that is none", {{"SortCode", "钻石"}}, ReaderRules::NoSuchLevel},
        {"another member's code, other case", {{"Code", "m1"}}, ReaderRules::CodeTaken},
        {"a name longer than its column", {{"Name", std::string(21, 'x')}}, "会员姓名最多只能输入20个字符!"},
        {"a birth month of seven characters", {{"BornDate", "2006031"}}, "出生年月最多只能输入6个字符!"},
        {"a deposit below 0", {{"Deposit", money("-0.01")}}, "押金只能输入0到999999.99之间的数!"},
        {"a deposit above the range", {{"Deposit", money("1000000")}}, "押金只能输入0到999999.99之间的数!"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh valid new member N1 and overwrites only its own fields, so
        // exactly one rule is broken per case.
        Dataset row = newMember("N1", "新会员");
        for (const auto& [field, value] : c.typed) {
            row.setField(field, value);
        }
        EXPECT_EQ(refusalOf(row), c.refusal) << c.what;
    }
    // Still the three fixture members: none of the refused saves above left a row behind.
    EXPECT_EQ(intOf("select count(*) from Readerinfo"), 3);
    // Chinese counts by characters: twenty of them fit.
    Dataset row = newMember("N1", "一二三四五六七八九十一二三四五六七八九十");
    // Twenty such characters take sixty bytes in UTF-8, yet they pass where twenty-one ASCII
    // letters were refused.
    EXPECT_EQ(refusalOf(row), "");
}

TEST_F(ReadersTest, ChangedCodeMayBeItsOwnOrAFreeOneButNoOtherMembers) {
    const struct {
        const char* code;
        std::string_view refusal;
    } cases[] = {{"M2", ReaderRules::CodeTaken}, {"m1", ""}, {"M9", ""}};
    for (const auto& c : cases) {
        // Each round edits the first listed member, which is the same row every time: M1 is
        // refused as M2, saved as m1 (its own code in another case), then renamed to the free M9,
        // which is why the list ends M2, M3, M9.
        Dataset row = member(codesOf(OpenReaderList(db)).front());
        row.setField("Code", c.code);
        EXPECT_EQ(refusalOf(row), c.refusal) << c.code;
    }
    EXPECT_EQ(codesOf(OpenReaderList(db)), (Codes{"M2", "M3", "M9"}));
    // The box's own check answers the same as the save.
    EXPECT_FALSE(ReaderRules::CheckCode(db, " m3 ", Value()));
    EXPECT_TRUE(ReaderRules::CheckCode(db, "M3", member("M3").field("RowId").value()));
    EXPECT_TRUE(ReaderRules::CheckCode(db, "", Value()));
}

TEST_F(ReadersTest, LevelMustBeOneThereIsAndAnEmptyBoxIsNone) {
    for (const char* typed : {"", "  ", "钻石", "普"}) {
        // Every one of these fails with the same message: empty and blank boxes, an unknown level,
        // and 普, which is only the start of 普通, since a level must match in full.
        const auto check = ReaderRules::CheckLevel(db, typed);
        ASSERT_FALSE(check) << typed;
        EXPECT_EQ(check.error().message, "无此类别!");
    }
    // Surrounding blanks are trimmed before the match.
    EXPECT_TRUE(ReaderRules::CheckLevel(db, " 银卡 "));
}

// A balance the bills left outside the range does not block a change of the member's other data.
TEST_F(ReadersTest, UntouchedBalanceOutsideTheRangeIsNoObstacle) {
    // Writes the balance directly, past the rules, to stand in for what the bills can leave.
    db.exec("update Readerinfo set Deposit = -24 where Code = 'M1'");
    Dataset row = member("M1");
    row.setField("Addr", "北京");
    // The range check does not fire while Deposit is untouched; a changed Deposit is checked, and
    // the refusal leaves the stored -24 as it was.
    EXPECT_EQ(refusalOf(row), "");
    row = member("M1");
    row.setField("Deposit", money("-20"));
    EXPECT_EQ(refusalOf(row), "押金只能输入0到999999.99之间的数!");
    EXPECT_EQ(deposit("M1"), "-24.00");
}

TEST_F(ReadersTest, ListSearchAndFilter) {
    // T4's numbers hold 1, 3 and 8 but never 138 in a row, so the telephone search must match a
    // contiguous substring. P%1 and Q_1 check that % and _ are taken literally.
    db.exec("insert into Readerinfo (Code, Name, SortCode, TelDay, TelNight, HandTel, Addr) values"
            " ('T1', '日间', '普通', '0138-1', '', '', '北京朝阳'),"
            " ('T2', '夜间', '银卡', '', '1380000', '', '上海'),"
            " ('T3', '手机', '普通', '', '', '13912138000', '北京海淀'),"
            " ('T4', '没有', '普通', '139', '131', '1 38', ''),"
            " ('P%1', '百分之百', '普通', '', '', '', ''),"
            " ('Q_1', 'O''Brien', '金卡', '', '', '', '')");
    // The one telephone box is looked for in all three numbers.
    EXPECT_EQ(codesOf(FilterReaders(db, ReaderCondition(filterOf({{"tel", "138"}})))),
              (Codes{"T1", "T2", "T3"}));

    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> typed; // box -> text
        Codes found;
    } cases[] = {
        {"code contained, any case", {{"code", "t"}}, {"T1", "T2", "T3", "T4"}},
        {"level is equal, never contained", {{"sort", "银"}}, {}},
        {"level equal", {{"sort", "普通"}, {"addr", "北京"}}, {"T1", "T3"}},
        {"name and telephone", {{"name", "间"}, {"tel", "138"}}, {"T1", "T2"}},
        {"a percent sign is a character", {{"code", "%"}}, {"P%1"}},
        {"nothing typed: everyone", {}, {"M1", "M2", "M3", "T1", "T2", "T3", "T4", "P%1", "Q_1"}},
    };
    for (const auto& c : cases) {
        // Filled boxes combine with AND, and an empty filter lists all nine members.
        EXPECT_EQ(codesOf(FilterReaders(db, ReaderCondition(filterOf(c.typed)))), c.found) << c.what;
    }

    const struct {
        const char* typed;
        Codes found;
    } searches[] = {
        {"_", {"Q_1"}}, {"'", {"Q_1"}}, {"间", {"T1", "T2"}}, {" m ", {"M1", "M2", "M3"}}, {"", {}},
    };
    for (const auto& s : searches) {
        // The search box looks in codes and names, takes _ and ' literally, and trims blanks: " m
        // " finds the three fixture codes.
        const Codes found = codesOf(SearchReaders(db, s.typed));
        if (*s.typed) {
            EXPECT_EQ(found, s.found) << s.typed;
        } else {
            // An empty search returns everyone, the six inserted here and the three fixture
            // members, so only the count is checked.
            EXPECT_EQ(found.size(), 9u);
        }
    }
}

TEST_F(ReadersTest, ListOpensOnTheFirstThousandByCode) {
    Transaction tx(db);
    // Inserting in descending order makes insertion order differ from code order, so the first
    // entry shows the list is sorted rather than taken as stored.
    for (int i = 1005; i >= 1; --i) {
        char code[16];
        std::snprintf(code, sizeof code, "K%05d", i);
        db.exec("insert into Readerinfo (Code, Name) values (?, '会员')", {code});
    }
    tx.commit();
    const Codes opening = codesOf(OpenReaderList(db));
    ASSERT_EQ(opening.size(), 1000u);
    EXPECT_EQ(opening.front(), "K00001");
    // The search is not capped: 1005 inserted plus 3 fixture members gives 1008.
    EXPECT_EQ(SearchReaders(db, "").recordCount(), 1008);
}

TEST_F(ReadersTest, DeleteWaitsForTheDiscsButNotForTheDeposit) {
    // M1 has a disc out, M2 one back and one out, and M3 every line back.
    openBill("ZL1", "M1", {{"25", false}});
    openBill("ZL2", "M2", {{"25", true}, {"10", false}});
    openBill("ZL3", "M3", {{"25", true}});
    db.exec("insert into ReaderAdd (Code, Name, Dates, Addsum) values ('M3', '赵敏', '2006-03-01', 200)");
    Dataset list = OpenReaderList(db);
    for (const char* code : {"M1", "M2"}) {
        ASSERT_TRUE(list.locate("Code", code));
        const auto deleted = DeleteRecord(db, rules, list);
        ASSERT_FALSE(deleted) << code;
        EXPECT_EQ(deleted.error().message, "该会员还有借出光碟,不能删除!");
    }
    // Every line back (the bill itself still open), a deposit of 200 left: he may go.
    ASSERT_TRUE(list.locate("Code", "M3"));
    // M3's bill stays open and his deposit unpaid, yet the delete goes through; his Borrowinfo and
    // ReaderAdd rows remain, as the counts below show.
    ASSERT_TRUE(DeleteRecord(db, rules, list));
    EXPECT_EQ(codesOf(OpenReaderList(db)), (Codes{"M1", "M2"}));
    EXPECT_EQ(intOf("select count(*) from Borrowinfo where RCode = 'M3'"), 1);
    EXPECT_EQ(intOf("select count(*) from ReaderAdd where Code = 'M3'"), 1);
}

// Deposits --------------------------------------------------------------------------------------

TEST_F(ReadersTest, TopUpRaisesTheBalanceAndPostsTheAmountOnTheBusinessDate) {
    // The code is found in any case and the amount is trimmed: 100 + 50 gives 150. The posting
    // takes the member's stored code and name and the business date.
    ASSERT_TRUE(TopUpDeposit(db, session.SysDate, "m2", " 50 "));
    EXPECT_EQ(deposit("M2"), "150.00");
    EXPECT_EQ(postings(), 1);
    EXPECT_EQ(textOf("select Code || '/' || Name || '/' || Dates from ReaderAdd"), "M2/李强/2006-03-15");
    EXPECT_EQ(moneyOf("select Addsum from ReaderAdd"), "50.00");

    // Nothing paid in is still a posting.
    const auto none = TopUpDeposit(db, session.SysDate, "M1", "0");
    // A zero top-up succeeds and returns the unchanged balance of 80.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->toString(), "80.00");
    EXPECT_EQ(postings(), 2);
    EXPECT_EQ(moneyOf("select Addsum from ReaderAdd where Code = 'M1'"), "0.00");
}

TEST_F(ReadersTest, SettlementPaysBackWhatNoDiscStillOutTies) {
    openBill("ZL1", "M2", {{"30", false}, {"45", true}}); // 45 came back already
    const auto m2 = MemberDepositOf(db, "M2");
    ASSERT_TRUE(m2);
    EXPECT_EQ(m2->deposit.toString(), "100.00");
    // Available is the deposit less the Sums of lines not yet back: 100 − 30 = 70. The 45 line is
    // back, so it counts for nothing.
    EXPECT_EQ(m2->available.toString(), "70.00");
    EXPECT_EQ(ProposedRefund(*m2).toString(), "70.00");
    // Without a bill out everything is available.
    EXPECT_EQ(MemberDepositOf(db, "M3")->available.toString(), "200.00");

    const auto over = SettleDeposit(db, session.SysDate, "M2", "70.01");
    ASSERT_FALSE(over);
    // One cent over the available amount is refused, and no posting is written.
    EXPECT_EQ(over.error().message, "退押金不能超过可用押金70.00元!");
    EXPECT_EQ(postings(), 0);

    // Paying back 70 leaves a balance of 30 and posts −70. Afterwards the 30 still held by the
    // open line makes available 30 − 30 = 0, so any further refund is refused with its own
    // message.
    ASSERT_TRUE(SettleDeposit(db, session.SysDate, "M2", "70"));
    EXPECT_EQ(deposit("M2"), "30.00");
    EXPECT_EQ(moneyOf("select Addsum from ReaderAdd where Code = 'M2'"), "-70.00");
    EXPECT_EQ(textOf("select Dates from ReaderAdd"), "2006-03-15");
    const auto after = MemberDepositOf(db, "M2");
    EXPECT_EQ(after->available.toString(), "0.00");
    EXPECT_EQ(ProposedRefund(*after).toString(), "0.00");
    const auto nothing = SettleDeposit(db, session.SysDate, "M2", "1");
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error().message, "该会员没有可退的押金!");
    // The level, the counters and the bill stay as they were.
    EXPECT_EQ(textOf("select SortCode || '/' || TotalQty from Readerinfo where Code = 'M2'"), "银卡/35");
    EXPECT_EQ(textOf("select State from Borrowinfo"), "未还");
}

TEST_F(ReadersTest, BadAmountsAndUnknownMembersWriteNothing) {
    const struct {
        const char* code;
        const char* typed;
        std::string top;    // the top-up's message
        std::string settle; // the settlement's
    } cases[] = {
        {"M2", "", "新增押金只能输入0到999999.99之间的数!", "退押金只能输入0到999999.99之间的数!"},
        {"M2", "abc", "新增押金只能输入0到999999.99之间的数!", "退押金只能输入0到999999.99之间的数!"},
        {"M2", "12abc", "新增押金只能输入0到999999.99之间的数!", "退押金只能输入0到999999.99之间的数!"},
        {"M2", "-5", "新增押金只能输入0到999999.99之间的数!", "退押金只能输入0到999999.99之间的数!"},
        {"M2", "1000000", "新增押金只能输入0到999999.99之间的数!", "退押金只能输入0到999999.99之间的数!"},
        {"M2", "1.00001", "新增押金只能输入0到999999.99之间的数!", "退押金只能输入0到999999.99之间的数!"},
        {"X9", "5", "无此会员!", "无此会员!"},
    };
    for (const auto& c : cases) {
        // Both calls are made on the same member for each case; neither may change the balance or
        // post. Trailing junk, a negative amount, more than two decimals and an empty box are all
        // rejected, while X9 with a valid amount fails on the member instead.
        const auto top = TopUpDeposit(db, session.SysDate, c.code, c.typed);
        ASSERT_FALSE(top) << c.typed;
        EXPECT_EQ(top.error().message, c.top) << c.typed;
        const auto settle = SettleDeposit(db, session.SysDate, c.code, c.typed);
        ASSERT_FALSE(settle) << c.typed;
        EXPECT_EQ(settle.error().message, c.settle) << c.typed;
    }
    // After every refusal M2 still holds 100 and the ledger is empty.
    EXPECT_EQ(deposit("M2"), "100.00");
    EXPECT_EQ(postings(), 0);
}

// The balance and its posting go together: a posting that cannot be written takes the balance back.
TEST_F(ReadersTest, FailedPostingLeavesTheBalanceAsItWas) {
    db.exec(
        "create trigger NoPosting before insert on ReaderAdd begin select raise(abort, 'disk full'); end");
    for (const auto& result :
         {TopUpDeposit(db, session.SysDate, "M2", "50"), SettleDeposit(db, session.SysDate, "M2", "50")}) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, "存盘失败！");
        // The database's own text travels in detail, while message stays the general save failure.
        EXPECT_NE(result.error().detail.find("disk full"), std::string::npos);
    }
    EXPECT_EQ(deposit("M2"), "100.00");
    EXPECT_EQ(postings(), 0);
}

} // namespace
} // namespace shop::test
