#include "UiTestSupport.h"

#include "app/uStartup.h"
#include "bills/MyEdit.h"
#include "bills/uBillIn.h"
#include "bills/uFindBill.h"
#include "bills/uFindBook.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "framework/uSetInterface.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// A program folder with its report files, a business date and an operator.
class BillFolder : public ProgramFolder {
public:
    BillFolder() {
        QDir(path()).mkpath(QStringLiteral("report"));
        QFile::copy(QStringLiteral(SHOP_SQL_DIR "/../report/BookIn.rmf"),
                    path() + QStringLiteral("/report/BookIn.rmf"));
        dm().session().SysDate = shop::Date(2006, 3, 15);
        dm().session().SysUserName = "张三";
        dm().session().SysCorpName = "星光影碟出租店";
        db().exec("insert into Bookinfo (Code, Name, Quantity, InPrice) values "
                  "('D1', '英雄', 5, 13), ('D2', '天空之城', 0, 8.5), ('D3', '无间道', 1, 10)");
    }
    int64_t stock(const char* code) {
        return shop::valueInt(db().scalar("select Quantity from Bookinfo where Code = ?", {code}));
    }
    int64_t count(const char* sql) { return shop::valueInt(db().scalar(sql)); }
};

QString currentField(TFrmBillIn& w) {
    return w.LineModel->columns()[size_t(w.DBGrid1->currentIndex().column())].field;
}

// New bill, supplier typed, Enter into the grid.
void startBill(TFrmBillIn& w, const QString& supplier) {
    w.BtAdd->click();
    QCOMPARE(w.State, 1);
    QCOMPARE(w.EditNo->text(), QStringLiteral("新单"));
    QCOMPARE(w.EditOpr->text(), QStringLiteral("张三"));
    w.EditSupplier->setText(supplier);
    w.EditSupplier->setFocus();
    press(&w, Qt::Key_Return);
    QCOMPARE(w.focusWidget(), w.DBGrid1);
    QCOMPARE(currentField(w), QStringLiteral("Code"));
}

// One line by keyboard: code, Enter (to the quantity), quantity, Enter (to the next line's code).
void enterLine(TFrmBillIn& w, int row, const QString& code, int quantity) {
    setCell(w, row, QStringLiteral("Code"), code);
    press(&w, Qt::Key_Return);
    QCOMPARE(currentField(w), QStringLiteral("Quantity"));
    setCell(w, row, QStringLiteral("Quantity"), quantity);
    press(&w, Qt::Key_Return);
    QCOMPARE(currentField(w), QStringLiteral("Code"));
    QCOMPARE(w.DBGrid1->currentIndex().row(), row + 1);
}

} // namespace

class BillInTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }

    // A delivery typed by keyboard: prices proposed, amounts and totals follow, the empty last line
    // goes, and the save numbers the bill and books stock and prices in one go.
    void deliveryIsEnteredAndSaved() {
        BillFolder folder;
        MessageRecorder boxes;
        folder.db().exec("insert into SupplierPrice (code, Supplier, Price) values ('D1', '华星', 12.5)");
        TFrmBillIn w;
        showActive(w);
        QCOMPARE(w.State, 0);
        QVERIFY(!w.DBGrid1->isEnabled());
        QCOMPARE(w.DateTime->date(), QDate(2006, 3, 15));

        startBill(w, QStringLiteral("华星"));
        enterLine(w, 0, QStringLiteral("D1"), 10);
        QCOMPARE(cell(w, 0, QStringLiteral("Name")), QStringLiteral("英雄"));
        QCOMPARE(cell(w, 0, QStringLiteral("Price")), QStringLiteral("12.50")); // this supplier's last price
        QCOMPARE(cell(w, 0, QStringLiteral("Sums")), QStringLiteral("125.00"));
        enterLine(w, 1, QStringLiteral("d2"), 3); // codes are found in any case
        QCOMPARE(cell(w, 1, QStringLiteral("Code")), QStringLiteral("D2"));
        QCOMPARE(cell(w, 1, QStringLiteral("Price")), QStringLiteral("8.50")); // the disc's purchase price
        QCOMPARE(w.Edit1->text(), QStringLiteral("13.00"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("150.50"));

        // Leaving the grid drops the new line that has no disc.
        QCOMPARE(w.LineModel->rowCount(), 3);
        w.EditSupplier->setFocus();
        QCOMPARE(w.LineModel->rowCount(), 2);

        snap(w, QStringLiteral("BillIn-entering"));
        w.BtSave->click();
        QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown[0].text));
        snap(w, QStringLiteral("BillIn-saved"));
        QCOMPARE(w.EditNo->text(), QStringLiteral("JH060315001"));
        QCOMPARE(w.State, 0);
        QVERIFY(w.BtPrint->isEnabled());
        QVERIFY(!w.BtSave->isEnabled());
        QCOMPARE(folder.stock("D1"), 15);
        QCOMPARE(folder.stock("D2"), 3);
        QCOMPARE(folder.count("select count(*) from DetailIn where Billno = 'JH060315001'"), 2);
        QCOMPARE(folder.count("select count(*) from BookIn where Supplier = '华星' and Operator = '张三' "
                              "and Dates = '2006-03-15'"),
                 1);
        QCOMPARE(folder.db()
                     .query("select Price from SupplierPrice where code = 'D2' and Supplier = '华星'")
                     .field("Price")
                     .asMoney()
                     .toString(),
                 "8.50");
        // What the report gets: the saved bill.
        QVERIFY(w.ADOqPrint.isOpen());
        QCOMPARE(w.ADOqPrint.field("TotalQuantity").asInt(), 13);
        QCOMPARE(w.ADOqPrintDlt.recordCount(), 2);

        // The next bill of the day takes the next number.
        startBill(w, QStringLiteral("华星"));
        enterLine(w, 0, QStringLiteral("D3"), 1);
        w.BtSave->click();
        QCOMPARE(w.EditNo->text(), QStringLiteral("JH060315002"));
    }

    // A stored bill is found, changed (10 copies to 12 nets +2) and deleted (all copies out again).
    void storedBillIsChangedAndDeleted() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QStringLiteral("华星"));
        enterLine(w, 0, QStringLiteral("D1"), 10);
        w.BtSave->click();
        QCOMPARE(folder.stock("D1"), 15);
        w.BtClose->click(); // 取消: nothing shown
        QVERIFY(w.EditNo->text().isEmpty());

        w.BtEdit->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.takeFirst().text, QStringLiteral("请先查找单据,再修改!"));
        QCOMPARE(w.State, 0);

        WhenModal<TFrmFindBill>([](TFrmFindBill* d) {
            QCOMPARE(d->Date1->date(), QDate(2006, 3, 1));
            QCOMPARE(d->DBGrid1->model()->rowCount(), 1);
            d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(0, 0));
            d->bt_ok->click();
        });
        w.BtFind->click();
        QCOMPARE(w.EditNo->text(), QStringLiteral("JH060315001"));
        QCOMPARE(w.EditSupplier->text(), QStringLiteral("华星"));
        QCOMPARE(w.LineModel->rowCount(), 1);
        QVERIFY(w.BtPrint->isEnabled());

        w.BtEdit->click();
        QCOMPARE(w.State, 2);
        setCell(w, 0, QStringLiteral("Quantity"), 12);
        w.BtSave->click();
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(w.EditNo->text(), QStringLiteral("JH060315001")); // a change keeps the number
        QCOMPARE(folder.stock("D1"), 17);

        // Delete: Cancel is preselected and keeps the bill; OK takes every copy out.
        w.BtDelete->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("是否确定删除此单据？"));
        QCOMPARE(boxes.shown[0].defaultButton, QMessageBox::Cancel);
        QCOMPARE(folder.count("select count(*) from BookIn"), 1);
        boxes.shown.clear();
        boxes.answers.append(QMessageBox::Ok);
        w.BtDelete->click();
        QCOMPARE(folder.stock("D1"), 5);
        QCOMPARE(folder.count("select count(*) from BookIn") + folder.count("select count(*) from DetailIn"),
                 0);
        QVERIFY(w.EditNo->text().isEmpty());
        QCOMPARE(w.State, 0);
    }

    // Keys pressed while a cell is still being typed in act on what was typed; going back to an
    // earlier line and changing it changes that line.
    void typingInTheGridByKeyboard() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QStringLiteral("华星"));
        typeInGrid(w, QStringLiteral("D1"));
        press(&w, Qt::Key_Return);
        QCOMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D1"));
        QCOMPARE(currentField(w), QStringLiteral("Quantity"));
        typeInGrid(w, QStringLiteral("7"));
        press(&w, Qt::Key_Return);
        QCOMPARE(cell(w, 0, QStringLiteral("Quantity")), QStringLiteral("7"));
        QCOMPARE(cell(w, 0, QStringLiteral("Sums")), QStringLiteral("91.00"));
        QCOMPARE(w.DBGrid1->currentIndex().row(), 1);
        typeInGrid(w, QStringLiteral("D2"));
        press(&w, Qt::Key_Return);
        press(&w, Qt::Key_Return);
        QCOMPARE(cell(w, 1, QStringLiteral("Code")), QStringLiteral("D2"));
        QCOMPARE(w.DBGrid1->currentIndex().row(), 2);

        // Back to the first line (the new third line without a disc goes): its quantity becomes 5.
        w.DBGrid1->setCurrentIndex(w.LineModel->index(0, w.LineColumn(QStringLiteral("Quantity"))));
        QCOMPARE(w.LineModel->rowCount(), 2);
        typeInGrid(w, QStringLiteral("5"));
        press(&w, Qt::Key_F4); // acts on the typed 5 first, then adds a line after the last
        QCOMPARE(cell(w, 0, QStringLiteral("Quantity")), QStringLiteral("5"));
        QCOMPARE(w.LineModel->rowCount(), 3);
        w.BtSave->click();
        QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown[0].text));
        QCOMPARE(folder.stock("D1"), 10);
        QCOMPARE(folder.stock("D2"), 1);
        QCOMPARE(folder.count("select count(*) from DetailIn where Code <> ''"), 2);
        QCOMPARE(folder.count("select count(*) from DetailIn"), 2);
    }

    // In the main window's work area a child window's Alt keys work only while the focus is inside
    // it: after a save and after a cancel the next bill is started, changed or cancelled by keyboard.
    void altKeysGoOnAfterSaveAndCancelInTheWorkArea() {
        BillFolder folder;
        MessageRecorder boxes;
        QMdiArea area;
        auto* w = new TFrmBillIn();
        showInWorkArea(area, w);
        auto alt = [&](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); };

        w->BtAdd->setFocus();
        alt(Qt::Key_A); // 新增: a button's Alt key clicks it a moment later
        QTRY_COMPARE(w->State, 1);
        w->EditSupplier->setText(QStringLiteral("华星"));
        press(w, Qt::Key_Return);
        enterLine(*w, 0, QStringLiteral("D1"), 2);
        alt(Qt::Key_S); // 保存
        QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown[0].text));
        QTRY_COMPARE(w->State, 0);
        QCOMPARE(folder.stock("D1"), 7);
        QVERIFY(w->isAncestorOf(QApplication::focusWidget()));

        alt(Qt::Key_M); // 修改 the bill just saved
        QTRY_COMPARE(w->State, 2);
        alt(Qt::Key_C); // 取消
        QTRY_COMPARE(w->State, 0);
        QVERIFY(w->isAncestorOf(QApplication::focusWidget()));
        alt(Qt::Key_A); // the next bill
        QTRY_COMPARE(w->State, 1);
        QCOMPARE(w->EditNo->text(), QStringLiteral("新单"));
        alt(Qt::Key_C);
        QTRY_COMPARE(w->State, 0);
        QCOMPARE(folder.count("select count(*) from BookIn"), 1);
    }

    // A quantity that is no whole number is said and changes nothing.
    void quantityTakesWholeNumbersOnly() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QString());
        enterLine(w, 0, QStringLiteral("D1"), 4);
        for (const char* typed : {"abc", "1.5", ""}) {
            const QModelIndex q = w.LineModel->index(0, w.LineColumn(QStringLiteral("Quantity")));
            QVERIFY(!w.LineModel->setData(q, QString::fromLatin1(typed), Qt::EditRole));
        }
        QCOMPARE(boxes.shown.size(), 3);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("数量只能输入0到99999之间的整数!"));
        QCOMPARE(cell(w, 0, QStringLiteral("Quantity")), QStringLiteral("4"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("4.00"));
    }

    // The disc picker opened on an earlier line puts its disc on that line.
    void pickerReplacesTheLineItWasOpenedOn() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QString());
        enterLine(w, 0, QStringLiteral("D1"), 2);
        enterLine(w, 1, QStringLiteral("D2"), 1);
        w.DBGrid1->setFocus();
        w.DBGrid1->setCurrentIndex(w.LineModel->index(0, w.LineColumn(QStringLiteral("Code"))));
        WhenModal<TFrmFindBook>([](TFrmFindBook* d) {
            d->Edit1->setText(QStringLiteral("D3"));
            d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(0, 0));
            d->BtConfirm->click();
        });
        press(&w, Qt::Key_F5);
        QCOMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D3"));
        QCOMPARE(cell(w, 1, QStringLiteral("Code")), QStringLiteral("D2"));
        QCOMPARE(w.LineModel->rowCount(), 2);
    }

    // 取消 and then a changed layout keep the grid's columns.
    void layoutAfterCancelKeepsTheColumns() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        const int columns = w.LineModel->columnCount();
        QVERIFY(columns >= 5);
        w.BtAdd->click();
        w.BtClose->click();
        WhenModal<TFrmSetInterface>([](TFrmSetInterface* d) { d->BitBtn1->click(); });
        w.BtInterface->click(); // 界面, confirmed: the columns are built again
        QCOMPARE(w.LineModel->columnCount(), columns);
        startBill(w, QString());
        enterLine(w, 0, QStringLiteral("D1"), 1);
    }

    // The refusals before anything is written.
    void checksRefuseTheSave() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QStringLiteral("华星"));
        w.BtSave->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("请输入业务明细数据,否则不能保存!"));
        QCOMPARE(boxes.shown[0].kind, MessageKind::Info);

        w.EditSupplier->setFocus();
        press(&w, Qt::Key_Return); // back into the grid
        enterLine(w, 0, QStringLiteral("D1"), 0);
        boxes.shown.clear();
        w.BtSave->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("D1数量为零,不能存盘!"));
        QCOMPARE(boxes.shown[0].kind, MessageKind::Error);
        QCOMPARE(w.State, 1); // the bill stays for correction
        QCOMPARE(folder.count("select count(*) from BookIn"), 0);
        QCOMPARE(folder.stock("D1"), 5);
    }

    // An unknown code opens the disc picker with what was typed; cancelling empties the code,
    // choosing puts the chosen disc on the line.
    void unknownCodeOpensThePicker() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QString());
        QString searched;
        WhenModal<TFrmFindBook>([&](TFrmFindBook* d) {
            searched = d->Edit1->text();
            d->BtCancel->click();
        });
        setCell(w, 0, QStringLiteral("Code"), QStringLiteral("X9"));
        QCOMPARE(searched, QStringLiteral("X9"));
        QVERIFY(cell(w, 0, QStringLiteral("Code")).isEmpty());

        WhenModal<TFrmFindBook>([&](TFrmFindBook* d) {
            searched = d->Edit1->text();
            QCOMPARE(d->DBGrid1->model()->rowCount(), 3); // "D" begins every code
            d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(2, 0));
            d->BtConfirm->click();
        });
        setCell(w, 0, QStringLiteral("Code"), QStringLiteral("D"));
        QCOMPARE(searched, QStringLiteral("D"));
        QCOMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D3"));
        QCOMPARE(cell(w, 0, QStringLiteral("Quantity")), QStringLiteral("1"));
        QCOMPARE(cell(w, 0, QStringLiteral("Price")), QStringLiteral("10.00"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // F3 asks before a line goes (OK preselected); F4 adds a line only after one with a disc; Down
    // never adds an empty line.
    void gridKeys() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QString());
        enterLine(w, 0, QStringLiteral("D1"), 2);
        enterLine(w, 1, QStringLiteral("D2"), 1);
        QCOMPARE(w.LineModel->rowCount(), 3);
        press(&w, Qt::Key_F4); // the current (new) line has no disc: nothing added
        QCOMPARE(w.LineModel->rowCount(), 3);
        press(&w, Qt::Key_Down);
        QCOMPARE(w.LineModel->rowCount(), 3);

        w.DBGrid1->setCurrentIndex(w.LineModel->index(0, w.LineColumn(QStringLiteral("Code"))));
        boxes.answers.append(QMessageBox::Cancel);
        press(&w, Qt::Key_F3);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("是否确定删除此记录？"));
        QCOMPARE(boxes.shown[0].defaultButton, QMessageBox::Ok);
        QCOMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D1"));
        press(&w, Qt::Key_F3); // answered with the preselected OK
        QCOMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D2"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("1.00"));

        w.BtSave->click();
        QCOMPARE(folder.count("select count(*) from DetailIn"), 1);
        QCOMPARE(folder.stock("D1"), 5);
        QCOMPARE(folder.stock("D2"), 1);
    }

    // New bill while one with lines is being entered saves that one first; one without lines is dropped.
    void newBillSavesTheBillBeingEntered() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QStringLiteral("华星"));
        w.BtAdd->click();
        QCOMPARE(folder.count("select count(*) from BookIn"), 0);
        QCOMPARE(w.State, 1);

        startBill(w, QStringLiteral("华星"));
        enterLine(w, 0, QStringLiteral("D1"), 4);
        w.BtAdd->click();
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(folder.count("select count(*) from BookIn"), 1);
        QCOMPARE(folder.stock("D1"), 9);
        QCOMPARE(w.State, 1);
        QCOMPARE(w.EditNo->text(), QStringLiteral("新单"));
        QCOMPARE(w.LineModel->rowCount(), 0);
    }

    // 加入单据 in the picker opened from the grid puts each chosen disc on a line of its own, each
    // with quantity 1, while the picker stays open.
    void pickerAddsDiscsToTheBill() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QStringLiteral("华星"));
        bool stayedOpen = false;
        WhenModal<TFrmFindBook>([&](TFrmFindBook* d) {
            QCOMPARE(d->CallerName, QStringLiteral("FrmBillIn"));
            for (int row = 0; row < 3; ++row) {
                d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(row, 0));
                d->BtAddBill->click();
            }
            stayedOpen = d->isVisible();
            d->BtCancel->click();
        });
        press(&w, Qt::Key_F5);
        QVERIFY(stayedOpen);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(w.AdoqBillDlt.recordCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cell(w, row, QStringLiteral("Code")), QStringLiteral("D%1").arg(row + 1));
            QCOMPARE(cell(w, row, QStringLiteral("Quantity")), QStringLiteral("1"));
        }
        QCOMPARE(w.Edit1->text(), QStringLiteral("3.00"));
    }

    // A deletion the database refuses is rolled back, said, and leaves the bill on screen.
    void failedDeletionIsRolledBackAndSaid() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QStringLiteral("华星"));
        enterLine(w, 0, QStringLiteral("D1"), 2);
        enterLine(w, 1, QStringLiteral("D3"), 1);
        w.BtSave->click();
        folder.db().exec("create trigger KeepD3 before delete on DetailIn when old.Code = 'D3'"
                         " begin select raise(abort, 'kept'); end");
        boxes.answers.append(QMessageBox::Ok);
        w.BtDelete->click();
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown[1].text, QStringLiteral("删除出错！"));
        QCOMPARE(w.EditNo->text(), QStringLiteral("JH060315001"));
        QCOMPARE(folder.stock("D1"), 7); // the first line's stock change went back too
        QCOMPARE(folder.stock("D3"), 2);
        QCOMPARE(folder.count("select count(*) from DetailIn"), 2);
        QCOMPARE(folder.count("select count(*) from BookIn"), 1);
        QVERIFY(!folder.db().inTransaction());
    }

    // The drawn borders of the code box follow its size; the underline is really painted.
    void codeBoxBorders() {
        TMyEdit box;
        box.resize(120, 18);
        QVERIFY(box.Shape1().isNull());
        const bool framed = box.hasFrame();
        box.setBorderType(TMyEdit::btUnder);
        QVERIFY(!box.hasFrame());
        QCOMPARE(box.Shape1(), QRect(1, 17, 119, 1));
        const QImage under = box.grab().toImage();
        QCOMPARE(under.pixelColor(60, 17), QColor(Qt::black));
        box.setBorderType(TMyEdit::btSingle);
        QCOMPARE(box.Shape1(), QRect(1, 1, 118, 16));
        box.resize(200, 30);
        QCOMPARE(box.Shape1(), QRect(1, 1, 198, 28));

        TMyEdit plain;
        plain.setBorderType(TMyEdit::btNone);
        QCOMPARE(plain.hasFrame(), framed); // none leaves the box's own border alone
    }

    // 打印 without a printer writes the bill's report as a PDF and says where.
    void printWritesTheReport() {
        BillFolder folder;
        MessageRecorder boxes;
        TFrmBillIn w;
        showActive(w);
        startBill(w, QStringLiteral("华星"));
        enterLine(w, 0, QStringLiteral("D1"), 2);
        w.BtSave->click();
        w.BtPrint->click();
        QCOMPARE(boxes.shown.size(), 1);
        const QString text = boxes.shown[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("没有找到打印机")), qPrintable(text));
        const QString pdf = text.section(QLatin1Char('\n'), 1).trimmed();
        QVERIFY2(QFileInfo(pdf).size() > 0, qPrintable(pdf));
    }
};

QTEST_MAIN(BillInTest)
#include "BillInTest.moc"
