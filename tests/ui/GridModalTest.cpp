// Keys typed into a bill line's cell that open a modal window (the disc picker, a message box),
// run with the real windows and their own event loops, answered from a timer. A modal window
// opened under an open cell editor used to have the editor deleted under the key handler's feet.
#include "UiTestSupport.h"

#include "app/uStartup.h"
#include "bills/Rental.h"
#include "bills/uBillBorrow.h"
#include "bills/uBillIn.h"
#include "bills/uFindBook.h"
#include "bills/uReturnBill.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "framework/uGridDelegate.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

class Folder : public ProgramFolder {
public:
    Folder() {
        shop::Session& s = dm().session();
        s.SysDate = shop::Date(2006, 3, 15);
        s.SysUserName = "张三";
        s.SysPianRent = shop::Money::fromYuan(2);
        s.SysIfcheck = false;
        db().exec(
            "insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values ('普通', 0, 0, 3, -1)");
        db().exec(
            "insert into Readerinfo (Code, Name, SortCode, Deposit) values ('M1', '王芳', '普通', 500)");
        db().exec("insert into Bookinfo (Code, Name, Quantity, InPrice, OutPrice, RentPrice) values "
                  "('D001', '英雄', 5, 13, 25, 3), ('D002', '天空之城', 5, 8.5, 10, 3)");
    }
};

template <class Bill> QString field(Bill& w) {
    const QModelIndex i = w.DBGrid1->currentIndex();
    return i.isValid() ? w.LineModel->columns()[size_t(i.column())].field : QString();
}

// A new bill, the focus in the first line's code cell.
void start(TFrmBillIn& w) {
    w.BtAdd->click();
    w.EditSupplier->setText(QStringLiteral("华星"));
    w.EditSupplier->setFocus();
    press(&w, Qt::Key_Return);
}
void start(TFrmBillBorrow& w) {
    w.EditReader->setFocus();
    w.EditReader->setText(QStringLiteral("M1"));
    press(&w, Qt::Key_Return);
}

template <class Bill> void goToCell(Bill& w, int row, const char* name) {
    w.DBGrid1->setFocus();
    w.DBGrid1->setCurrentIndex(w.LineModel->index(row, w.LineColumn(QString::fromLatin1(name))));
}

// What a modal window got and how it was answered.
struct Seen {
    bool picker = false;
    QString searchText;
    bool pickerCanAddToBill = false;
    QString box;
};

// The next disc picker: remembers its search text, then confirms the first disc it lists (or
// escapes when `choose` is false).
void answerPicker(Seen& seen, bool choose) {
    WhenModal<TFrmFindBook>([&seen, choose](TFrmFindBook* p) {
        seen.picker = true;
        seen.searchText = p->Edit1->text();
        seen.pickerCanAddToBill = p->BtAddBill->isEnabled();
        if (choose) {
            p->DBGrid1->setFocus();
            p->BtConfirm->click();
        } else {
            QTest::keyClick(p, Qt::Key_Escape);
        }
    });
}

void answerBox(Seen& seen) {
    WhenModal<QMessageBox>([&seen](QMessageBox* b) {
        seen.box = b->text();
        b->button(QMessageBox::Ok) ? b->button(QMessageBox::Ok)->click() : b->buttons().first()->click();
    });
}

// Presses a key on whatever has the focus in the window (the cell's editor while one is open).
template <class Bill> void key(Bill& w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&w), k,
                    mods);
}

} // namespace

class GridModalTest : public QObject {
    Q_OBJECT

    template <class Bill> void codeKeys();
    template <class Bill> void cellRefused();

private slots:
    void initTestCase() { SetupApplication(*qApp); }
    void init() {
        // The sign of an editor used after its view let it go.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor|does not belong")));
    }
    // Some tests arm an answer for a picker that must not come.
    void cleanup() { CancelPendingModals(); }

    void codeKeys_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("search");   // the picker's search text
        QTest::addColumn<QString>("lineCode"); // the line's code afterwards
        for (const char* win : {"stock-in", "rental"}) {
            auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", win, what) << QString::fromLatin1(win);
            };
            row("unknown code, Enter, Esc") << "ZZZ" << int(Qt::Key_Return) << false << false << "ZZZ"
                                            << "";
            row("part of a code, Enter, choose") << "D00" << int(Qt::Key_Return) << false << true << "D00"
                                                 << "D001";
            row("unknown code, Tab, Esc") << "ZZZ" << int(Qt::Key_Tab) << false << false << "ZZZ"
                                          << "";
            row("part of a code, Tab, choose") << "D00" << int(Qt::Key_Tab) << false << true << "D00"
                                               << "D001";
            row("typed text, F5, Esc") << "D00" << int(Qt::Key_F5) << false << false << "D00"
                                       << "";
            row("typed text, F5, choose") << "D00" << int(Qt::Key_F5) << false << true << "D00"
                                          << "D001";
            row("typed text, keypad +, choose") << "D0" << int(Qt::Key_Plus) << true << true << "D0"
                                                << "D001";
            row("a whole code, Enter: no picker") << "d002" << int(Qt::Key_Return) << false << false << ""
                                                  << "D002";
        }
    }
    void codeKeys() {
        QFETCH(QString, window);
        if (window == QLatin1String("rental")) {
            codeKeys<TFrmBillBorrow>();
        } else {
            codeKeys<TFrmBillIn>();
        }
    }

    // A value a line cell refuses is said in a real box after the editor closed; the cell keeps its
    // value and the operator is back in it. Money never comes from typing: no negative price.
    void cellRefused_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("message");
        const QString qty = QStringLiteral("数量只能输入0到99999之间的整数!");
        for (const char* win : {"stock-in", "rental"}) {
            const QString w = QString::fromLatin1(win);
            QTest::addRow("%s: quantity letters", win) << w << "Quantity"
                                                       << "abc"
                                                       << "1" << qty;
            QTest::addRow("%s: quantity too many", win) << w << "Quantity"
                                                        << "400000000000000"
                                                        << "1" << qty;
            QTest::addRow("%s: quantity 1e3", win) << w << "Quantity"
                                                   << "1e3"
                                                   << "1" << qty;
            QTest::addRow("%s: quantity 1.5", win) << w << "Quantity"
                                                   << "1.5"
                                                   << "1" << qty;
            QTest::addRow("%s: quantity negative", win) << w << "Quantity"
                                                        << "-1"
                                                        << "1" << qty;
        }
        QTest::addRow("rental: negative deposit price") << "rental"
                                                        << "Price"
                                                        << "-100"
                                                        << "25.00"
                                                        << "押金单价只能输入0到999999.99之间的数!";
        QTest::addRow("rental: deposit price too high") << "rental"
                                                        << "Price"
                                                        << "1000000"
                                                        << "25.00"
                                                        << "押金单价只能输入0到999999.99之间的数!";
        QTest::addRow("stock-in: negative price") << "stock-in"
                                                  << "Price"
                                                  << "-8"
                                                  << "13.00"
                                                  << "进价只能输入0到999999.99之间的数!";
        QTest::addRow("stock-in: price with five decimals") << "stock-in"
                                                            << "Price"
                                                            << "1.00001"
                                                            << "13.00"
                                                            << "进价只能输入0到999999.99之间的数!";
    }
    void cellRefused() {
        QFETCH(QString, window);
        if (window == QLatin1String("rental")) {
            cellRefused<TFrmBillBorrow>();
        } else {
            cellRefused<TFrmBillIn>();
        }
    }
    // The return window's keys while a remark is still being typed in a line: the remark is kept,
    // the real boxes come and go, and nothing is left half done.
    void returnKeysWhileTypingARemark_data() {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("state");
        QTest::addRow("F2 还碟退押金") << int(Qt::Key_F2) << "还碟成功"
                                       << "已还";
        QTest::addRow("F3 仅还碟") << int(Qt::Key_F3) << "还碟成功"
                                   << "已还";
    }
    void returnKeysWhileTypingARemark() {
        QFETCH(int, keyCode);
        QFETCH(QString, box);
        QFETCH(QString, state);
        Folder folder;
        shop::Dataset lines =
            shop::OpenBillLines(folder.db(), shop::BillTables{"Borrowinfo", "DetailBorrow", "BillNo"}, "");
        lines.append();
        lines.setField("Code", "D001");
        lines.setField("Quantity", 1);
        shop::FillRentalLine(lines, folder.dm().session(), *shop::LookupBook(folder.db(), "D001"), {});
        lines.post();
        auto saved = shop::SaveRental(folder.db(), folder.dm().session(), lines, "M1", shop::Money());
        QVERIFY(saved);
        TFrmReturnBill w;
        showActive(w);
        w.EditReader->setText(QStringLiteral("M1"));
        w.BtFind->click();
        QVERIFY(w.DltModel->setData(w.DltModel->index(0, w.LineColumn(QStringLiteral("IsBack"))), Qt::Checked,
                                    Qt::CheckStateRole));
        w.DBGrid2->setFocus();
        w.DBGrid2->setCurrentIndex(w.DltModel->index(0, w.LineColumn(QStringLiteral("Remarks"))));
        QTest::keyClick(w.DBGrid2, Qt::Key_A);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
        QVERIFY(w.DBGrid2->indexWidget(w.DBGrid2->currentIndex()));
        Seen seen;
        answerBox(seen);
        key(w, Qt::Key(keyCode));
        QTRY_VERIFY(seen.box.startsWith(box));
        QTest::qWait(20);
        QCOMPARE(QString::fromStdString(shop::valueText(folder.db().scalar("select State from Borrowinfo"))),
                 state);
        QCOMPARE(
            QString::fromStdString(shop::valueText(folder.db().scalar("select Remarks from DetailBorrow"))),
            QStringLiteral("ab"));
    }

    // Leaving the grid while an unknown code is still in its editor: the picker comes once the
    // editor is gone.
    void leavingTheGridWithAnUnknownCode() {
        Folder folder;
        TFrmBillIn w;
        showActive(w);
        start(w);
        typeInGrid(w, QStringLiteral("ZZZ"));
        Seen seen;
        answerPicker(seen, false);
        w.EditSupplier->setFocus();
        QTRY_VERIFY(seen.picker);
        QCOMPARE(seen.searchText, QStringLiteral("ZZZ"));
        QTest::qWait(20);
        QCOMPARE(folder.db().scalar("select count(*) from DetailIn"), shop::Value(int64_t(0)));
    }

    // The code column's button opens the picker; after the layout dialog it is gone, F5 stays.
    void ellipsisButton() {
        Folder folder;
        TFrmBillIn w;
        showActive(w);
        start(w);
        auto* delegate = qobject_cast<TGridDelegate*>(w.DBGrid1->itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->ellipsisColumn(), w.LineColumn(QStringLiteral("Code")));
        const QModelIndex code = w.LineModel->index(0, w.LineColumn(QStringLiteral("Code")));
        const QPoint button = TGridDelegate::EllipsisRect(w.DBGrid1->visualRect(code)).center();
        Seen seen;
        answerPicker(seen, true);
        QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, button);
        QTRY_VERIFY(seen.picker);
        QVERIFY(seen.pickerCanAddToBill);
        QCOMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D001"));
    }

    // Keypad "+" and F5 belong to the code column: in the quantity cell "+" is typed, F5 does nothing.
    void pickKeysOnlyInTheCodeColumn() {
        Folder folder;
        TFrmBillIn w;
        showActive(w);
        start(w);
        typeInGrid(w, QStringLiteral("D001"));
        key(w, Qt::Key_Return);
        QCOMPARE(field(w), QStringLiteral("Quantity"));
        Seen seen;
        answerPicker(seen, true);
        key(w, Qt::Key_F5);
        key(w, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::qWait(100);
        QVERIFY(!seen.picker);
        QCOMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D001"));
        QCOMPARE(cell(w, 0, QStringLiteral("Name")), QStringLiteral("英雄"));
        auto* editor = qobject_cast<QLineEdit*>(w.DBGrid1->indexWidget(w.DBGrid1->currentIndex()));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("+"));
        QTest::keyClick(editor, Qt::Key_Escape);
    }

    // The picker opened for an unknown code has the bill behind it: "加入单据" fills the line being
    // entered, then new ones.
    void addToBillFromTheCodeEntryPicker() {
        Folder folder;
        TFrmBillIn w;
        showActive(w);
        start(w);
        typeInGrid(w, QStringLiteral("ZZZ"));
        bool enabled = false;
        WhenModal<TFrmFindBook>([&](TFrmFindBook* p) {
            enabled = p->BtAddBill->isEnabled();
            p->Edit1->clear();
            p->DBGrid1->setCurrentIndex(p->DBGrid1->model()->index(0, 0));
            p->BtAddBill->click();
            p->DBGrid1->setCurrentIndex(p->DBGrid1->model()->index(1, 0));
            p->BtAddBill->click();
            QTest::keyClick(p, Qt::Key_Escape);
        });
        key(w, Qt::Key_Return);
        QVERIFY(enabled);
        QCOMPARE(cell(w, 0, QStringLiteral("Code")), QStringLiteral("D001"));
        QCOMPARE(cell(w, 1, QStringLiteral("Code")), QStringLiteral("D002"));
        QCOMPARE(cell(w, 1, QStringLiteral("Quantity")), QStringLiteral("1"));
    }
};

template <class Bill> void GridModalTest::codeKeys() {
    QFETCH(QString, typed);
    QFETCH(int, keyCode);
    QFETCH(bool, keypad);
    QFETCH(bool, choose);
    QFETCH(QString, search);
    QFETCH(QString, lineCode);
    Folder folder;
    Bill w;
    showActive(w);
    start(w);
    QCOMPARE(field(w), QStringLiteral("Code"));
    typeInGrid(w, typed);
    Seen seen;
    if (!search.isEmpty()) {
        answerPicker(seen, choose);
    }
    key(w, Qt::Key(keyCode), keypad ? Qt::KeypadModifier : Qt::NoModifier);
    if (!search.isEmpty()) {
        QTRY_VERIFY(seen.picker);
        QCOMPARE(seen.searchText, search);
        QVERIFY(seen.pickerCanAddToBill);
    }
    QTest::qWait(20); // anything left in the queue (a late editor hand-over) runs now
    QCOMPARE(cell(w, 0, QStringLiteral("Code")), lineCode);
    if (!lineCode.isEmpty()) {
        QCOMPARE(cell(w, 0, QStringLiteral("Quantity")), QStringLiteral("1"));
    }
    QVERIFY(w.DBGrid1->indexWidget(w.DBGrid1->currentIndex()) == nullptr ||
            w.DBGrid1->currentIndex().column() != w.LineColumn(QStringLiteral("Code")) || lineCode.isEmpty());
}

template <class Bill> void GridModalTest::cellRefused() {
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    Folder folder;
    Bill w;
    showActive(w);
    start(w);
    typeInGrid(w, QStringLiteral("D001"));
    key(w, Qt::Key_Return);
    goToCell(w, 0, qPrintable(column));
    typeInGrid(w, typed);
    Seen seen;
    answerBox(seen);
    key(w, Qt::Key_Return);
    QTRY_COMPARE(seen.box, message);
    QCOMPARE(cell(w, 0, column), kept);
    QCOMPARE(field(w), column); // back in the cell to type it again
    QCOMPARE(w.DBGrid1->currentIndex().row(), 0);
}

QTEST_MAIN(GridModalTest)
#include "GridModalTest.moc"
