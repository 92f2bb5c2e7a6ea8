#include "TestDb.h"

#include "bills/Receipt.h"
#include "bills/Sales.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

namespace shop::test {
namespace {

using Line = std::tuple<const char*, int, const char*>; // code, quantity, price

// 英雄 sells at 20.00 (5 in stock), 天空之城 at 12.345 (3), 无间道 at 10.00 (the last copy).
class SalesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db.exec("insert into Bookinfo (Code, Name, Quantity, OutPrice) values"
                " ('D1', '英雄', 5, 20), ('D2', '天空之城', 3, 12.345), ('D3', '无间道', 1, 10)");
        db.exec("insert into Readerinfo (Code, Name) values ('M1', '王芳'), ('M2', '李强')");
    }
    int64_t stock(const char* code) {
        return valueInt(db.scalar("select Quantity from Bookinfo where Code = ?", {code}));
    }
    int64_t count(const std::string& sql, std::initializer_list<Param> params = {}) {
        return valueInt(db.scalar(sql, params));
    }
    std::string remembered(const char* code, const char* member) {
        const Value v =
            db.scalar("select Price from ReaderPrice where code = ? and Rcode = ?", {code, member});
        return valueIsNull(v) ? "none" : valueMoney(v).toString();
    }

    static Dataset& add(Dataset& ds, const std::vector<Line>& lines) {
        for (const auto& [code, qty, price] : lines) {
            ds.append();
            ds.setField("Code", code);
            ds.setField("Quantity", qty);
            ds.setField("Price", *Money::parse(price));
            UpdateLineSums(ds);
            ds.post();
        }
        return ds;
    }
    SalesEntry entry(const char* member, bool negativeAllowed = false) {
        Session s;
        s.SysDate = Date(2006, 3, 15);
        s.SysUserName = "张三";
        s.SysIfcheck = negativeAllowed;
        return SalesEntryOf(s, member);
    }
    Result<std::string> sell(const std::vector<Line>& lines, const char* member = "M1",
                             bool negativeAllowed = false) {
        Dataset ds = OpenBillLines(db, SalesTables(), "新单");
        return SaveSale(db, add(ds, lines), entry(member, negativeAllowed), Date(2006, 3, 15));
    }
    // The stored bill's lines with `change` applied, saved again as a change.
    Result<std::string> resave(const std::string& billNo, const std::function<void(Dataset&)>& change,
                               const char* member = "M1") {
        Dataset ds = OpenBillLines(db, SalesTables(), billNo);
        change(ds);
        return SaveSale(db, ds, entry(member), Date(2006, 3, 20), billNo);
    }
};

TEST_F(SalesTest, PricesAreRememberedPerDiscAndMemberWalkInsUnderTheEmptyCode) {
    db.exec("insert into ReaderPrice (code, Rcode, Price) values ('D1', 'M1', 18)");
    EXPECT_EQ(ProposedOutPrice(db, "D1", "M1").toString(), "18.00"); // over the sale price of 20.00
    EXPECT_EQ(ProposedOutPrice(db, "D1", "M2").toString(), "20.00");
    EXPECT_EQ(ProposedOutPrice(db, "D1", "").toString(), "20.00");

    auto no = sell({{"D1", 1, "19.00"}});
    ASSERT_TRUE(no) << no.error().display();
    EXPECT_EQ(*no, "XS060315001");
    EXPECT_EQ(remembered("D1", "M1"), "19.00");
    EXPECT_EQ(ProposedOutPrice(db, "D1", "m1").toString(), "19.00"); // codes match in any case

    // Walk-in customers share one remembered price per disc, apart from any member's.
    ASSERT_TRUE(sell({{"D1", 1, "17.50"}}, ""));
    ASSERT_TRUE(sell({{"D2", 1, "11.00"}}, " ")); // a blank code is no member
    EXPECT_EQ(remembered("D1", ""), "17.50");
    EXPECT_EQ(remembered("D2", ""), "11.00");
    EXPECT_EQ(ProposedOutPrice(db, "D1", "").toString(), "17.50");
    EXPECT_EQ(ProposedOutPrice(db, "D1", "M1").toString(), "19.00");
    EXPECT_EQ(ProposedOutPrice(db, "D1", "M2").toString(), "20.00");
    EXPECT_EQ(count("select count(*) from BookOut where Rcode = ''"), 2);

    // Two lines of one disc on a bill: the last line's price is the one remembered.
    ASSERT_TRUE(sell({{"D1", 1, "18.00"}, {"D1", 1, "16.50"}}, "M2"));
    EXPECT_EQ(remembered("D1", "M2"), "16.50");
    EXPECT_EQ(count("select count(*) from ReaderPrice where code = 'D1' and Rcode = 'M2'"), 1);
    EXPECT_EQ(stock("D1"), 1);
}

TEST_F(SalesTest, ProposedPricesAreRoundedToCents) {
    struct Case {
        const char* remembered; // nullptr: none, the sale price counts
        double outPrice;
        const char* proposed;
    };
    const Case cases[] = {
        {"18.125", 20, "18.13"},    {"18.1249", 20, "18.12"},    {"0.005", 20, "0.01"},
        {nullptr, 12.345, "12.35"}, {nullptr, 19.9949, "19.99"}, {nullptr, 7, "7.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        db.exec("delete from ReaderPrice");
        db.exec("update Bookinfo set OutPrice = ? where Code = 'D1'", {c.outPrice});
        if (c.remembered) {
            db.exec("insert into ReaderPrice (code, Rcode, Price) values ('D1', 'M1', ?)",
                    {*Money::parse(c.remembered)});
        }
        EXPECT_EQ(ProposedOutPrice(db, "D1", "M1").toString(), c.proposed);
    }
}

// Refusals come in the order the operator meets them, with the box they are shown in, and leave
// nothing behind.
TEST_F(SalesTest, StockAndLineChecksRefuseAndWriteNothing) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        const char* member;
        bool negativeAllowed;
        const char* message; // "" saves
        Refusal kind;
    };
    const Case cases[] = {
        {"no lines", {}, "M1", false, "请输入业务明细数据,否则不能保存!", Refusal::Info},
        {"quantity 0",
         {{"D1", 1, "20"}, {"D2", 0, "12"}},
         "M1",
         false,
         "D2数量为零,不能存盘!",
         Refusal::ErrorBox},
        {"no such disc", {{"X9", 1, "5"}}, "M1", false, "X9 没有库存数量!", Refusal::ErrorBox},
        {"short of copies", {{"D3", 2, "10"}}, "M1", false, "D3 库存数量不足!\n库存为:1", Refusal::ErrorBox},
        // Each line on its own against the whole stock, as the operator reads the hint.
        {"one line short",
         {{"D1", 3, "20"}, {"D2", 4, "12"}},
         "",
         false,
         "D2 库存数量不足!\n库存为:3",
         Refusal::ErrorBox},
        {"no such member", {{"D1", 1, "20"}}, "M9", false, "无此会员!", Refusal::Info},
        {"quantity 0 also when stock may go negative",
         {{"D3", 0, "10"}},
         "M1",
         true,
         "D3数量为零,不能存盘!",
         Refusal::ErrorBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto no = sell(c.lines, c.member, c.negativeAllowed);
        ASSERT_FALSE(no);
        EXPECT_EQ(no.error().message, c.message);
        EXPECT_EQ(no.error().refused, c.kind);
        EXPECT_EQ(count("select count(*) from BookOut") + count("select count(*) from DetailOut") +
                      count("select count(*) from ReaderPrice"),
                  0);
        EXPECT_EQ(stock("D3"), 1);
        EXPECT_FALSE(db.inTransaction());
    }
    // Negative stock allowed: the last copy and one more go.
    ASSERT_TRUE(sell({{"D3", 2, "10"}}, "M1", true));
    EXPECT_EQ(stock("D3"), -1);
}

TEST_F(SalesTest, ChangingAStoredBillPutsTheStoredCopiesBackInTheSameTransaction) {
    auto no = sell({{"D1", 3, "20"}});
    ASSERT_TRUE(no);
    EXPECT_EQ(stock("D1"), 2);
    const auto toOne = [](Dataset& ds) {
        ds.setField("Quantity", 1);
        UpdateLineSums(ds);
        ds.post();
    };

    // A failure after the stored copies went back (the line's write) leaves the stock as it was.
    db.exec("create trigger NoChange before update on DetailOut begin select raise(abort, 'refused'); end");
    auto failed = resave(*no, toOne);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "存盘失败！");
    EXPECT_EQ(stock("D1"), 2);
    EXPECT_EQ(count("select Quantity from DetailOut"), 3);
    db.exec("drop trigger NoChange");

    // 3 back, 1 out: net +2; the number and the header's fields follow the change.
    auto changed = resave(*no, toOne);
    ASSERT_TRUE(changed) << changed.error().display();
    EXPECT_EQ(*changed, *no);
    EXPECT_EQ(stock("D1"), 4);
    EXPECT_EQ(count("select Quantity from DetailOut"), 1);
    EXPECT_EQ(count("select count(*) from BookOut"), 1);
    EXPECT_EQ(valueText(db.scalar("select Dates from BookOut")), "2006-03-15");
}

// The fault mended here: a change was compared with the stock without the stored bill's own
// copies, so a bill that took the last copies could not even be saved again unchanged.
TEST_F(SalesTest, AStoredBillThatTookTheLastCopiesSavesAgain) {
    auto no = sell({{"D3", 1, "10"}, {"D1", 5, "20"}});
    ASSERT_TRUE(no) << no.error().display();
    ASSERT_EQ(stock("D3"), 0);
    ASSERT_EQ(stock("D1"), 0);

    struct Case {
        const char* what;
        int d3;              // D3's new quantity
        const char* message; // "" saves
    };
    const Case cases[] = {
        {"unchanged", 1, ""},
        {"one more than the bill and the shelf hold", 2, "D3 库存数量不足!\n库存为:1"},
        {"none of it", 0, "D3数量为零,不能存盘!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dataset ds = OpenBillLines(db, SalesTables(), *no);
        ASSERT_TRUE(ds.locate("Code", "D3"));
        ds.setField("Quantity", c.d3);
        ds.post();
        // The window's check before the save sees it as the save does.
        const auto check = CheckSalesBill(db, false, ds, "M1", *no);
        auto saved = SaveSale(db, ds, entry("M1"), Date(2006, 3, 15), *no);
        if (*c.message == '\0') {
            EXPECT_TRUE(check) << check.error().message;
            ASSERT_TRUE(saved) << saved.error().display();
        } else {
            ASSERT_FALSE(check);
            ASSERT_FALSE(saved);
            EXPECT_EQ(check.error().message, c.message);
            EXPECT_EQ(saved.error().message, c.message);
        }
        EXPECT_EQ(stock("D3"), 0);
        EXPECT_EQ(stock("D1"), 0);
        EXPECT_EQ(count("select sum(Quantity) from DetailOut"), 6);
    }
    // Without the bill's own copies the same lines are short: a new bill is checked that way.
    Dataset ds = OpenBillLines(db, SalesTables(), *no);
    EXPECT_FALSE(CheckSalesBill(db, false, ds, "M1"));
}

TEST_F(SalesTest, DeletingABillReturnsEveryLineAndKeepsThePrices) {
    auto no = sell({{"D1", 2, "19.00"}, {"D2", 3, "12.00"}});
    ASSERT_TRUE(no);
    ASSERT_TRUE(sell({{"D1", 1, "19.00"}}, "M2"));
    EXPECT_EQ(stock("D1"), 2);
    EXPECT_EQ(stock("D2"), 0);

    ASSERT_TRUE(DeleteSale(db, *no));
    EXPECT_EQ(stock("D1"), 4);
    EXPECT_EQ(stock("D2"), 3);
    EXPECT_EQ(count("select count(*) from BookOut where BillNo = ?", {*no}), 0);
    EXPECT_EQ(count("select count(*) from DetailOut where Billno = ?", {*no}), 0);
    EXPECT_EQ(count("select count(*) from DetailOut"), 1); // the other bill stays
    EXPECT_EQ(remembered("D1", "M1"), "19.00");
    EXPECT_EQ(remembered("D2", "M1"), "12.00");
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SalesTest, ReceiptOfATwoLineSaleByteForByte) {
    auto no = sell({{"D1", 2, "19.90"}, {"D2", 1, "12.35"}});
    ASSERT_TRUE(no);
    Session s;
    s.SysCorpName = "星光影碟店";
    s.SysUserName = "张三";
    s.SysTel = "88886666";
    s.SysLspcQty = 2;
    s.SysRowQty = 1;
    const auto receipt = SalesReceiptOf(db, *no, "王芳");
    ASSERT_TRUE(receipt);
    using namespace std::chrono;
    const LocalTime at = local_days{year(2006) / March / 15} + hours(14) + minutes(5) + seconds(9);
    TempDir dir;
    ReceiptPrinter printer(dir.path() / "Receipts", "");
    ASSERT_TRUE(PrintReceipt(printer, SalesReceiptLines(s, *receipt, at)));

    // GBK, written out by hand; each line after two blanks and ended by CR LF, one feed line.
    const std::string expected =
        "         \xd0\xc7\xb9\xe2\xd3\xb0\xb5\xfa\xb5\xea\r\n"             // 星光影碟店
        "          (\xcf\xfa\xca\xdb\xd0\xa1\xc6\xb1)\r\n"                  // (销售小票)
        "    --------------------------  \r\n"                              //
        "  \xcd\xf5\xb7\xbc 2006-03-15 02:05:09 PM\r\n"                     // 王芳
        "  \xd3\xa2\xd0\xdb\r\n"                                            // 英雄
        "  \xca\xfd\xc1\xbf:2 \xbd\xf0\xb6\xee:39.8\r\n"                    // 数量:2 金额:39.8
        "  \xcc\xec\xbf\xd5\xd6\xae\xb3\xc7\r\n"                            // 天空之城
        "  \xca\xfd\xc1\xbf:1 \xbd\xf0\xb6\xee:12.35\r\n"                   // 数量:1 金额:12.35
        "  \xb5\xa5\xba\xc5XS060315001 \xd0\xa1\xbc\xc6: 52.15\xd4\xaa\r\n" // 单号… 小计: 52.15元
        "    --------------------------  \r\n"                              //
        "  Seller: \xd5\xc5\xc8\xfd Tel:88886666\r\n"                       // 张三
        "           \xb9\xe2\xb5\xfa\xd7\xe2\xca\xdb\xcf\xb5\xcd\xb3 "
        "\xbc\xbc\xca\xf5\xd6\xa7\xb3\xd6\r\n" // footer
        "        \r\n";
    EXPECT_EQ(slurp(printer.spoolFile()), expected);
}

TEST_F(SalesTest, AnUnreachablePrinterLeavesTheBillSaved) {
    auto no = sell({{"D1", 2, "19.90"}});
    ASSERT_TRUE(no);
    const auto receipt = SalesReceiptOf(db, *no, "王芳");
    ASSERT_TRUE(receipt);
    TempDir dir;
    ReceiptPrinter printer(dir.path() / "Receipts", dir.file("no-such-dir/lp0"));
    EXPECT_FALSE(PrintReceipt(printer, SalesReceiptLines(Session{}, *receipt, LocalNow())));
    EXPECT_FALSE(printer.lastError().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Receipts"));
    EXPECT_EQ(count("select count(*) from BookOut"), 1);
    EXPECT_EQ(valueMoney(db.scalar("select sum(Sums) from DetailOut")).toString(), "39.80");
    EXPECT_EQ(stock("D1"), 3);
    EXPECT_FALSE(SalesReceiptOf(db, "XS060315999", ""));
}

} // namespace
} // namespace shop::test
