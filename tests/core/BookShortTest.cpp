/*
 * Tests the shortage list, where RegQty is the wanted quantity and BeBuy the bought one. It covers
 * clearing the entries bought exactly as wanted, the quick search, the filter dialog's conditions,
 * the length limits on search texts, and the entry rules applied by SaveRecord. SetUp seeds six
 * entries whose codes and names carry %, _, a quote, a backslash and a lower-case letter, so the
 * matching can be shown to take them literally and without letter case. Results are compared as
 * comma-joined codes: codes() in the list's order, stored() read straight from the table sorted by
 * code.
 */
#include "TestDb.h"

#include "catalogue/BookShort.h"
#include "data/Records.h"

namespace shop::test {
namespace {

class BookShortTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // S01 (3 of 3) and S04 (0 of 0) are bought as wanted; S02 bought 4 of 3, S03 2 of 3, S05
        // has no quantities, and x12 carries a lower-case code.
        db.execScript(
            "insert into BookShort (Code, Name, Sortcode, SortCodes, Publisher, Director, Actor, BookIsbn,"
            " RegQty, BeBuy) values"
            " ('S01', '英雄', '电影', '武侠', '北影', '张艺谋', '李连杰', '111', 3, 3),"
            " ('S02', '100% 纯爱', '电影', '武侠片', '上影', '王导', '张三', '222', 3, 4),"
            " ('S03', 'a_b', '电视剧', '爱情', '北影', '王导', '李四', '333', 3, 2),"
            " ('S04', 'O''Neil\\路', '电影', '武侠', '中影', '张艺谋', '张三', '444', 0, 0),"
            " ('S05', '未登记数量', '电影', '武侠', '北影', '', '', '', null, null),"
            " ('x12', '十二', '动画', '卡通', '中影', '', '', '', 5, 1);");
    }
    std::string codes(const Condition& c) {
        Dataset ds = OpenBookShortList(db, c);
        std::string out;
        for (ds.first(); !ds.eof(); ds.next()) {
            out += (out.empty() ? "" : ",") + ds.field("Code").asText();
        }
        return out;
    }
    std::string stored() {
        // Reads the table itself, sorted by code, so the result does not depend on any list
        // condition.
        return valueText(
            db.scalar("select group_concat(Code, ',') from (select Code from BookShort order by Code)"));
    }
    Dataset newEntry(const char* code, const char* name) {
        Dataset ds = OpenBookShortEdit(db);
        ds.append();
        ds.setField("Code", code);
        ds.setField("Name", name);
        return ds;
    }
};

TEST_F(BookShortTest, ClearingRemovesOnlyEntriesBoughtExactlyAsWanted) {
    // 3 of 3 and 0 of 0 go; 4 of 3 (bought beyond the want), 2 of 3 and an entry without
    // quantities stay.
    const auto cleared = ClearBoughtShorts(db);
    ASSERT_TRUE(cleared) << cleared.error().message;
    // The count returned is the number of entries removed: S01 and S04.
    EXPECT_EQ(*cleared, 2);
    EXPECT_EQ(stored(), "S02,S03,S05,x12");
    EXPECT_FALSE(db.inTransaction());

    // A failure half-way leaves every entry in place.
    db.exec(
        "insert into BookShort (Code, Name, RegQty, BeBuy) values ('S06', '甲', 1, 1), ('S07', '乙', 2, 2)");
    db.exec("create trigger NoS07 before delete on BookShort when old.Code = 'S07'"
            " begin select raise(abort, 'refused'); end");
    const auto failed = ClearBoughtShorts(db);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "删除出错！");
    EXPECT_EQ(stored(), "S02,S03,S05,S06,S07,x12");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(BookShortTest, QuickSearchAndFilterMatchAsTyped) {
    struct Case {
        const char* what;
        Result<Condition> condition;
        const char* codes;
    };
    // A filter with the boxes named filled in, the others empty.
    using F = BookShortFilter;
    using Box = std::pair<std::string F::*, const char*>;
    // Member pointers pick which box of BookShortFilter gets which text; BookShortCondition
    // returns a Result because an overlong text is refused.
    const auto filter = [](std::initializer_list<Box> boxes) {
        BookShortFilter f;
        for (const auto& [box, text] : boxes) {
            f.*box = text;
        }
        return BookShortCondition(f);
    };
    // "1" finds S01 and x12 by code and S02 by its name; "X1" finds x12, so codes match without
    // letter case; the C++ text "O'Neil\\" is a single backslash, as stored in S04.
    const Case cases[] = {
        {"an empty quick search lists all", BookShortQuickSearch("  "), "S01,S02,S03,S04,S05,x12"},
        {"number or name contains", BookShortQuickSearch("1"), "S01,S02,x12"},
        {"letters of a number without case", BookShortQuickSearch("X1"), "x12"},
        {"a percent sign is a percent sign", BookShortQuickSearch("%"), "S02"},
        {"an underscore is an underscore", BookShortQuickSearch("_"), "S03"},
        {"a quote and a backslash", BookShortQuickSearch("O'Neil\\"), "S04"},
        {"a backslash alone", BookShortQuickSearch("\\"), "S04"},
        {"an empty filter lists all", filter({}), "S01,S02,S03,S04,S05,x12"},
        // The sub-category is matched exactly, also when it is the only term: 武侠 is not 武侠片.
        {"sub-category alone is exact", filter({{&F::sortCodes, "武侠"}}), "S01,S04,S05"},
        {"sub-category exact after a name", filter({{&F::name, "纯爱"}, {&F::sortCodes, "武侠"}}), ""},
        // The main category contains when first and equals when it follows another term.
        {"main category alone contains", filter({{&F::sortCode, "电"}}), "S01,S02,S03,S04,S05"},
        {"main category after a term equals", filter({{&F::publisher, "北影"}, {&F::sortCode, "电"}}), ""},
        {"main category after a term, whole", filter({{&F::publisher, "北影"}, {&F::sortCode, "电影"}}),
         "S01,S05"},
        {"ISBN exact", filter({{&F::isbn, "11"}}), ""},
        {"ISBN whole", filter({{&F::isbn, "111"}}), "S01"},
        {"director and actor contain", filter({{&F::director, "艺谋"}, {&F::actor, "张"}}), "S04"},
        {"number contains, with special characters in the name", filter({{&F::code, "S0"}, {&F::name, "_"}}),
         "S03"},
        {"percent in a filter box", filter({{&F::name, "100%"}}), "S02"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.condition) << c.what;
        EXPECT_EQ(codes(*c.condition), c.codes) << c.what;
    }
}

TEST_F(BookShortTest, OverlongSearchTextsAreRefusedWithTheirBox) {
    const auto withSorts = [](std::string text) {
        BookShortFilter f;
        f.sortCodes = std::move(text);
        return f;
    };
    const std::string paste(10000, 'x');
    // A pasted 10000-character text is refused, while exactly 100 characters still builds a
    // condition.
    const auto quick = BookShortQuickSearch(paste);
    ASSERT_FALSE(quick);
    EXPECT_EQ(quick.error().message, "登记编号/名称最多只能输入100个字符!");
    EXPECT_TRUE(BookShortQuickSearch(std::string(100, 'x')));

    const auto sorts = BookShortCondition(withSorts(paste));
    ASSERT_FALSE(sorts);
    EXPECT_EQ(sorts.error().message, "光碟小类最多只能输入20个字符!");
    // Characters, not bytes: twenty Chinese characters fit.
    std::string twenty;
    for (int i = 0; i < 20; ++i) {
        twenty += "武";
    }
    // Twenty characters pass and a twenty-first is refused, counted per character rather than per
    // UTF-8 byte.
    EXPECT_TRUE(BookShortCondition(withSorts(twenty)));
    EXPECT_FALSE(BookShortCondition(withSorts(twenty + "侠")));
}

TEST_F(BookShortTest, EntryRulesDecideWhatIsSaved) {
    BookShortRules rules;
    struct Case {
        const char* what;
        const char* code;
        const char* name;
        const char* column; // one more field set ("" none)
        Param value;
        const char* refusal; // "" when saved
    };
    const std::string longName(101, 'n');
    // Codes are compared without letter case (X12 is taken by x12); BeBuy above RegQty is allowed;
    // quantities must be whole numbers from 0 to 99999; the price tops out at 99,999,999 cents,
    // that is 999999.99.
    const Case cases[] = {
        {"a new entry", "N1", "新片", "", {}, ""},
        {"special characters stored as typed", "N%_\\'", "100% 'a_b' \\", "", {}, ""},
        {"a number already used", "S01", "新片", "", {}, "该编号已有重码！请重新录入"},
        {"a number already used in other letters", "X12", "新片", "", {}, "该编号已有重码！请重新录入"},
        {"no name", "N2", " ", "", {}, "编号和名称必须填写！"},
        {"no number", "", "新片", "", {}, "编号和名称必须填写！"},
        {"a name too long", "N3", longName.c_str(), "", {}, "光碟名称最多只能输入100个字符!"},
        {"an actor too long", "N4", "新片", "Actor", std::string(31, 'a'), "主要演员最多只能输入30个字符!"},
        {"bought more than wanted", "N5", "新片", "BeBuy", 99999, ""},
        {"a wanted quantity below 0", "N6", "新片", "RegQty", -1, "登记数量只能输入0到99999之间的整数!"},
        {"a bought quantity too large", "N7", "新片", "BeBuy", 100000, "已购数量只能输入0到99999之间的整数!"},
        {"a quantity that is no number", "N8", "新片", "RegQty", "3x", "登记数量只能输入0到99999之间的整数!"},
        {"the highest price", "N9", "新片", "BookPrice", Money::fromCents(99'999'999), ""},
        {"a price too high", "NA", "新片", "BookPrice", Money::fromCents(100'000'000),
         "光碟价格只能输入0到999999.99之间的数!"},
        {"a negative price", "NB", "新片", "BookPrice", Money::fromCents(-1),
         "光碟价格只能输入0到999999.99之间的数!"},
    };
    for (const Case& c : cases) {
        // Taken before each case so a refusal can be shown to leave the table exactly as it was.
        const std::string before = stored();
        Dataset row = newEntry(c.code, c.name);
        // An empty column name means the case sets no extra field.
        if (*c.column) {
            row.setField(c.column, c.value);
        }
        const auto saved = SaveRecord(db, rules, row);
        if (*c.refusal) {
            ASSERT_FALSE(saved) << c.what;
            EXPECT_EQ(saved.error().message, c.refusal) << c.what;
            EXPECT_TRUE(saved.error().isRefusal()) << c.what;
            EXPECT_EQ(stored(), before) << c.what;
        } else {
            ASSERT_TRUE(saved) << c.what << ": " << saved.error().message;
            // The name is read back by the typed code, so codes and names with %, _, quotes and
            // backslashes must be stored unchanged.
            EXPECT_EQ(valueText(db.scalar("select Name from BookShort where Code = ?", {c.code})), c.name)
                << c.what;
        }
    }

    // A change keeps its own number; it cannot take another entry's.
    Dataset edit = OpenBookShortEdit(db);
    ASSERT_TRUE(edit.locate("Code", "S03"));
    edit.edit();
    edit.setField("Name", "新名");
    // Saving an edited entry under its own code passes the duplicate check.
    ASSERT_TRUE(SaveRecord(db, rules, edit));
    EXPECT_EQ(valueText(db.scalar("select Name from BookShort where Code = 'S03'")), "新名");
    EXPECT_TRUE(BookShortRules::CheckNewCode(db, "S99"));
    // " s01 " is trimmed and matched without letter case, so it counts as S01's code and is not
    // free.
    EXPECT_FALSE(BookShortRules::CheckNewCode(db, " s01 "));
}

} // namespace
} // namespace shop::test
