/*
 * Checks the schema a fresh test database starts with: every table and saved query offers its
 * columns, counters and flags default to zero, the seeded rows and grid layouts are present, and
 * the saved queries join and filter the way the query windows use them. Each test works on the
 * fixture's db from DbTest, writing through exec and reading back through query, scalar and the
 * Dataset cursor. Column names are compared after foldCase, except for saved queries, whose column
 * list must match exactly and in order. Several checks pass codes in a different case than stored,
 * so they depend on code comparisons ignoring ASCII case.
 */
#include "TestDb.h"

#include "data/Dataset.h"
#include "data/Error.h"

#include <map>
#include <set>

namespace shop::test {
namespace {

// Folds each name with foldCase into a set, so membership checks ignore case; names that differ
// only in case collapse into one entry, and an empty input gives an empty set.
std::set<std::string> folded(const std::vector<std::string>& names) {
    std::set<std::string> out;
    for (const auto& n : names) {
        out.insert(foldCase(n));
    }
    return out;
}

using SchemaTest = DbTest;

// Non-exact entries only require their listed columns to be present, ignoring case. Extra columns
// are allowed, and an empty list, as for BookRemark, only checks that the table exists.
TEST_F(SchemaTest, EveryTableAndSavedQueryOffersItsColumns) {
    struct Table {
        const char* name;
        std::vector<std::string> columns;
        bool exact; // saved queries return exactly these columns, in this order
    };
    const std::vector<Table> tables = {
        {"Bookinfo",
         {"Code", "Name", "CodeSet", "Scode", "SortCode", "SortCodes", "Publisher", "Actor", "Director",
          "BookIsbn", "BookPosi", "Quantity", "Times", "InPrice", "OutPrice", "RentPrice", "Remarks"},
         false},
        {"Type", {"Code"}, false},
        {"Types", {"Code"}, false},
        {"Bookpub", {"Code"}, false},
        {"Booksupplier", {"Code"}, false},
        {"Bookposi", {"Code"}, false},
        {"BookReject", {"Code", "RCode", "RejectDate", "Quantity", "Price", "Finesum", "Remarks"}, false},
        {"BookShort",
         {"Code", "Name", "Sortcode", "SortCodes", "Publisher", "Actor", "Director", "BookIsbn", "BookPrice",
          "RegDate", "RegQty", "BeBuy", "Remarks"},
         false},
        {"BookRemark", {}, false},
        {"Readerinfo",
         {"Code", "Name", "SortCode", "Sax", "BornDate", "CardId", "TelDay", "TelNight", "HandTel", "E_mail",
          "Addr", "Remarks", "RegDate", "BorrowDate", "Deposit", "FirstDepo", "ThisQty", "TotalQty"},
         false},
        {"ReaderType", {"Code", "CeQty", "Rebate", "DayQty", "IsLimit"}, false},
        {"ReaderAdd", {"Code", "Name", "Dates", "Addsum"}, false},
        {"ReaderAddr", {}, false},
        {"ReaderRemark", {}, false},
        {"Borrowinfo",
         {"BillNo", "RCode", "BorrowDate", "ReturnDate", "State", "Deposit", "BackDepo", "BeRentSum",
          "TotalQty", "Operator", "Operationer"},
         false},
        {"DetailBorrow",
         {"Billno", "Code", "Quantity", "Price", "Sums", "RentPrice", "Rentsum", "IsBack", "Remarks"},
         false},
        {"BookIn", {"BillNo", "Dates", "Supplier", "Operator", "Operationer"}, false},
        {"DetailIn", {"Billno", "Code", "Quantity", "Price", "Sums", "ReMarks"}, false},
        {"BookOut", {"BillNo", "Dates", "Rcode", "Operator", "Operationer"}, false},
        {"DetailOut", {"Billno", "Code", "Quantity", "Price", "Sums", "ReMarks"}, false},
        {"ReaderPrice", {"code", "Rcode", "Price"}, false},
        {"SupplierPrice", {"code", "Supplier", "Price"}, false},
        {"BillType", {"BillCode", "BillType"}, false},
        {"SystemUser", {"UseCode", "UseName", "Duty", "Passwords"}, false},
        {"UserModule", {"Usecode", "ModuleId", "Ifcheck"}, false},
        {"ModuleTable", {"ModuleCode", "TableCode", "IsMaster"}, false},
        {"TableStructure",
         {"Id", "TableCode", "ColumnsCode", "ColumnsName", "ColumnsLength", "IsKey", "IsVisible",
          "TableOrder"},
         false},
        {"AcctInfo",
         {"Id", "CorpName", "Tel", "Fax", "Addr", "Remarks", "RentType", "PianRent", "TianRent", "IfExcced",
          "Ifcheck", "RowQty", "LspcQty", "TianQty", "LowRent", "HighRent", "IfFine", "Ifrepeat", "PerFine"},
         false},
        {"QryBorrow",
         {"BillNo", "Code", "BName", "RCode", "RName", "State", "BorrowDate", "ReturnDate", "Deposit",
          "BackDepo", "BeRentsum", "TotalQty", "Quantity", "RentSum", "Operationer"},
         true},
        {"QryIn",
         {"BillNo", "Dates", "Supplier", "Operationer", "Code", "BName", "Quantity", "Price", "Sums",
          "ReMarks"},
         true},
        {"QryOut",
         {"BillNo", "Dates", "Rcode", "RName", "Operator", "Operationer", "Code", "Bname", "Quantity",
          "Price", "Sums", "ReMarks"},
         true},
        {"QryStatDlt", {"Dates", "BillNo", "Rcode", "Name", "type", "Getsum", "Paysum"}, true},
        {"QryStatTotal", {"Dates", "orderid", "type", "Sums"}, true},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        // ASSERT ends the test at the first missing table, and SCOPED_TRACE names the table in any
        // failure below it.
        ASSERT_TRUE(db.hasTable(t.name));
        const auto have = db.columnsOf(t.name);
        if (t.exact) {
            // Vector equality, so the saved query must return the same names, with the same
            // spelling and case, in the same order, and with no extras.
            EXPECT_EQ(have, t.columns);
        } else {
            const auto haveFolded = folded(have);
            for (const auto& c : t.columns) {
                // Streams the missing column's name into the failure message.
                EXPECT_TRUE(haveFolded.count(foldCase(c))) << c;
            }
        }
    }
}

// Depends on zero column defaults rather than nulls. In SQL, null + 2 is null, so without a zero
// default ThisQty would not read back as 2.
TEST_F(SchemaTest, CountersAndFlagsStartAtZero) {
    // A member made without counters can be rented to: the additions start from 0.
    db.exec("insert into Readerinfo (Code, Name) values (?, ?)", {"M1", "李四"});
    // 'm1' finds the row stored as 'M1', so this Code comparison ignores case. Deposit goes from 0
    // to 50 and reads back as the money text "50.00".
    db.exec("update Readerinfo set ThisQty = ThisQty + 2, TotalQty = TotalQty + 2, Deposit = Deposit + ? "
            "where Code = ?",
            {*Money::parse("50"), "m1"});
    Dataset r = db.query("select * from Readerinfo");
    EXPECT_EQ(r.field("ThisQty").asInt(), 2);
    EXPECT_EQ(r.field("TotalQty").asInt(), 2);
    EXPECT_EQ(r.field("Deposit").asMoney().toString(), "50.00");

    db.exec("insert into Bookinfo (Code, Name) values (?, ?)", {"D1", "碟"});
    db.exec("insert into Borrowinfo (BillNo, RCode, State, Deposit) values (?, ?, '未还', ?)",
            {"ZJ060305001", "M1", Money::fromYuan(30)});
    db.exec("insert into DetailBorrow (Billno, Code, Quantity) values (?, ?, 1)", {"ZJ060305001", "D1"});
    db.exec("insert into ReaderType (Code) values (?)", {"普通"});
    // Each of the four tables holds exactly one row, so this join without conditions yields one
    // row, built only from the defaults of the freshly inserted rows.
    Dataset b = db.query("select b.BeRentSum, b.BackDepo, d.IsBack, k.Quantity, k.Times, t.IsLimit"
                         " from Borrowinfo b, DetailBorrow d, Bookinfo k, ReaderType t");
    for (const char* f : {"BeRentSum", "BackDepo", "IsBack", "Quantity", "Times", "IsLimit"}) {
        // Both a null and a value other than 0 fail, and each failure is reported with the field
        // name.
        EXPECT_FALSE(b.field(f).isNull()) << f;
        EXPECT_EQ(b.field(f).asInt(), 0) << f;
    }
    // The return selects the lines still out with "not IsBack".
    EXPECT_EQ(valueInt(db.scalar("select count(*) from DetailBorrow where not IsBack")), 1);
}

TEST_F(SchemaTest, DeliveredRows) {
    // The borrow bill's prefix is ZJ, the same two letters that start bill numbers such as
    // ZJ060305001 elsewhere in these tests.
    EXPECT_EQ(valueText(db.scalar("select BillType from BillType where BillCode = 'Borrowinfo'")), "ZJ");
    // Exactly three distinct two-character bill types are seeded.
    EXPECT_EQ(valueInt(db.scalar("select count(distinct BillType) from BillType where length(BillType) = 2")),
              3);
    Dataset admin = db.query("select * from SystemUser");
    ASSERT_EQ(admin.recordCount(), 1);
    EXPECT_EQ(admin.field("UseCode").asText(), "Admin");
    EXPECT_EQ(admin.field("UseName").asText(), "管理员");
    EXPECT_EQ(admin.field("Duty").asText(), "超级用户");
    EXPECT_EQ(admin.field("Passwords").asText(), "");
    // ModuleId 0 through 20 inclusive is 21 modules, and each must be granted to Admin with
    // Ifcheck stored as -1.
    EXPECT_EQ(valueInt(db.scalar("select count(*) from UserModule where Usecode = 'Admin' and Ifcheck = -1"
                                 " and ModuleId between 0 and 20")),
              21);
    // No company details row is seeded.
    EXPECT_EQ(valueInt(db.scalar("select count(*) from AcctInfo")), 0);

    // Every window that takes its grid from a layout has one, each layout with exactly one key.
    const char* windows[] = {"FrmBookData",      "FrmReaderData",   "FrmReaderTypeData", "FrmBookRejectData",
                             "FrmBookShortData", "FrmBillBorrow",   "FrmBillOut",        "FrmBillIn",
                             "FrmQryBorrow",     "FrmQryBorrowDlt", "FrmQryDayBorrow",   "FrmQryDayLent",
                             "FrmQryIn",         "FrmQryInDlt",     "FrmQryOut",         "FrmQryOutDlt",
                             "FrmQryDayIn",      "FrmQryDayOut",    "FrmQryBorrowOrder", "FrmQryBorrowOrder1",
                             "FrmQryStatDlt",    "FrmQryStatTotal", "FrmReturnBill",     "FrmBookExceedList"};
    for (const char* w : windows) {
        SCOPED_TRACE(w);
        // A window with no layout rows fails here. Each of its rows is then a layout whose
        // TableStructure entries are checked.
        Dataset m = db.query("select TableCode, IsMaster from ModuleTable where ModuleCode = ?", {w});
        ASSERT_FALSE(m.isEmpty());
        for (m.first(); !m.eof(); m.next()) {
            const std::string key = m.field("TableCode").asText();
            // At least one column of the layout must be visible.
            EXPECT_GT(valueInt(db.scalar(
                          "select count(*) from TableStructure where TableCode = ? and IsVisible", {key})),
                      0)
                << key;
            // Exactly one key column per layout, so both zero and two fail.
            EXPECT_EQ(valueInt(db.scalar("select count(*) from TableStructure where TableCode = ? and IsKey",
                                         {key})),
                      1)
                << key;
        }
    }
    // Bills: one header row and one line row.
    for (const char* w : {"FrmBillBorrow", "FrmBillOut", "FrmBillIn"}) {
        // Each bill window has exactly one header layout marked IsMaster.
        EXPECT_EQ(
            valueInt(db.scalar("select count(*) from ModuleTable where ModuleCode = ? and IsMaster", {w})), 1)
            << w;
        // Each bill window also has exactly one line layout, not marked IsMaster.
        EXPECT_EQ(valueInt(db.scalar("select count(*) from ModuleTable where ModuleCode = ? and not IsMaster",
                                     {w})),
                  1)
            << w;
    }
    // These lookup tables are checked directly, since no window in the list above covers them;
    // each needs exactly one key column.
    for (const char* vocab : {"Type", "Types", "Bookpub", "Booksupplier", "Bookposi"}) {
        EXPECT_EQ(
            valueInt(db.scalar("select count(*) from TableStructure where TableCode = ? and IsKey", {vocab})),
            1)
            << vocab;
    }
}

// Seeds one member, two discs, a two-line borrow bill, and a walk-in bill with an empty RCode
// whose only line names a code missing from Bookinfo. It then filters each saved query the way its
// window does.
TEST_F(SchemaTest, SavedQueriesAnswerTheirFilters) {
    db.exec("insert into Readerinfo (Code, Name, RegDate, FirstDepo, Deposit) values ('M1', '王五', "
            "'2006-03-01', 50, 50)");
    db.exec("insert into Bookinfo (Code, Name, OutPrice) values ('D1', '英雄', 30), ('D2', '天空之城', 25)");
    db.exec(
        "insert into Borrowinfo (BillNo, RCode, BorrowDate, ReturnDate, State, Deposit, TotalQty, Operator)"
        " values ('ZJ060305001', 'M1', '2006-03-05', '2006-03-08', '未还', 55, 2, '管理员')");
    db.exec("insert into DetailBorrow (Billno, Code, Quantity, Price, Sums, RentPrice, Rentsum)"
            " values ('ZJ060305001', 'D1', 1, 30, 30, 2, 2), ('ZJ060305001', 'D2', 1, 25, 25, 2, 2)");
    // A walk-in rental of a disc since deleted still shows.
    db.exec("insert into Borrowinfo (BillNo, RCode, BorrowDate, State, Deposit, TotalQty)"
            " values ('ZJ060306001', '', '2006-03-06', '已还', 20, 1)");
    // IsBack -1 marks this line as returned, and the walk-in bill's State is settled.
    db.exec("insert into DetailBorrow (Billno, Code, Quantity, Rentsum, IsBack) values ('ZJ060306001', "
            "'GONE', 1, 2, -1)");

    // QryBorrow gives one row per borrowed line, so the two lines of ZJ060305001 count 2. 'm1'
    // matches RCode 'M1' regardless of case.
    EXPECT_EQ(
        valueInt(db.scalar("select count(*) from QryBorrow where State = ? and Rcode = ?", {"未还", "m1"})),
        2);
    // Only the walk-in bill falls on 2006-03-06. A count of 1 shows its line survives both the
    // empty member code and the missing disc.
    EXPECT_EQ(valueInt(db.scalar("select count(*) from QryBorrow where BorrowDate >= ? and BorrowDate <= ?",
                                 {Date(2006, 3, 6), Date(2006, 3, 6)})),
              1);
    // 'd2' matches the stored D2, and BName is that disc's Bookinfo name.
    EXPECT_EQ(valueText(db.scalar("select BName from QryBorrow where code = ?", {"d2"})), "天空之城");
    EXPECT_EQ(valueText(db.scalar("select RName from QryBorrow where BillNo = 'ZJ060305001'")), "王五");
    // Grouping by BillNo collapses the three line rows into the two bills.
    EXPECT_EQ(valueInt(db.scalar("select count(*) from (select BillNo from QryBorrow group by BillNo)")), 2);
    // Both lines of the first bill are due 2006-03-08, before 03-09, and are still out. The
    // walk-in bill has no ReturnDate and is settled, so it adds nothing to the count.
    EXPECT_EQ(valueInt(db.scalar("select count(*) from QryBorrow where ReturnDate < ? and State = '未还'",
                                 {Date(2006, 3, 9)})),
              2);

    db.exec("insert into BookIn (BillNo, Dates, Supplier) values ('JH060305001', '2006-03-05', '新华音像')");
    db.exec(
        "insert into DetailIn (Billno, Code, Quantity, Price, Sums) values ('JH060305001', 'D1', 3, 10, 30)");
    db.exec("insert into BookOut (BillNo, Dates, Rcode) values ('XS060305001', '2006-03-05', 'M1')");
    db.exec("insert into DetailOut (Billno, Code, Quantity, Price, Sums) values ('XS060305001', 'D2', 1, 25, "
            "25)");
    // The one stock-in line for this supplier and day: 3 at 10 gives Sums of 30.
    EXPECT_EQ(valueInt(db.scalar("select Sums from QryIn where Supplier = ? and Dates = ?",
                                 {"新华音像", Date(2006, 3, 5)})),
              30);
    // Bname is taken from Bookinfo for D2, so QryOut carries the disc name through the join.
    EXPECT_EQ(valueText(db.scalar("select Bname from QryOut where Rcode = ? and BillNo = ?",
                                  {"M1", "XS060305001"})),
              "天空之城");

    // Money movements of 2006-03-05: registration deposit is on 03-01, so in: sale 25; out: stock-in 30.
    Dataset st = db.query("select type, sum(Getsum) as g, sum(Paysum) as p from QryStatDlt"
                          " where Dates >= ? and Dates <= ? group by type order by type",
                          {Date(2006, 3, 5), Date(2006, 3, 5)});
    // Indexing got with operator[] gives an empty pair for a type with no rows, so a missing type
    // fails the comparison with a readable value.
    std::map<std::string, std::pair<std::string, std::string>> got;
    for (st.first(); !st.eof(); st.next()) {
        got[st.field("type").asText()] = {st.field("g").asMoney().toString(),
                                          st.field("p").asMoney().toString()};
    }
    EXPECT_EQ(got["销售"], std::make_pair(std::string("25.00"), std::string("0.00")));
    EXPECT_EQ(got["进货"], std::make_pair(std::string("0.00"), std::string("30.00")));
    // M1's registration deposit appears exactly once in the detail statement, under the
    // registration-deposit type.
    EXPECT_EQ(valueInt(db.scalar("select count(*) from QryStatDlt where type = ? and Rcode = ?",
                                 {"新办押金", "M1"})),
              1);
    // QryStatTotal is summed over March for the registration-deposit type. The only such entry is
    // M1's FirstDepo of 50, dated by its RegDate of 2006-03-01.
    EXPECT_EQ(
        valueInt(db.scalar("select sum(Sums) from QryStatTotal where type = ? and Dates >= ? and Dates <= ?",
                           {"新办押金", Date(2006, 3, 1), Date(2006, 3, 31)})),
        50);
}

} // namespace
} // namespace shop::test
