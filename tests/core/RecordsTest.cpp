#include "TestDb.h"

#include "data/Records.h"
#include "members/ReaderTypes.h"

namespace shop::test {
namespace {

// Level rules that also write a line of their own after a save and before a delete, as members
// (their first deposit) and operators (their rights) will.
class NoteTakingRules : public ReaderTypeRules {
public:
    void AfterSave(Transaction& tx, const Dataset& row, bool adding) override {
        tx.connection().exec("insert into Note (What) values (?)",
                             {(adding ? "added " : "changed ") + row.field("Code").asText()});
    }
    void BeforeDelete(Transaction& tx, const Dataset& rows) override {
        tx.connection().exec("insert into Note (What) values (?)",
                             {"deleting " + rows.field("Code").asText()});
    }
};

class RecordsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db.execScript("create table Note (What text);"
                      "insert into ReaderType (Code, CeQty) values ('A', 0), ('B', 10);"
                      "insert into Readerinfo (Code, Name, SortCode) values ('M1', '张三', 'A');");
    }
    int64_t count(const std::string& sql) { return valueInt(db.scalar(sql)); }
    // The levels as "Code:CeQty", by code.
    std::string levels() {
        return valueText(db.scalar("select group_concat(Code || ':' || CeQty, ',') from"
                                   " (select Code, CeQty from ReaderType order by Code)"));
    }
    Dataset newLevel(const char* code) {
        Dataset ds = OpenReaderTypeEdit(db);
        ds.append();
        ds.setField("Code", code);
        ds.setField("CeQty", 5);
        return ds;
    }
};

TEST_F(RecordsTest, LevelRulesDecideWhatIsSavedAndDeleted) {
    enum class Op { Add, Edit, Delete };
    struct Case {
        const char* what;
        Op op;
        const char* row;     // the stored level edited or deleted
        const char* code;    // the name typed (add, edit)
        const char* refusal; // "" when it goes through
        const char* after;   // the levels afterwards
    };
    const Case cases[] = {
        {"a new name", Op::Add, "", "C", "", "A:0,B:10,C:5"},
        {"a name already there", Op::Add, "", "A", "该类别已有重码！请重新录入", "A:0,B:10"},
        {"a name already there in other letter case", Op::Add, "", "b", "该类别已有重码！请重新录入",
         "A:0,B:10"},
        {"no name", Op::Add, "", "", "类别名称必须填写！", "A:0,B:10"},
        {"a blank name", Op::Add, "", "  ", "类别名称必须填写！", "A:0,B:10"},
        {"a change keeping its own name", Op::Edit, "B", "B", "", "A:0,B:20"},
        {"a change taking another level's name", Op::Edit, "B", "A", "该类别已有重码！请重新录入",
         "A:0,B:10"},
        {"a change blanking the name", Op::Edit, "B", "", "类别名称必须填写！", "A:0,B:10"},
        {"a level members still have", Op::Delete, "A", "", "该级别还有会员数据,不能删除!", "A:0,B:10"},
        {"a level nobody has", Op::Delete, "B", "", "", "A:0"},
    };
    ReaderTypeRules rules;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.execScript(
            "delete from ReaderType; insert into ReaderType (Code, CeQty) values ('A', 0), ('B', 10);");
        Result<void> done;
        if (c.op == Op::Delete) {
            Dataset rows = OpenReaderTypeList(db);
            ASSERT_TRUE(rows.locate("Code", c.row));
            // The list window asks before its question, and the delete asks again.
            EXPECT_EQ(bool(rules.CanDelete(db, rows)), *c.refusal == '\0');
            done = DeleteRecord(db, rules, rows);
            EXPECT_EQ(rows.recordCount(), *c.refusal == '\0' ? 1 : 2);
        } else {
            Dataset row = c.op == Op::Add ? newLevel(c.code) : OpenReaderTypeEdit(db);
            if (c.op == Op::Edit) {
                ASSERT_TRUE(row.locate("Code", c.row));
                row.setField("Code", c.code);
                row.setField("CeQty", 20);
            }
            done = SaveRecord(db, rules, row);
        }
        if (*c.refusal == '\0') {
            EXPECT_TRUE(done) << done.error().display();
        } else {
            ASSERT_FALSE(done);
            EXPECT_EQ(done.error().message, c.refusal);
        }
        EXPECT_EQ(levels(), c.after);
        EXPECT_FALSE(db.inTransaction());
    }
}

// The fault this guards against: a save or delete whose later statement fails leaving the earlier
// ones written.
TEST_F(RecordsTest, ASaveOrDeleteFailingInItsSecondStatementWritesNothing) {
    NoteTakingRules rules;
    db.exec("create trigger NoNote before insert on Note begin select raise(abort, 'note refused'); end");
    Dataset row = newLevel("C");
    auto saved = SaveRecord(db, rules, row);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "存盘失败！");
    EXPECT_NE(saved.error().detail.find("note refused"), std::string::npos);
    EXPECT_EQ(levels(), "A:0,B:10");
    EXPECT_FALSE(db.inTransaction());
    // What was typed is still there: once the fault is gone the same row saves.
    db.exec("drop trigger NoNote");
    ASSERT_TRUE(SaveRecord(db, rules, row));
    EXPECT_EQ(levels(), "A:0,B:10,C:5");
    EXPECT_EQ(valueText(db.scalar("select group_concat(What) from Note")), "added C");

    // Delete: the note is written first, then the row's delete fails.
    db.exec("delete from Note");
    db.exec("create trigger KeepB before delete on ReaderType when old.Code = 'B'"
            " begin select raise(abort, 'delete refused'); end");
    Dataset rows = OpenReaderTypeList(db);
    ASSERT_TRUE(rows.locate("Code", "B"));
    auto deleted = DeleteRecord(db, rules, rows);
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().message, "删除出错！");
    EXPECT_EQ(levels(), "A:0,B:10,C:5");
    EXPECT_EQ(count("select count(*) from Note"), 0);
    EXPECT_FALSE(db.inTransaction());
    // The cursor lists the row again, on it.
    EXPECT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(rows.field("Code").asText(), "B");
    EXPECT_FALSE(rows.hasPendingChanges());
}

TEST_F(RecordsTest, ActionsComposeInOneTransactionAndNeverNest) {
    NoteTakingRules rules;
    // Two saves in one transaction: the second one's refusal takes the first back too, and its
    // message comes through as it is.
    Dataset c = newLevel("C");
    Dataset again = newLevel("c");
    auto both = InTransaction(db, "存盘失败！", [&](Transaction& tx) {
        SaveRecordIn(tx, rules, c);
        SaveRecordIn(tx, rules, again);
    });
    ASSERT_FALSE(both);
    EXPECT_EQ(both.error().message, "该类别已有重码！请重新录入");
    EXPECT_EQ(levels(), "A:0,B:10");
    EXPECT_EQ(count("select count(*) from Note"), 0);

    // A save started inside an open transaction fails without writing, and leaves that one open.
    Result<void> inner;
    bool stillOpen = false;
    auto outer = InTransaction(db, "存盘失败！", [&](Transaction&) {
        Dataset d = newLevel("D");
        inner = SaveRecord(db, rules, d);
        stillOpen = db.inTransaction();
    });
    ASSERT_TRUE(outer) << outer.error().display();
    ASSERT_FALSE(inner);
    EXPECT_EQ(inner.error().message, "存盘失败！");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(levels(), "A:0,B:10");
    EXPECT_FALSE(db.inTransaction());
}

} // namespace
} // namespace shop::test
