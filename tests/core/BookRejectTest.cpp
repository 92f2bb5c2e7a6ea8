/*
 * Tests the scrapping of discs. Saving a scrap record through BookRejectRules and SaveRecord
 * lowers the disc's stock in Bookinfo. When a member is named and the compensation is above zero,
 * the save also takes that compensation from the member's deposit. Deleting a scrap gives the
 * copies back but leaves the deposit as charged. Each test starts from the two discs and two
 * members seeded in SetUp, builds an unsaved row with scrap() and reads the tables back through
 * scalar queries. Failures are forced with triggers that raise an abort, to show that a failed
 * save or delete writes nothing and leaves no transaction open.
 */
#include "TestDb.h"

#include "catalogue/BookReject.h"
#include "data/Bounds.h"
#include "data/Records.h"

namespace shop::test {
namespace {

class BookRejectTest : public DbTest {
protected:
    // Seeds D1 with 5 copies at cost 12 and D2 with 1 copy, and members M1 with a deposit of 100
    // and M2 with 50; every expected stock and deposit below is counted from these.
    void SetUp() override {
        DbTest::SetUp();
        db.execScript(
            "insert into Bookinfo (Code, Name, Quantity, InPrice) values"
            " ('D1', '英雄', 5, 12), ('D2', '卧虎藏龙', 1, 8.5);"
            "insert into Readerinfo (Code, Name, Deposit) values ('M1', '张三', 100), ('M2', '李四', 50);");
    }

    // A new scrap as the dialog hands it over; `fine` null: the compensation box left empty.
    Dataset scrap(const char* code, const Param& qty, const char* member, const Param& fine,
                  Param price = Money::fromYuan(12)) {
        // Each call opens a fresh edit dataset and appends one row, so nothing reaches the table
        // until save() passes the row to SaveRecord; the fixed date lets the stored text be
        // compared.
        Dataset row = OpenBookRejectEdit(db);
        row.append();
        row.setField("RejectDate", Date(std::chrono::year(2024) / 3 / 15));
        row.setField("Code", code);
        row.setField("RCode", member);
        row.setField("Quantity", qty);
        row.setField("Price", price);
        row.setField("Finesum", fine);
        return row;
    }
    Result<void> save(Dataset row) {
        BookRejectRules rules;
        return SaveRecord(db, rules, row);
    }
    // Reads the table directly rather than through a dataset, so it shows what the save or delete
    // actually committed.
    int64_t stock(const char* code) {
        return valueInt(db.scalar("select Quantity from Bookinfo where Code = ?", {code}));
    }
    Money deposit(const char* member) {
        return valueMoney(db.scalar("select Deposit from Readerinfo where Code = ?", {member}));
    }
    int64_t scraps() { return valueInt(db.scalar("select count(*) from BookReject")); }
    // Joins each listed record as disc code, slash, member code, comma-separated in the list's own
    // order; a scrap without a member reads as "D1/".
    std::string listed(const Condition& c) {
        Dataset ds = OpenBookRejectList(db, c);
        std::string out;
        for (ds.first(); !ds.eof(); ds.next()) {
            out += (out.empty() ? "" : ",") + ds.field("Code").asText() + "/" + ds.field("RCode").asText();
        }
        return out;
    }
};

TEST_F(BookRejectTest, SavingTakesTheStockAndChargesTheMemberNamed) {
    // 2 of 5 at cost 12: 24 proposed.
    ASSERT_EQ(ProposedCompensation("2", "12"), Money::fromYuan(24));
    struct Case {
        const char* what;
        const char* member;
        Param fine;
        Money deposit;    // M1's afterwards
        Value storedFine; // what the record keeps
    };
    // Stock goes from 5 to 3 in every case; the deposit drops (100 − 24 = 76) only with a member
    // named and a compensation above zero; an emptied box is stored as 0 and a missing member
    // still keeps the amount.
    const Case cases[] = {
        {"with a member", "M1", Money::fromYuan(24), Money::fromYuan(76), 24.0},
        {"without a member the record keeps the amount", "", Money::fromYuan(24), Money::fromYuan(100), 24.0},
        {"an emptied compensation", "M1", Param(), Money::fromYuan(100), 0.0},
        {"a compensation typed as 0", "M1", Money(), Money::fromYuan(100), 0.0},
    };
    for (const Case& c : cases) {
        // The loop reuses one database, so the scrap table, D1's stock and M1's deposit are reset
        // before each case.
        db.execScript("delete from BookReject; update Bookinfo set Quantity = 5 where Code = 'D1';"
                      "update Readerinfo set Deposit = 100 where Code = 'M1';");
        const auto saved = save(scrap("D1", 2, c.member, c.fine));
        ASSERT_TRUE(saved) << c.what << ": " << saved.error().message;
        EXPECT_EQ(stock("D1"), 3) << c.what;
        EXPECT_EQ(deposit("M1"), c.deposit) << c.what;
        // M2 is never charged, which shows only the member named on the record pays.
        EXPECT_EQ(deposit("M2"), Money::fromYuan(50)) << c.what;
        EXPECT_EQ(db.scalar("select Finesum from BookReject"), c.storedFine) << c.what;
        EXPECT_EQ(valueText(db.scalar("select RejectDate from BookReject")), "2024-03-15") << c.what;
        // The save must have committed and closed its own transaction, not left one open for the
        // caller.
        EXPECT_FALSE(db.inTransaction());
    }
}

TEST_F(BookRejectTest, DeletingGivesTheCopiesBackAndLeavesTheDeposit) {
    // Two scraps of D1 take 2 and 1 copies: 5 − 2 − 1 = 2.
    ASSERT_TRUE(save(scrap("D1", 2, "M1", Money::fromYuan(24))));
    ASSERT_TRUE(save(scrap("D1", 1, "", Money::fromYuan(12))));
    ASSERT_EQ(stock("D1"), 2);
    BookRejectRules rules;
    Dataset list = OpenBookRejectList(db);
    ASSERT_EQ(list.recordCount(), 2);
    // locate moves the cursor to M1's scrap, which is the record DeleteRecord removes; deleting it
    // gives back 2 copies (2 + 2 = 4).
    ASSERT_TRUE(list.locate("RCode", "M1"));
    ASSERT_TRUE(DeleteRecord(db, rules, list));
    // Only the record deleted goes: the other scrap of the same disc stays.
    EXPECT_EQ(stock("D1"), 4);
    EXPECT_EQ(deposit("M1"), Money::fromYuan(76));
    EXPECT_EQ(listed({}), "D1/");

    // A delete that fails gives nothing back.
    db.exec("create trigger NoDelete before delete on BookReject begin select raise(abort, 'refused'); end");
    // The list is reopened after the trigger exists; the one remaining scrap is current, and the
    // unchanged stock of 4 shows the copy returned by a delete is undone along with it.
    Dataset rest = OpenBookRejectList(db);
    const auto failed = DeleteRecord(db, rules, rest);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "删除出错！");
    EXPECT_EQ(stock("D1"), 4);
    EXPECT_EQ(scraps(), 1);
}

TEST_F(BookRejectTest, AFailureAnywhereInTheSaveWritesNothing) {
    // The record is written first and the deposit last: a failure at either end undoes it all.
    const char* triggers[] = {
        "create trigger NoScrap before insert on BookReject begin select raise(abort, 'refused'); end",
        "create trigger NoCharge before update on Readerinfo begin select raise(abort, 'refused'); end",
    };
    for (const char* trigger : triggers) {
        // Each trigger is created for one pass and dropped at its end, so each pass fails at
        // exactly one point of the save.
        db.exec(trigger);
        const auto saved = save(scrap("D1", 2, "M1", Money::fromYuan(24)));
        ASSERT_FALSE(saved) << trigger;
        EXPECT_EQ(saved.error().message, "存盘失败！") << trigger;
        // Stock 5 and deposit 100 show every earlier step is rolled back, whichever step fails.
        EXPECT_EQ(stock("D1"), 5) << trigger;
        EXPECT_EQ(deposit("M1"), Money::fromYuan(100)) << trigger;
        EXPECT_EQ(scraps(), 0) << trigger;
        EXPECT_FALSE(db.inTransaction());
        db.execScript("drop trigger if exists NoScrap; drop trigger if exists NoCharge;");
    }
}

TEST_F(BookRejectTest, BadInputIsRefusedWithItsMessageAndWritesNothing) {
    const std::string longRemarks(201, 'x');
    struct Case {
        const char* what;
        Dataset row;
        std::string message;
    };
    // Each row is built before the loop and moved into save(); 100000, 2^62, −2 and 1.5 all hit
    // the same quantity range message, and a compensation one raw unit above MaxCompensation is
    // refused.
    Case cases[] = {
        {"quantity 0", scrap("D1", 0, "M1", Money()), "编号和数量必须填写！"},
        {"no quantity", scrap("D1", Param(), "M1", Money()), "编号和数量必须填写！"},
        {"no disc code", scrap(" ", 2, "M1", Money()), "编号和数量必须填写！"},
        {"a negative quantity", scrap("D1", -2, "M1", Money()), QuantityRangeMessage("报废数量")},
        {"a huge quantity", scrap("D1", 100000, "M1", Money()), QuantityRangeMessage("报废数量")},
        {"a quantity beyond any int", scrap("D1", int64_t(1) << 62, "M1", Money()),
         QuantityRangeMessage("报废数量")},
        {"a fraction", scrap("D1", 1.5, "M1", Money()), QuantityRangeMessage("报废数量")},
        {"a negative price", scrap("D1", 2, "", Money(), -Money::fromYuan(1)), PriceRangeMessage("成本价")},
        {"a huge price", scrap("D1", 2, "", Money(), Money::fromYuan(1'000'000)),
         PriceRangeMessage("成本价")},
        {"a negative compensation", scrap("D1", 2, "M1", -Money::fromYuan(24)), CompensationRangeMessage()},
        {"a huge compensation", scrap("D1", 2, "M1", MaxCompensation + Money::fromRaw(1)),
         CompensationRangeMessage()},
        {"a disc not in the catalogue", scrap("D9", 2, "", Money()), "无此光碟!"},
        {"a member nobody is", scrap("D1", 2, "M9", Money::fromYuan(24)), "无此会员!"},
        {"an overlong member code", scrap("D1", 2, "M123456789012345678901", Money()),
         "会员编号最多只能输入20个字符!"},
    };
    // Remarks are set after scrap() returns, so this row is built apart; 201 characters is one
    // more than the limit its message names.
    Dataset remarks = scrap("D1", 2, "", Money());
    remarks.setField("Remarks", longRemarks);
    for (Case& c : cases) {
        const auto saved = save(std::move(c.row));
        ASSERT_FALSE(saved) << c.what;
        EXPECT_EQ(saved.error().message, c.message) << c.what;
        // isRefusal marks input refusals, as opposed to database failures such as the trigger
        // aborts above.
        EXPECT_TRUE(saved.error().isRefusal()) << c.what;
    }
    const auto tooLong = save(std::move(remarks));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error().message, "备注最多只能输入200个字符!");
    // After every refusal nothing was written: stock, deposit and scrap count are as seeded.
    EXPECT_EQ(stock("D1"), 5);
    EXPECT_EQ(deposit("M1"), Money::fromYuan(100));
    EXPECT_EQ(scraps(), 0);

    // The compensation proposed only for numbers in range.
    EXPECT_EQ(ProposedCompensation("3", "8.5"), Money::fromCents(2550));
    // Quantity × cost from the typed texts: 3 × 8.5 = 25.50, that is 2550 cents; a quantity of 0
    // proposes zero rather than nothing.
    EXPECT_EQ(ProposedCompensation("0", "12"), Money());
    for (const auto& [qty, price] :
         {std::pair{"", "12"}, {"2", ""}, {"-2", "12"}, {"2", "abc"}, {"100000", "1"}}) {
        // An empty or non-numeric text, a negative quantity or a quantity of 100000 gives no
        // proposal at all.
        EXPECT_FALSE(ProposedCompensation(qty, price)) << qty << " x " << price;
    }
}

TEST_F(BookRejectTest, ASavedScrapCannotBeChanged) {
    ASSERT_TRUE(save(scrap("D1", 2, "M1", Money::fromYuan(24))));
    // The rowid identifies the single saved scrap so OpenBookRejectEdit can reopen exactly it.
    const int64_t id = valueInt(db.scalar("select rowid from BookReject"));
    Dataset row = OpenBookRejectEdit(db, id);
    ASSERT_EQ(row.recordCount(), 1);
    row.edit();
    row.setField("Quantity", 3);
    const auto saved = save(std::move(row));
    ASSERT_FALSE(saved);
    // An edit of a saved scrap is refused outright, so the stock (3), deposit (76) and stored
    // quantity (2) stay as the first save left them.
    EXPECT_EQ(saved.error().message, BookRejectRules::NotChangeable);
    // Neither the stock nor the deposit is taken a second time.
    EXPECT_EQ(stock("D1"), 3);
    EXPECT_EQ(deposit("M1"), Money::fromYuan(76));
    EXPECT_EQ(valueInt(db.scalar("select Quantity from BookReject")), 2);
}

TEST_F(BookRejectTest, StockAfterAScrapMayBeBelowZeroAndIsToldBeforehand) {
    // D2 holds 1: 1 − 1 = 0 and 1 − 3 = −2; the code "d2" matches without letter case, and an
    // unknown code gives nullopt rather than a number.
    EXPECT_EQ(StockAfterScrap(db, "D2", 1), 0);
    EXPECT_EQ(StockAfterScrap(db, "d2", 3), -2);
    EXPECT_EQ(StockAfterScrap(db, "D9", 1), std::nullopt);
    // The operator who goes on gets the stock below zero.
    ASSERT_TRUE(save(scrap("D2", 3, "", Money())));
    EXPECT_EQ(stock("D2"), -2);
}

TEST_F(BookRejectTest, SearchByDiscOrMemberTakesTheTextLiterally) {
    // Codes with %, _ and a quote are seeded so the search can be shown to match them as plain
    // characters, not as LIKE wildcards or SQL quoting.
    db.execScript("insert into Bookinfo (Code, Name, Quantity) values ('A%1', '百分', 9), ('A_2', '下划', 9),"
                  " ('AB3', '普通', 9), ('O''K', '引号', 9);"
                  "insert into Readerinfo (Code, Name) values ('R%', '甲'), ('Rx', '乙');");
    for (const auto& [code, member] : {std::pair{"A%1", "R%"}, {"A_2", "Rx"}, {"AB3", ""}, {"O'K", "M1"}}) {
        ASSERT_TRUE(save(scrap(code, 1, member, Money())));
    }
    struct Case {
        const char* book;
        const char* reader;
        const char* listed;
    };
    // "ab" finds AB3 and "rx" finds Rx, so matching ignores letter case; "%" and "_" find only the
    // code that contains them.
    const Case cases[] = {
        {"", "", "A%1/R%,A_2/Rx,AB3/,O'K/M1"},
        {"%", "", "A%1/R%"},
        {"_", "", "A_2/Rx"},
        {"'", "", "O'K/M1"},
        {"ab", "", "AB3/"},
        {"", "%", "A%1/R%"},
        {"", "rx", "A_2/Rx"},
        {"O", "Rx", "O'K/M1"}, // the disc box, when filled, is the one searched
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(BookRejectSearch(c.book, c.reader)), c.listed) << c.book << " | " << c.reader;
    }
    // The list shows the names of the disc and the member.
    Dataset list = OpenBookRejectList(db, BookRejectSearch("A%", ""));
    EXPECT_EQ(list.field("BName").asText(), "百分");
    EXPECT_EQ(list.field("RName").asText(), "甲");
}

} // namespace
} // namespace shop::test
