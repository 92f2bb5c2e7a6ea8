#include "TestDb.h"

#include "catalogue/Books.h"
#include "data/Dataset.h"
#include "data/Records.h"
#include "data/SearchIndex.h"
#include "data/Text.h"
#include "data/Value.h"
#include "maintenance/Maintenance.h"
#include "members/Readers.h"

#include <string>
#include <vector>

namespace shop::test {
namespace {

// Discs and members whose codes and names hold what a search text can trip over: letters in both
// cases (ASCII and full-width), accented letters, Chinese of every length, the wildcards of like,
// quotes, a backslash, the index's own query words and a text cut by the end of its column.
const struct {
    const char* code;
    const char* name;
    const char* scode;
} Discs[] = {
    {"ABC01", "星球大战", "S1"},
    {"abx02", "星球大战前传", "abc"}, // found by its shelf index number only when that is the text
    {"D03", "天空之城", ""},
    {"D04", "天空之城传说", ""},
    {"D05", "天", ""},
    {"D06", "天空", ""},
    {"D07", "ＡＢＣ全角", ""},
    {"D08", "ａｂｃ全角", ""},
    {"D09", "Café Été", ""},
    {"D10", "CAFÉ ÉTÉ", ""},
    {"P%1", "50%折扣", ""},
    {"U_1", "a_b_c", ""},
    {"Q'1", "It's \"OK\"", ""},
    {"B\\1", "C:\\dir\\x", ""},
    {"N1", "AND OR NOT NEAR", ""},
    {"E1", "星球", "D03"}, // a shelf index number that is another disc's code
    {"XYZABC", "xyz", ""},
};

// Texts for both searches: each gives the rows of the plain scan, through the index or not.
const char* const Terms[] = {
    "abc",
    "ABC",
    "aBc",
    "ab",
    "a",
    "c0",
    "AB", // ASCII in both cases, 3 and fewer characters
    "天",
    "天空",
    "天空之",
    "天空之城传说",
    "星球大战前传",
    "城传",
    "大战", // Chinese of 1, 2, 3, 6 characters
    "ＡＢＣ",
    "ａｂｃ",
    "ｂｃ全",
    "Ａ", // full-width letters: their case is not folded
    "café",
    "CAFÉ",
    "été",
    "É", // nor the case of accented letters
    "%",
    "50%",
    "%折扣",
    "_",
    "a_b",
    "_b_",
    "'",
    "It's",
    "\"",
    "\"OK\"",
    "s \"", // wildcards and quotes
    "\\",
    ":\\d",
    "\\x",
    "B\\1", // a backslash
    "AND",
    "OR NOT",
    "NEAR",
    "*",
    "abc*",
    "-ab",
    "D03", // the index's query words and signs
    "yzab",
    "abcxyz",
    "XYZxyz", // the index's candidates that hold the trigrams apart
    "",
    "  ",
    " 天空之 ",
    "\xff\xfe"
    "ab",
    "ab\xe5", // blank, blanks around, not UTF-8
};

class SearchIndexTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Transaction tx(db);
        for (const auto& d : Discs) {
            db.exec("insert into Bookinfo (Code, Name, Scode) values (?, ?, ?)", {d.code, d.name, d.scode});
            db.exec("insert into Readerinfo (Code, Name) values (?, ?)", {d.code, d.name});
        }
        tx.commit();
    }

    // The plain search written another way: the text anywhere in the code or the name with ASCII
    // letters compared without case (lower() folds nothing else, as like does), or the shelf
    // index number equal to the text.
    Codes scanned(const char* table, const std::string& typed, bool shelf) {
        const std::string t = Trim(typed);
        std::string sql = std::string("select Code from ") + table +
                          " where instr(lower(Code), lower(?1)) > 0 or instr(lower(Name), lower(?1)) > 0";
        if (shelf) {
            sql += " or Scode = ?1";
        }
        return codesOf(db.query(sql + " order by Code", {Param(t)}));
    }

    void expectSearchesAsTheScan(const std::string& context) {
        for (const char* typed : Terms) {
            SCOPED_TRACE(context + ", text [" + typed + "]");
            EXPECT_EQ(codesOf(SearchBooks(db, typed)), scanned("Bookinfo", typed, true));
            EXPECT_EQ(codesOf(SearchReaders(db, typed)), scanned("Readerinfo", typed, false));
        }
    }

    // The index holds exactly what its table holds (the engine compares them).
    void expectIndexesInStep() {
        for (const char* index : {"BookSearch", "ReaderSearch"}) {
            EXPECT_NO_THROW(db.exec(std::string("insert into ") + index + " (" + index + ", rank)" +
                                    " values ('integrity-check', 1)"))
                << index;
        }
    }

    // A database made before the index: no index tables, no triggers.
    void dropIndexes() {
        db.execScript(
            "drop trigger BookSearchAdd; drop trigger BookSearchDrop; drop trigger BookSearchChange;"
            " drop trigger ReaderSearchAdd; drop trigger ReaderSearchDrop; drop trigger ReaderSearchChange;"
            " drop table BookSearch; drop table ReaderSearch;");
    }
};

TEST_F(SearchIndexTest, FindsExactlyTheRowsOfThePlainScan) {
    // Guard against a table of texts that finds nothing anywhere.
    EXPECT_EQ(scanned("Bookinfo", "abc", true), (Codes{"ABC01", "abx02", "XYZABC"}));
    EXPECT_EQ(scanned("Bookinfo", "ＡＢＣ", true), (Codes{"D07"}));
    EXPECT_EQ(scanned("Bookinfo", "%", true), (Codes{"P%1"}));
    expectIndexesInStep();
    expectSearchesAsTheScan("with the index");

    // A database made before the index searches by the scan, and a rebuild adds the index.
    dropIndexes();
    ASSERT_FALSE(db.hasTable("BookSearch"));
    db.exec("update Bookinfo set Name = '天空之城' where Code = 'D05'");
    expectSearchesAsTheScan("without the index");
    RebuildSearchIndexes(db);
    ASSERT_TRUE(db.hasTable("BookSearch"));
    expectIndexesInStep();
    expectSearchesAsTheScan("rebuilt");
}

TEST_F(SearchIndexTest, FollowsEveryWriteInsideItsTransactionAndARollback) {
    // Each write, then a text and what each search finds afterwards, still inside the transaction.
    const struct {
        const char* what;
        const char* sql; // %T is the table
        const char* typed;
        Codes found;
    } steps[] = {
        {"an insert", "insert into %T (Code, Name) values ('NEW1', '功夫熊猫')", "功夫熊", {"NEW1"}},
        {"a new name", "update %T set Name = '功夫之王' where Code = 'NEW1'", "功夫熊", {}},
        {"the new name", "", "夫之王", {"NEW1"}},
        {"a new code", "update %T set Code = 'KFP9' where Code = 'new1'", "NEW", {}},
        {"the new code", "", "kfp", {"KFP9"}},
        {"another column", "update %T set Remarks = '功夫熊猫' where Code = 'KFP9'", "功夫之", {"KFP9"}},
        {"a delete", "delete from %T where Code = 'D03'", "天空之", {"D04"}},
        {"code and name at once",
         "update %T set Code = 'ZZ1', Name = '城市' where Code = 'D04'",
         "天空之",
         {}},
    };
    for (const char* table : {"Bookinfo", "Readerinfo"}) {
        SCOPED_TRACE(table);
        const bool books = std::string(table) == "Bookinfo";
        auto search = [&](const char* typed) {
            return codesOf(books ? SearchBooks(db, typed) : SearchReaders(db, typed));
        };
        {
            Transaction tx(db);
            for (const auto& step : steps) {
                std::string sql = step.sql;
                if (const size_t at = sql.find("%T"); at != std::string::npos) {
                    sql.replace(at, 2, table);
                    db.exec(sql);
                }
                EXPECT_EQ(search(step.typed), step.found) << step.what;
            }
            expectIndexesInStep();
        } // rolled back
        EXPECT_EQ(search("天空之"), (Codes{"D03", "D04"}));
        EXPECT_EQ(search("功夫"), Codes{});
        expectIndexesInStep();
    }

    // The edit dialog's own save and the list's delete, committed.
    BookRules rules;
    Dataset row = OpenBookEdit(db, std::string("D03"));
    row.setField("Code", "KF1");
    row.setField("Name", "功夫之王");
    ASSERT_TRUE(SaveRecord(db, rules, row));
    Dataset list = SearchBooks(db, "天空之");
    ASSERT_TRUE(list.locate("Code", "D04"));
    ASSERT_TRUE(DeleteRecord(db, rules, list));
    EXPECT_EQ(codesOf(SearchBooks(db, "天空之")), Codes{});
    EXPECT_EQ(codesOf(SearchBooks(db, "功夫之")), (Codes{"KF1"}));
    expectIndexesInStep();
    expectSearchesAsTheScan("after the saves");
}

// Clearing everything empties each index with its table in one step and leaves its triggers as
// they were; a clearing that fails after both tables are gone is rolled back with the indexes.
TEST_F(SearchIndexTest, ClearingEverythingEmptiesTheIndexesWithTheirTables) {
    db.exec("insert into Types (Code) values ('kept')");
    db.exec("create trigger KeepTypes before delete on Types begin select raise(abort, 'kept'); end");
    ASSERT_FALSE(ClearData(db, ClearScope::Everything, Date(2006, 2, 28)));
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Bookinfo")), int64_t(std::size(Discs)));
    expectIndexesInStep();
    expectSearchesAsTheScan("after a failed clearing");

    db.exec("drop trigger KeepTypes");
    ASSERT_TRUE(ClearData(db, ClearScope::Everything, Date(2006, 2, 28)));
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Bookinfo")), 0);
    EXPECT_EQ(valueInt(db.scalar("select count(*) from BookSearch")), 0);
    expectIndexesInStep();
    expectSearchesAsTheScan("cleared");

    // The triggers are back: new rows, a change and a delete are each followed.
    Transaction tx(db);
    for (const auto& d : Discs) {
        db.exec("insert into Bookinfo (Code, Name, Scode) values (?, ?, ?)", {d.code, d.name, d.scode});
        db.exec("insert into Readerinfo (Code, Name) values (?, ?)", {d.code, d.name});
    }
    tx.commit();
    for (const char* table : {"Bookinfo", "Readerinfo"}) {
        db.exec(std::string("delete from ") + table + " where Code = 'D03'");
        db.exec(std::string("update ") + table + " set Name = '天空之王' where Code = 'D06'");
    }
    expectIndexesInStep();
    expectSearchesAsTheScan("filled again");
}

// Many rows written at once go in without the triggers and the index is made once at the end, in
// the same transaction: it then holds what the triggers would have written, the triggers are back,
// and a fill that fails takes nothing with it, the dropped triggers included.
TEST_F(SearchIndexTest, AFillWithoutTriggersEndsIndexedAsWithThem) {
    const char* const triggers =
        "select count(*) from sqlite_master where type = 'trigger' and name like '%Search%'";
    ASSERT_EQ(valueInt(db.scalar(triggers)), 6);
    {
        Transaction tx(db);
        EXPECT_THROW(FillThenIndex(tx,
                                   [&] {
                                       db.exec("insert into Bookinfo (Code, Name) values ('F1', '天空之门')");
                                       throw DbError("存盘失败！", "a fill that fails", 0);
                                   }),
                     DbError);
    } // rolled back
    EXPECT_EQ(valueInt(db.scalar(triggers)), 6);
    expectIndexesInStep();
    EXPECT_EQ(codesOf(SearchBooks(db, "天空之")), (Codes{"D03", "D04"}));

    Transaction tx(db);
    FillThenIndex(tx, [&] {
        EXPECT_EQ(valueInt(db.scalar(triggers)), 0);
        for (const char* table : {"Bookinfo", "Readerinfo"}) {
            const std::string t = table;
            db.exec("insert into " + t + " (Code, Name) values ('F1', '天空之门')");
            db.exec("update " + t + " set Name = '大海之城' where Code = 'D03'");
            db.exec("update " + t + " set Code = 'E99' where Code = 'E1'");
            db.exec("delete from " + t + " where Code = 'D04'");
        }
    });
    EXPECT_EQ(valueInt(db.scalar(triggers)), 6);
    expectIndexesInStep();
    expectSearchesAsTheScan("filled without the triggers");
    EXPECT_EQ(codesOf(SearchBooks(db, "天空之")), (Codes{"F1"}));
    tx.commit();
    db.exec("insert into Readerinfo (Code, Name) values ('F2', '天空之路')");
    EXPECT_EQ(codesOf(SearchReaders(db, "天空之")), (Codes{"F1", "F2"}));
    expectIndexesInStep();
}

// The index is what a search of three characters or more reads, and a compaction rebuilds it from
// the tables (it also gives one to a database made before it); shorter texts never read it.
TEST_F(SearchIndexTest, CompactionRebuildsTheIndex) {
    db.execScript("insert into BookSearch (BookSearch) values ('delete-all');"
                  " insert into ReaderSearch (ReaderSearch) values ('delete-all');");
    EXPECT_EQ(codesOf(SearchBooks(db, "天空之")), Codes{});
    EXPECT_EQ(codesOf(SearchReaders(db, "天空之")), Codes{});
    EXPECT_EQ(codesOf(SearchBooks(db, "天空")), (Codes{"D03", "D04", "D06"}));
    EXPECT_EQ(codesOf(SearchReaders(db, "ab")), (Codes{"ABC01", "abx02", "XYZABC"}));

    auto repaired = RepairDatabase(db, dbPath());
    ASSERT_TRUE(repaired) << repaired.error().display();
    expectIndexesInStep();
    expectSearchesAsTheScan("compacted");

    dropIndexes();
    db.exec("delete from Bookinfo where Code = 'D03'");
    repaired = RepairDatabase(db, dbPath());
    ASSERT_TRUE(repaired) << repaired.error().display();
    ASSERT_TRUE(db.hasTable("BookSearch"));
    EXPECT_EQ(codesOf(SearchBooks(db, "天空之")), (Codes{"D04"}));
    expectIndexesInStep();
}

} // namespace
} // namespace shop::test
