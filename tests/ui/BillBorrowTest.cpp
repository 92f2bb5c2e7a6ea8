#include "UiTestSupport.h"

#include "app/uStartup.h"
#include "bills/Receipt.h"
#include "bills/uBillBorrow.h"
#include "bills/uFindReader.h"
#include "bills/uReaderDetail.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "queries/uQryBorrow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// A small shop: levels at 0 (3-day period), 30 (discount 0.8) and 50; rent 2.00 per disc; receipts
// with two blanks in front and three feed lines; business date 2006-03-15. 王芳 holds 80.00, of which
// 40.00 is tied by an open rental.
class RentalFolder : public ProgramFolder {
public:
    RentalFolder() {
        shop::Session& s = dm().session();
        s.SysDate = shop::Date(2006, 3, 15);
        s.SysUserName = "张三";
        s.SysCorpName = "星光影碟店";
        s.SysTel = "88886666";
        s.SysRentType = 0;
        s.SysPianRent = shop::Money::fromYuan(2);
        s.SysIfcheck = false;
        s.SysLspcQty = 2;
        s.SysRowQty = 3;
        db().exec("insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values"
                  " ('普通', 0, 0, 3, -1), ('银卡', 30, 0.8, 5, -1), ('金卡', 50, 0.7, 7, 0)");
        db().exec("insert into Bookinfo (Code, Name, Quantity, OutPrice, RentPrice) values"
                  " ('D1', '英雄', 5, 25, 3), ('D2', '天空之城', 1, 10, 3), ('D3', '无间道', 0, 10, 1.5)");
        db().exec(
            "insert into Readerinfo (Code, Name, SortCode, Deposit, TotalQty, ThisQty, TelDay, TelNight,"
            " HandTel, Addr) values"
            " ('M1', '王芳', '普通', 80, 28, 1, '010-1', '010-2', '13900000001', '北京'),"
            " ('M2', '李强', '银卡', 100, 35, 0, '', '', '', '')");
        db().exec("insert into Borrowinfo (BillNo, RCode, BorrowDate, State, Deposit, TotalQty) values"
                  " ('ZJ060310001', 'M1', '2006-03-10', '未还', 40, 1)");
        db().exec("insert into DetailBorrow (Billno, Code, Quantity, Price, Sums, RentPrice, Rentsum) values"
                  " ('ZJ060310001', 'D3', 1, 40, 40, 2, 2)");
    }
    int64_t intOf(const char* sql) { return shop::valueInt(db().scalar(sql)); }
    QString textOf(const char* sql) { return QString::fromStdString(shop::valueText(db().scalar(sql))); }
    QString moneyOf(const char* sql) {
        return QString::fromStdString(shop::valueMoney(db().scalar(sql)).toString());
    }
    QDir receipts() const { return QDir(path() + QStringLiteral("/Receipts")); }
    QStringList receiptFiles() const { return receipts().entryList(QDir::Files); }
};

// The receipt target of the printer layer, set for one scope.
class ScopedPrinterTarget {
public:
    explicit ScopedPrinterTarget(const QByteArray& target) {
        if (target.isEmpty()) {
            qunsetenv(shop::ReceiptPrinter::TargetVariable);
        } else {
            qputenv(shop::ReceiptPrinter::TargetVariable, target);
        }
    }
    ~ScopedPrinterTarget() { qunsetenv(shop::ReceiptPrinter::TargetVariable); }
};

// The member typed into the member box and Enter: into the grid when the member is known.
void enterMember(TFrmBillBorrow& w, const QString& code) {
    w.EditReader->setFocus();
    w.EditReader->setText(code);
    press(&w, Qt::Key_Return);
}

// One line: the disc code (quantity 1 follows), then the quantity when another is wanted, Enter to
// the next line.
void enterLine(TFrmBillBorrow& w, int row, const QString& code, int quantity) {
    setCell(w, row, QStringLiteral("Code"), code);
    if (quantity != 1) {
        setCell(w, row, QStringLiteral("Quantity"), quantity);
    }
    w.DBGrid1->setFocus();
    w.DBGrid1->setCurrentIndex(w.LineModel->index(row, w.LineColumn(QStringLiteral("Code"))));
    press(&w, Qt::Key_Return);
}

QStringList texts(const MessageRecorder& boxes) {
    QStringList out;
    for (const auto& b : boxes.shown) {
        out << b.text;
    }
    return out;
}

shop::LocalTime at(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    using namespace std::chrono;
    return local_days{year(y) / month(mo) / day(d)} + hours(h) + minutes(mi) + seconds(s);
}

} // namespace

class BillBorrowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SetupApplication(*qApp);
        qunsetenv(shop::ReceiptPrinter::TargetVariable);
    }

    // A rental typed through the window: the member's available deposit, rent and deposit of the
    // lines, the shortfall and the double click that pays it; the save books stock, member,
    // posting, header and lines, raises the level and prints the receipt.
    void rentalIsEnteredSavedAndPrinted() {
        RentalFolder folder;
        MessageRecorder boxes;
        TFrmBillBorrow w;
        w.ReceiptClock = [] { return at(2006, 3, 15, 14, 5, 9); };
        showActive(w);

        // Opens ready for a rental.
        QCOMPARE(w.objectName(), QStringLiteral("FrmBillBorrow"));
        QCOMPARE(w.State, 1);
        QCOMPARE(w.EditNo->text(), QStringLiteral("新单"));
        QCOMPARE(w.EditOpr->text(), QStringLiteral("张三"));
        QCOMPARE(w.DateTime->date(), QDate(2006, 3, 15));
        QCOMPARE(w.focusWidget(), w.EditReader);
        QCOMPARE(w.Label9->text(), QStringLiteral("租金合计:"));
        QVERIFY(w.ChkPrint->isChecked());
        for (QToolButton* hidden : {w.BtEdit, w.BtDelete, w.BtFind}) {
            QVERIFY(hidden->isHidden());
        }
        for (QLineEdit* box : {w.EditDepo, w.EditDepoPay, w.EditBepay}) {
            QCOMPARE(box->text(), QStringLiteral("0.00"));
        }

        enterMember(w, QStringLiteral("m1"));
        QCOMPARE(w.focusWidget(), w.DBGrid1);
        QCOMPARE(w.EditName->text(), QStringLiteral("王芳"));
        QCOMPARE(w.EditDepo->text(), QStringLiteral("40.00")); // 80.00 less the 40.00 still out

        enterLine(w, 0, QStringLiteral("D1"), 2);
        QCOMPARE(cell(w, 0, QStringLiteral("Name")), QStringLiteral("英雄"));
        QCOMPARE(cell(w, 0, QStringLiteral("Price")), QStringLiteral("25.00"));
        QCOMPARE(cell(w, 0, QStringLiteral("Sums")), QStringLiteral("50.00"));
        QCOMPARE(cell(w, 0, QStringLiteral("RentPrice")), QStringLiteral("2.00"));
        QCOMPARE(cell(w, 0, QStringLiteral("Rentsum")), QStringLiteral("4.00"));
        QCOMPARE(w.LblStock->text(), QStringLiteral("D1库存:5"));
        enterLine(w, 1, QStringLiteral("D2"), 1);
        QCOMPARE(w.LblStock->text(), QStringLiteral("D2库存:1"));
        // Moving back to a line shows its disc's stock.
        w.DBGrid1->setCurrentIndex(w.LineModel->index(0, 0));
        QCOMPARE(w.LblStock->text(), QStringLiteral("D1库存:5"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("3.00"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("6.00"));
        QCOMPARE(w.EditDepoPay->text(), QStringLiteral("60.00"));

        // The paid box: left empty it reads 0; Enter goes back to the grid.
        w.EditBepay->setFocus();
        w.EditBepay->clear();
        w.EditReader->setFocus();
        QCOMPARE(w.EditBepay->text(), QStringLiteral("0.00"));
        w.EditBepay->setFocus();
        press(&w, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.DBGrid1);
        QCOMPARE(w.LineModel->rowCount(), 2); // the empty line went when the grid was left

        snap(w, QStringLiteral("BillBorrow-entering"));
        w.BtSave->click();
        QCOMPARE(texts(boxes), QStringList{QStringLiteral("应付押金60.00元,还差20元!")});
        QCOMPARE(boxes.shown[0].kind, MessageKind::Info);
        QCOMPARE(w.State, 1);
        QCOMPARE(folder.intOf("select count(*) from Borrowinfo"), 1);
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), 5);
        boxes.shown.clear();

        QTest::mouseDClick(w.EditBepay, Qt::LeftButton);
        QCOMPARE(w.EditBepay->text(), QStringLiteral("20.00"));
        w.BtSave->click();
        QCOMPARE(texts(boxes), QStringList());
        QCOMPARE(w.EditNo->text(), QStringLiteral("ZJ060315001"));
        QCOMPARE(w.State, 0);
        QVERIFY(w.BtPrint->isEnabled());
        QVERIFY(!w.BtSave->isEnabled());
        QVERIFY(w.LblStock->text().isEmpty());

        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), 3);
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D2'"), 0);
        QCOMPARE(folder.moneyOf("select Deposit from Readerinfo where Code = 'M1'"),
                 QStringLiteral("100.00"));
        QCOMPARE(folder.intOf("select TotalQty from Readerinfo where Code = 'M1'"), 31);
        QCOMPARE(folder.intOf("select ThisQty from Readerinfo where Code = 'M1'"), 4);
        QCOMPARE(folder.textOf("select SortCode from Readerinfo where Code = 'M1'"), QStringLiteral("银卡"));
        QCOMPARE(folder.textOf("select group_concat(Code || '|' || Name || '|' || Dates || '|' || Addsum) "
                               "from ReaderAdd"),
                 QStringLiteral("M1|王芳|2006-03-15|20.0"));
        QCOMPARE(
            folder.textOf("select RCode || '|' || BorrowDate || '|' || ReturnDate || '|' || State || '|' ||"
                          " Deposit || '|' || TotalQty || '|' || Operator from Borrowinfo"
                          " where BillNo = 'ZJ060315001'"),
            QStringLiteral("M1|2006-03-15|2006-03-18|未还|60.0|3|张三"));
        QCOMPARE(folder.textOf(
                     "select group_concat(Code || ':' || Quantity || ':' || Price || ':' || Sums || ':' ||"
                     " RentPrice || ':' || Rentsum || ':' || IsBack, ',') from"
                     " (select * from DetailBorrow where Billno = 'ZJ060315001' order by Code)"),
                 QStringLiteral("D1:2:25.0:50.0:2.0:4.0:0,D2:1:10.0:10.0:2.0:2.0:0"));
        // The report's data is the saved bill.
        QVERIFY(w.ADOqPrint.isOpen());
        QCOMPARE(w.ADOqPrint.field("TotalQuantity").asInt(), 3);
        QCOMPARE(w.ADOqPrintDlt.recordCount(), 2);

        // The receipt, byte for byte: GBK, two blanks in front, CR LF, three feed lines.
        const QStringList files = folder.receiptFiles();
        QCOMPARE(files.size(), 1);
        QFile spool(folder.receipts().filePath(files[0]));
        QVERIFY(spool.open(QIODevice::ReadOnly));
        const QString dashes = QStringLiteral("  --------------------------  ");
        const QStringList lines{
            QStringLiteral("         星光影碟店"),
            QStringLiteral("          (租碟小票)"),
            QStringLiteral("  ") + dashes,
            QStringLiteral("  王芳 2006-03-15 02:05:09 PM"),
            QStringLiteral("  单号ZJ060315001 押金:60.00元"),
            QStringLiteral("  小计: 数量 3.00张 租金 6.00元"),
            QStringLiteral("  ") + dashes,
            QStringLiteral("  Seller: 张三 Tel:88886666"),
            QStringLiteral("           ") +
                QString::fromUtf8(shop::ReceiptFooter.data(), int(shop::ReceiptFooter.size())),
            QStringLiteral("        "),
            QStringLiteral("        "),
            QStringLiteral("        "),
        };
        QStringEncoder gbk("GBK");
        QVERIFY(gbk.isValid());
        const QByteArray expected = gbk.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QCOMPARE(spool.readAll(), expected);

        // The next rental starts clean.
        w.BtAdd->click();
        QCOMPARE(w.State, 1);
        QVERIFY(w.EditReader->text().isEmpty());
        QVERIFY(w.EditName->text().isEmpty());
        QCOMPARE(w.EditDepo->text(), QStringLiteral("0.00"));
        QCOMPARE(w.EditBepay->text(), QStringLiteral("0.00"));
        QCOMPARE(w.LineModel->rowCount(), 0);
    }

    // A minimized rental window brought back keeps the bill being entered: not saved, not dropped.
    // Discs typed one after the other, each closed with Enter, all reach the bill.
    void typedDiscsAllReachTheBill() {
        RentalFolder folder;
        MessageRecorder boxes;
        TFrmBillBorrow w;
        w.ChkPrint->setChecked(false);
        showActive(w);
        enterMember(w, QStringLiteral("M2"));
        QCOMPARE(w.focusWidget(), w.DBGrid1);
        for (const QString& code : {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("d1")}) {
            typeInGrid(w, code);
            press(&w, Qt::Key_Return);
        }
        QCOMPARE(w.AdoqBillDlt.recordCount(), 3);
        QCOMPARE(cell(w, 1, QStringLiteral("Code")), QStringLiteral("D2"));
        QCOMPARE(cell(w, 2, QStringLiteral("Code")), QStringLiteral("D1"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("3.00"));
        w.BtSave->click();
        QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown[0].text));
        QCOMPARE(folder.intOf("select count(*) from DetailBorrow where Billno = 'ZJ060315001'"), 3);
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), 3);
    }

    void restoredWindowKeepsTheBill() {
        RentalFolder folder;
        MessageRecorder boxes;
        QMdiArea area;
        auto* w = new TFrmBillBorrow();
        QMdiSubWindow* sub = showInWorkArea(area, w);
        QCOMPARE(w->State, 1);
        enterMember(*w, QStringLiteral("M2"));
        enterLine(*w, 0, QStringLiteral("D1"), 1);
        sub->showMinimized();
        sub->showNormal();
        QCOMPARE(w->State, 1);
        QVERIFY(w->DBGrid1->isEnabled());
        QCOMPARE(w->EditNo->text(), QStringLiteral("新单"));
        QCOMPARE(cell(*w, 0, QStringLiteral("Code")), QStringLiteral("D1"));
        QCOMPARE(w->EditName->text(), QStringLiteral("李强"));
        QCOMPARE(folder.intOf("select count(*) from Borrowinfo"), 1);
        QVERIFY(boxes.shown.isEmpty());
        boxes.answers.append(QMessageBox::Yes); // 数据未存盘，是否退出？
    }

    // The member box, step by step: the picker (F5 with what was typed), a code of no member
    // (everything of the member before is cleared, his discount too, and the save is refused),
    // no code at all (a walk-in customer, without a message).
    void memberEntry() {
        RentalFolder folder;
        MessageRecorder boxes;
        TFrmBillBorrow w;
        showActive(w);

        QString searched;
        WhenModal<TFrmFindReader>([&](TFrmFindReader* d) {
            searched = d->Edit1->text();
            d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(0, 0)); // M2, the one code left
            d->BtConfirm->click();
        });
        w.EditReader->setFocus();
        w.EditReader->setText(QStringLiteral("M2"));
        press(&w, Qt::Key_F5);
        QCOMPARE(searched, QStringLiteral("M2"));
        showActive(w); // offscreen, nobody gives the window back its activation after a dialog
        QCOMPARE(w.focusWidget(), w.EditReader);
        QCOMPARE(w.EditName->text(), QStringLiteral("李强"));
        QCOMPARE(w.EditDepo->text(), QStringLiteral("100.00"));
        QCOMPARE(w.Member().levelQty, 30);
        press(&w, Qt::Key_Return);
        enterLine(w, 0, QStringLiteral("D1"), 1);
        QCOMPARE(cell(w, 0, QStringLiteral("RentPrice")), QStringLiteral("1.60")); // 李强's level: 0.8
        QVERIFY(boxes.shown.isEmpty());

        struct Step {
            const char* code;
            const char* message; // "" none
            const char* name;
            const char* available;
            const char* rent; // the line's rent under the member now on the bill
            int levelQty;
        };
        const Step steps[] = {
            {"M9", "无此会员!", "", "0.00", "2.00", 0},
            {"", "", "", "0.00", "2.00", 0},
            {"M2", "", "李强", "100.00", "1.60", 30},
            {"M1", "", "王芳", "40.00", "2.00", 0},
        };
        for (const Step& s : steps) {
            const QString code = QString::fromUtf8(s.code);
            boxes.shown.clear();
            w.EditReader->setFocus();
            w.EditReader->setText(code);
            w.DBGrid1->setFocus(); // leaving the box
            QCOMPARE(texts(boxes), *s.message ? QStringList{QString::fromUtf8(s.message)} : QStringList());
            QCOMPARE(w.EditName->text(), QString::fromUtf8(s.name));
            QCOMPARE(w.EditDepo->text(), QString::fromUtf8(s.available));
            QCOMPARE(cell(w, 0, QStringLiteral("RentPrice")), QString::fromUtf8(s.rent));
            QCOMPARE(w.Member().levelQty, s.levelQty);
        }

        // Enter on a code of no member says so and stays in the box.
        boxes.shown.clear();
        enterMember(w, QStringLiteral("M9"));
        QCOMPARE(texts(boxes), QStringList{QStringLiteral("无此会员!")});
        QCOMPARE(w.focusWidget(), w.EditReader);
        QVERIFY(w.Member().rebate.isZero());

        // The save is refused for it even when the box was never left, and says so once.
        boxes.shown.clear();
        w.EditReader->setText(QStringLiteral("M8"));
        w.BtSave->click();
        QCOMPARE(texts(boxes), QStringList{QStringLiteral("无此会员!")});
        QCOMPARE(folder.intOf("select count(*) from Borrowinfo"), 1);
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), 5);
        QCOMPARE(w.State, 1);
    }

    // What goes out on saving, with the member or a walk-in customer paying in full: the receipt
    // only when 打印小票 is ticked, and a printer that cannot be opened leaves the bill saved with
    // a notice.
    void receiptOnSaving() {
        struct Case {
            const char* what;
            const char* member;
            bool print;
            QByteArray target;
            bool spooled;
            const char* notice;
        };
        const Case cases[] = {
            {"member, printing", "M2", true, {}, true, ""},
            {"walk-in, no receipt wanted", "", false, {}, false, ""},
            {"printer missing", "M2", true, "/nonexistent/usb/lp0", false,
             "小票打印机没有准备好,小票没有打印。单据已保存。"},
        };
        for (const Case& c : cases) {
            qInfo("%s", c.what);
            RentalFolder folder;
            MessageRecorder boxes;
            ScopedPrinterTarget target(c.target);
            TFrmBillBorrow w;
            showActive(w);
            w.ChkPrint->setChecked(c.print);
            enterMember(w, QString::fromUtf8(c.member));
            enterLine(w, 0, QStringLiteral("D1"), 2);
            QTest::mouseDClick(w.EditBepay, Qt::LeftButton);
            QCOMPARE(w.EditBepay->text(), QString::fromUtf8(*c.member ? "-50.00" : "50.00"));
            w.BtSave->click();
            QCOMPARE(texts(boxes), *c.notice ? QStringList{QString::fromUtf8(c.notice)} : QStringList());
            QCOMPARE(w.EditNo->text(), QStringLiteral("ZJ060315001"));
            QCOMPARE(folder.textOf("select RCode from Borrowinfo where BillNo = 'ZJ060315001'"),
                     QString::fromUtf8(c.member));
            QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), 3);
            QCOMPARE(folder.receiptFiles().size(), c.spooled ? 1 : 0);
            // Giving back what the rental does not tie lowers the balance, without a posting.
            QCOMPARE(folder.moneyOf("select Deposit from Readerinfo where Code = 'M2'"),
                     QString::fromUtf8(*c.member ? "50.00" : "100.00"));
            QCOMPARE(folder.intOf("select count(*) from ReaderAdd"), 0);
        }
    }

    // Refusals of the window's own input: nothing is written and the bill stays for correction.
    void inputThatIsRefused() {
        struct Case {
            const char* what;
            int quantity;
            const char* paid;
            const char* message;
            MessageKind kind;
            const char* price = nullptr; // typed over the line's deposit price
        };
        const Case cases[] = {
            {"paid is not a number", 1, "十元", "付押金只能输入数字!", MessageKind::Info},
            {"paid with a stray letter", 1, "10x", "付押金只能输入数字!", MessageKind::Info},
            // Both are refused by the cell already (core refuses them at the save too).
            {"a quantity below zero would put copies back", -1, "0", "数量只能输入0到99999之间的整数!",
             MessageKind::Info},
            // It would lower the deposit required, and the return would pay it out again.
            {"a deposit price below zero", 1, "0", "押金单价只能输入0到999999.99之间的数!", MessageKind::Info,
             "-100"},
        };
        for (const Case& c : cases) {
            qInfo("%s", c.what);
            RentalFolder folder;
            MessageRecorder boxes;
            TFrmBillBorrow w;
            showActive(w);
            enterMember(w, QStringLiteral("M2"));
            const bool cellRefuses = c.quantity < 0 || c.price;
            if (c.quantity < 0) {
                enterLine(w, 0, QStringLiteral("D1"), 1);
                const QModelIndex q = w.LineModel->index(0, w.LineColumn(QStringLiteral("Quantity")));
                QVERIFY(!w.LineModel->setData(q, c.quantity, Qt::EditRole));
            } else {
                enterLine(w, 0, QStringLiteral("D1"), c.quantity);
            }
            if (c.price) {
                const QModelIndex p = w.LineModel->index(0, w.LineColumn(QStringLiteral("Price")));
                QVERIFY(!w.LineModel->setData(p, QString::fromUtf8(c.price), Qt::EditRole));
                QCOMPARE(cell(w, 0, QStringLiteral("Price")), QStringLiteral("25.00"));
            }
            w.EditBepay->setText(QString::fromUtf8(c.paid));
            if (!cellRefuses) {
                w.BtSave->click();
            }
            QCOMPARE(texts(boxes), QStringList{QString::fromUtf8(c.message)});
            QCOMPARE(boxes.shown[0].kind, c.kind);
            QCOMPARE(w.State, 1);
            QCOMPARE(folder.intOf("select count(*) from Borrowinfo"), 1);
            QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), 5);
            QCOMPARE(folder.moneyOf("select Deposit from Readerinfo where Code = 'M2'"),
                     QStringLiteral("100.00"));
            QVERIFY(folder.receiptFiles().isEmpty());
        }
    }

    // The fault mended here: the due date counted from the date on the bill. The business date set
    // while the bill is open moves the due date (and the number); the bill keeps the date it shows.
    void dueDateCountsFromTheBusinessDate() {
        RentalFolder folder;
        MessageRecorder boxes;
        TFrmBillBorrow w;
        w.ChkPrint->setChecked(false);
        showActive(w);
        QCOMPARE(w.DateTime->date(), QDate(2006, 3, 15));
        folder.dm().session().SysDate = shop::Date(2006, 3, 16);
        enterMember(w, QStringLiteral("M1")); // 普通: three days
        enterLine(w, 0, QStringLiteral("D1"), 1);
        QTest::mouseDClick(w.EditBepay, Qt::LeftButton);
        w.BtSave->click();
        QCOMPARE(texts(boxes), QStringList());
        QCOMPARE(w.EditNo->text(), QStringLiteral("ZJ060316001"));
        QCOMPARE(folder.textOf(
                     "select BorrowDate || '|' || ReturnDate from Borrowinfo where BillNo = 'ZJ060316001'"),
                 QStringLiteral("2006-03-15|2006-03-19"));
    }

    // A typed deposit price stays when the member changes; only the rent follows his level.
    void typedDepositPriceStaysWhenTheMemberChanges() {
        RentalFolder folder;
        MessageRecorder boxes;
        TFrmBillBorrow w;
        showActive(w);
        enterMember(w, QStringLiteral("M1"));
        enterLine(w, 0, QStringLiteral("D1"), 2);
        setCell(w, 0, QStringLiteral("Price"), QStringLiteral("30"));
        QCOMPARE(w.EditDepoPay->text(), QStringLiteral("60.00"));
        w.EditReader->setFocus();
        w.EditReader->setText(QStringLiteral("M2")); // 银卡: rent at 0.8
        w.DBGrid1->setFocus();
        QCOMPARE(cell(w, 0, QStringLiteral("Price")), QStringLiteral("30.00"));
        QCOMPARE(cell(w, 0, QStringLiteral("Sums")), QStringLiteral("60.00"));
        QCOMPARE(cell(w, 0, QStringLiteral("RentPrice")), QStringLiteral("1.60"));
        QCOMPARE(w.EditDepoPay->text(), QStringLiteral("60.00"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("3.20"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // The window saves through the core's rental save and nothing else: when that save fails at its
    // last step (the level upgrade), the window has written nothing of its own either.
    void aFailedSaveLeavesNothingWritten() {
        RentalFolder folder;
        MessageRecorder boxes;
        folder.db().exec("create trigger NoUpgrade before update of SortCode on Readerinfo"
                         " begin select raise(abort, 'level locked'); end");
        TFrmBillBorrow w;
        showActive(w);
        enterMember(w, QStringLiteral("M1")); // 28 rented so far: 3 more reach 银卡
        enterLine(w, 0, QStringLiteral("D1"), 3);
        QTest::mouseDClick(w.EditBepay, Qt::LeftButton);
        w.BtSave->click();
        QCOMPARE(texts(boxes), QStringList{QStringLiteral("存盘失败！")});
        QCOMPARE(boxes.shown[0].kind, MessageKind::Info);
        QCOMPARE(w.State, 1);
        QCOMPARE(w.EditNo->text(), QStringLiteral("新单"));
        QCOMPARE(folder.intOf("select count(*) from Borrowinfo"), 1);
        QCOMPARE(folder.intOf("select count(*) from DetailBorrow"), 1);
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), 5);
        QCOMPARE(folder.intOf("select TotalQty from Readerinfo where Code = 'M1'"), 28);
        QCOMPARE(folder.moneyOf("select Deposit from Readerinfo where Code = 'M1'"), QStringLiteral("80.00"));
        QCOMPARE(folder.intOf("select count(*) from ReaderAdd"), 0);
        QVERIFY(folder.receiptFiles().isEmpty());

        // The bill is still there to save once the level can be written.
        folder.db().exec("drop trigger NoUpgrade");
        boxes.shown.clear();
        w.BtSave->click();
        QCOMPARE(texts(boxes).join(QLatin1Char('|')), QString());
        QCOMPARE(w.EditNo->text(), QStringLiteral("ZJ060315001"));
        QCOMPARE(folder.textOf("select SortCode from Readerinfo where Code = 'M1'"), QStringLiteral("银卡"));
    }

    // 会员资料 shows the member's contact with his three telephone lines; 租借查询 opens the rental
    // query. Without a member neither does anything.
    void memberButtons() {
        RentalFolder folder;
        MessageRecorder boxes;
        TFrmBillBorrow w;
        showActive(w);
        w.SbtReader->click();
        w.BtRentFind->click();
        QVERIFY(boxes.shown.isEmpty());

        enterMember(w, QStringLiteral("M1"));
        QStringList phones;
        QString name;
        WhenModal<TFrmReaderDetail>([&](TFrmReaderDetail* d) {
            name = d->EditName->text();
            phones = d->MemoTel->toPlainText().split(QLatin1Char('\n'));
            d->BtClose->click();
        });
        w.SbtReader->click();
        QCOMPARE(name, QStringLiteral("王芳"));
        QCOMPARE(phones, (QStringList{QStringLiteral("电话(日):010-1"), QStringLiteral("电话(夜):010-2"),
                                      QStringLiteral("手机:13900000001")}));
        QString opened;
        WhenModal<TFrmQryBorrow>([&](TFrmQryBorrow* q) {
            opened = q->windowTitle();
            q->BtExit->click();
        });
        w.BtRentFind->click();
        QCOMPARE(opened, QStringLiteral("借还查询"));
        QVERIFY(boxes.shown.isEmpty());
    }
};

QTEST_MAIN(BillBorrowTest)
#include "BillBorrowTest.moc"
