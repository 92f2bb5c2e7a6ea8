#include "TestDb.h"

#include "bills/Bills.h"
#include "bills/Stock.h"
#include "bills/StockIn.h"

#include <functional>

namespace shop::test {
namespace {

class BillsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db.exec("insert into Bookinfo (Code, Name, Quantity, InPrice) values ('D1', '英雄', 5, 13), ('D2', "
                "'天空之城', 0, 8.5),"
                " ('D3', '无间道', 1, 10)");
    }
    int64_t stock(const char* code) {
        return valueInt(db.scalar("select Quantity from Bookinfo where Code = ?", {code}));
    }
    int64_t count(const std::string& sql) { return valueInt(db.scalar(sql)); }

    // A new stock-in bill with (code, quantity, price) lines.
    Result<std::string> stockIn(const std::vector<std::tuple<const char*, int, const char*>>& lines,
                                const std::string& supplier = "新华音像", Date date = Date(2006, 3, 15)) {
        const BillTables t{"BookIn", "DetailIn", "BillNo"};
        Dataset ds = OpenBillLines(db, t, "新单");
        for (const auto& [code, qty, price] : lines) {
            ds.append();
            ds.setField("Code", code);
            ds.setField("Quantity", qty);
            ds.setField("Price", *Money::parse(price));
            ds.setField("Sums", *Money::parse(price) * qty);
            ds.post();
        }
        StockInRules rules;
        rules.supplier = supplier;
        rules.date = date;
        rules.operatorName = "管理员";
        return SaveBill(db, t, rules, ds, true, "", date);
    }
};

TEST_F(BillsTest, NumbersRunPerKindAndDay) {
    const Date d(2006, 3, 15);
    EXPECT_EQ(NextBillNumber(db, "Borrowinfo", d), "ZJ060315001");
    db.exec("insert into Borrowinfo (BillNo) values ('ZJ060315001')");
    EXPECT_EQ(NextBillNumber(db, "Borrowinfo", d), "ZJ060315002");
    EXPECT_EQ(NextBillNumber(db, "BookIn", d), "JH060315001"); // another kind starts again
    db.exec("insert into Borrowinfo (BillNo) values ('ZJ060315099')");
    EXPECT_EQ(NextBillNumber(db, "Borrowinfo", d), "ZJ060315100");
    // A past business date continues after its own highest number.
    db.exec("insert into Borrowinfo (BillNo) values ('ZJ060301007'), ('ZJ060316001')");
    EXPECT_EQ(NextBillNumber(db, "Borrowinfo", Date(2006, 3, 1)), "ZJ060301008");
    db.exec("insert into Borrowinfo (BillNo) values ('ZJ060315999')");
    EXPECT_THROW(NextBillNumber(db, "Borrowinfo", d), DbError); // the 1000th is refused
    EXPECT_EQ(NextBillNumber(db, "Borrowinfo", Date(2006, 3, 16)), "ZJ060316002");
}

// The day's range on the key at its edges: the first bill, the 999th, the 1000th, with the
// neighbours that sort right beside the day's numbers stored around it: the full day before, the
// next day, the prefixes on either side of ZJ, and keys of another length that sort inside the
// day's range (they are no serial of it and must not be read as one).
TEST_F(BillsTest, NumberAtTheEdgesOfTheDayAmongItsNeighbours) {
    struct Case {
        const char* what;
        int upTo;          // the day's serials 1..upTo stored
        const char* extra; // another number of the day, or ""
        const char* next;  // "" refused
    };
    const Case cases[] = {
        {"the day's first bill", 0, "", "ZJ060315001"},
        {"after a gap the highest counts", 1, "ZJ060315007", "ZJ060315008"},
        {"the 999th", 998, "", "ZJ060315999"},
        {"the 1000th is refused", 999, "", ""},
        // The key ignores case, so a number stored in lower case is the day's and must be passed.
        {"a number stored in lower case", 0, "zj060315500", "ZJ060315501"},
    };
    db.exec("insert into Borrowinfo (BillNo) values ('ZJ060314999'), ('ZJ060316001'), ('ZJ060316998'),"
            " ('ZI060315999'), ('ZK060315001'), ('ZJ0603159'), ('ZJ06031599')");
    const int64_t neighbours = count("select count(*) from Borrowinfo");
    const Date day(2006, 3, 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?)"
                " insert into Borrowinfo (BillNo) select 'ZJ060315' || printf('%03d', i) from n where i <= ?",
                {c.upTo, c.upTo});
        if (*c.extra != '\0') {
            db.exec("insert into Borrowinfo (BillNo) values (?)", {c.extra});
        }
        if (*c.next == '\0') {
            try {
                NextBillNumber(db, "Borrowinfo", day);
                ADD_FAILURE() << "numbered past 999";
            } catch (const RefusalError& e) {
                EXPECT_EQ(e.error().message, "本日该类单据已满999张，不能再保存！");
            }
        } else {
            EXPECT_EQ(NextBillNumber(db, "Borrowinfo", day), c.next);
        }
        // Nor does the day's range reach into the next day's.
        EXPECT_EQ(NextBillNumber(db, "Borrowinfo", Date(2006, 3, 16)), "ZJ060316999");
        db.exec("delete from Borrowinfo where BillNo between 'ZJ060315000' and 'ZJ060315999' and "
                "length(BillNo) = 11");
        ASSERT_EQ(count("select count(*) from Borrowinfo"), neighbours);
    }
}

TEST_F(BillsTest, ChangeStockAddsSubtractsAndCreates) {
    struct Case {
        int kind;
        const char* code;
        int qty;
        int64_t before; // -1: no row
        int64_t after;
    };
    const Case cases[] = {
        {StockSubtract, "S1", 3, 5, 2}, {StockSubtract, "S2", 3, 1, -2}, {StockSubtract, "S3", 3, -1, -3},
        {StockAdd, "S4", 4, -1, 4},     {StockAdd, "S5", 4, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.before >= 0) {
            db.exec("insert into Bookinfo (Code, Name, Quantity) values (?, 'x', ?)", {c.code, c.before});
        }
        ChangeStock(db, c.kind, c.code, c.qty);
        EXPECT_EQ(stock(c.code), c.after);
    }
    EXPECT_EQ(count("select count(*) from Bookinfo where Code in ('S3', 'S4') and Name = ''"), 2);
}

TEST_F(BillsTest, StockInSavesChangesAndDeletesAsOneEach) {
    auto no = stockIn({{"D1", 10, "12.50"}, {"D2", 3, "8.50"}});
    ASSERT_TRUE(no) << no.error().display();
    EXPECT_EQ(*no, "JH060315001");
    EXPECT_EQ(stock("D1"), 15);
    EXPECT_EQ(stock("D2"), 3);
    Dataset h = db.query("select * from BookIn");
    EXPECT_EQ(h.field("Supplier").asText(), "新华音像");
    EXPECT_EQ(h.field("Dates").asText(), "2006-03-15");
    EXPECT_EQ(h.field("Operator").asText(), "管理员");
    EXPECT_EQ(count("select count(*) from DetailIn where Billno = 'JH060315001'"), 2);
    // The supplier's last price is proposed next time, even above the disc's purchase price.
    EXPECT_EQ(ProposedInPrice(db, "D1", "新华音像").toString(), "12.50");
    EXPECT_EQ(ProposedInPrice(db, "D1", "别家").toString(), "13.00");

    // Change the stored bill: D1 from 10 to 12 copies nets +2; drop the D2 line: its 3 go again.
    const BillTables t{"BookIn", "DetailIn", "BillNo"};
    Dataset lines = OpenBillLines(db, t, *no);
    EXPECT_EQ(lines.field("Name").asText(), "英雄");
    ASSERT_TRUE(lines.locate("Code", "D1"));
    lines.setField("Quantity", 12);
    lines.post();
    ASSERT_TRUE(lines.locate("Code", "D2"));
    lines.remove();
    StockInRules rules;
    rules.supplier = "新华音像";
    rules.date = Date(2006, 3, 15);
    auto again = SaveBill(db, t, rules, lines, false, *no, Date(2006, 3, 20));
    ASSERT_TRUE(again) << again.error().display();
    EXPECT_EQ(*again, *no); // a change keeps the number
    EXPECT_EQ(stock("D1"), 17);
    EXPECT_EQ(stock("D2"), 0);
    EXPECT_EQ(count("select count(*) from DetailIn"), 1);

    // Deleting takes every copy out again, lines and header go, remembered prices stay.
    ASSERT_TRUE(DeleteBill(db, t, rules, *no));
    EXPECT_EQ(stock("D1"), 5);
    EXPECT_EQ(count("select count(*) from DetailIn") + count("select count(*) from BookIn"), 0);
    EXPECT_EQ(count("select count(*) from SupplierPrice"), 2);
}

TEST_F(BillsTest, AFailingLineLeavesNothingBehind) {
    db.exec("create trigger NoBad before insert on DetailIn when new.Code = 'D3'"
            " begin select raise(abort, 'line refused'); end");
    auto no = stockIn({{"D1", 2, "12.00"}, {"D3", 1, "9.00"}}, "", Date(2006, 3, 15));
    ASSERT_FALSE(no);
    EXPECT_EQ(no.error().message, "存盘失败！");
    EXPECT_NE(no.error().detail.find("line refused"), std::string::npos);
    EXPECT_EQ(count("select count(*) from BookIn") + count("select count(*) from DetailIn") +
                  count("select count(*) from SupplierPrice"),
              0);
    EXPECT_EQ(stock("D1"), 5);
    EXPECT_FALSE(db.inTransaction());
    // The same bill without the refused line goes through; the empty supplier is remembered as such.
    ASSERT_TRUE(stockIn({{"D1", 2, "12.00"}}, "", Date(2006, 3, 15)));
    EXPECT_EQ(ProposedInPrice(db, "D1", "").toString(), "12.00");
}

// The fault mended here: the 1000th bill of a day was refused as a bare "存盘失败！".
TEST_F(BillsTest, AFullDayRefusesTheNextBillWithItsOwnMessage) {
    struct Case {
        const char* what;
        const char* setup;
        const char* undo;
        Date date;
        const char* message; // "" saves
        const char* number;  // when it saves
    };
    const Case cases[] = {
        {"the day's 999th is stored",
         "insert into BookIn (BillNo, Dates) values ('JH060315999', '2006-03-15')", "", Date(2006, 3, 15),
         "本日该类单据已满999张，不能再保存！", ""},
        // Any other failure while numbering still reads as the general one.
        {"the kind has no two-letter prefix", "update BillType set BillType = 'J' where BillCode = 'BookIn'",
         "update BillType set BillType = 'JH' where BillCode = 'BookIn'", Date(2006, 3, 15), "存盘失败！",
         ""},
        {"the next day is not full", "", "", Date(2006, 3, 16), "", "JH060316001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.setup != '\0') {
            db.exec(c.setup);
        }
        const int64_t headers = count("select count(*) from BookIn");
        auto no = stockIn({{"D1", 2, "12.00"}}, "新华音像", c.date);
        if (*c.message == '\0') {
            ASSERT_TRUE(no) << no.error().display();
            EXPECT_EQ(*no, c.number);
            EXPECT_EQ(count("select count(*) from BookIn"), headers + 1);
        } else {
            ASSERT_FALSE(no);
            EXPECT_EQ(no.error().message, c.message);
            EXPECT_EQ(count("select count(*) from BookIn"), headers);
            EXPECT_EQ(count("select count(*) from DetailIn") + count("select count(*) from SupplierPrice"),
                      0);
            EXPECT_EQ(stock("D1"), 5);
            EXPECT_FALSE(db.inTransaction());
        }
        if (*c.undo != '\0') {
            db.exec(c.undo);
        }
    }
}

// A rule saying no deep inside the save reaches the window as it was said, with how it is shown;
// anything else is the general failure. Either way nothing stays written.
TEST_F(BillsTest, ARefusalInsideTheSaveKeepsItsMessageAndKind) {
    struct ThrowingRules : StockInRules {
        std::function<void()> fail;
        void SaveLine(Connection& conn, Dataset& lines, const std::string& billNo) override {
            StockInRules::SaveLine(conn, lines, billNo);
            fail();
        }
    };
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* message;
        Refusal refused;
    };
    const Case cases[] = {
        {"a notice", [] { throw RefusalError("供应商已停用!", "supplier off"); }, "供应商已停用!",
         Refusal::Info},
        {"an error box", [] { throw RefusalError(Error::refusalError("D1数量超出范围!")); },
         "D1数量超出范围!", Refusal::ErrorBox},
        {"a refusal thrown as a plain core error", [] { throw DbError(Error::refusal("此单已被修改!")); },
         "此单已被修改!", Refusal::Info},
        {"an engine failure", [] { throw DbError("数据库错误", "disk I/O error", 10); }, "存盘失败！",
         Refusal::None},
    };
    const BillTables t{"BookIn", "DetailIn", "BillNo"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dataset ds = OpenBillLines(db, t, "新单");
        ds.append();
        ds.setField("Code", "D1");
        ds.setField("Quantity", 2);
        ds.setField("Price", Money::fromYuan(8));
        ds.post();
        ThrowingRules rules;
        rules.fail = c.fail;
        auto no = SaveBill(db, t, rules, ds, true, "", Date(2006, 3, 15));
        ASSERT_FALSE(no);
        EXPECT_EQ(no.error().message, c.message);
        EXPECT_EQ(no.error().refused, c.refused);
        EXPECT_EQ(no.error().isRefusal(), c.refused != Refusal::None);
        EXPECT_EQ(no.error().display(),
                  c.refused != Refusal::None ? c.message : "存盘失败！\ndisk I/O error");
        EXPECT_EQ(stock("D1"), 5);
        EXPECT_EQ(count("select count(*) from BookIn") + count("select count(*) from SupplierPrice"), 0);
        EXPECT_FALSE(db.inTransaction());
    }
}

// The fault mended here: a line whose code was cleared was saved, with a stock row of code ''.
TEST_F(BillsTest, StockInLinesNeedACodeAndAQuantity) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> lines;
        const char* message; // "" passes
        bool isError;
    };
    const Case cases[] = {
        {"no code on the second line", {{"D1", 1}, {"", 3}}, "第2行没有光碟编号,不能存盘!", false},
        {"a code of blanks", {{" ", 1}}, "第1行没有光碟编号,不能存盘!", false},
        {"a code of a full-width blank",
         {{"D1", 1}, {"D2", 1}, {"\u3000", 1}},
         "第3行没有光碟编号,不能存盘!",
         false},
        {"no code is said before no quantity", {{"", 0}}, "第1行没有光碟编号,不能存盘!", false},
        {"lines are checked in order", {{"D2", 0}, {"", 1}}, "D2数量为零,不能存盘!", true},
        {"every line complete", {{"D1", 1}, {"D2", 2}}, "", false},
    };
    const BillTables t{"BookIn", "DetailIn", "BillNo"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dataset lines = OpenBillLines(db, t, "新单");
        for (const auto& [code, qty] : c.lines) {
            lines.append();
            lines.setField("Code", code);
            lines.setField("Quantity", qty);
            lines.post();
        }
        auto check = CheckStockInLines(lines);
        if (*c.message == '\0') {
            EXPECT_TRUE(check) << check.error().message;
        } else {
            ASSERT_FALSE(check);
            EXPECT_EQ(check.error().message, c.message);
            EXPECT_EQ(check.error().refused, c.isError ? Refusal::ErrorBox : Refusal::Info);
        }
    }
}

TEST_F(BillsTest, StockInChecksAndPrintData) {
    const BillTables t{"BookIn", "DetailIn", "BillNo"};
    Dataset lines = OpenBillLines(db, t, "新单");
    auto check = CheckStockInLines(lines);
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error().message, "请输入业务明细数据,否则不能保存!");
    EXPECT_EQ(check.error().refused, Refusal::Info);
    lines.append();
    lines.setField("Code", "D2");
    lines.setField("Quantity", 0);
    lines.post();
    check = CheckStockInLines(lines);
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error().message, "D2数量为零,不能存盘!");
    EXPECT_EQ(check.error().refused, Refusal::ErrorBox);

    auto no = stockIn({{"D1", 2, "12.50"}, {"D2", 1, "8.00"}});
    ASSERT_TRUE(no);
    Dataset head = StockInPrintHeader(db, *no);
    EXPECT_EQ(head.field("TotalQuantity").asInt(), 3);
    EXPECT_EQ(head.field("TotalSum").asMoney().toString(), "33.00");
    Dataset printLines = StockInPrintLines(db, *no);
    EXPECT_EQ(printLines.recordCount(), 2);
    EXPECT_EQ(printLines.field("BookName").asText(), "英雄");
    Dataset found = FindBills(db, "BookIn", Date(2006, 3, 1), Date(2006, 3, 31), "0315");
    EXPECT_EQ(found.recordCount(), 1);
    EXPECT_EQ(FindBills(db, "BookIn", Date(2006, 3, 1), Date(2006, 3, 31), "%").recordCount(), 0);
}

} // namespace
} // namespace shop::test
