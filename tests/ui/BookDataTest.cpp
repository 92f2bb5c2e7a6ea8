/*
 * Drives the disc catalogue windows as an operator would, through the main window and on their
 * own, and then checks both the widgets and the database. Each test builds a fresh ProgramFolder
 * and seeds it with seedDiscs or its own rows. A MessageRecorder collects the message boxes so
 * their texts can be compared. Each dialog is handled by a WhenModal callback registered before
 * the click or key that opens it, and the assertions after that click run once the dialog has
 * closed. The helpers read the listed codes out of the grid's model and send characters outside
 * ASCII as key events carrying text.
 */
#include "UiTestSupport.h"

#include "app/uMain.h"
#include "app/uStartup.h"
#include "bills/uFindBook.h"
#include "catalogue/uBookData.h"
#include "catalogue/uFindBookSort.h"
#include "framework/uFindCode.h"
#include "framework/uReport.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// A small catalogue: codes, names, shelf index numbers and categories the searches tell apart.
void seedDiscs(shop::Connection& db) {
    // Each search case relies on these rows. A12 matches "12" by its code, B01 by the name 天空12号
    // and C01 by its shelf index 12, while D01's shelf index 123 must not match. E%1 holds a
    // literal percent sign. The SortCodes 动作 and 动作片 tell a contained match from an equal one.
    db.exec("insert into Bookinfo (Code, Name, Scode, SortCode, SortCodes, Quantity, OutPrice, Times) values"
            " ('A12', '英雄', 'S1', '电影', '动作', 3, 25, 7),"
            " ('B01', '天空12号', 'S2', '电影', '动作片', 0, 20, 0),"
            " ('C01', '无间道', '12', '电视剧', '动作', 2, 15, 1),"
            " ('D01', '功夫', '123', '电影', '喜剧', 5, 18, 2),"
            " ('E%1', '百分之百', 'S9', '电影', '爱情', 1, 10, 0)");
    // Two positions, so the filter dialog's position box holds exactly two entries. The Type rows
    // are what the category picker lists, with 电视剧 second.
    db.exec("insert into Bookposi (Code) values ('A架'), ('B架')");
    db.exec("insert into Type (Code) values ('电影'), ('电视剧')");
    db.exec("insert into Types (Code) values ('动作'), ('喜剧')");
    // The only publisher, so confirming the publisher picker without moving picks it.
    db.exec("insert into Bookpub (Code) values ('华纳')");
}

// Collects the Code column of every row, top to bottom. The column is found ignoring case, and
// column 0 is used when no column is named Code.
QStringList listed(const TFrmBookData* w) {
    QStringList out;
    const int codeColumn = [&] {
        for (int c = 0; c < w->DataModel->columnCount(); ++c) {
            if (w->DataModel->columns()[size_t(c)].field.compare(QStringLiteral("Code"),
                                                                 Qt::CaseInsensitive) == 0) {
                return c;
            }
        }
        return 0;
    }();
    for (int r = 0; r < w->DataModel->rowCount(); ++r) {
        out << w->DataModel->index(r, codeColumn).data().toString();
    }
    return out;
}

// Unlike listed, the field name must match exactly, case included. -1 means the grid has no such
// column.
int columnOf(const TFrmBookData* w, const QString& field) {
    for (int c = 0; c < w->DataModel->columnCount(); ++c) {
        if (w->DataModel->columns()[size_t(c)].field == field) {
            return c;
        }
    }
    return -1;
}

// Key presses carrying the text's characters (QTest's own only know ASCII).
void typeText(QWidget* box, const QString& text) {
    for (const QChar ch : text) {
        // Key_unknown with the character as its text lets Chinese characters reach the widget as
        // typed text.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Replaces a box's text by typing, as the operator does.
void typeInto(QWidget* box, const QString& text) {
    box->setFocus();
    // Only a line edit gets its text selected, so there Delete clears all of it. Other widgets
    // just receive the Delete key at their cursor.
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        edit->selectAll();
    }
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

// Reads the single value of a query as text, for comparing several columns joined into one string.
QString text(shop::Connection& db, const char* sql) {
    return QString::fromStdString(shop::valueText(db.scalar(sql)));
}

} // namespace

class BookDataTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }

    void opensOnTheFirstThousandAndSearches() {
        ProgramFolder folder;
        MessageRecorder boxes;
        shop::Connection& db = folder.db();
        {
            shop::Transaction tx(db);
            // Codes of the digits 3 to 9 only, so the searches below do not find them.
            for (int i = 0; i < 1005; ++i) {
                QString code = QStringLiteral("X");
                // Writes i in base 7 with four digits, least significant first, each digit shifted
                // into 3..9. For example, i = 8 gives the digits 1,1,0,0 and the code X4433. Since
                // 7^4 = 2401 exceeds 1005, no code repeats, and none contains 0, 1, 2, a percent
                // sign or Chinese text.
                for (int n = i, d = 0; d < 4; ++d, n /= 7) {
                    code += QChar(u'3' + n % 7);
                }
                db.exec("insert into Bookinfo (Code, Name) values (?, '光碟')", {code.toStdString()});
            }
            // All 1005 inserts are committed together, before the window opens.
            tx.commit();
        }
        seedDiscs(db);
        TFrmMain main(folder.dm());
        main.show();
        main.NBookSet->trigger();
        auto* list = main.findChild<TFrmBookData*>();
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("光碟管理"));
        QCOMPARE(list->BtFind->text(), QStringLiteral(" 查询(&F)"));
        // The list opens on 1000 rows even though 1010 exist, and A12 sorts ahead of every X code.
        QCOMPARE(list->DataModel->rowCount(), 1000);
        QCOMPARE(list->EditQty->text(), QStringLiteral("1000"));
        QCOMPARE(listed(list).first(), QStringLiteral("A12"));
        QVERIFY(boxes.shown.isEmpty());

        // Enter in the search box searches; a blank one lists everything.
        list->Editcode->setFocus();
        QTest::keyClick(list->Editcode, Qt::Key_Return);
        // The count box says 1010: a blank search is not held to the thousand rows of the opening
        // list.
        QCOMPARE(list->EditQty->text(), QStringLiteral("1010"));

        // Each typed term, with the codes it must list in order; the count box must agree with
        // their number. "%" finds only E%1, so the percent sign is taken literally. A lone quote
        // finds nothing and raises no message.
        const struct {
            const char* typed;
            QStringList found;
        } cases[] = {
            {"12", {"A12", "B01", "C01"}}, // shelf index 123 is not 12
            {"%", {"E%1"}},
            {"'", {}},
            {"天空", {"B01"}},
        };
        for (const auto& c : cases) {
            typeInto(list->Editcode, QString::fromUtf8(c.typed));
            QTest::keyClick(list->Editcode, Qt::Key_Return);
            QCOMPARE(listed(list), c.found);
            QCOMPARE(list->EditQty->text(), QString::number(c.found.size()));
        }
        QVERIFY(boxes.shown.isEmpty());

        // A click on a column title sorts what is listed, without searching again.
        typeInto(list->Editcode, QStringLiteral("0"));
        QTest::keyClick(list->Editcode, Qt::Key_Return);
        QCOMPARE(listed(list), (QStringList{"B01", "C01", "D01"}));
        // The box is changed but not searched. The header click below must sort the three rows
        // already listed, not search for 12.
        typeInto(list->Editcode, QStringLiteral("12"));
        const int name = columnOf(list, QStringLiteral("Name"));
        QVERIFY(name >= 0);
        QHeaderView* header = list->DBGrid1->horizontalHeader();
        // Clicks 5 pixels into the Name section's title, halfway down the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(name) + 5, header->height() / 2));
        // The names 功夫, 天空12号 and 无间道 come in that order, which puts D01 before B01 before C01.
        QCOMPARE(listed(list), (QStringList{"D01", "B01", "C01"}));
    }

    void filterFollowsTheTermsPlaces() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedDiscs(folder.db());
        TFrmMain main(folder.dm());
        main.show();
        auto* list = main.OpenChildForm<TFrmBookData>();

        // Registers the dialog callback before clicking the find button. The callback checks that
        // the dialog starts with quantity 0 and the two seeded positions, lets fill type the
        // terms, and confirms unless fill has already closed the dialog.
        const auto filter = [&](const std::function<void(TFrmBookCond*)>& fill) {
            WhenModal<TFrmBookCond>([fill](TFrmBookCond* d) {
                QApplication::setActiveWindow(d);
                QCOMPARE(d->EditQty->text(), QStringLiteral("0"));
                QCOMPARE(d->CmbPosi->count(), 2);
                fill(d);
                if (d->isVisible()) {
                    d->BtConfirm->click();
                }
            });
            list->BtFind->click();
        };
        // The sub-category alone: contained.
        filter([](TFrmBookCond* d) { typeText(d->EditSorts, QStringLiteral("动作")); });
        QCOMPARE(listed(list), (QStringList{"A12", "B01", "C01"}));
        QCOMPARE(list->EditQty->text(), QStringLiteral("3"));
        // After a code: equal.
        filter([](TFrmBookCond* d) {
            typeText(d->EditCode, QStringLiteral("0"));
            typeText(d->EditSorts, QStringLiteral("动作"));
        });
        QCOMPARE(listed(list), (QStringList{"C01"}));
        // The shelf index number is matched exactly.
        filter([](TFrmBookCond* d) { typeText(d->EditScode, QStringLiteral("12")); });
        QCOMPARE(listed(list), (QStringList{"C01"}));
        // Quantity at least 1 leaves out the disc without stock.
        filter([](TFrmBookCond* d) { typeInto(d->EditQty, QStringLiteral("1")); });
        QCOMPARE(listed(list).size(), 4);
        // Nothing typed and the quantity box cleared: every disc.
        filter([](TFrmBookCond* d) { typeInto(d->EditQty, QString()); });
        QCOMPARE(listed(list).size(), 5);
        // Not a number: said, and the dialog stays until cancelled; the list stays as it was.
        filter([&boxes](TFrmBookCond* d) {
            typeInto(d->EditQty, QStringLiteral("abc"));
            d->BtConfirm->click();
            QCOMPARE(boxes.shown.last().text, QStringLiteral("数量只能输入0到99999之间的整数!"));
            QVERIFY(d->isVisible());
            // Escape closes the dialog, so the outer callback sees it hidden and does not confirm.
            // The five rows of the previous filter stay listed.
            QTest::keyClick(d->EditQty, Qt::Key_Escape);
        });
        QCOMPARE(listed(list).size(), 5);
    }

    void addCopiesAndPositions() {
        ProgramFolder folder;
        MessageRecorder boxes;
        shop::Connection& db = folder.db();
        seedDiscs(db);
        TFrmMain main(folder.dm());
        main.show();
        auto* list = main.OpenChildForm<TFrmBookData>();

        // The whole add session runs inside this callback. The add button's click below opens the
        // dialog, and the database checks run after it closes.
        WhenModal<TFrmBookDataEdit>([&](TFrmBookDataEdit* d) {
            QApplication::setActiveWindow(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("光碟信息"));
            QVERIFY(!d->ChkCopy->isChecked());
            QVERIFY(!d->EditQty->isReadOnly());
            QCOMPARE(d->focusWidget(), d->EditCode);
            // A code already there: said on leaving the box, and the box emptied.
            typeText(d->EditCode, QStringLiteral("a12"));
            QTest::keyClick(d->EditCode, Qt::Key_Return);
            QCOMPARE(boxes.shown.last().text, QStringLiteral("该碟已有重码！请重新录入"));
            QVERIFY(d->EditCode->text().isEmpty());
            // Saving without a name.
            typeInto(d->EditCode, QStringLiteral("N01"));
            d->BtSaveAdd->click();
            QCOMPARE(boxes.shown.last().text, QStringLiteral("光碟编号、名称必须填写！"));
            // A price that is no number, then one out of range.
            typeInto(d->EditName, QStringLiteral("新片"));
            typeInto(d->EditPrice, QStringLiteral("abc"));
            d->BtSaveAdd->click();
            QCOMPARE(boxes.shown.last().text, QStringLiteral("进价只能输入0到999999.99之间的数!"));
            QCOMPARE(d->focusWidget(), d->EditPrice);
            // 1000000 exceeds 999999.99 and is refused with the same message.
            typeInto(d->EditPrice, QStringLiteral("1000000"));
            d->BtSaveAdd->click();
            QCOMPARE(boxes.shown.last().text, QStringLiteral("进价只能输入0到999999.99之间的数!"));
            // With a valid price of 12.5, the quantity 100000, one past 99999, is now what gets
            // refused.
            typeInto(d->EditQty, QStringLiteral("100000"));
            typeInto(d->EditPrice, QStringLiteral("12.5"));
            d->BtSaveAdd->click();
            QCOMPARE(boxes.shown.last().text, QStringLiteral("库存数量只能输入0到99999之间的整数!"));
            // None of the refused saves wrote a row; only the five seeded discs exist.
            QCOMPARE(shop::valueInt(db.scalar("select count(*) from Bookinfo")), 5);

            typeInto(d->EditQty, QStringLiteral("4"));
            d->CmbPosi->setFocus();
            typeText(d->CmbPosi, QStringLiteral("C架")); // not in the list, allowed
            typeInto(d->EditSorts, QStringLiteral("动作"));
            typeInto(d->DBEdit1, QStringLiteral("张艺谋"));
            d->DBMemo1->setFocus();
            typeText(d->DBMemo1, QStringLiteral("好看"));
            // Enter in the synopsis makes no line break; it goes on to 保存增加.
            QTest::keyClick(d->DBMemo1, Qt::Key_Return);
            QCOMPARE(d->DBMemo1->toPlainText(), QStringLiteral("好看"));
            QCOMPARE(d->focusWidget(), d->BtSaveAdd);
            // With the copy box ticked, saving keeps the entered fields for the next disc.
            d->ChkCopy->setChecked(true);
            const int shown = boxes.shown.size();
            // Enter on the focused save button triggers it. No message may appear, so N01 is
            // saved.
            QTest::keyClick(d->BtSaveAdd, Qt::Key_Return);
            QCOMPARE(boxes.shown.size(), shown);
            // The copy: everything but the code and the times rented.
            QVERIFY(d->EditCode->text().isEmpty());
            QCOMPARE(d->EditName->text(), QStringLiteral("新片"));
            QCOMPARE(d->EditQty->text(), QStringLiteral("4"));
            QCOMPARE(d->EditPrice->text(), QStringLiteral("12.5"));
            QCOMPARE(d->CmbPosi->currentText(), QStringLiteral("C架"));
            QCOMPARE(d->DBMemo1->toPlainText(), QStringLiteral("好看"));
            QVERIFY(d->DBEdit6->text().isEmpty());
            QCOMPARE(d->focusWidget(), d->EditCode);
            typeText(d->EditCode, QStringLiteral("N02"));
            d->BtSaveExit->click();
        });
        list->BtAdd->click();
        // N01 and N02 were both saved with the name 新片.
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from Bookinfo where Name = '新片'")), 2);
        // Joins N02's position, sub-category, director, synopsis, stock and times in one string.
        // Times is 0 for a new disc, and the position C架 was stored although it is not in the
        // list.
        QCOMPARE(text(db, "select BookPosi || '/' || SortCodes || '/' || Director || '/' || Remarks || '/' ||"
                          " Quantity || '/' || Times from Bookinfo where Code = 'N02'"),
                 QStringLiteral("C架/动作/张艺谋/好看/4/0"));
        QCOMPARE(list->CurrentCode(), QStringLiteral("N02"));
        // 7 is the five seeded discs plus N01 and N02. The disc saved last is the current row of
        // the list.
        QCOMPARE(list->EditQty->text(), QStringLiteral("7"));
    }

    void editKeepsStockAndCodesApart() {
        ProgramFolder folder;
        MessageRecorder boxes;
        shop::Connection& db = folder.db();
        seedDiscs(db);
        TFrmMain main(folder.dm());
        main.show();
        auto* list = main.OpenChildForm<TFrmBookData>();
        // Makes C01 the current row, which the edit button then opens.
        QVERIFY(list->LocateCode(QStringLiteral("C01")));
        WhenModal<TFrmBookDataEdit>([&](TFrmBookDataEdit* d) {
            QApplication::setActiveWindow(d);
            QCOMPARE(d->EditCode->text(), QStringLiteral("C01"));
            // DBEdit6 shows C01's Times value, 1.
            QCOMPARE(d->DBEdit6->text(), QStringLiteral("1"));
            // The stock cannot be typed into.
            QVERIFY(d->EditQty->isReadOnly());
            typeText(d->EditQty, QStringLiteral("9"));
            // The stock stays at C01's 2 despite the typed 9.
            QCOMPARE(d->EditQty->text(), QStringLiteral("2"));
            // Another disc's code: said, and the old code is back.
            QCOMPARE(d->focusWidget(), d->EditCode);
            typeInto(d->EditCode, QStringLiteral("A12"));
            QTest::keyClick(d->EditCode, Qt::Key_Tab);
            QCOMPARE(boxes.shown.last().text, QStringLiteral("该碟已有重码！请重新录入"));
            QCOMPARE(d->EditCode->text(), QStringLiteral("C01"));
            // Its own code is accepted, and so is a free one.
            const int shown = boxes.shown.size();
            // c01 is C01's own code in another case, and is not counted as a duplicate.
            typeInto(d->EditCode, QStringLiteral("c01"));
            QTest::keyClick(d->EditCode, Qt::Key_Tab);
            QCOMPARE(boxes.shown.size(), shown);
            typeInto(d->EditCode, QStringLiteral("C02"));
            QTest::keyClick(d->EditCode, Qt::Key_Tab);
            QCOMPARE(boxes.shown.size(), shown);
            d->BtSaveExit->click();
        });
        list->BtEdit->click();
        // C01 was renamed to C02 in place; no row was added or left behind.
        QCOMPARE(text(db, "select group_concat(Code) from (select Code from Bookinfo order by Code)"),
                 QStringLiteral("A12,B01,C02,D01,E%1"));
        // The stock carries over unchanged at 2.
        QCOMPARE(shop::valueInt(db.scalar("select Quantity from Bookinfo where Code = 'C02'")), 2);
        QCOMPARE(list->CurrentCode(), QStringLiteral("C02"));
    }

    // The pickers open on F5 (the real modal window) and on their buttons; a pick lands in the box.
    void pickersFillTheirBoxes() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedDiscs(folder.db());
        TFrmBookDataEdit d;
        d.EditMode = 1;
        showActive(d);
        QString caption;
        WhenModal<TFrmFindBookSort>([&caption](TFrmFindBookSort* p) {
            caption = p->windowTitle();
            // Row 1 of the category picker is the second Type row, 电视剧.
            p->DBGrid1->setCurrentIndex(p->DataModel->index(1, 0));
            p->BtConfirm->click();
        });
        d.EditSort->setFocus();
        QTest::keyClick(d.EditSort, Qt::Key_F5);
        QCOMPARE(caption, QStringLiteral("选择光碟大类"));
        QCOMPARE(d.EditSort->text(), QStringLiteral("电视剧"));
        // Focus returns to the box the picker filled.
        QCOMPARE(d.focusWidget(), d.EditSort);

        // Confirming without moving picks the only publisher, 华纳.
        WhenModal<TFrmFindPublish>([](TFrmFindPublish* p) { p->BtConfirm->click(); });
        d.EditPublisher->setFocus();
        QTest::keyClick(d.EditPublisher, Qt::Key_F5);
        QCOMPARE(d.EditPublisher->text(), QStringLiteral("华纳"));

        // A cancelled pick leaves the box as it was.
        typeInto(d.EditSorts, QStringLiteral("自己的"));
        WhenModal<TFrmFindBookSorts>([](TFrmFindBookSorts* p) { p->BtCancel->click(); });
        // SpeedButton2 opens the sub-category picker. Cancelling it keeps the typed text and
        // returns focus to the box.
        d.SpeedButton2->click();
        QCOMPARE(d.EditSorts->text(), QStringLiteral("自己的"));
        QCOMPARE(d.focusWidget(), d.EditSorts);
        QVERIFY(boxes.shown.isEmpty());
    }

    // A paste far longer than the column is cut at its width, with a message.
    void longPastesAreCut() {
        ProgramFolder folder;
        MessageRecorder boxes;
        TFrmBookDataEdit d;
        d.EditMode = 1;
        showActive(d);
        // 10000 characters exceed the width of every box pasted into below.
        QApplication::clipboard()->setText(QString(10000, QLatin1Char('x')));
        d.EditName->setFocus();
        QTest::keyClick(d.EditName, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.EditName->text().size(), 100);
        QCOMPARE(boxes.shown.last().text, QStringLiteral("光碟名称最多只能输入100个字符!"));
        d.EditCode->setFocus();
        // The code box is cut at 30 characters; only the name and synopsis messages are compared.
        QTest::keyClick(d.EditCode, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.EditCode->text().size(), 30);
        d.DBMemo1->setFocus();
        QTest::keyClick(d.DBMemo1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.DBMemo1->toPlainText().size(), 200);
        QCOMPARE(boxes.shown.last().text, QStringLiteral("简介最多只能输入200个字符!"));
        // With a 30-character code and a 100-character name the save goes through, and Remarks
        // holds the 200 kept characters. The folder has no other disc, so the scalar reads this
        // one.
        d.BtSaveExit->click();
        QCOMPARE(shop::valueInt(folder.db().scalar("select length(Remarks) from Bookinfo")), 200);
    }

    void deleteWaitsForTheReturn() {
        ProgramFolder folder;
        MessageRecorder boxes;
        shop::Connection& db = folder.db();
        seedDiscs(db);
        // An unreturned borrow bill that holds B01 blocks the delete.
        db.exec("insert into Borrowinfo (BillNo, State) values ('ZL000000001', '未还')");
        db.exec("insert into DetailBorrow (Billno, Code, Quantity) values ('ZL000000001', 'B01', 1)");
        TFrmMain main(folder.dm());
        main.show();
        auto* list = main.OpenChildForm<TFrmBookData>();
        QVERIFY(list->LocateCode(QStringLiteral("B01")));
        list->BtDelete->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.last().text, QStringLiteral("该光碟有外借,不能删除!"));
        // Still five discs, because the refused delete removed nothing.
        QCOMPARE(list->EditQty->text(), QStringLiteral("5"));

        // Marking both the line and the bill as returned lifts the block.
        db.exec("update DetailBorrow set IsBack = -1");
        db.exec("update Borrowinfo set State = '已还'");
        list->BtDelete->click();
        // This time the confirmation is asked, and the delete goes through, leaving four discs.
        QCOMPARE(boxes.shown.last().text, QStringLiteral("是否删除此记录？"));
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from Bookinfo where Code = 'B01'")), 0);
        QCOMPARE(list->EditQty->text(), QStringLiteral("4"));
        // The borrow line for B01 is kept after the disc is gone.
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from DetailBorrow")), 1);
    }

    // The disc picker's 增加 opens the disc dialog; the new disc is listed and current at once.
    void pickerAddsADisc() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedDiscs(folder.db());
        TFrmFindBook picker;
        showActive(picker);
        // The row count before the add, to show the new disc is appended to the picker's own list.
        const int before = picker.DataModel->rowCount();
        WhenModal<TFrmBookDataEdit>([](TFrmBookDataEdit* d) {
            QCOMPARE(d->EditMode, 1);
            typeText(d->EditCode, QStringLiteral("Z99"));
            typeInto(d->EditName, QStringLiteral("新到的碟"));
            d->BtSaveExit->click();
        });
        picker.BtAdd->click();
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(picker.DataModel->rowCount(), before + 1);
        QCOMPARE(picker.CurrentText("Code"), QStringLiteral("Z99"));
    }

    // The list's report prints every field it names from the list's rows.
    void reportFitsTheList() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedDiscs(folder.db());
        // OpenBookList gives the rows the list window shows. MissingFields names every report
        // field absent from them, so an empty result means the report and the list agree.
        shop::Dataset rows = shop::OpenBookList(folder.db());
        TReport report;
        QVERIFY(report.LoadFromFile(QStringLiteral(SHOP_SQL_DIR "/../report/BookData.rmf")));
        QVERIFY(report.Prepare(nullptr, &rows, QStringLiteral("星光影碟店")));
        QCOMPARE(report.MissingFields(), QStringList());
        QVERIFY(boxes.shown.isEmpty());
    }
};

QTEST_MAIN(BookDataTest)
#include "BookDataTest.moc"
