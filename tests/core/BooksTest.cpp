/*
 * Tests the disc catalogue in Bookinfo: the opening list and the quick search, the filter dialog's
 * conditions, BookRules' checks when new or changed discs are saved, copying a disc into a new
 * row, and refusing to delete a disc that is out on loan. BooksTest inserts discs directly with
 * SQL through disc() and builds unsaved rows with OpenBookEdit. BooksOnLoanTest uses
 * RentalFixture's rent and its own return helper, so deleting a disc can be tried before and after
 * its copies come back. codesOf turns a dataset into its list of codes for comparison.
 */
#include "RentalFixture.h"

#include "bills/Return.h"
#include "catalogue/Books.h"
#include "data/Bounds.h"
#include "data/Text.h"

#include <cstdio>

namespace shop::test {
namespace {

// The filter dialog's boxes as typed.
BookFilter filterOf(const std::vector<std::pair<std::string, std::string>>& typed) {
    BookFilter f;
    for (const auto& [box, text] : typed) {
        // Any box name not listed, "quantity" among them, falls through to the quantity field.
        std::string* to = box == "code"        ? &f.code
                          : box == "name"      ? &f.name
                          : box == "scode"     ? &f.scode
                          : box == "publisher" ? &f.publisher
                          : box == "isbn"      ? &f.isbn
                          : box == "sort"      ? &f.sort
                          : box == "sorts"     ? &f.sorts
                          : box == "posi"      ? &f.posi
                                               : &f.quantity;
        *to = text;
    }
    return f;
}

class BooksTest : public DbTest {
protected:
    void disc(const char* code, const char* name, const char* scode = "", const char* sort = "",
              const char* sorts = "", int qty = 0, const char* publisher = "") {
        // Bound parameters store codes with quotes, % and backslashes exactly as written.
        db.exec("insert into Bookinfo (Code, Name, Scode, SortCode, SortCodes, Quantity, Publisher)"
                " values (?, ?, ?, ?, ?, ?, ?)",
                {code, name, scode, sort, sorts, qty, publisher});
    }
    Dataset newDisc(const std::string& code, const std::string& name) {
        Dataset ds = OpenBookEdit(db, std::nullopt);
        ds.append();
        ds.setField("Code", code);
        ds.setField("Name", name);
        return ds;
    }
    // An empty string means saved, so refusals and successes compare as one kind of value.
    std::string refusalOf(Dataset& row) {
        auto saved = SaveRecord(db, rules, row);
        return saved ? std::string() : saved.error().message;
    }
    BookRules rules;
};

TEST_F(BooksTest, ListOpensOnTheFirstThousandByCodeAndABlankSearchListsAll) {
    Transaction tx(db);
    // Discs are inserted in descending order inside one transaction; "%05d" pads the codes so text
    // order is numeric order.
    for (int i = 1005; i >= 1; --i) {
        char code[16];
        std::snprintf(code, sizeof code, "D%05d", i);
        disc(code, "光碟");
    }
    tx.commit();
    // The opening list holds only the first 1000 by code, D00001 to D01000, while a blank or
    // all-space search lists all 1005.
    const Codes opening = codesOf(OpenBookList(db));
    ASSERT_EQ(opening.size(), 1000u);
    EXPECT_EQ(opening.front(), "D00001");
    EXPECT_EQ(opening.back(), "D01000");
    EXPECT_EQ(SearchBooks(db, "").recordCount(), 1005);
    EXPECT_EQ(SearchBooks(db, "  ").recordCount(), 1005);
}

TEST_F(BooksTest, QuickSearchIsCodeOrNameContainingOrShelfIndexEqual) {
    disc("A12", "英雄", "");
    disc("B1", "天空12号", "");
    disc("C1", "无间道", "12");
    disc("D1", "功夫", "123");
    disc("E1", "卧虎藏龙", "112");
    disc("F%1", "百分之百", "");
    disc("G_1", "大话西游", "");
    disc("H'1", "It's", "");
    disc("I\\1", "反斜杠", "");
    disc("J1", "100%纯", "x_y");
    // "12" finds A12 by code, B1 by name and C1 by a shelf index equal to 12; the shelf index is
    // compared whole, so x_y needs the whole text.
    const struct {
        const char* typed;
        Codes found;
    } cases[] = {
        {"12", {"A12", "B1", "C1"}}, // 123 and 112 are not the shelf index 12
        {" 12 ", {"A12", "B1", "C1"}},
        {"a12", {"A12"}}, // code letters without case
        {"%", {"F%1", "J1"}},
        {"_", {"G_1"}},
        {"x_y", {"J1"}}, // an exact shelf index, underscore and all
        {"'", {"H'1"}},
        {"\\", {"I\\1"}},
        {"天空", {"B1"}},
        {"没有", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codesOf(SearchBooks(db, c.typed)), c.found) << c.typed;
    }
}

TEST_F(BooksTest, FilterTermsFollowTheirPlace) {
    disc("X1", "甲", "S1", "动作", "DVD", 1, "华纳");
    disc("x2", "乙", "S2", "动作片", "dvd-9", 0, "华纳%");
    disc("Y3", "丙", "S12", "爱情", "VCD", -2, "");
    disc("Z4", "丁", "S1", "动作", "DVD", 5, "");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> typed; // box -> text
        Codes found;
    } cases[] = {
        {"sub-category alone, quantity 0: contained",
         {{"sorts", "dvd"}, {"quantity", "0"}},
         {"X1", "x2", "Z4"}},
        {"sub-category after a code: equal", {{"code", "x"}, {"sorts", "dvd"}, {"quantity", "0"}}, {"X1"}},
        {"main category alone: contained", {{"sort", "动作"}}, {"X1", "x2", "Z4"}},
        {"main category after a name: equal", {{"name", "乙"}, {"sort", "动作"}}, {}},
        {"main category after a name, matching", {{"name", "乙"}, {"sort", "动作片"}}, {"x2"}},
        {"both categories: the second follows", {{"sort", "动"}, {"sorts", "DVD"}}, {"X1", "Z4"}},
        {"shelf index: exact", {{"scode", "S1"}}, {"X1", "Z4"}},
        {"publisher: contained, % as typed", {{"publisher", "%"}}, {"x2"}},
        {"quantity at least", {{"quantity", "1"}}, {"X1", "Z4"}},
        {"quantity 0 leaves the negative stock out", {{"quantity", "0"}}, {"X1", "x2", "Z4"}},
    };
    for (const auto& c : cases) {
        auto cond = BookCondition(filterOf(c.typed));
        ASSERT_TRUE(cond) << c.what;
        EXPECT_EQ(codesOf(FilterBooks(db, *cond)), c.found) << c.what;
    }
    // Everything empty and the quantity box cleared: every disc, in the table's own order.
    auto none = BookCondition(BookFilter{});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(codesOf(FilterBooks(db, *none)), (Codes{"X1", "x2", "Y3", "Z4"}));
    // A quantity that is no whole number in range is refused with its message.
    for (const char* bad : {"abc", "-1", "1.5", "100000", "1e3"}) {
        auto refused = BookCondition(filterOf({{"quantity", bad}}));
        ASSERT_FALSE(refused) << bad;
        EXPECT_EQ(refused.error().message, QuantityRangeMessage("数量")) << bad;
    }
}

TEST_F(BooksTest, SavesAreCheckedByCodeNameWidthAndRange) {
    disc("A1", "英雄");
    disc("B1", "功夫");
    const std::string longName(101, 'n');
    const std::string fullName = [] {
        std::string s;
        for (int i = 0; i < 100; ++i) {
            s += "碟"; // 100 characters, 300 bytes: fits
        }
        return s;
    }();
    const struct {
        const char* what;
        std::string code, name;
        const char* field; // one more field set ("" none)
        Param value;
        std::string refusal;
    } cases[] = {
        {"a new disc", "C1", "无间道", "", Param(), ""},
        {"no code", " ", "无间道", "", Param(), std::string(BookRules::Required)},
        {"no name", "C2", "", "", Param(), std::string(BookRules::Required)},
        {"a code already there", "A1", "无间道", "", Param(), std::string(BookRules::CodeTaken)},
        {"in other letter case", "a1", "无间道", "", Param(), std::string(BookRules::CodeTaken)},
        {"a name too long", "C3", longName, "", Param(), TextTooLongMessage("光碟名称", 100)},
        {"a hundred Chinese characters", "C4", fullName, "", Param(), ""},
        {"a synopsis too long", "C5", "x", "Remarks", Param(std::string(201, 'r')),
         TextTooLongMessage("简介", 200)},
        {"stock below 0", "C6", "x", "Quantity", Param(-1), QuantityRangeMessage("库存数量")},
        {"stock too large", "C7", "x", "Quantity", Param(100000), QuantityRangeMessage("库存数量")},
        {"stock at the top", "C8", "x", "Quantity", Param(99999), ""},
        {"a price too large", "C9", "x", "OutPrice", Param(Money::fromYuan(1000000)),
         PriceRangeMessage("销价")},
        {"a negative rent", "CA", "x", "RentPrice", Param(Money::fromCents(-50)), PriceRangeMessage("租价")},
    };
    for (const auto& c : cases) {
        Dataset row = newDisc(c.code, c.name);
        if (*c.field) {
            row.setField(c.field, c.value);
        }
        EXPECT_EQ(refusalOf(row), c.refusal) << c.what;
        // A refused row must leave no disc with that trimmed code and name; a saved one must leave
        // exactly such a disc.
        const bool stored = !valueIsNull(
            db.scalar("select 1 from Bookinfo where Code = ? and Name = ?", {Trim(c.code), c.name}));
        EXPECT_EQ(stored, c.refusal.empty()) << c.what;
    }
}

TEST_F(BooksTest, AChangedCodeMayBeItsOwnOrAFreeOneButNotAnothersDiscs) {
    disc("A1", "英雄");
    disc("B1", "功夫");
    const Value b1Row = db.scalar("select rowid from Bookinfo where Code = 'B1'");
    // The check on leaving the box.
    EXPECT_FALSE(BookRules::CheckCode(db, "a1", b1Row));
    EXPECT_TRUE(BookRules::CheckCode(db, "B1", b1Row));
    EXPECT_TRUE(BookRules::CheckCode(db, "b1", b1Row));
    EXPECT_FALSE(BookRules::CheckCode(db, "B1", Value())); // a new disc may not take it

    // Changing the code of the same opened row three times shows the changed code is saved on B1's
    // row, leaving A1 and B2 with the new name.
    Dataset row = OpenBookEdit(db, std::string("B1"));
    ASSERT_EQ(row.recordCount(), 1);
    row.setField("Code", "A1");
    EXPECT_EQ(refusalOf(row), BookRules::CodeTaken);
    row.setField("Code", "B1");
    row.setField("Name", "功夫2");
    EXPECT_EQ(refusalOf(row), "");
    row.setField("Code", "B2");
    EXPECT_EQ(refusalOf(row), "");
    EXPECT_EQ(codesOf(db.query("select Code from Bookinfo order by Code")), (Codes{"A1", "B2"}));
    EXPECT_EQ(valueText(db.scalar("select Name from Bookinfo where Code = 'B2'")), "功夫2");
}

TEST_F(BooksTest, CopyTakesEverythingButCodeAndTimes) {
    db.exec(
        "insert into Bookinfo (Code, Name, CodeSet, Scode, SortCode, SortCodes, Publisher, Actor, Director,"
        " BookIsbn, BookPosi, Quantity, Times, InPrice, OutPrice, RentPrice, Remarks) values"
        " ('A1', '英雄', '第1集', 'S1', '动作', 'DVD', '华纳', '李连杰', '张艺谋', '978-7', 'A架', 4, 9,"
        " 12.5, 20, 3, '好看')");
    Dataset row = OpenBookEdit(db, std::nullopt);
    row.append();
    // An unknown code returns false and leaves the row untouched; "a1" still finds A1 without
    // letter case.
    EXPECT_FALSE(CopyBookInto(db, "nope", row));
    EXPECT_TRUE(row.field("Name").isNull());
    ASSERT_TRUE(CopyBookInto(db, "a1", row));
    EXPECT_TRUE(row.field("Code").isNull());
    EXPECT_TRUE(row.field("Times").isNull());
    EXPECT_EQ(row.field("Name").asText(), "英雄");
    EXPECT_EQ(row.field("BookPosi").asText(), "A架");
    EXPECT_EQ(row.field("Remarks").asText(), "好看");
    EXPECT_EQ(row.field("Quantity").asInt(), 4);
    EXPECT_EQ(row.field("InPrice").asMoney().toString(), "12.50");
    row.setField("Code", "A2");
    EXPECT_TRUE(SaveRecord(db, rules, row));
    // Times was left null by the copy and is stored as 0 on save.
    EXPECT_EQ(valueInt(db.scalar("select Times from Bookinfo where Code = 'A2'")), 0);
    EXPECT_EQ(valueText(db.scalar("select Director from Bookinfo where Code = 'A2'")), "张艺谋");
}

class BooksOnLoanTest : public RentalFixture {
protected:
    // The return of the given lines (0-based, in bill order) with the proposed rent and refund.
    void giveBack(const std::string& billNo, std::initializer_list<int> rows) {
        // Each chosen line is marked IsBack and posted; the rent and refund are then proposed from
        // the session's rent type with the session date as both dates, and passed to
        // ReturnWithRefund.
        Dataset lines = OpenReturnLines(db, billNo);
        for (int r : rows) {
            lines.moveTo(r);
            lines.setField("IsBack", true);
            lines.post();
        }
        const auto p = ProposeReturn(lines, session.SysRentType, session.SysDate, session.SysDate);
        auto done = ReturnWithRefund(db, session.SysDate, billNo, lines, p.rent, p.refund);
        ASSERT_TRUE(done) << done.error().display();
    }
    std::string deleteDisc(const char* code) {
        // Lists all discs by code and deletes the located one; an empty result means deleted,
        // otherwise the refusal message.
        Dataset rows = db.query("select * from Bookinfo order by Code");
        EXPECT_TRUE(rows.locate("Code", code));
        auto deleted = DeleteRecord(db, rules, rows);
        return deleted ? std::string() : deleted.error().message;
    }
    BookRules rules;
};

TEST_F(BooksOnLoanTest, ADiscOutOnLoanIsKeptUntilItComesBack) {
    const std::string no = rent("M2", {{"D1", 1}, {"D2", 1}});
    ASSERT_FALSE(no.empty());
    EXPECT_EQ(deleteDisc("D1"), BookRules::OutOnLoan);
    EXPECT_EQ(deleteDisc("D2"), BookRules::OutOnLoan);
    // D2 back, D1 still out: the bill stays open, yet only D1 is held.
    giveBack(no, {1});
    EXPECT_EQ(textOf("select State from Borrowinfo where BillNo = ?", {no}), "未还");
    EXPECT_EQ(deleteDisc("D2"), "");
    EXPECT_EQ(deleteDisc("D1"), BookRules::OutOnLoan);
    giveBack(no, {0});
    EXPECT_EQ(deleteDisc("D1"), "");
    EXPECT_EQ(intOf("select count(*) from Bookinfo where Code in ('D1', 'D2')"), 0);
    // The bill's lines stay, naming the discs that went.
    EXPECT_EQ(intOf("select count(*) from DetailBorrow where Billno = ?", {no}), 2);
}

} // namespace
} // namespace shop::test
