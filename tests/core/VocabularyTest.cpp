#include "TestDb.h"

#include "catalogue/Vocabulary.h"
#include "data/Records.h"

namespace shop::test {
namespace {

class VocabularyTest : public DbTest {
protected:
    // The codes of a table, in code order, joined by "|".
    std::string codes(std::string_view table) {
        return valueText(db.scalar("select group_concat(Code, '|') from (select Code from " +
                                   std::string(table) + " order by Code)"));
    }
    static const VocabularyTable& vocabulary(std::string_view table) {
        const VocabularyTable* t = FindVocabularyTable(table);
        EXPECT_NE(t, nullptr) << table;
        return *t;
    }
};

TEST_F(VocabularyTest, TheFiveTablesAndNoOther) {
    std::vector<std::string> names;
    for (const VocabularyTable& t : VocabularyTables()) {
        names.emplace_back(t.table);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bookpub", "Booksupplier", "Bookposi", "Type", "Types"}));
    EXPECT_EQ(FindVocabularyTable("TYPES"), &vocabulary("Types"));
    // Only the vocabularies' own names are ever put into a statement.
    EXPECT_EQ(FindVocabularyTable("Bookinfo"), nullptr);
    EXPECT_EQ(FindVocabularyTable("Type; drop table Bookinfo"), nullptr);
}

// Adding, changing and deleting rows of every vocabulary through the rules, as the window's grid
// and the category dialog do.
TEST_F(VocabularyTest, RulesDecideWhatIsStored) {
    enum class Op { Add, Edit, Delete };
    struct Case {
        const char* what;
        const char* table;
        Op op;
        const char* row;     // the stored code changed or deleted
        std::string code;    // the code typed (add, edit)
        const char* refusal; // "" when it goes through
        std::string after;   // the codes afterwards
    };
    const std::string hundred(100, 'x');
    const std::string han50 = [] {
        std::string s;
        for (int i = 0; i < 50; ++i) {
            s += "类";
        }
        return s;
    }();
    const Case cases[] = {
        {"a new company", "Bookpub", Op::Add, "", "华纳", "", "A社|B社|华纳"},
        {"a code already there", "Bookpub", Op::Add, "", "A社", "该出版社已有重码！请重新录入", "A社|B社"},
        {"the same code in other letter case", "Booksupplier", Op::Add, "", "a社",
         "该供应商已有重码！请重新录入", "A社|B社"},
        {"no code", "Bookposi", Op::Add, "", "", "架位必须填写！", "A社|B社"},
        {"a blank code", "Type", Op::Add, "", "   ", "光碟大类必须填写！", "A社|B社"},
        {"quotes, wildcards and a backslash, as typed", "Types", Op::Add, "", R"(O'Neil "5%" a_b\c)", "",
         R"(A社|B社|O'Neil "5%" a_b\c)"},
        {"a pattern is no repeat of what it matches", "Bookpub", Op::Add, "", "A%", "", "A%|A社|B社"},
        {"as wide as the column", "Bookpub", Op::Add, "", hundred, "", "A社|B社|" + hundred},
        {"wider than the column", "Bookpub", Op::Add, "", hundred + "y", "出版社最多只能输入100个字符!",
         "A社|B社"},
        {"fifty Chinese characters fit a category", "Type", Op::Add, "", han50, "", "A社|B社|" + han50},
        {"a shelf position fits what a disc holds", "Bookposi", Op::Add, "", std::string(31, '9'),
         "架位最多只能输入30个字符!", "A社|B社"},
        {"a change keeping its own code in other case", "Types", Op::Edit, "B社", "b社", "", "A社|b社"},
        {"a change to another row's code", "Type", Op::Edit, "B社", "a社", "该光碟大类已有重码！请重新录入",
         "A社|B社"},
        {"a change blanking the code", "Bookpub", Op::Edit, "B社", "", "出版社必须填写！", "A社|B社"},
        {"a delete", "Booksupplier", Op::Delete, "A社", "", "", "B社"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.execScript(std::string("delete from ") + c.table + "; insert into " + c.table +
                      " (Code) values ('A社'), ('B社');");
        VocabularyRules rules(vocabulary(c.table));
        Dataset rows = OpenVocabulary(db, vocabulary(c.table));
        Result<void> done;
        if (c.op == Op::Add) {
            rows.append();
            rows.setField("Code", c.code);
            done = SaveRecord(db, rules, rows);
        } else {
            ASSERT_TRUE(rows.locate("Code", c.row));
            if (c.op == Op::Edit) {
                rows.setField("Code", c.code);
                done = SaveRecord(db, rules, rows);
            } else {
                done = DeleteRecord(db, rules, rows);
            }
        }
        if (*c.refusal == '\0') {
            EXPECT_TRUE(done) << done.error().display();
        } else {
            ASSERT_FALSE(done);
            EXPECT_TRUE(done.error().isRefusal());
            EXPECT_EQ(done.error().message, c.refusal);
        }
        EXPECT_EQ(codes(c.table), c.after);
    }
}

// A shelf position discs still stand on may go; the discs keep the text they hold.
TEST_F(VocabularyTest, AUsedShelfPositionCanBeDeleted) {
    db.execScript("insert into Bookposi (Code) values ('A-1'), ('B-2');"
                  "insert into Bookinfo (Code, Name, BookPosi) values ('D1', '英雄', 'A-1');");
    VocabularyRules rules(vocabulary("Bookposi"));
    Dataset rows = OpenVocabulary(db, vocabulary("Bookposi"));
    ASSERT_TRUE(rows.locate("Code", "A-1"));
    ASSERT_TRUE(DeleteRecord(db, rules, rows));
    EXPECT_EQ(codes("Bookposi"), "B-2");
    EXPECT_EQ(valueText(db.scalar("select BookPosi from Bookinfo where Code = 'D1'")), "A-1");
    EXPECT_EQ(rows.recordCount(), 1);
}

// The category dialog's words: its box is a 类别, and a code being typed is checked on its own.
TEST_F(VocabularyTest, TheCategoryDialogChecksANewCode) {
    db.execScript("insert into Type (Code) values ('动作'); insert into Types (Code) values ('喜剧');");
    const VocabularyRules main(vocabulary("Type"), "类别");
    const VocabularyRules sub(vocabulary("Types"), "类别");
    EXPECT_EQ(main.TakenMessage(), "该类别已有重码！请重新录入");
    EXPECT_EQ(main.CheckNewCode(db, " 动作 ").error().message, "该类别已有重码！请重新录入");
    EXPECT_TRUE(main.CheckNewCode(db, "喜剧")); // a sub-category's name is no main category
    EXPECT_EQ(sub.CheckNewCode(db, "喜剧").error().message, "该类别已有重码！请重新录入");
    EXPECT_EQ(sub.CheckNewCode(db, "").error().message, "类别必须填写！");
}

// What a grid cell takes: the code without blanks around it, or a refusal when it does not fit;
// a pasted page is never cut short without a word.
TEST_F(VocabularyTest, ACellTakesACodeThatFits) {
    const VocabularyTable& pub = vocabulary("Bookpub");
    EXPECT_EQ(ParseVocabularyCode("  华纳 ", pub).value(), "华纳");
    EXPECT_EQ(ParseVocabularyCode(R"( 50%_\' )", pub).value(), R"(50%_\')");
    const auto paste = ParseVocabularyCode(std::string(10000, 'x'), pub);
    ASSERT_FALSE(paste);
    EXPECT_EQ(paste.error().message, "出版社最多只能输入100个字符!");
    EXPECT_TRUE(paste.error().isRefusal());
}

// A failure of the engine itself is no refusal: nothing is stored and the save says so.
TEST_F(VocabularyTest, AnEngineFailureStoresNothing) {
    db.execScript("create trigger NoMore before insert on Types begin select raise(abort, 'full'); end;");
    VocabularyRules rules(vocabulary("Types"));
    Dataset rows = OpenVocabulary(db, vocabulary("Types"));
    rows.append();
    rows.setField("Code", "科幻");
    const auto saved = SaveRecord(db, rules, rows);
    ASSERT_FALSE(saved);
    EXPECT_FALSE(saved.error().isRefusal());
    EXPECT_EQ(saved.error().message, "存盘失败！");
    EXPECT_EQ(codes("Types"), "");
}

} // namespace
} // namespace shop::test
