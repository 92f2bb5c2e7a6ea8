#include "TestDb.h"

#include "data/Dataset.h"
#include "data/Error.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace shop::test {
namespace {

class DatasetTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db.exec("insert into Bookinfo (Code, Name, Quantity, OutPrice) values"
                " ('AB01', '天空之城', 3, 25.5), ('ab02', '英雄', 0, 30), ('C003', '天龙八部', 5, 12),"
                " ('D004', 'abc', 1, 8)");
    }
    Dataset books() { return db.query("select * from Bookinfo order by Code"); }
    std::vector<std::string> codes(Dataset& ds) {
        std::vector<std::string> out;
        for (ds.first(); !ds.eof(); ds.next()) {
            out.push_back(ds.field("code").asText());
        }
        return out;
    }
};

TEST_F(DatasetTest, NavigatesAndReadsFields) {
    Dataset ds = books();
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_FALSE(ds.isEmpty());
    EXPECT_EQ(ds.field("NAME").asText(), "天空之城"); // field names ignore case
    EXPECT_EQ(ds.field("OutPrice").asMoney().toString(), "25.50");
    EXPECT_EQ(ds.field("Quantity").asInt(), 3);
    ds.last();
    EXPECT_EQ(ds.field("Code").asText(), "D004");
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_THROW(ds.field("Code"), DbError);
    EXPECT_THROW(books().field("NoSuchField"), DbError);

    Dataset none = db.query("select * from Bookinfo where Code = ?", {"nothing"});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.eof());
    EXPECT_EQ(none.recordCount(), 0);
}

TEST_F(DatasetTest, LocateSortAndFilter) {
    Dataset ds = books();
    EXPECT_TRUE(ds.locate("Code", "AB02")); // case-insensitive exact
    EXPECT_EQ(ds.field("Name").asText(), "英雄");
    EXPECT_FALSE(ds.locate("Code", "AB"));        // not without partial
    EXPECT_EQ(ds.field("Name").asText(), "英雄"); // position kept
    EXPECT_TRUE(ds.locate("Code", "c0", true, true));
    EXPECT_EQ(ds.field("Code").asText(), "C003");
    EXPECT_FALSE(ds.locate("Code", "ab01", false, false)); // case-sensitive when asked

    ds.sort("Quantity", false);
    EXPECT_EQ(codes(ds), (std::vector<std::string>{"C003", "AB01", "D004", "ab02"}));
    ds.setFilter("Code", "ab", Match::Prefix);
    EXPECT_EQ(codes(ds), (std::vector<std::string>{"AB01", "ab02"})); // sort kept under the filter
    ds.setFilter("Name", "天", Match::Contains);
    EXPECT_EQ(ds.recordCount(), 2);
    ds.clearFilter();
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST_F(DatasetTest, PendingEditsAreWrittenInOneGoInsideTheCallersTransaction) {
    Dataset ds = books();
    ASSERT_TRUE(ds.locate("Code", "C003"));
    ds.setField("Name", "天龙八部(新版)"); // starts the edit
    ds.setField("OutPrice", *Money::parse("13.25"));
    ds.post();
    ASSERT_TRUE(ds.locate("Code", "D004"));
    ds.remove();
    ds.append();
    ds.setField("Code", "E005");
    ds.setField("Name", "新碟");
    ds.post();
    ds.append(); // appended and dropped again: never written
    ds.setField("Code", "F006");
    ds.post();
    ds.remove();
    EXPECT_TRUE(ds.hasPendingChanges());
    // Nothing reaches the table before the write-back.
    EXPECT_EQ(valueText(db.scalar("select Name from Bookinfo where Code = 'C003'")), "天龙八部");

    // A failed write-back (an insert that breaks the key) leaves nothing behind.
    {
        Dataset clash = books();
        clash.append();
        clash.setField("Code", "E005");
        clash.post();
        Transaction tx(db);
        ds.applyUpdates(tx, "Bookinfo", {"Code"});
        EXPECT_THROW(clash.applyUpdates(tx, "Bookinfo", {"Code"}), DbError);
    } // rolled back
    EXPECT_EQ(valueText(db.scalar("select Name from Bookinfo where Code = 'C003'")), "天龙八部");
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Bookinfo")), 4);
    EXPECT_TRUE(ds.hasPendingChanges()); // still pending after the rollback

    {
        Transaction tx(db);
        ds.applyUpdates(tx, "Bookinfo", {"Code"});
        tx.commit();
    }
    ds.commitUpdates();
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_EQ(valueText(db.scalar("select Name from Bookinfo where Code = 'C003'")), "天龙八部(新版)");
    EXPECT_EQ(valueText(db.scalar("select OutPrice from Bookinfo where Code = 'C003'")), "13.25");
    EXPECT_TRUE(valueIsNull(db.scalar("select 1 from Bookinfo where Code in ('D004', 'F006')")));
    // The new row got the table's defaults for what it did not set.
    EXPECT_EQ(valueInt(db.scalar("select Quantity from Bookinfo where Code = 'E005'")), 0);
    EXPECT_EQ(codes(ds), (std::vector<std::string>{"AB01", "ab02", "C003", "E005"}));

    // Write-back needs the caller's transaction.
    ds.first();
    ds.setField("Name", "x");
    ds.post();
    Connection other;
    other.open(dbPath());
    Transaction foreign(other);
    EXPECT_THROW(ds.applyUpdates(foreign, "Bookinfo", {"Code"}), DbError);
}

TEST_F(DatasetTest, DeletingTheLastRowLeavesTheNewLastRowCurrent) {
    Dataset ds = books();
    ds.last();
    ds.remove();
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.field("Code").asText(), "C003");
    EXPECT_EQ(ds.recordCount(), 3);
    ds.first();
    ds.remove();
    EXPECT_EQ(ds.field("Code").asText(), "ab02"); // the row after it
}

TEST_F(DatasetTest, CancelAndRequeryDropPendingChanges) {
    Dataset ds = books();
    ds.edit();
    ds.setField("Name", "改");
    ds.cancel();
    EXPECT_EQ(ds.field("Name").asText(), "天空之城");
    ds.setField("Name", "改");
    ds.post();
    ds.next();
    ds.remove();
    ds.cancelUpdates();
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_EQ(ds.recordCount(), 4);
    ds.first();
    EXPECT_EQ(ds.field("Name").asText(), "天空之城");

    db.exec("insert into Bookinfo (Code, Name) values ('Z9', '新')");
    ds.moveTo(2);
    ds.requery();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.recNo(), 2);
}

TEST_F(DatasetTest, RowsOfATableWithoutKeyAreWrittenByRowid) {
    db.exec("insert into DetailBorrow (Billno, Code, Quantity) values ('ZJ060305001', 'AB01', 1), "
            "('ZJ060305001', 'C003', 1)");
    Dataset lines =
        db.query("select rowid, * from DetailBorrow where Billno = ? and not IsBack", {"ZJ060305001"});
    ASSERT_EQ(lines.recordCount(), 2);
    lines.setField("IsBack", true);
    lines.post();
    Transaction tx(db);
    lines.applyUpdates(tx, "DetailBorrow", {"rowid"});
    tx.commit();
    lines.commitUpdates();
    EXPECT_EQ(valueInt(db.scalar("select count(*) from DetailBorrow where IsBack = -1")), 1);
    EXPECT_EQ(valueText(db.scalar("select Code from DetailBorrow where not IsBack")), "C003");
}

TEST_F(DatasetTest, EditsStayWithTheirRowWhateverTheCursorDoes) {
    Dataset ds = books();
    ds.setField("Name", "改A"); // row AB01
    ds.next();                  // moving posts the edit to AB01, not to ab02
    EXPECT_EQ(ds.field("Name").asText(), "英雄");
    ds.last();
    ds.setField("Name", "改D");
    ds.sort("Code", false); // sorting posts it too
    ds.append();
    ds.setField("Code", "E9");
    ds.setFilter("Code", "ab", Match::Prefix);                        // and the append
    EXPECT_EQ(codes(ds), (std::vector<std::string>{"ab02", "AB01"})); // letters sort without case
    Transaction tx(db);
    ds.applyUpdates(tx, "Bookinfo", {"Code"});
    tx.commit();
    EXPECT_EQ(valueText(db.scalar("select Name from Bookinfo where Code = 'AB01'")), "改A");
    EXPECT_EQ(valueText(db.scalar("select Name from Bookinfo where Code = 'ab02'")), "英雄");
    EXPECT_EQ(valueText(db.scalar("select Name from Bookinfo where Code = 'D004'")), "改D");
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Bookinfo where Code = 'E9'")), 1);
}

TEST_F(DatasetTest, WriteBackRefusesWhatItCannotPinToOneRow) {
    db.exec("insert into BookRemark (Code, Remarks) values (null, 'r1'), (null, 'r2'), ('X', 'r3')");
    struct Case {
        const char* what;
        std::function<void(Dataset&)> change;
    };
    const Case cases[] = {
        {"edit a row whose key is null",
         [](Dataset& ds) {
             ds.setField("Remarks", "changed");
             ds.post();
         }},
        {"delete a row whose key is null", [](Dataset& ds) { ds.remove(); }},
        {"edit a row renamed meanwhile",
         [this](Dataset& ds) {
             ds.last();
             ds.setField("Remarks", "changed");
             ds.post();
             db.exec("update BookRemark set Code = 'Y' where Code = 'X'");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dataset ds = db.query("select Code, Remarks from BookRemark order by Remarks");
        c.change(ds);
        {
            Transaction tx(db);
            EXPECT_THROW(ds.applyUpdates(tx, "BookRemark", {"Code"}), DbError);
        }
        EXPECT_EQ(valueInt(db.scalar("select count(*) from BookRemark")), 3);
        EXPECT_EQ(valueInt(db.scalar("select count(*) from BookRemark where Remarks = 'changed'")), 0);
        db.exec("update BookRemark set Code = 'X' where Code = 'Y'");
    }
}

TEST_F(DatasetTest, InsertedRowsLearnTheirStoredKeyAndDefaults) {
    Dataset ds = db.query("select * from TableStructure where TableCode = 'Nothing'");
    ds.append();
    ds.setField("TableCode", "Test");
    ds.setField("ColumnsCode", "Code");
    ds.setField("ColumnsName", ""); // an empty text as the first one stored
    ds.post();
    {
        Transaction tx(db);
        ds.applyUpdates(tx, "TableStructure", {"Id"});
        tx.commit();
    }
    ds.commitUpdates();
    EXPECT_FALSE(ds.field("Id").isNull());
    EXPECT_EQ(ds.field("ColumnsLength").asInt(), 64); // the column's default
    EXPECT_EQ(ds.field("ColumnsName").asText(), "");
    ds.setField("ColumnsName", "编号");
    ds.post();
    {
        Transaction tx(db);
        ds.applyUpdates(tx, "TableStructure", {"Id"});
        tx.commit();
    }
    ds.commitUpdates();
    EXPECT_EQ(
        valueText(db.scalar("select ColumnsName from TableStructure where Id = ?", {ds.field("Id").asInt()})),
        "编号");
    // A key freed by one change can be taken by the next (deletes are written first).
    Dataset books = db.query("select * from Bookinfo order by Code");
    ASSERT_TRUE(books.locate("Code", "C003"));
    books.remove();
    ASSERT_TRUE(books.locate("Code", "D004"));
    books.setField("Code", "C003");
    books.post();
    Transaction tx(db);
    books.applyUpdates(tx, "Bookinfo", {"Code"});
    tx.commit();
    EXPECT_EQ(valueText(db.scalar("select Name from Bookinfo where Code = 'C003'")), "abc");
}

TEST_F(DatasetTest, AFailedRequeryKeepsTheRowsItHad) {
    db.exec("update Bookinfo set Remarks = '{}'");
    Dataset ds = db.query("select Code, json(Remarks) as J from Bookinfo order by Code");
    ds.last();
    db.exec("update Bookinfo set Remarks = '{bad' where Code = 'D004'");
    EXPECT_THROW(ds.requery(), DbError);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.field("Code").asText(), "D004");
    Dataset moved = std::move(ds);
    EXPECT_EQ(moved.recordCount(), 4);
    EXPECT_FALSE(ds.isOpen()); // NOLINT: a moved-from dataset is closed, not half-alive
}

// Texts of up to 8 bytes lie in the cell itself, longer ones aside: across that boundary (and
// through an edit that moves a text from one side to the other and back) every text reads back,
// sorts and filters as stored.
TEST_F(DatasetTest, TextsEitherSideOfTheInlineLengthReadBackSortAndFilterAsStored) {
    const std::vector<std::string> names = {"",           "a",        "Abcdefg",   "abcdefgH",
                                            "ABCDEFGHi",  "天",       "天空",      "天空之",
                                            "abcdefgh天", "Abcdefgh", "abcdefghi", "天空之城"};
    for (size_t i = 0; i < names.size(); ++i) {
        db.exec("insert into Bookinfo (Code, Name) values (?, ?)", {"T" + std::to_string(100 + i), names[i]});
    }
    const std::string sql = "select Code, Name from Bookinfo where Code like 'T%' order by Code";
    Dataset ds = db.query(sql);
    ASSERT_EQ(ds.recordCount(), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ds.fieldAt(int(i), 1).asText(), names[i]);
    }

    std::vector<size_t> byName(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        byName[i] = i;
    }
    std::stable_sort(byName.begin(), byName.end(),
                     [&](size_t a, size_t b) { return foldCase(names[a]) < foldCase(names[b]); });
    std::vector<std::string> expected;
    for (size_t i : byName) {
        expected.push_back("T" + std::to_string(100 + i));
    }
    ds.sort("Name");
    EXPECT_EQ(codes(ds), expected);
    ds.setFilter("Name", "BCDEFGH", Match::Contains);
    EXPECT_EQ(codes(ds), (std::vector<std::string>{"T103", "T109", "T104", "T110", "T108"}));
    ds.setFilter("Name", "天空", Match::Prefix);
    EXPECT_EQ(codes(ds), (std::vector<std::string>{"T106", "T107", "T111"}));

    // Short to long and long to short, then both dropped again.
    ds.clearFilter();
    ASSERT_TRUE(ds.locate("Code", "T101"));
    ds.setField("Name", "a long name 长名称");
    ds.post();
    ASSERT_TRUE(ds.locate("Code", "T111"));
    ds.setField("Name", "短");
    ds.post();
    ASSERT_TRUE(ds.locate("Code", "T101"));
    EXPECT_EQ(ds.field("Name").asText(), "a long name 长名称");
    ASSERT_TRUE(ds.locate("Code", "T111"));
    EXPECT_EQ(ds.field("Name").asText(), "短");
    ds.cancelUpdates();
    ds.sort("Code");
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ds.fieldAt(int(i), 1).asText(), names[i]);
    }
}

// Every kind of cell the storage tells apart, at each of its edges: a text of up to 8 bytes lies in
// the cell, one of up to 62 bytes has its length in the cell, a longer one has it beside the text.
// Each value reads back as stored when fetched, appended as a further page, edited into another
// kind and cancelled, sorted, inserted, written back and fetched again.
TEST_F(DatasetTest, EveryKindOfCellKeepsItsValueAcrossTheStorageEdges) {
    auto repeat = [](std::string_view unit, size_t times, std::string_view tail = {}) {
        std::string out;
        for (size_t i = 0; i < times; ++i) {
            out += unit;
        }
        return Value(out + std::string(tail));
    };
    const std::vector<Value> cases = {
        Value(),
        repeat("", 0),
        repeat("a", 1),
        repeat("a", 7),
        repeat("a", 8),
        repeat("a", 9),
        repeat("a", 62),
        repeat("a", 63),
        repeat("a", 64),
        repeat("ab", 35000),
        repeat("天", 2),
        repeat("天", 2, "ab"),
        repeat("天", 3),
        repeat("天", 20, "ab"),
        repeat("天", 21),
        repeat("天", 22),
        Value(int64_t(0)),
        Value(int64_t(-1)),
        Value(int64_t(1) << 40),
        Value(-(int64_t(1) << 40)),
        Value(INT64_MAX),
        Value(INT64_MIN),
        Value(0.5),
        Value(-2.25),
        Value(1e300),
        Value(-1e-300),
    };
    const size_t n = cases.size();
    auto describe = [](const Value& v) {
        const std::string text = valueText(v);
        return "kind " + std::to_string(v.index()) + ", " + std::to_string(text.size()) +
               " bytes: " + text.substr(0, 20);
    };
    auto expectColumn = [&](const Dataset& ds, const std::vector<Value>& expected) {
        ASSERT_EQ(ds.recordCount(), int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const Value got = ds.fieldAt(int(i), 1).value();
            EXPECT_TRUE(got == expected[i])
                << "row " << i << ": " << describe(got) << " instead of " << describe(expected[i]);
        }
    };
    auto twice = [](std::vector<Value> v) {
        const size_t size = v.size();
        for (size_t i = 0; i < size; ++i) {
            v.push_back(v[i]);
        }
        return v;
    };
    db.exec("create table Cells (k integer primary key, v)");
    for (size_t i = 0; i < n; ++i) {
        db.exec("insert into Cells (k, v) values (?, ?)", {int(i), Param(cases[i])});
    }
    const std::string all = "select k, v from Cells order by k";
    Dataset ds = db.query(all);
    expectColumn(ds, cases);
    EXPECT_EQ(ds.appendRows("select k + 1000, v from Cells order by k", {}), int(n));
    expectColumn(ds, twice(cases));

    // Every value of the first half edited into the next case's kind and length, the last into the first.
    std::vector<Value> shifted = twice(cases);
    for (size_t i = 0; i < n; ++i) {
        shifted[i] = cases[(i + 1) % n];
        ds.moveTo(int(i));
        ds.setField("v", Param(shifted[i]));
        ds.post();
    }
    expectColumn(ds, shifted);
    ds.cancelUpdates();
    expectColumn(ds, twice(cases));

    // Sorted by the cells themselves: the texts are all lower case, so the plain order of the values.
    std::vector<Value> sorted = twice(cases);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Value& a, const Value& b) { return compareValues(a, b) < 0; });
    ds.sort("v");
    expectColumn(ds, sorted);
    ds.sort("v", false);
    std::ranges::reverse(sorted);
    for (size_t i = 0; i < sorted.size(); ++i) {
        ds.moveTo(int(i));
        EXPECT_EQ(compareValues(ds.field("v").value(), sorted[i]), 0) << "row " << i;
    }
    ds.sort("k");

    // Inserted after the edits again, then all of it written back and fetched afresh.
    ds = db.query(all);
    for (size_t i = 0; i < n; ++i) {
        ds.moveTo(int(i));
        ds.setField("v", Param(shifted[i]));
        ds.post();
    }
    for (size_t i = 0; i < n; ++i) {
        ds.append();
        ds.setField("k", int(2000 + i));
        ds.setField("v", Param(cases[i]));
        ds.post();
    }
    std::vector<Value> written(shifted.begin(), shifted.begin() + ptrdiff_t(n));
    written.insert(written.end(), cases.begin(), cases.end());
    expectColumn(ds, written);
    {
        Transaction tx(db);
        ds.applyUpdates(tx, "Cells", {"k"});
        tx.commit();
    }
    ds.commitUpdates();
    expectColumn(ds, written);
    ds.requery();
    expectColumn(ds, written);
}

// A list shown in its fetch order keeps no list of its rows until a row leaves that run: whichever
// way it holds them, it shows the same rows through filters that narrow as the operator types,
// deletes, appends and a write-back.
TEST_F(DatasetTest, AListInFetchOrderShowsItsRowsThroughFiltersDeletesAndAppends) {
    using Codes = std::vector<std::string>;
    Dataset ds = books(); // AB01, ab02, C003, D004
    struct Step {
        const char* what;
        std::function<void()> run;
        Codes shown;
    };
    const Step steps[] = {
        {"sorted as fetched", [&] { ds.sort("Code"); }, {"AB01", "ab02", "C003", "D004"}},
        {"a filter every row passes",
         [&] { ds.setFilter("Code", "0", Match::Contains); },
         {"AB01", "ab02", "C003", "D004"}},
        {"narrowed, the first rows left out",
         [&] { ds.setFilter("Code", "00", Match::Contains); },
         {"C003", "D004"}},
        {"narrowed again", [&] { ds.setFilter("Code", "003", Match::Contains); }, {"C003"}},
        {"the first rows only", [&] { ds.setFilter("Code", "a", Match::Prefix); }, {"AB01", "ab02"}},
        {"narrowed, every row left passes",
         [&] { ds.setFilter("Code", "ab", Match::Prefix); },
         {"AB01", "ab02"}},
        {"narrowed, the last row left out", [&] { ds.setFilter("Code", "ab01", Match::Prefix); }, {"AB01"}},
        {"cleared", [&] { ds.clearFilter(); }, {"AB01", "ab02", "C003", "D004"}},
        {"a row appended",
         [&] {
             ds.append();
             ds.setField("Code", "E005");
             ds.post();
         },
         {"AB01", "ab02", "C003", "D004", "E005"}},
        {"a row in the middle deleted",
         [&] {
             ASSERT_TRUE(ds.locate("Code", "ab02"));
             ds.remove();
             EXPECT_EQ(ds.field("Code").asText(), "C003");
         },
         {"AB01", "C003", "D004", "E005"}},
        {"another appended",
         [&] {
             ds.append();
             ds.setField("Code", "F006");
             ds.post();
         },
         {"AB01", "C003", "D004", "E005", "F006"}},
        {"written back",
         [&] {
             Transaction tx(db);
             ds.applyUpdates(tx, "Bookinfo", {"Code"});
             tx.commit();
             ds.commitUpdates();
         },
         {"AB01", "C003", "D004", "E005", "F006"}},
        {"a filter after the write-back",
         [&] { ds.setFilter("Code", "0", Match::Contains); },
         {"AB01", "C003", "D004", "E005", "F006"}},
        {"the last row deleted",
         [&] {
             ds.last();
             ds.remove();
         },
         {"AB01", "C003", "D004", "E005"}},
        {"cancelled", [&] { ds.cancelUpdates(); }, {"AB01", "C003", "D004", "E005", "F006"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(codes(ds), step.shown);
        EXPECT_EQ(ds.recordCount(), int(step.shown.size()));
        for (size_t i = 0; i < step.shown.size(); ++i) {
            EXPECT_EQ(ds.fieldAt(int(i), ds.fieldIndex("Code")).asText(), step.shown[i]);
        }
    }
    EXPECT_EQ(codesOf(db.query("select Code from Bookinfo order by Code")),
              (Codes{"AB01", "C003", "D004", "E005", "F006"}));
}

// A list large enough to be sorted through buckets of its texts' first bytes sorts as a plain
// stable sort does, either way round: letters without case, empty and one-byte texts, Chinese, and
// names alike in their first 16 bytes.
TEST_F(DatasetTest, ALargeListSortsByNameAsAPlainStableSort) {
    Dataset ds = db.query("with recursive n(i) as (select 0 union all select i + 1 from n where i < 69999)"
                          " select printf('K%06d', i) as Code,"
                          " case i % 6 when 0 then 'Ab' || (i * 7919 % 997) when 1 then 'aB' || (i * 31 % 89)"
                          " when 2 then '天空之城第' || (i % 50) || '集' when 3 then '' when 4 then 'z'"
                          " else 'ABCDEFGHIJKLMNOPqr' || (i % 3) end as Name from n");
    ASSERT_EQ(ds.recordCount(), 70000);
    std::vector<std::pair<std::string, std::string>> rows; // folded name, code
    for (int i = 0; i < ds.recordCount(); ++i) {
        rows.emplace_back(foldCase(ds.fieldAt(i, 1).asText()), ds.fieldAt(i, 0).asText());
    }
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        std::vector<std::pair<std::string, std::string>> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            return ascending ? a.first < b.first : b.first < a.first;
        });
        ds.sort("Name", ascending);
        std::vector<std::string> want;
        for (const auto& r : expected) {
            want.push_back(r.second);
        }
        EXPECT_EQ(codes(ds), want);
    }
}

// A list of 3000 rows, fetched out of code order, names with many equals and mixed case: enough
// rows to cross the storage's chunk boundaries.
class LargeDatasetTest : public DbTest {
protected:
    static constexpr int Rows = 3000;
    static std::string codeOf(int i) {
        char code[16];
        std::snprintf(code, sizeof code, "c%04d", (i * 37) % Rows);
        return code;
    }
    static std::string nameOf(int i) {
        // Beyond 16 bytes too: names alike in their first 16 bytes, one of them all of another.
        static const char* names[] = {"Ab",
                                      "aB",
                                      "ab c",
                                      "天空",
                                      "天",
                                      "Zed",
                                      "b",
                                      "天空之城第12集",
                                      "天空之城第2集",
                                      "天空之城第1集",
                                      "abcdefghijklmnopQ",
                                      "ABCDEFGHIJKLMNOPq",
                                      "abcdefghijklmnop"};
        return names[i % 13];
    }
    void SetUp() override {
        DbTest::SetUp();
        Transaction tx(db);
        for (int i = 0; i < Rows; ++i) {
            db.exec("insert into Bookinfo (Code, Name, Quantity) values (?, ?, ?)",
                    {codeOf(i), nameOf(i), i % 5});
        }
        tx.commit();
    }
    static std::vector<std::string> codes(Dataset& ds) {
        std::vector<std::string> out;
        for (ds.first(); !ds.eof(); ds.next()) {
            out.push_back(ds.field("Code").asText());
        }
        return out;
    }
    // The codes a stable sort of the table's rows (in rowid order) and a plain filter give.
    std::vector<std::string> plain(const std::string& sortField, bool ascending,
                                   const std::string& filterField, const std::string& text, Match how) {
        struct Row {
            std::string code, name;
            int64_t qty;
        };
        std::vector<Row> rows;
        Dataset fresh = db.query("select Code, Name, Quantity from Bookinfo order by rowid");
        for (fresh.first(); !fresh.eof(); fresh.next()) {
            rows.push_back({fresh.field("Code").asText(), fresh.field("Name").asText(),
                            fresh.field("Quantity").asInt()});
        }
        auto key = [&](const Row& r) -> std::string {
            if (sortField == "Quantity") {
                return std::to_string(r.qty);
            }
            return foldCase(sortField == "Code" ? r.code : r.name);
        };
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            return ascending ? key(a) < key(b) : key(b) < key(a);
        });
        std::vector<std::string> out;
        const std::string pattern = foldCase(text);
        for (const Row& r : rows) {
            const std::string value = foldCase(filterField == "Code" ? r.code : r.name);
            const bool pass =
                text.empty() || (how == Match::Prefix  ? value.starts_with(pattern)
                                 : how == Match::Exact ? value == pattern
                                                       : value.find(pattern) != std::string::npos);
            if (pass) {
                out.push_back(r.code);
            }
        }
        return out;
    }
};

// Whatever order sorts and filters come in (a picker switching modes while the operator types),
// the list shows what a stable sort of every row followed by the filter shows.
TEST_F(LargeDatasetTest, SortedAndFilteredRowsAreThoseOfAPlainSortAndFilter) {
    Dataset ds = db.query("select Code, Name, Quantity from Bookinfo order by rowid");
    ASSERT_EQ(ds.recordCount(), Rows);
    for (int i = 0; i < Rows; ++i) { // every cell read back across the chunk boundaries
        ASSERT_EQ(ds.fieldAt(i, 0).asText(), codeOf(i));
        ASSERT_EQ(ds.fieldAt(i, 1).asText(), nameOf(i));
        ASSERT_EQ(ds.fieldAt(i, 2).asInt(), i % 5);
    }

    struct Step {
        const char* sortField;
        bool ascending;
        const char* filterField;
        const char* text;
        Match how;
    };
    const std::vector<Step> steps = {
        {"Name", true, "Name", "a", Match::Contains},
        {"Name", true, "Name", "AB", Match::Contains},   // typed on: narrower
        {"Name", true, "Name", "ab c", Match::Contains}, // narrower still
        {"Name", true, "Name", "a", Match::Contains},    // deleted back: wider
        {"Code", true, "Code", "C00", Match::Prefix},    // the other mode
        {"Code", true, "Code", "c001", Match::Prefix},
        {"Code", true, "Code", "c0012", Match::Exact},
        {"Name", false, "Name", "", Match::Contains},
        {"Quantity", true, "Name", "天", Match::Contains},
        {"Name", true, "Name", "天空", Match::Contains}, // an order built before
        {"Name", false, "Name", "ghijklmnop", Match::Contains},
        {"Name", true, "Name", "", Match::Contains},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.sortField) + " / " + s.filterField + " '" + s.text + "'");
        ds.sort(s.sortField, s.ascending);
        ds.setFilter(s.filterField, s.text, s.how);
        EXPECT_EQ(codes(ds), plain(s.sortField, s.ascending, s.filterField, s.text, s.how));
    }

    // A changed name moves its row in the name order the next time the list is sorted.
    ds.clearFilter();
    ASSERT_TRUE(ds.locate("Code", "c0000"));
    ds.setField("Name", "aaa");
    ds.post();
    db.exec("update Bookinfo set Name = 'aaa' where Code = 'c0000'");
    ds.sort("Name");
    ds.setFilter("Name", "a", Match::Contains);
    EXPECT_EQ(codes(ds), plain("Name", true, "Name", "a", Match::Contains));
    EXPECT_EQ(codes(ds).front(), "c0000");
}

// A further page is added after the rows held; the sort and filter stay and take it in.
TEST_F(LargeDatasetTest, AppendedRowsJoinTheListUnderItsSortAndFilter) {
    const std::string page =
        "select Code, Name, Quantity from Bookinfo where rowid > ? and rowid <= ? order by rowid";
    Dataset ds = db.query(page, {0, 1000});
    EXPECT_EQ(ds.appendRows(page, {1000, 2000}), 1000);
    EXPECT_EQ(ds.appendRows(page, {2000, Rows}), Rows - 2000);
    const Dataset whole = db.query("select Code, Name, Quantity from Bookinfo order by rowid");
    ASSERT_EQ(ds.recordCount(), Rows);
    for (int i = 0; i < Rows; ++i) {
        ASSERT_EQ(ds.fieldAt(i, 0).asText(), whole.fieldAt(i, 0).asText());
    }

    Dataset sorted = db.query(page, {0, 1000});
    sorted.sort("Name");
    sorted.setFilter("Name", "天", Match::Contains);
    sorted.appendRows(page, {1000, Rows});
    Dataset reference = db.query("select Code, Name, Quantity from Bookinfo order by rowid");
    reference.sort("Name");
    reference.setFilter("Name", "天", Match::Contains);
    EXPECT_EQ(codes(sorted), codes(reference));

    // Another statement's columns, or a failing one, add nothing.
    EXPECT_THROW(ds.appendRows("select Code from Bookinfo", {}), DbError);
    EXPECT_THROW(ds.appendRows("select Code, Name, json('{bad') from Bookinfo", {}), DbError);
    EXPECT_EQ(ds.recordCount(), Rows);
}

// A picker builds its modes' orders on workers right after opening. Whatever happens to the rows
// before a sort asks for an order, the sort shows what a plain sort of the rows as they are then
// shows; and a dataset closed, moved or dropped while a worker runs goes quietly.
TEST_F(LargeDatasetTest, OrdersBuiltAheadAreThoseOfAPlainSortOfTheRowsAtTheSort) {
    const std::string all = "select Code, Name, Quantity from Bookinfo order by rowid";
    struct Meanwhile {
        const char* what;
        std::function<void(Dataset&)> run;
    };
    const std::vector<Meanwhile> cases = {
        {"nothing", [](Dataset&) {}},
        {"a key typed and cleared",
         [](Dataset& ds) {
             ds.setFilter("Code", "c00", Match::Prefix);
             ds.setFilter("Code", "", Match::Prefix);
         }},
        {"a name changed",
         [&](Dataset& ds) {
             ASSERT_TRUE(ds.locate("Code", "c0005"));
             ds.setField("Name", "aaa");
             ds.post();
             db.exec("update Bookinfo set Name = 'aaa' where Code = 'c0005'");
         }},
        {"a row appended",
         [&](Dataset& ds) {
             ds.append();
             ds.setField("Code", "c9999");
             ds.setField("Name", "Aa天");
             ds.post();
             db.exec("insert into Bookinfo (Code, Name, Quantity) values ('c9999', 'Aa天', 0)");
         }},
        {"fetched again", [](Dataset& ds) { ds.requery(); }},
        {"moved away and back",
         [](Dataset& ds) {
             Dataset other = std::move(ds);
             ds = std::move(other);
         }},
    };
    for (const Meanwhile& m : cases) {
        SCOPED_TRACE(m.what);
        Dataset ds = db.query(all);
        ds.prepareSort("Code");
        ds.prepareSort("Name");
        ds.prepareSort("Name", false);
        m.run(ds);
        ds.sort("Name");
        ds.setFilter("Name", "a", Match::Contains);
        EXPECT_EQ(codes(ds), plain("Name", true, "Name", "a", Match::Contains));
        ds.sort("Name", false);
        ds.setFilter("Name", "天", Match::Contains);
        EXPECT_EQ(codes(ds), plain("Name", false, "Name", "天", Match::Contains));
        ds.sort("Code");
        ds.setFilter("Code", "", Match::Prefix);
        EXPECT_EQ(codes(ds), plain("Code", true, "Code", "", Match::Prefix));
    }

    Dataset closed = db.query(all);
    closed.prepareSort("Name");
    closed.close();
    EXPECT_FALSE(closed.isOpen());
    {
        Dataset dropped = db.query(all);
        dropped.prepareSort("Name");
    }
    Dataset unknown = db.query(all);
    EXPECT_THROW(unknown.prepareSort("NoSuchField"), DbError);
}

} // namespace
} // namespace shop::test
