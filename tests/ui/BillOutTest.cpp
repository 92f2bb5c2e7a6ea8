#include "UiTestSupport.h"

#include "app/uStartup.h"
#include "bills/Receipt.h"
#include "bills/uBillOut.h"
#include "bills/uFindBill.h"
#include "bills/uFindBook.h"
#include "bills/uFindReader.h"
#include "data/Connection.h"
#include "data/Dataset.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// A small shop on 2006-03-15: 英雄 sells at 20.00 (5 in stock), 天空之城 at 12.50 (the last copy);
// 王芳 paid 18.00 for 英雄 last time. Negative stock is not allowed; receipts with two blanks in
// front and one feed line.
class SalesFolder : public ProgramFolder {
public:
    SalesFolder() {
        shop::Session& s = dm().session();
        s.SysDate = shop::Date(2006, 3, 15);
        s.SysUserName = "张三";
        s.SysCorpName = "星光影碟店";
        s.SysTel = "88886666";
        s.SysIfcheck = false;
        s.SysLspcQty = 2;
        s.SysRowQty = 1;
        db().exec("insert into Bookinfo (Code, Name, Quantity, OutPrice) values"
                  " ('D1', '英雄', 5, 20), ('D2', '天空之城', 1, 12.5)");
        db().exec("insert into Readerinfo (Code, Name) values ('M1', '王芳'), ('M2', '李强')");
        db().exec("insert into ReaderPrice (code, Rcode, Price) values ('D1', 'M1', 18)");
    }
    int64_t intOf(const char* sql) { return shop::valueInt(db().scalar(sql)); }
    QString moneyOf(const char* sql) {
        return QString::fromStdString(shop::valueMoney(db().scalar(sql)).toString());
    }
    QDir receipts() const { return QDir(path() + QStringLiteral("/Receipts")); }
    QStringList receiptFiles() const { return receipts().entryList(QDir::Files); }
};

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

QString currentField(TFrmBillOut& w) {
    const QModelIndex i = w.DBGrid1->currentIndex();
    return i.isValid() ? w.LineModel->columns()[size_t(i.column())].field : QString();
}

QStringList texts(const MessageRecorder& boxes) {
    QStringList out;
    for (const auto& b : boxes.shown) {
        out << b.text;
    }
    return out;
}

// Presses a key on whatever has the focus (the cell's editor while one is open).
void key(TFrmBillOut& w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.focusWidget();
    QTest::keyClick(target ? target : static_cast<QWidget*>(&w), k, mods);
}

// New bill, the member typed key by key, Enter into the grid.
void startBill(TFrmBillOut& w, const QString& member) {
    w.BtAdd->click();
    QCOMPARE(w.State, 1);
    QCOMPARE(w.focusWidget(), w.EditReader);
    QTest::keyClicks(w.EditReader, member);
    press(&w, Qt::Key_Return);
    QCOMPARE(w.focusWidget(), w.DBGrid1);
    QCOMPARE(currentField(w), QStringLiteral("Code"));
}

// A disc code typed into the current code cell and Enter: quantity 1, on to the next line.
void typeLine(TFrmBillOut& w, const QString& code) {
    typeInGrid(w, code);
    press(&w, Qt::Key_Return);
}

// Types a value into a line's cell and presses Enter.
void typeCell(TFrmBillOut& w, int row, const char* field, const QString& text) {
    w.DBGrid1->setFocus();
    w.DBGrid1->setCurrentIndex(w.LineModel->index(row, w.LineColumn(QString::fromLatin1(field))));
    typeInGrid(w, text);
    press(&w, Qt::Key_Return);
}

// A stored sale, as the window would have saved it.
QString storedSale(SalesFolder& f, const char* member, const char* code, int quantity) {
    shop::Dataset lines = shop::OpenBillLines(f.db(), shop::SalesTables(), "");
    lines.append();
    lines.setField("Code", code);
    lines.setField("Quantity", quantity);
    lines.setField("Price", shop::ProposedOutPrice(f.db(), code, member));
    shop::UpdateLineSums(lines);
    lines.post();
    auto no =
        shop::SaveSale(f.db(), lines, shop::SalesEntryOf(f.dm().session(), member), f.dm().session().SysDate);
    return no ? QString::fromStdString(*no) : QString();
}

void findBill(TFrmBillOut& w, const QString& billNo) {
    WhenModal<TFrmFindBill>([billNo](TFrmFindBill* d) {
        d->ed_billno->setText(billNo);
        d->bt_find->click();
        d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(0, 0));
        d->bt_ok->click();
    });
    w.BtFind->click();
    QCOMPARE(w.EditNo->text(), billNo);
}

shop::LocalTime at(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    using namespace std::chrono;
    return local_days{year(y) / month(mo) / day(d)} + hours(h) + minutes(mi) + seconds(s);
}

} // namespace

class BillOutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SetupApplication(*qApp);
        qunsetenv(shop::ReceiptPrinter::TargetVariable);
    }
    void init() {
        // The sign of an editor used after its view let it go.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor|does not belong")));
    }

    // A sale typed by keyboard: the member's last price and the sale price proposed, amounts and
    // totals following the typed quantity and price; the save books stock and prices, gives the
    // report its data and prints the receipt with two lines for each bill line.
    void saleIsEnteredSavedAndPrinted() {
        SalesFolder folder;
        MessageRecorder boxes;
        TFrmBillOut w;
        w.ReceiptClock = [] { return at(2006, 3, 15, 14, 5, 9); };
        showActive(w);
        QCOMPARE(w.objectName(), QStringLiteral("FrmBillOut"));
        QCOMPARE(w.LbCaption->text(), QStringLiteral("销 售 单"));
        QCOMPARE(w.State, 0);
        QVERIFY(!w.DBGrid1->isEnabled());
        QVERIFY(w.ChkPrint->isChecked());
        QCOMPARE(w.ReportFile, QStringLiteral("BookOut.rmf"));

        startBill(w, QStringLiteral("m1"));
        QCOMPARE(w.EditName->text(), QStringLiteral("王芳"));
        QCOMPARE(w.EditOpr->text(), QStringLiteral("张三"));
        QCOMPARE(w.DateTime->date(), QDate(2006, 3, 15));
        typeLine(w, QStringLiteral("D1"));
        QCOMPARE(cell(w, 0, QStringLiteral("Name")), QStringLiteral("英雄"));
        QCOMPARE(cell(w, 0, QStringLiteral("Quantity")), QStringLiteral("1"));
        QCOMPARE(cell(w, 0, QStringLiteral("Price")), QStringLiteral("18.00")); // 王芳's last price
        QCOMPARE(w.LblStock->text(), QStringLiteral("D1库存:5"));
        QCOMPARE(w.DBGrid1->currentIndex().row(), 1);
        typeLine(w, QStringLiteral("d2"));
        QCOMPARE(cell(w, 1, QStringLiteral("Code")), QStringLiteral("D2"));
        QCOMPARE(cell(w, 1, QStringLiteral("Price")), QStringLiteral("12.50")); // the sale price
        QCOMPARE(w.LblStock->text(), QStringLiteral("D2库存:1"));

        typeCell(w, 0, "Quantity", QStringLiteral("2"));
        QCOMPARE(w.LblStock->text(), QStringLiteral("D2库存:1"));
        typeCell(w, 0, "Price", QStringLiteral("19.9"));
        QCOMPARE(cell(w, 0, QStringLiteral("Sums")), QStringLiteral("39.80"));
        w.DBGrid1->setCurrentIndex(w.LineModel->index(0, 0));
        QCOMPARE(w.LblStock->text(), QStringLiteral("D1库存:5")); // the hint follows the current line
        QCOMPARE(w.Edit1->text(), QStringLiteral("3.00"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("52.30"));

        snap(w, QStringLiteral("BillOut-entering"));
        w.BtSave->click();
        QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown[0].text));
        QCOMPARE(w.EditNo->text(), QStringLiteral("XS060315001"));
        QCOMPARE(w.State, 0);
        QVERIFY(w.BtPrint->isEnabled());
        QVERIFY(w.LblStock->text().isEmpty());
        QCOMPARE(w.EditName->text(), QStringLiteral("王芳"));
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), 3);
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D2'"), 0);
        QCOMPARE(folder.moneyOf("select Price from ReaderPrice where code = 'D1' and Rcode = 'M1'"),
                 QStringLiteral("19.90"));
        QCOMPARE(folder.moneyOf("select Price from ReaderPrice where code = 'D2' and Rcode = 'M1'"),
                 QStringLiteral("12.50"));
        QCOMPARE(folder.intOf("select count(*) from BookOut where Rcode = 'M1' and Operator = '张三'"
                              " and Dates = '2006-03-15'"),
                 1);
        QVERIFY(w.ADOqPrint.isOpen());
        QCOMPARE(QString::fromStdString(w.ADOqPrint.field("RName").asText()), QStringLiteral("王芳"));
        QCOMPARE(w.ADOqPrint.field("TotalQuantity").asInt(), 3);
        QCOMPARE(w.ADOqPrintDlt.recordCount(), 2);

        const QStringList files = folder.receiptFiles();
        QCOMPARE(files.size(), 1);
        QFile spool(folder.receipts().filePath(files[0]));
        QVERIFY(spool.open(QIODevice::ReadOnly));
        const QString dashes = QStringLiteral("    --------------------------  ");
        const QStringList lines{
            QStringLiteral("         星光影碟店"),
            QStringLiteral("          (销售小票)"),
            dashes,
            QStringLiteral("  王芳 2006-03-15 02:05:09 PM"),
            QStringLiteral("  英雄"),
            QStringLiteral("  数量:2 金额:39.8"),
            QStringLiteral("  天空之城"),
            QStringLiteral("  数量:1 金额:12.5"),
            QStringLiteral("  单号XS060315001 小计: 52.30元"),
            dashes,
            QStringLiteral("  Seller: 张三 Tel:88886666"),
            QStringLiteral("           ") +
                QString::fromUtf8(shop::ReceiptFooter.data(), int(shop::ReceiptFooter.size())),
            QStringLiteral("        "),
        };
        QStringEncoder gbk("GBK");
        QCOMPARE(spool.readAll(), gbk.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));

        // The next sale, to a walk-in customer: the price remembered for nobody, the sale price.
        w.BtAdd->click();
        QVERIFY(w.EditReader->text().isEmpty());
        QVERIFY(w.EditName->text().isEmpty());
        QCOMPARE(w.LineModel->rowCount(), 0);
        press(&w, Qt::Key_Return);
        typeLine(w, QStringLiteral("D1"));
        QCOMPARE(cell(w, 0, QStringLiteral("Price")), QStringLiteral("20.00"));
    }

    // The faults mended here: a search kept the member name of the bill shown before, and a bill
    // that took the last copies could not be saved again unchanged. Then a change, a change the
    // stock refuses, and the deletion that puts every copy back.
    void storedBillsAreFoundChangedAndDeleted() {
        SalesFolder folder;
        MessageRecorder boxes;
        const QString last = storedSale(folder, "M1", "D2", 1); // the last copy of 天空之城
        const QString other = storedSale(folder, "M2", "D1", 3);
        const QString walkIn = storedSale(folder, "", "D1", 1);
        QCOMPARE(walkIn, QStringLiteral("XS060315003"));
        TFrmBillOut w;
        w.ChkPrint->setChecked(false);
        showActive(w);

        findBill(w, other);
        QCOMPARE(w.EditReader->text(), QStringLiteral("M2"));
        QCOMPARE(w.EditName->text(), QStringLiteral("李强"));
        QVERIFY(w.ADOqPrint.isOpen()); // the report's data follows the search
        QCOMPARE(w.ADOqPrint.field("TotalQuantity").asInt(), 3);
        findBill(w, last);
        QCOMPARE(w.EditReader->text(), QStringLiteral("M1"));
        QCOMPARE(w.EditName->text(), QStringLiteral("王芳"));
        findBill(w, walkIn);
        QVERIFY(w.EditReader->text().isEmpty());
        QVERIFY(w.EditName->text().isEmpty());
        findBill(w, last);

        // Saved again unchanged: its own copy counts as there.
        w.BtEdit->click();
        QCOMPARE(w.State, 2);
        QCOMPARE(w.focusWidget(), w.EditReader);
        w.BtSave->click();
        QCOMPARE(texts(boxes), QStringList());
        QCOMPARE(w.State, 0);
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D2'"), 0);

        // One copy more than the shelf and the bill hold: an error box, nothing written.
        w.BtEdit->click();
        typeCell(w, 0, "Quantity", QStringLiteral("2"));
        w.BtSave->click();
        QCOMPARE(texts(boxes), QStringList{QStringLiteral("D2 库存数量不足!\n库存为:1")});
        QCOMPARE(boxes.shown[0].kind, MessageKind::Error);
        QCOMPARE(w.State, 2);
        QCOMPARE(folder.intOf("select Quantity from DetailOut where Billno = 'XS060315001'"), 1);
        boxes.shown.clear();

        // Another disc instead: the copy of 天空之城 goes back, the last copy of 英雄 goes out.
        typeCell(w, 0, "Quantity", QStringLiteral("1"));
        key(w, Qt::Key_F4);
        typeLine(w, QStringLiteral("D1"));
        w.DBGrid1->setCurrentIndex(w.LineModel->index(0, 0));
        boxes.answers.append(QMessageBox::Ok);
        key(w, Qt::Key_F3);
        QCOMPARE(texts(boxes), QStringList{QStringLiteral("是否确定删除此记录？")});
        boxes.shown.clear();
        QCOMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D1"));
        w.BtSave->click();
        QCOMPARE(texts(boxes), QStringList());
        QCOMPARE(w.EditNo->text(), last);
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D2'"), 1);
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), 0);

        // Deleted: the copies back, the remembered prices kept, the window cleared.
        boxes.answers.append(QMessageBox::Ok);
        w.BtDelete->click();
        QCOMPARE(texts(boxes), QStringList{QStringLiteral("是否确定删除此单据？")});
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), 1);
        QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D2'"), 1);
        QCOMPARE(folder.intOf("select count(*) from BookOut where BillNo = 'XS060315001'"), 0);
        QCOMPARE(folder.intOf("select count(*) from ReaderPrice where Rcode = 'M1'"), 2);
        QVERIFY(w.EditNo->text().isEmpty());
        QVERIFY(w.EditName->text().isEmpty());
        QCOMPARE(w.State, 0);
    }

    // Keys that open a modal window, with the real windows: F5 in the member box, F5 in a code
    // cell being typed in, and an unknown code closed by Enter.
    void pickersByKeyboard() {
        SalesFolder folder;
        TFrmBillOut w;
        w.ChkPrint->setChecked(false);
        showActive(w);
        w.BtAdd->click();

        QString searched;
        WhenModal<TFrmFindReader>([&](TFrmFindReader* d) {
            searched = d->Edit1->text();
            d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(0, 0)); // M2, the one code left
            d->BtConfirm->click();
        });
        QTest::keyClicks(w.EditReader, QStringLiteral("M2"));
        key(w, Qt::Key_F5);
        QTRY_COMPARE(w.EditName->text(), QStringLiteral("李强"));
        QCOMPARE(searched, QStringLiteral("M2"));
        QCOMPARE(w.EditReader->text(), QStringLiteral("M2"));
        showActive(w); // offscreen, nobody gives the window back its activation after a dialog
        QCOMPARE(w.focusWidget(), w.EditReader);
        press(&w, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.DBGrid1);

        // F5 while a code is being typed: the typed text is the picker's search text.
        QString bookSearch;
        WhenModal<TFrmFindBook>([&](TFrmFindBook* p) {
            bookSearch = p->Edit1->text();
            QCOMPARE(p->CallerName, QStringLiteral("FrmBillOut"));
            p->DBGrid1->setFocus();
            p->BtConfirm->click();
        });
        typeInGrid(w, QStringLiteral("D"));
        key(w, Qt::Key_F5);
        QTRY_COMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D1"));
        QCOMPARE(bookSearch, QStringLiteral("D"));
        QCOMPARE(cell(w, 0, QStringLiteral("Price")), QStringLiteral("20.00"));

        // An unknown code and Enter: the picker with it, Escape empties the code.
        showActive(w);
        w.DBGrid1->setFocus();
        w.DBGrid1->setCurrentIndex(w.LineModel->index(0, 0));
        key(w, Qt::Key_F4);
        bookSearch.clear();
        WhenModal<TFrmFindBook>([&](TFrmFindBook* p) {
            bookSearch = p->Edit1->text();
            QTest::keyClick(p, Qt::Key_Escape);
        });
        typeInGrid(w, QStringLiteral("ZZ"));
        key(w, Qt::Key_Return);
        QTRY_COMPARE(bookSearch, QStringLiteral("ZZ"));
        QTest::qWait(20);
        QVERIFY(cell(w, 1, QStringLiteral("Code")).isEmpty());
        QCOMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D1"));
    }

    // What the save refuses, and the receipt that cannot be printed: a refusal writes nothing and
    // keeps the bill for correction; a printer that is not there leaves the bill saved, with a notice.
    void refusalsAndTheReceiptPrinter() {
        struct Case {
            const char* what;
            const char* member;
            const char* quantity; // typed over the line's 1; nullptr: no line at all
            QByteArray target;
            const char* message;
            bool saved;
        };
        const Case cases[] = {
            {"no lines", "M1", nullptr, {}, "请输入业务明细数据,否则不能保存!", false},
            {"more than the stock", "M1", "6", {}, "D1 库存数量不足!\n库存为:5", false},
            {"quantity 0", "", "0", {}, "D1数量为零,不能存盘!", false},
            {"no such member", "M9", "1", {}, "无此会员!", false},
            {"printer missing", "M2", "1", "/nonexistent/usb/lp0",
             "小票打印机没有准备好,小票没有打印。单据已保存。", true},
        };
        for (const Case& c : cases) {
            qInfo("%s", c.what);
            SalesFolder folder;
            MessageRecorder boxes;
            ScopedPrinterTarget target(c.target);
            TFrmBillOut w;
            showActive(w);
            startBill(w, QString::fromUtf8(c.member));
            if (c.quantity) {
                typeLine(w, QStringLiteral("D1"));
                typeCell(w, 0, "Quantity", QString::fromLatin1(c.quantity));
            }
            w.BtSave->click();
            QCOMPARE(texts(boxes), QStringList{QString::fromUtf8(c.message)});
            QCOMPARE(w.State, c.saved ? 0 : 1);
            QCOMPARE(folder.intOf("select count(*) from BookOut"), c.saved ? 1 : 0);
            QCOMPARE(folder.intOf("select Quantity from Bookinfo where Code = 'D1'"), c.saved ? 4 : 5);
            QVERIFY(folder.receiptFiles().isEmpty());
        }
    }
};

QTEST_MAIN(BillOutTest)
#include "BillOutTest.moc"
