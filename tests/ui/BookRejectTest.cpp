/*
 * Exercises the disc scrapping list and its entry dialog: entry by keys and pickers, the
 * below-zero warning, read-only viewing, the search strip and deletion. As the tests check, saving
 * a scrap lowers the disc's Quantity in Bookinfo by the number scrapped. When a member is given,
 * it also takes the compensation out of Readerinfo's Deposit, and small query helpers read both
 * back. Modal dialogs are driven from WhenModal callbacks, most of which close their dialog
 * through a scope guard. seed gives every test the same three discs, one member with a deposit of
 * 100, and the session date 2024-03-05.
 */
#include "UiTestSupport.h"

#include "app/uMain.h"
#include "app/uStartup.h"
#include "bills/uFindBook.h"
#include "bills/uFindReader.h"
#include "catalogue/uBookReject.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// A column of the list, top to bottom.
QStringList listed(const TFrmBookRejectData* list, const QString& field) {
    // Every column whose field matches, ignoring case, adds its values. A field the grid lacks
    // gives an empty list.
    QStringList out;
    for (int c = 0; c < list->DataModel->columnCount(); ++c) {
        if (list->DataModel->columns()[size_t(c)].field.compare(field, Qt::CaseInsensitive) == 0) {
            for (int r = 0; r < list->DataModel->rowCount(); ++r) {
                out << list->DataModel->index(r, c).data().toString();
            }
        }
    }
    return out;
}

int64_t stock(shop::Connection& db, const char* code) {
    return shop::valueInt(db.scalar("select Quantity from Bookinfo where Code = ?", {code}));
}

shop::Money deposit(shop::Connection& db, const char* member) {
    return shop::valueMoney(db.scalar("select Deposit from Readerinfo where Code = ?", {member}));
}

int64_t scraps(shop::Connection& db) {
    return shop::valueInt(db.scalar("select count(*) from BookReject"));
}

void seed(ProgramFolder& folder) {
    // D2 has a single copy, so scrapping more than one drives its stock below zero. A%1 carries a
    // literal percent sign for the search strip.
    folder.db().execScript("insert into Bookinfo (Code, Name, Quantity, InPrice) values"
                           " ('D1', '英雄', 5, 12), ('D2', '卧虎藏龙', 1, 8.5), ('A%1', '百分', 3, 1);"
                           "insert into Readerinfo (Code, Name, Deposit) values ('M1', '张三', 100);");
    // The session date is what a new scrap's date box starts on.
    folder.dm().session().SysDate = shop::Date(2024, 3, 5);
}

// A modal window is made the active one, so that leaving a box is seen as on a desktop.
void activate(QWidget* w) {
    QApplication::setActiveWindow(w);
    // A failed QVERIFY here only returns from the helper; the caller carries on.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Selecting all first makes the typed text replace what the box held.
void retype(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

} // namespace

class BookRejectTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }

    // From the menu: a scrap typed with the keys, the pickers on F5, the names and the price looked
    // up on leaving the boxes, the compensation proposed; the save takes the stock and the deposit.
    void scrapByKeysFromTheMenu() {
        ProgramFolder folder;
        seed(folder);
        MessageRecorder boxes;
        TFrmMain main(folder.dm());
        main.show();
        // The menu action opens the list inside the main window, where findChild then finds it.
        main.NBookReject->trigger();
        auto* list = main.findChild<TFrmBookRejectData*>();
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("光碟报废"));
        QVERIFY(list->BtEdit->isHidden());
        QVERIFY(list->BtFind->isHidden());
        QVERIFY(listed(list, QStringLiteral("Code")).isEmpty());

        // ran shows that the callback ran at all; without it, a dialog that never opened would go
        // unnoticed.
        bool ran = false;
        WhenModal<TFrmBookRejectDataEdit>([&ran](TFrmBookRejectDataEdit* d) {
            ran = true;
            // Closes the dialog however the callback is left, including the early return of a
            // failed check, so the add button's click can return.
            const auto close = qScopeGuard([d] { d->close(); });
            activate(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("光碟报废"));
            QCOMPARE(d->focusWidget(), d->EditRcode);
            QCOMPARE(d->DTPRejectDate->date(), QDate(2024, 3, 5));
            QCOMPARE(d->EditQty->text(), QStringLiteral("0"));
            QCOMPARE(d->LbNote->text(), QStringLiteral("注意:如果选择会员,赔偿金将从会员押金中扣除!"));
            // F5 opens the member picker on what was typed; the pick shows the member's name.
            QTest::keyClicks(d->EditRcode, QStringLiteral("m"));
            WhenModal<TFrmFindReader>([](TFrmFindReader* p) {
                QCOMPARE(p->Edit1->text(), QStringLiteral("m"));
                p->BtConfirm->click();
            });
            QTest::keyClick(d->EditRcode, Qt::Key_F5);
            activate(d); // the window manager's part when the picker has gone
            QCOMPARE(d->EditRcode->text(), QStringLiteral("M1"));
            QCOMPARE(d->EditRName->text(), QStringLiteral("张三"));
            QCOMPARE(d->focusWidget(), d->EditRcode);
            // Enter goes from the member to the disc, and from the disc to the quantity.
            press(d, Qt::Key_Return);
            QCOMPARE(d->focusWidget(), d->EditBCode);
            // The code is typed in lower case. The lookup still finds D1's name and price, and the
            // scrap is stored with the code as typed, d1.
            QTest::keyClicks(d->EditBCode, QStringLiteral("d1"));
            press(d, Qt::Key_Return);
            QCOMPARE(d->focusWidget(), d->EditQty);
            QCOMPARE(d->EditBName->text(), QStringLiteral("英雄"));
            QCOMPARE(d->EditPrice->text(), QStringLiteral("12.00"));
            d->EditQty->selectAll();
            QTest::keyClicks(d->EditQty, QStringLiteral("2"));
            press(d, Qt::Key_Return);
            // The compensation is proposed as quantity times price: 2 × 12.00 = 24.00.
            QCOMPARE(d->EditRejectsum->text(), QStringLiteral("24.00"));
            d->BtSaveExit->click();
        });
        list->BtAdd->click();
        QVERIFY(ran);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.shown.value(0).text));
        // The stock falls 5 − 2 = 3 and the deposit 100 − 24 = 76.
        QCOMPARE(stock(folder.db(), "D1"), 3);
        QCOMPARE(deposit(folder.db(), "M1"), shop::Money::fromYuan(76));
        QCOMPARE(listed(list, QStringLiteral("Code")), QStringList{"d1"});
        QCOMPARE(listed(list, QStringLiteral("BName")), QStringList{"英雄"});
        QCOMPARE(listed(list, QStringLiteral("RName")), QStringList{"张三"});
        QCOMPARE(listed(list, QStringLiteral("RejectDate")), QStringList{"2024-03-05"});

        // 保存增加 with the disc picked on F5 and the compensation emptied: the member pays nothing,
        // and the dialog starts afresh.
        WhenModal<TFrmBookRejectDataEdit>([](TFrmBookRejectDataEdit* d) {
            const auto close = qScopeGuard([d] { d->close(); });
            activate(d);
            QTest::keyClicks(d->EditRcode, QStringLiteral("M1"));
            press(d, Qt::Key_Return);
            QTest::keyClicks(d->EditBCode, QStringLiteral("D2"));
            // Confirming the disc picker puts D2 in the box.
            WhenModal<TFrmFindBook>([](TFrmFindBook* p) { p->BtConfirm->click(); });
            QTest::keyClick(d->EditBCode, Qt::Key_F5);
            activate(d);
            QCOMPARE(d->EditBName->text(), QStringLiteral("卧虎藏龙"));
            QCOMPARE(d->EditPrice->text(), QStringLiteral("8.50"));
            retype(d->EditQty, QStringLiteral("1"));
            press(d, Qt::Key_Tab);
            // Tab also recomputes the compensation: 1 × 8.50.
            QCOMPARE(d->EditRejectsum->text(), QStringLiteral("8.50"));
            // An emptied compensation means nothing is taken from the deposit, which stays at 76.
            d->EditRejectsum->clear();
            // 保存增加 writes the scrap, clears the disc, name and quantity, and sends focus back to
            // the member box.
            d->BtSaveAdd->click();
            QCOMPARE(d->EditBCode->text(), QString());
            QCOMPARE(d->EditBName->text(), QString());
            QCOMPARE(d->EditQty->text(), QStringLiteral("0"));
            QCOMPARE(d->focusWidget(), d->EditRcode);
            // Quantity 0 is refused; nothing more is written.
            QTest::keyClicks(d->EditBCode, QStringLiteral("D1"));
            d->BtSaveExit->click();
            QVERIFY(d->isVisible());
            d->BtCancelExit->click();
        });
        list->BtAdd->click();
        // The refused save's message is the only box shown in the whole test.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("编号和数量必须填写！"));
        // Only this session's D2 scrap was written: D2 falls from 1 to 0 and there are now 2
        // scraps.
        QCOMPARE(stock(folder.db(), "D2"), 0);
        QCOMPARE(stock(folder.db(), "D1"), 3);
        QCOMPARE(deposit(folder.db(), "M1"), shop::Money::fromYuan(76));
        QCOMPARE(scraps(folder.db()), 2);
        QCOMPARE(listed(list, QStringLiteral("Code")), (QStringList{"d1", "D2"}));
    }

    // The warning before the stock goes below zero, on real boxes answered as an operator would:
    // No keeps the dialog open with nothing written, Yes saves.
    void belowZeroIsAskedFirst() {
        ProgramFolder folder;
        seed(folder);
        // No MessageRecorder is set up here, so the warning is a real QMessageBox, answered by the
        // callback.
        TFrmBookRejectDataEdit d;
        d.EditMode = 1;
        showActive(d);
        QTest::keyClicks(d.EditBCode, QStringLiteral("D2"));
        press(d, Qt::Key_Return);
        // Three copies of D2's one: 1 − 3 = −2, the stock named in the warning.
        retype(d.EditQty, QStringLiteral("3"));

        // The same dialog is saved twice, answered No and then Yes.
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            QString said;
            WhenModal<QMessageBox>([&said, answer](QMessageBox* b) {
                said = b->text();
                b->button(answer)->click();
            });
            d.BtSaveExit->click();
            QCOMPARE(said, QStringLiteral("报废后该光碟库存将为-2,是否继续报废？"));
            if (answer == QMessageBox::No) {
                QVERIFY(d.isVisible());
                QCOMPARE(d.focusWidget(), d.EditQty);
                QCOMPARE(scraps(folder.db()), 0);
                QCOMPARE(stock(folder.db(), "D2"), 1);
            }
        }
        // Yes closes the dialog as accepted, leaving one scrap and a stock of −2.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(scraps(folder.db()), 1);
        QCOMPARE(stock(folder.db(), "D2"), -2);
    }

    // A saved scrap opens read-only on a double click and changes nothing; the search strip finds
    // it by disc or member as typed; a delete gives the copies back and not the deposit.
    void aSavedScrapIsShownSearchedAndDeleted() {
        ProgramFolder folder;
        seed(folder);
        // The state after scrapping two of D1 for M1 (stock 3, deposit 76), plus a scrap of A%1
        // without a member.
        folder.db().execScript(
            "update Bookinfo set Quantity = 3 where Code = 'D1';"
            "update Readerinfo set Deposit = 76 where Code = 'M1';"
            "insert into BookReject (Code, RCode, RejectDate, Quantity, Price, Finesum)"
            " values ('D1', 'M1', '2024-03-01', 2, 12, 24), ('A%1', '', '2024-03-02', 1, 1, 1);");
        MessageRecorder boxes;
        TFrmBookRejectData list;
        showActive(list);
        QCOMPARE(listed(&list, QStringLiteral("Code")), (QStringList{"A%1", "D1"}));

        // Row 1 is the D1 scrap.
        list.DBGrid1->setCurrentIndex(list.DataModel->index(1, 0));
        bool ran = false;
        WhenModal<TFrmBookRejectDataEdit>([&ran](TFrmBookRejectDataEdit* d) {
            ran = true;
            const auto close = qScopeGuard([d] { d->close(); });
            activate(d);
            QCOMPARE(d->EditBCode->text(), QStringLiteral("D1"));
            QCOMPARE(d->EditBName->text(), QStringLiteral("英雄"));
            QCOMPARE(d->EditRName->text(), QStringLiteral("张三"));
            QCOMPARE(d->EditQty->text(), QStringLiteral("2"));
            QCOMPARE(d->EditRejectsum->text(), QStringLiteral("24.00"));
            QCOMPARE(d->DTPRejectDate->date(), QDate(2024, 3, 1));
            // Every input box is read-only and both save buttons are hidden, so the scrap cannot
            // be changed.
            for (QLineEdit* box : {d->EditRcode, d->EditBCode, d->EditPrice, d->EditQty, d->EditRejectsum})
                QVERIFY(box->isReadOnly());
            QVERIFY(d->BtSaveAdd->isHidden());
            QVERIFY(d->BtSaveExit->isHidden());
            QVERIFY(!d->SpeedButton1->isEnabled());
            QTest::keyClicks(d->EditQty, QStringLiteral("9"));
            // Neither typing nor Alt+S changes the quantity.
            QTest::keyClick(d->EditQty, Qt::Key_S, Qt::AltModifier);
            QCOMPARE(d->EditQty->text(), QStringLiteral("2"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        const QRect cell = list.DBGrid1->visualRect(list.DataModel->index(1, 0));
        // A click and then a double click on the D1 row's cell open the dialog.
        QTest::mouseClick(list.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(ran);
        // Viewing wrote nothing: stock, deposit and scrap count are unchanged.
        QCOMPARE(stock(folder.db(), "D1"), 3);
        QCOMPARE(deposit(folder.db(), "M1"), shop::Money::fromYuan(76));
        QCOMPARE(scraps(folder.db()), 2);
        QVERIFY(boxes.shown.isEmpty());

        // One criterion at a time: entering one box empties the other.
        activate(&list);
        // % finds only A%1, so it is matched literally.
        retype(list.EditBook, QStringLiteral("%"));
        QTest::keyClick(list.EditBook, Qt::Key_Return);
        QCOMPARE(listed(&list, QStringLiteral("Code")), QStringList{"A%1"});
        // Entering the member box empties the disc box, so only the member term applies. m1 finds
        // M1's scrap regardless of case.
        retype(list.EditReader, QStringLiteral("m1"));
        QVERIFY(list.EditBook->text().isEmpty());
        QTest::keyClick(list.EditReader, Qt::Key_Return);
        QCOMPARE(listed(&list, QStringLiteral("Code")), QStringList{"D1"});

        // The queued Ok answers the delete confirmation.
        boxes.answers << QMessageBox::Ok;
        list.BtDelete->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("是否删除此记录？"));
        // Deleting gives D1's two copies back (3 + 2 = 5) but leaves the deposit at 76.
        QCOMPARE(stock(folder.db(), "D1"), 5);
        QCOMPARE(deposit(folder.db(), "M1"), shop::Money::fromYuan(76));
        QCOMPARE(scraps(folder.db()), 1);
        // The list, still filtered on m1, is now empty.
        QVERIFY(listed(&list, QStringLiteral("Code")).isEmpty());
    }
};

QTEST_MAIN(BookRejectTest)
#include "BookRejectTest.moc"
