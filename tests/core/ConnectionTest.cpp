/*
 * Exercises Connection and Transaction against SQLite files. Opening fails with one message and
 * leaves the connection closed for a missing file, a wrong key, an unencrypted file, a text file
 * and a database without the program's tables. The delivered database opens with the fixed key and
 * the expected journal and sync settings, and statements outlive a close and reopen. Transactions
 * commit or roll back as a whole and never nest, and table and column lookups follow schema
 * changes. exec takes one statement, values are bound as parameters, and program types are stored
 * in the form the schema expects.
 */
#include "TestDb.h"

#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Text.h"

#include <fstream>

namespace shop::test {
namespace {

TEST(ConnectionOpen, FailsCleanlyOnBadFiles) {
    TempDir dir;
    // A plain (unencrypted) SQLite file and a file of text are not ours either.
    {
        Connection plain;
        plain.create(dir.file("plain.db"), "");
        plain.exec("create table t (x)");
    }
    { std::ofstream(dir.file("text.mdb")) << "this is not a database at all, just some words\n"; }
    // Our key, but none of our tables.
    {
        Connection other;
        other.create(dir.file("other.db"));
        other.exec("create table t (x)");
    }
    struct Case {
        std::string path;
        std::string key;
    };
    const Case cases[] = {
        {dir.file("missing.mdb"), std::string(Connection::FixedKey)},
        {deliveredDatabase().string(), "wrong-key"},
        {dir.file("plain.db"), std::string(Connection::FixedKey)},
        {dir.file("text.mdb"), std::string(Connection::FixedKey)},
        {dir.file("other.db"), std::string(Connection::FixedKey)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " / " + c.key);
        Connection conn;
        try {
            // Each case must throw DbError; reaching the next line means a bad file was accepted.
            conn.open(c.path, c.key);
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            // The user-facing message is the same whatever the cause, so callers cannot tell the
            // cases apart by it.
            EXPECT_EQ(e.error().message, "无法打开数据库");
            EXPECT_FALSE(e.error().detail.empty()); // the engine's own reason
        }
        // A failed open must leave the connection closed, so no later call runs against a
        // half-opened handle.
        EXPECT_FALSE(conn.isOpen());
    }
    // Opening a missing file must not leave an empty one behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.mdb")));
}

TEST(ConnectionOpen, DeliveredDatabaseOpensWithTheFixedKey) {
    Connection conn;
    conn.open(deliveredDatabase().string());
    EXPECT_TRUE(conn.isOpen());
    // In delete mode SQLite removes its rollback journal at the end of each transaction.
    EXPECT_EQ(valueText(conn.scalar("pragma journal_mode")), "delete");
    EXPECT_EQ(valueInt(conn.scalar("pragma synchronous")), 3); // EXTRA: a commit survives a power cut
}

TEST(ConnectionOpen, StatementsSurviveAReopenWithoutBeingReused) {
    Connection conn;
    conn.open(deliveredDatabase().string());
    {
        // This statement has already stepped a row when the connection is closed and reopened, and
        // it is destroyed only at the end of the block, which must not disturb the new connection.
        Statement outstanding = conn.prepare("select count(*) from SystemUser");
        ASSERT_TRUE(outstanding.step());
        conn.close(); // maintenance closes and reopens the file under open statements
        conn.open(deliveredDatabase().string());
    }
    EXPECT_EQ(valueInt(conn.scalar("select count(*) from SystemUser")), 1);
    // Past its bound the statement cache starts afresh; answers stay right throughout.
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(valueInt(conn.scalar("select " + std::to_string(i))), i);
    }
}

using TransactionTest = DbTest;

TEST_F(TransactionTest, CommitKeepsAndAnErrorRollsEverythingBack) {
    {
        Transaction tx(db);
        db.exec("insert into Type (Code) values (?)", {"电影"});
        tx.commit();
    }
    try {
        // The insert and the update both succeed before the duplicate key fails, so the rollback
        // on leaving the scope must undo all of them.
        Transaction tx(db);
        db.exec("insert into Type (Code) values (?)", {"音乐"});
        db.exec("update Bookinfo set Quantity = Quantity + 1");
        db.exec("insert into Type (Code) values (?)", {"电影"}); // duplicate key: fails
        tx.commit();
        ADD_FAILURE() << "duplicate accepted";
    } catch (const DbError& e) {
        EXPECT_NE(e.error().code, 0);
    }
    EXPECT_FALSE(db.inTransaction());
    // Only the first, committed 电影 remains, and a scalar query with no matching row yields null.
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Type")), 1);
    EXPECT_TRUE(valueIsNull(db.scalar("select Code from Type where Code = ?", {"音乐"})));

    // Leaving the scope without commit rolls back too, and never nests.
    {
        Transaction tx(db);
        db.exec("insert into Type (Code) values (?)", {"动画"});
        // A second Transaction on a connection already in one throws instead of nesting.
        EXPECT_THROW(Transaction inner(db), DbError);
    }
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Type")), 1);
}

// Bill saves ask for a table's columns on every save; the answers must follow every change of the
// schema, by this connection or another, and a view is asked about as a table is.
TEST_F(TransactionTest, TableAndColumnAnswersFollowSchemaChanges) {
    db.exec("create view OpenBills as select BillNo from Borrowinfo");
    struct Case {
        const char* name;
        bool has;
    };
    for (const Case& c : {Case{"Borrowinfo", true}, Case{"borrowINFO", true}, Case{"OpenBills", true},
                          Case{"openbills", true}, Case{"NoSuch", false}, Case{"IxBorrowinfoRCode", false}}) {
        EXPECT_EQ(db.hasTable(c.name), c.has) << c.name;
    }
    const std::vector<std::string> before = db.columnsOf("ReaderAdd");
    db.exec("alter table ReaderAdd add column Note text");
    std::vector<std::string> after = db.columnsOf("ReaderAdd");
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), "Note");
    {
        Connection other;
        other.open(dbPath());
        // The change comes from a second connection, so the first cannot answer from what it
        // learned earlier.
        other.exec("alter table ReaderAdd add column Note2 text");
    }
    EXPECT_EQ(db.columnsOf("ReaderAdd").back(), "Note2");
    EXPECT_EQ(db.columnsOf("OpenBills"), std::vector<std::string>{"BillNo"});
    EXPECT_TRUE(db.columnsOf("NoSuch").empty());
    db.exec("create table NoSuch (A, B)"); // "no columns" is not kept either
    EXPECT_EQ(db.columnsOf("NoSuch"), (std::vector<std::string>{"A", "B"}));
    db.close();
    // After a reopen the columns are read from the file again and still include Note2.
    db.open(dbPath());
    EXPECT_EQ(db.columnsOf("ReaderAdd").back(), "Note2");
}

TEST_F(TransactionTest, OneStatementAtATime) {
    // Two statements in one text are refused as a whole; the count below stays 0, so the first
    // insert did not run either.
    EXPECT_THROW(db.exec("insert into Type (Code) values ('a'); insert into Type (Code) values ('b')"),
                 DbError);
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Type")), 0);
    // One statement followed by a semicolon and blanks is accepted.
    db.exec("insert into Type (Code) values ('a');  ");
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Type")), 1);
}

TEST_F(TransactionTest, TypedTextIsBoundNeverSpliced) {
    // The text goes in through a placeholder, so it is stored as typed and SystemUser keeps its
    // one row.
    const std::string hostile = "x'); delete from SystemUser; --";
    db.exec("insert into Bookinfo (Code, Name) values (?, ?)", {"A1", hostile});
    db.exec("insert into Bookinfo (Code, Name) values (?, ?)", {"A2", "100%纯正"});
    db.exec("insert into Bookinfo (Code, Name) values (?, ?)", {"A3", "1000纯正"});
    EXPECT_EQ(valueText(db.scalar("select Name from Bookinfo where Code = ?", {"a1"})),
              hostile); // nocase key
    EXPECT_EQ(valueInt(db.scalar("select count(*) from SystemUser")), 1);
    // A typed % is a character, not a wildcard.
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Bookinfo where Name like ? escape '\\'",
                                 {LikeContains("0%")})),
              1);
    // Without the %, '0' occurs in both 100%纯正 and 1000纯正, so the count of 1 above means the
    // escaped % matched only itself.
    EXPECT_EQ(valueInt(db.scalar("select count(*) from Bookinfo where Name like ? escape '\\'",
                                 {LikeContains("0")})),
              2);
}

TEST_F(TransactionTest, ProgramTypesAreStoredAsTheDatabaseExpects) {
    db.exec("insert into Readerinfo (Code, Name, RegDate, Deposit, FirstDepo) values (?, ?, ?, ?, ?)",
            {"M1", "张三", Date(2006, 3, 5), *Money::parse("75.5"), Money()});
    // true is stored as -1, which asInt shows and asBool reads as true.
    db.exec("insert into ReaderType (Code, IsLimit) values (?, ?)", {"普通", true});
    Dataset ds =
        db.query("select r.RegDate, r.Deposit, t.IsLimit, r.BorrowDate from Readerinfo r, ReaderType t");
    EXPECT_EQ(ds.field("RegDate").asText(), "2006-03-05");
    EXPECT_EQ(ds.field("Deposit").asMoney().toString(), "75.50");
    EXPECT_EQ(ds.field("IsLimit").asInt(), -1);
    EXPECT_TRUE(ds.field("IsLimit").asBool());
    EXPECT_TRUE(ds.field("BorrowDate").isNull());
    // asDate of a null field converts to false, so callers can test it before use.
    EXPECT_FALSE(ds.field("BorrowDate").asDate());
}

} // namespace
} // namespace shop::test
