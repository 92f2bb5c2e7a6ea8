/*
 * Tests BuildWhere, which turns a Condition built by chained calls into a WhereClause. Its where()
 * or andAlso() text holds placeholders, and its params carry the typed values. The fixture fills a
 * small Disc table in a temporary file, and rows() runs each clause against it and returns the
 * matching codes. The case table covers trimming, case rules that follow each column's collation,
 * literal wildcards, dates, numbers, yes/no flags and place-dependent terms. The second test
 * checks that column names must belong to the table or to the caller's list, and must be plain.
 */
#include "TestDb.h"

#include "data/Conditions.h"
#include "data/Dataset.h"
#include "data/Error.h"

#include <algorithm>
#include <string>
#include <vector>

namespace shop::test {
namespace {

using Codes = std::vector<std::string>;

// A small table with the shapes the condition dialogs meet: a case-free code and category, a
// case-keeping name, a quantity, a 'yyyy-mm-dd' date, a yes/no flag and three telephones.
class ConditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Members are destroyed in reverse order, so db closes before dir removes the temporary
        // folder.
        db.create(dir.file("conditions.db"));
        // The rows are picked for edge cases: codes differing only in case (AB01 and ab02), names
        // holding %, _, a backslash and an apostrophe, a negative quantity, a null date, and Back
        // values of -1, 0, 1 and null.
        db.execScript("create table Disc (Code text collate nocase primary key, Name text,"
                      " Sort text collate nocase, Qty integer, Day text, Back integer,"
                      " Tel1 text, Tel2 text, Tel3 text);"
                      "insert into Disc values"
                      " ('AB01', '天空之城', '动作', 3, '2024-01-01', -1, '010-1', null, null),"
                      " ('ab02', '英雄', '动作片', 0, '2024-01-31', 0, null, '13900001', null),"
                      " ('C03', '100%纯', '爱情', 5, '2024-02-01', null, null, null, '13900002'),"
                      " ('D04', 'it''s', 'Action', -1, '2023-12-31', 1, null, null, null),"
                      " ('E05', 'a_b', 'action', 10, '2024-01-15', 0, '02139', null, null),"
                      " ('F06', 'a\\b', '科幻', 2, '2024-01-20', -1, null, null, null),"
                      " ('G07', 'axb 100纯', '科幻', 2, '2024-03-01', 0, null, null, null),"
                      " ('H08', 'ab Hello', '科幻', 1, null, 0, null, null, null);");
    }

    Codes rows(const Condition& cond) {
        const WhereClause where = BuildWhere(db, "Disc", cond);
        // where() is appended straight before the order by, and the typed values travel only in
        // params.
        Dataset ds = db.query("select Code from Disc" + where.where() + " order by Code", where.params);
        Codes out;
        for (ds.first(); !ds.eof(); ds.next()) {
            out.push_back(ds.field("Code").asText());
        }
        return out;
    }

    TempDir dir;
    Connection db;
};

TEST_F(ConditionsTest, SelectsTheRowsEachConditionDescribes) {
    const std::vector<std::string> tels{"Tel1", "Tel2", "Tel3"};
    struct Case {
        const char* what;
        Condition cond;
        Codes expected;
    };
    const Codes all{"AB01", "ab02", "C03", "D04", "E05", "F06", "G07", "H08"};
    // A blank or whitespace-only value adds no term. yesNo(true) matches any nonzero flag, both -1
    // and 1, while yesNo(false) also takes null, and between includes both ends. firstOrFollowing
    // uses its first operator when no non-blank term comes before it and its second otherwise.
    // After a blank Code term, 动作 contains-matches both 动作 and 动作片. After Code containing 'a', it
    // must equal 动作, which leaves only AB01.
    const std::vector<Case> cases{
        {"empty: every row", Condition(), all},
        {"blank text: every row", Condition().contains("Code", "  ").equals("Name", "　"), all},
        {"code contains, any case", Condition().contains("Code", "ab"), {"AB01", "ab02"}},
        {"code starts with", Condition().startsWith("Code", "a"), {"AB01", "ab02"}},
        {"starts with is not contains", Condition().startsWith("Code", "B"), {}},
        {"code equals, any case", Condition().equals("Code", "AB02"), {"ab02"}},
        {"case-free category", Condition().equals("Sort", "ACTION"), {"D04", "E05"}},
        {"name equality keeps case", Condition().equals("Name", "ab hello"), {}},
        {"name containment ignores case", Condition().contains("Name", "HELLO"), {"H08"}},
        {"% is literal", Condition().contains("Name", "100%纯"), {"C03"}},
        {"_ is literal", Condition().contains("Name", "a_b"), {"E05"}},
        {"\\ is literal", Condition().contains("Name", "a\\b"), {"F06"}},
        {"lone wildcards", Condition().contains("Name", "%"), {"C03"}},
        {"lone underscore", Condition().contains("Name", "_"), {"E05"}},
        {"lone backslash", Condition().startsWith("Name", "a\\"), {"F06"}},
        {"apostrophe contained", Condition().contains("Name", "'"), {"D04"}},
        {"apostrophe equal", Condition().equals("Name", "it's"), {"D04"}},
        {"quotes stay inside the value", Condition().equals("Code", "x' or '1'='1"), {}},
        {"Chinese, trimmed", Condition().contains("Name", " 天空 "), {"AB01"}},
        {"Chinese in two rows", Condition().contains("Name", "纯"), {"C03", "G07"}},
        {"Chinese equal", Condition().equals("Name", "英雄"), {"ab02"}},
        {"any telephone", Condition().anyContains(tels, "139"), {"C03", "E05", "ab02"}},
        {"any telephone and a name", Condition().contains("Name", "英").anyContains(tels, "139"), {"ab02"}},
        {"dates inclusive at both ends",
         Condition().between("Day", Date(2024, 1, 1), Date(2024, 1, 31)),
         {"AB01", "E05", "F06", "ab02"}},
        {"date from", Condition().atLeast("Day", Date(2024, 2, 1)), {"C03", "G07"}},
        {"date to", Condition().atMost("Day", Date(2023, 12, 31)), {"D04"}},
        {"numbers compare as numbers", Condition().atLeast("Qty", 3), {"AB01", "C03", "E05"}},
        {"quantity at least 0 leaves out negative stock",
         Condition().atLeast("Qty", 0),
         {"AB01", "C03", "E05", "F06", "G07", "H08", "ab02"}},
        {"at most", Condition().atMost("Qty", 0), {"D04", "ab02"}},
        {"equal number", Condition().equalsNumber("Qty", 2), {"F06", "G07"}},
        {"yes", Condition().yesNo("Back", true), {"AB01", "D04", "F06"}},
        {"no, empty counts as no", Condition().yesNo("Back", false), {"C03", "E05", "G07", "H08", "ab02"}},
        {"terms joined by and", Condition().contains("Name", "a").atLeast("Qty", 2), {"E05", "F06", "G07"}},
        {"category first: contained",
         Condition().contains("Code", "").firstOrFollowing("Sort", Op::Contains, Op::Equals, "动作"),
         {"AB01", "ab02"}},
        {"category following: equal",
         Condition().contains("Code", "a").firstOrFollowing("Sort", Op::Contains, Op::Equals, "动作"),
         {"AB01"}},
        {"a blank place-dependent term adds nothing",
         Condition().firstOrFollowing("Sort", Op::Contains, Op::Equals, " ").contains("Name", "英"),
         {"ab02"}},
    };
    for (const Case& c : cases) {
        Codes got = rows(c.cond);
        Codes want = c.expected;
        // Both sides are sorted because the order by uses the nocase collation while the expected
        // lists, like the telephone case, are written in another order; only the set of rows is
        // compared.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST_F(ConditionsTest, ColumnsMustBeKnownPlainNames) {
    const Condition code = Condition().equals("Code", "AB01");
    // Aliased columns of a join, named by the calling code.
    const WhereClause aliased = BuildWhere(Condition().equals("d.Code", "ab01"), {"d.Code"});
    Dataset ds = db.query("select d.Code from Disc d join Disc e on e.Code = d.Code" + aliased.where(),
                          aliased.params);
    EXPECT_EQ(ds.recordCount(), 1);

    // Narrowing a statement's own where.
    const WhereClause narrow = BuildWhere(db, "Disc", Condition().contains("Name", "纯"));
    // The statement's own placeholder comes first, so its parameter goes ahead of the clause's.
    // Only C03 has a Qty over 4 and 纯 in its name, since G07 has Qty 2.
    std::vector<Param> params{Param(4)};
    params.insert(params.end(), narrow.params.begin(), narrow.params.end());
    Dataset both = db.query("select Code from Disc where Qty > ?" + narrow.andAlso(), params);
    EXPECT_EQ(both.recordCount(), 1);
    EXPECT_EQ(BuildWhere(db, "Disc", Condition()).andAlso(), "");

    // Unknown columns and tables raise DbError. So do listed names that are not plain identifiers,
    // such as one with spaces or a trailing semicolon.
    EXPECT_THROW(BuildWhere(db, "Disc", Condition().equals("Nope", "1")), DbError);
    EXPECT_THROW(BuildWhere(db, "NoSuchTable", code), DbError);
    EXPECT_THROW(BuildWhere(Condition().equals("Code or 1=1", "x"), {"Code or 1=1"}), DbError);
    EXPECT_THROW(BuildWhere(Condition().anyContains({"Tel1", "Tel2;"}, "1"), {"Tel1", "Tel2;"}), DbError);
    // An empty condition needs no column check, so even a missing table gives an empty clause
    // without an error.
    EXPECT_TRUE(BuildWhere(db, "NoSuchTable", Condition()).empty());
}

// The same shapes on the real catalogue: its category and code columns ignore case as declared.
class ConditionsOnCatalogueTest : public DbTest {};

TEST_F(ConditionsOnCatalogueTest, DiscFilterOnTheCatalogue) {
    // X1 and x2 differ only in case and dvd-9 shares the prefix, so containment and nocase
    // equality pick different sets; Y3's negative stock falls out through atLeast 0.
    db.exec("insert into Bookinfo (Code, Name, SortCodes, Quantity) values"
            " ('X1', '甲', 'DVD', 1), ('x2', '乙', 'dvd-9', 0), ('Y3', '丙', 'VCD', -2)");
    auto codes = [&](const Condition& cond) {
        const WhereClause w = BuildWhere(db, "Bookinfo", cond);
        Dataset ds = db.query("select Code from Bookinfo" + w.where() + " order by Code", w.params);
        Codes out;
        for (ds.first(); !ds.eof(); ds.next()) {
            out.push_back(ds.field("Code").asText());
        }
        return out;
    };
    // Only the sub-category typed (the quantity box left at 0): containment.
    EXPECT_EQ(codes(Condition()
                        .contains("Code", "")
                        .firstOrFollowing("SortCodes", Op::Contains, Op::Equals, "dvd")
                        .atLeast("Quantity", 0)),
              (Codes{"X1", "x2"}));
    // With a code typed before it: exact, case aside.
    EXPECT_EQ(codes(Condition()
                        .contains("Code", "x")
                        .firstOrFollowing("SortCodes", Op::Contains, Op::Equals, "dvd")
                        .atLeast("Quantity", 0)),
              (Codes{"X1"}));
    // Nothing typed and the quantity box cleared: every disc.
    EXPECT_EQ(codes(Condition()), (Codes{"X1", "x2", "Y3"}));
}

} // namespace
} // namespace shop::test
