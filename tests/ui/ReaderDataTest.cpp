/*
 * Drives the member windows through real key presses and clicks against a freshly seeded database,
 * then checks both what the windows show and what the database holds. seedMembers gives four
 * members over two levels and a business date; discOut adds one unreturned rental so that deposits
 * and deletion have a disc to reckon with. Each slot opens the main window on its own program
 * folder and the member list inside it. Any dialog's handling is registered with WhenModal before
 * the click that opens it, and the lambda fills the dialog in while it is up. MessageRecorder
 * keeps every message box, so a test can count and read them after the fact.
 */
#include "UiTestSupport.h"

#include "app/uMain.h"
#include "app/uStartup.h"
#include "framework/uReport.h"
#include "members/Readers.h"
#include "members/uFindReaderSort.h"
#include "members/uReaderData.h"
#include "members/uReaderDeposit.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// Levels and members whose telephones, names and addresses the searches tell apart; the business
// date is not the computer's.
void seedMembers(shop::ui::test::ProgramFolder& folder) {
    // The seed gives each search something to tell apart. Names: two members share a first
    // character. Telephones: the digits 138 sit in a day, a night and a mobile number, while the
    // fourth member has only 139. Addresses: two members share one city, one has another and one
    // has none.
    shop::Connection& db = folder.db();
    // The second level is the one the level picker's row 1 is expected to give in addByKeys.
    db.exec("insert into ReaderType (Code, CeQty) values ('普通', 0), ('银卡', 30)");
    db.exec(
        "insert into Readerinfo (Code, Name, SortCode, TelDay, TelNight, HandTel, Addr, Deposit, FirstDepo)"
        " values ('M1', '王芳', '普通', '0138-1', '', '', '北京', 100, 100),"
        " ('M2', '李强', '银卡', '', '1380000', '', '上海', 50, 50),"
        " ('M3', '赵敏', '普通', '', '', '13912138000', '北京', 0, 0),"
        " ('M4', '王五', '普通', '139', '', '', '', 20, 20)");
    // The session's business date is set after the rows are written, and the dialogs are expected
    // to take their dates from it rather than from the clock.
    folder.dm().session().SysDate = shop::Date(2006, 3, 15);
}

// One disc out with the member, holding a deposit of 30.
void discOut(shop::Connection& db, const char* member) {
    // The bill number is fixed, so each test calls this for one member at most. The state marks
    // the bill as not yet returned.
    db.exec("insert into Borrowinfo (BillNo, RCode, State) values ('ZL1', ?, '未还')", {member});
    // IsBack 0 keeps the disc out, and its Sums of 30 is the deposit it still holds. Settling 150
    // held therefore leaves 120 usable, and deletion stays refused until IsBack changes.
    db.exec("insert into DetailBorrow (Billno, Code, Quantity, Sums, IsBack) values ('ZL1', 'D1', 1, 30, 0)");
}

// The list model's column whose field matches the name, compared without regard to case, or -1
// when no column has that field.
int columnOf(const TMDIBaseData* w, const QString& field) {
    for (int c = 0; c < w->DataModel->columnCount(); ++c) {
        if (w->DataModel->columns()[size_t(c)].field.compare(field, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    return -1;
}

// Reads one column of every row, top to bottom, so a comparison also checks the order in which the
// list shows the members.
QStringList listed(const TMDIBaseData* w, const QString& field = QStringLiteral("Code")) {
    QStringList out;
    const int c = columnOf(w, field);
    for (int r = 0; r < w->DataModel->rowCount(); ++r) {
        out << w->DataModel->index(r, c).data().toString();
    }
    return out;
}

// The current row's cell of the list, as shown.
QString shownCell(const TMDIBaseData* w, const QString& field) {
    // Reads through the grid's current row, so it shows the value the refreshed list displays for
    // the member left selected.
    return w->DataModel->index(w->DBGrid1->currentIndex().row(), columnOf(w, field)).data().toString();
}

// Key presses carrying the text's characters (QTest's own only know ASCII).
void typeText(QWidget* box, const QString& text) {
    for (const QChar ch : text) {
        // Each character is its own key click with Key_unknown and the character as the event
        // text, so a line edit inserts characters that QTest's key codes cannot name.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Replaces a box's text by typing, as the operator does.
void typeInto(QLineEdit* box, const QString& text) {
    // Focus, select all, then Delete empties the box the way a keyboard would. With empty text,
    // this leaves the box blank.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

// The single value of a one-row query, as text.
QString text(shop::Connection& db, const char* sql) {
    return QString::fromStdString(shop::valueText(db.scalar(sql)));
}

// The single value of a query read as money and printed with two decimals, so 100 prints as
// 100.00.
QString money(shop::Connection& db, const char* sql) {
    return QString::fromStdString(shop::valueMoney(db.scalar(sql)).toString());
}

// The texts of the recorded message boxes, in the order they were shown.
QStringList messages(const MessageRecorder& boxes) {
    QStringList out;
    for (const auto& s : boxes.shown) {
        out << s.text;
    }
    return out;
}

} // namespace

class ReaderDataTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any slot, so every window below is built on the program's own setup.
    void initTestCase() { SetupApplication(*qApp); }

    // Opens the list from the main menu, then checks the quick search, a header click, and the
    // filter dialog's confirm and cancel paths.
    void opensSearchesAndFilters() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedMembers(folder);
        TFrmMain main(folder.dm());
        main.show();
        // Triggering the menu action, rather than opening the form directly, checks that the menu
        // creates the list window as a child of the main window.
        main.NReaderSet->trigger();
        auto* list = main.findChild<TFrmReaderData*>();
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("会员管理"));
        QCOMPARE(list->BtFind->text(), QStringLiteral(" 查询(&F)"));
        QCOMPARE(listed(list), (QStringList{"M1", "M2", "M3", "M4"}));
        // EditQty shows how many members are listed: 4 seeded.
        QCOMPARE(list->EditQty->text(), QStringLiteral("4"));

        // Enter in the search box searches code or name.
        typeInto(list->Editcode, QStringLiteral("王"));
        QTest::keyClick(list->Editcode, Qt::Key_Return);
        // Only the two members whose names start with that character are left, and the count
        // follows them.
        QCOMPARE(listed(list), (QStringList{"M1", "M4"}));
        QCOMPARE(list->EditQty->text(), QStringLiteral("2"));
        typeInto(list->Editcode, QStringLiteral("%"));
        QTest::keyClick(list->Editcode, Qt::Key_Return);
        // No member contains a percent sign, so zero rows proves the sign is matched literally and
        // not as a wildcard that would return all four.
        QCOMPARE(list->EditQty->text(), QStringLiteral("0"));

        // A click on a column title leaves the order as it is.
        typeInto(list->Editcode, QString());
        // Searching with an empty box brings back all four members before the header click is
        // tried.
        QTest::keyClick(list->Editcode, Qt::Key_Return);
        QHeaderView* header = list->DBGrid1->horizontalHeader();
        const int name = columnOf(list, QStringLiteral("Name"));
        // The click lands 5 pixels inside the left edge of the Name column's header, halfway down.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(name) + 5, header->height() / 2));
        QCOMPARE(listed(list), (QStringList{"M1", "M2", "M3", "M4"}));

        // The filter's one telephone box looks in the day, night and mobile numbers.
        QStringList levels;
        // The handler records every level the filter offers, checks that the cursor starts in the
        // code box, and fills in only the telephone box.
        WhenModal<TFrmReaderCond>([&levels](TFrmReaderCond* d) {
            QApplication::setActiveWindow(d);
            for (int i = 0; i < d->CmbSort->count(); ++i) {
                levels << d->CmbSort->itemText(i);
            }
            QCOMPARE(d->focusWidget(), d->EditCode);
            typeText(d->EditTel, QStringLiteral("138"));
            d->BtConfirm->click();
        });
        list->BtFind->click();
        QCOMPARE(levels, (QStringList{"普通", "银卡"}));
        // 138 is found in the first member's day number, the second's night number and the third's
        // mobile number; the fourth's 139 does not match.
        QCOMPARE(listed(list), (QStringList{"M1", "M2", "M3"}));
        QCOMPARE(list->EditQty->text(), QStringLiteral("3"));
        // The level is matched whole; cancelling keeps the list.
        WhenModal<TFrmReaderCond>([](TFrmReaderCond* d) {
            // The level 普通 alone would also keep the fourth member; adding the shared city leaves
            // only two.
            d->CmbSort->setEditText(QStringLiteral("普通"));
            typeText(d->EditAddr, QStringLiteral("北京"));
            d->BtConfirm->click();
        });
        list->BtFind->click();
        QCOMPARE(listed(list), (QStringList{"M1", "M3"}));
        WhenModal<TFrmReaderCond>([](TFrmReaderCond* d) {
            typeText(d->EditName, QStringLiteral("李"));
            // Escape closes the filter without applying the name, so the list keeps the two
            // members of the previous filter instead of the one name match.
            QTest::keyClick(d->EditName, Qt::Key_Escape);
        });
        list->BtFind->click();
        QCOMPARE(listed(list), (QStringList{"M1", "M3"}));
        // No search, header click or filter raised a message box.
        QVERIFY(boxes.shown.isEmpty());
        snap(*list, QStringLiteral("members-list"));
    }

    // A new member by keys: code and level checked on leaving their boxes, the level picked on F5,
    // registered on the business date, his first deposit kept.
    void addByKeys() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedMembers(folder);
        shop::Connection& db = folder.db();
        TFrmMain main(folder.dm());
        main.show();
        // Opens the list directly, skipping the menu path that the first test already covered.
        auto* list = main.OpenChildForm<TFrmReaderData>();
        QString pickerCaption;
        WhenModal<TFrmReaderDataEdit>([&](TFrmReaderDataEdit* d) {
            QApplication::setActiveWindow(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("会员信息"));
            QCOMPARE(d->focusWidget(), d->EditCode);
            // The registration date starts on the session's business date.
            QCOMPARE(d->DBDateTimeEditEh1->date(), QDate(2006, 3, 15));
            // A code already there, in another case: said on leaving the box, and the box emptied.
            typeText(d->EditCode, QStringLiteral("m1"));
            // The code m1 clashes with M1 even though the case differs. Return leaves the box,
            // which brings up the duplicate message and clears the box.
            QTest::keyClick(d->EditCode, Qt::Key_Return);
            QCOMPARE(messages(boxes), QStringList{QStringLiteral("该会员已有重码！请重新录入")});
            QVERIFY(d->EditCode->text().isEmpty());
            d->EditCode->setFocus();
            typeText(d->EditCode, QStringLiteral("N1"));
            QTest::keyClick(d->EditCode, Qt::Key_Return);
            typeText(d->EditName, QStringLiteral("新会员"));
            // Tabbing through to the level box and on, leaving it empty, is no level.
            for (int tabs = 0; tabs < 20 && d->focusWidget() != d->EditSort; ++tabs) {
                QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
            }
            QCOMPARE(d->focusWidget(), d->EditSort);
            QTest::keyClick(d->EditSort, Qt::Key_Tab);
            QCOMPARE(boxes.shown.last().text, QStringLiteral("无此类别!"));
            // Two boxes so far: the duplicate code, and the empty level left by Tab.
            QCOMPARE(boxes.shown.size(), 2);
            // F5 in the box opens the level picker (a real modal window).
            d->EditSort->setFocus();
            // The picker's handler chooses row 1, the second level seeded, and confirms.
            WhenModal<TFrmFindReaderSort>([&pickerCaption](TFrmFindReaderSort* p) {
                pickerCaption = p->windowTitle();
                p->DBGrid1->setCurrentIndex(p->DataModel->index(1, 0));
                p->BtConfirm->click();
            });
            QTest::keyClick(d->EditSort, Qt::Key_F5);
            QCOMPARE(d->EditSort->text(), QStringLiteral("银卡"));
            QCOMPARE(d->focusWidget(), d->EditSort);
            // Return with a known level raises no message, so the count stays at two.
            QTest::keyClick(d->EditSort, Qt::Key_Return);
            QCOMPARE(boxes.shown.size(), 2);
            typeInto(d->EditDepo, QStringLiteral("-5"));
            d->BtSaveExit->click();
            // Saving with a negative deposit is refused with the range message, and focus goes
            // back to the deposit box so it can be retyped.
            QCOMPARE(boxes.shown.last().text, QStringLiteral("押金只能输入0到999999.99之间的数!"));
            QCOMPARE(d->focusWidget(), d->EditDepo);
            typeInto(d->EditDepo, QStringLiteral("100"));
            // Enter in the remarks goes on to 保存增加, and Enter there saves.
            d->DBEdit3->setFocus();
            typeText(d->DBEdit3, QStringLiteral("老顾客介绍"));
            QTest::keyClick(d->DBEdit3, Qt::Key_Return);
            QCOMPARE(d->focusWidget(), d->BtSaveAdd);
            QTest::keyClick(d->BtSaveAdd, Qt::Key_Return);
            // The save raises one more message box than before, and the dialog stays open for the
            // next member.
            QCOMPARE(boxes.shown.size(), 3);
            // A fresh member: nothing taken over, registered on the business date again.
            QVERIFY(d->EditCode->text().isEmpty());
            QVERIFY(d->EditName->text().isEmpty());
            QVERIFY(d->EditSort->text().isEmpty());
            QCOMPARE(d->EditDepo->text(), QStringLiteral("0"));
            QCOMPARE(d->DBDateTimeEditEh1->date(), QDate(2006, 3, 15));
            QCOMPARE(d->focusWidget(), d->EditCode);
            // Leaving now writes nothing more; N1 was saved by the Enter on 保存增加.
            d->BtCancelExit->click();
        });
        list->BtAdd->click();
        QCOMPARE(pickerCaption, QStringLiteral("选择会员级别"));
        // Name, level, registration date and remarks are joined in one string, so one comparison
        // checks all four.
        QCOMPARE(text(db, "select Name || '/' || SortCode || '/' || RegDate || '/' || Remarks from Readerinfo"
                          " where Code = 'N1'"),
                 QStringLiteral("新会员/银卡/2006-03-15/老顾客介绍"));
        // FirstDepo holds the deposit typed when the member was added.
        QCOMPARE(money(db, "select FirstDepo from Readerinfo where Code = 'N1'"), QStringLiteral("100.00"));
        // Four seeded plus N1 makes five, so the empty form left after the save was not stored
        // when the dialog closed.
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from Readerinfo")), 5);
        // After the dialog closes, the list has moved to the new member.
        QCOMPARE(list->CurrentCode(), QStringLiteral("N1"));
        QCOMPARE(list->EditQty->text(), QStringLiteral("5"));
    }

    // A changed deposit leaves the first one; another member's code is refused and the old one
    // comes back; 取消退出 writes nothing.
    void editKeepsTheFirstDeposit() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedMembers(folder);
        shop::Connection& db = folder.db();
        TFrmMain main(folder.dm());
        main.show();
        auto* list = main.OpenChildForm<TFrmReaderData>();
        // LocateCode makes M1 the current row that 修改 opens.
        QVERIFY(list->LocateCode(QStringLiteral("M1")));
        WhenModal<TFrmReaderDataEdit>([](TFrmReaderDataEdit* d) {
            typeInto(d->EditName, QStringLiteral("不要的"));
            d->BtCancelExit->click();
        });
        list->BtEdit->click();
        // The cancelled edit left the stored name unchanged.
        QCOMPARE(text(db, "select Name from Readerinfo where Code = 'M1'"), QStringLiteral("王芳"));

        WhenModal<TFrmReaderDataEdit>([&boxes](TFrmReaderDataEdit* d) {
            QApplication::setActiveWindow(d);
            QCOMPARE(d->EditCode->text(), QStringLiteral("M1"));
            QCOMPARE(d->EditDepo->text(), QStringLiteral("100"));
            QCOMPARE(d->focusWidget(), d->EditCode);
            typeInto(d->EditCode, QStringLiteral("M2"));
            QTest::keyClick(d->EditCode, Qt::Key_Tab);
            QCOMPARE(boxes.shown.last().text, QStringLiteral("该会员已有重码！请重新录入"));
            // When editing, the refused code is replaced by the member's own code, where a new
            // member's box is emptied.
            QCOMPARE(d->EditCode->text(), QStringLiteral("M1"));
            typeInto(d->EditDepo, QStringLiteral("80"));
            d->BtSaveExit->click();
        });
        list->BtEdit->click();
        QCOMPARE(money(db, "select Deposit from Readerinfo where Code = 'M1'"), QStringLiteral("80.00"));
        // The edit writes Deposit (100 becomes 80) and leaves FirstDepo at the 100 the member was
        // added with.
        QCOMPARE(money(db, "select FirstDepo from Readerinfo where Code = 'M1'"), QStringLiteral("100.00"));
        QCOMPARE(list->CurrentCode(), QStringLiteral("M1"));
        // The grid's current cell shows the new value, so the list was refreshed on the same
        // member.
        QCOMPARE(shownCell(list, QStringLiteral("Deposit")), QStringLiteral("80.00"));
        // The duplicate code was the only message; the cancel and the save raised none.
        QCOMPARE(boxes.shown.size(), 1);
    }

    // 续费 and 结算 by keys on the current member: the list shows the new balance on the same
    // member; a bad amount is said and writes nothing; 退出 writes nothing.
    void topUpAndSettleFromTheList() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedMembers(folder);
        shop::Connection& db = folder.db();
        // M1 has one disc out, with 30 of the deposit tied to it.
        discOut(db, "M1");
        TFrmMain main(folder.dm());
        main.show();
        auto* list = main.OpenChildForm<TFrmReaderData>();
        QVERIFY(list->LocateCode(QStringLiteral("M1")));

        WhenModal<TFrmReaderAdd>([&boxes](TFrmReaderAdd* d) {
            QApplication::setActiveWindow(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("会员续费"));
            QCOMPARE(d->EditName->text(), QStringLiteral("王芳"));
            QCOMPARE(d->EditDepo->text(), QStringLiteral("100.00"));
            QCOMPARE(d->EditNew->text(), QStringLiteral("0"));
            QCOMPARE(d->focusWidget(), d->EditNew);
            // The deposit held is shown read-only; only the amount to add can be typed.
            QVERIFY(d->EditDepo->isReadOnly());
            // An emptied box: said, nothing written, the dialog stays on the amount.
            QTest::keyClick(d->EditNew, Qt::Key_Delete);
            d->BtSave->click();
            // An empty amount is refused with the same range message as a bad number, and the
            // dialog stays open.
            QCOMPARE(boxes.shown.last().text, QStringLiteral("新增押金只能输入0到999999.99之间的数!"));
            QVERIFY(d->isVisible());
            QCOMPARE(d->focusWidget(), d->EditNew);
            typeText(d->EditNew, QStringLiteral("50"));
            QTest::keyClick(d->EditNew, Qt::Key_Return);
            QCOMPARE(d->focusWidget(), d->BtSave);
            // Return in the amount box moves focus to 保存, and Return there saves.
            QTest::keyClick(d->BtSave, Qt::Key_Return);
        });
        list->BtResume->click();
        // 100 held plus 50 added makes 150.
        QCOMPARE(money(db, "select Deposit from Readerinfo where Code = 'M1'"), QStringLiteral("150.00"));
        // One ReaderAdd row records the member, the business date and the 50 added.
        QCOMPARE(text(db, "select group_concat(Code || '/' || Dates || '/' || Addsum) from ReaderAdd"),
                 QStringLiteral("M1/2006-03-15/50.0"));
        QCOMPARE(list->CurrentCode(), QStringLiteral("M1"));
        QCOMPARE(shownCell(list, QStringLiteral("Deposit")), QStringLiteral("150.00"));

        // 退出 writes nothing.
        WhenModal<TFrmReaderSettle>([](TFrmReaderSettle* d) {
            typeInto(d->EditNew, QStringLiteral("20"));
            d->BitBtn2->click();
        });
        list->BtSettle->click();
        QCOMPARE(money(db, "select Deposit from Readerinfo where Code = 'M1'"), QStringLiteral("150.00"));
        // The dialog left by 退出 added no ReaderAdd row.
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from ReaderAdd")), 1);

        WhenModal<TFrmReaderSettle>([&boxes](TFrmReaderSettle* d) {
            QApplication::setActiveWindow(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("会员结算"));
            QCOMPARE(d->EditDepo->text(), QStringLiteral("150.00"));
            // Usable deposit is the 150 held less the 30 tied to the disc out: 120. The refund
            // amount starts at all of it.
            QCOMPARE(d->EditUseDepo->text(), QStringLiteral("120.00"));
            QCOMPARE(d->EditNew->text(), QStringLiteral("120.00"));
            QCOMPARE(d->focusWidget(), d->EditNew);
            typeInto(d->EditNew, QStringLiteral("120.01"));
            d->BtSave->click();
            // One cent over the usable 120 is refused, and the dialog stays open.
            QCOMPARE(boxes.shown.last().text, QStringLiteral("退押金不能超过可用押金120.00元!"));
            QVERIFY(d->isVisible());
            typeInto(d->EditNew, QStringLiteral("120"));
            d->BtSave->click();
        });
        list->BtSettle->click();
        // 150 held less the 120 refunded leaves 30, the disc's own deposit.
        QCOMPARE(money(db, "select Deposit from Readerinfo where Code = 'M1'"), QStringLiteral("30.00"));
        // The refund is posted to ReaderAdd as a negative sum.
        QCOMPARE(money(db, "select Addsum from ReaderAdd where Addsum < 0"), QStringLiteral("-120.00"));
        QCOMPARE(list->CurrentCode(), QStringLiteral("M1"));
        QCOMPARE(shownCell(list, QStringLiteral("Deposit")), QStringLiteral("30.00"));
        // Two boxes in all: the empty amount and the overdraw. Neither save raised one.
        QCOMPARE(boxes.shown.size(), 2);

        // On an empty list the buttons do nothing.
        typeInto(list->Editcode, QStringLiteral("没有这个人"));
        // No member matches, so the list is empty and has no current member.
        QTest::keyClick(list->Editcode, Qt::Key_Return);
        list->BtResume->click();
        list->BtSettle->click();
        // No dialog handler is registered, and no message appeared, so neither button opened
        // anything on the empty list.
        QCOMPARE(boxes.shown.size(), 2);
    }

    // Deletion is refused while the member has a disc out, and allowed once it is back.
    void deleteWaitsForTheDiscs() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedMembers(folder);
        shop::Connection& db = folder.db();
        discOut(db, "M2");
        TFrmMain main(folder.dm());
        main.show();
        auto* list = main.OpenChildForm<TFrmReaderData>();
        QVERIFY(list->LocateCode(QStringLiteral("M2")));
        list->BtDelete->click();
        QCOMPARE(messages(boxes), QStringList{QStringLiteral("该会员还有借出光碟,不能删除!")});
        // The refusal leaves all four members listed.
        QCOMPARE(list->EditQty->text(), QStringLiteral("4"));

        // Once the disc is back he may go, deposit and all.
        db.exec("update DetailBorrow set IsBack = -1");
        list->BtDelete->click();
        // This time the last box is the confirmation question. The member's row is then gone, so
        // the recorder's reply let the delete go ahead.
        QCOMPARE(boxes.shown.last().text, QStringLiteral("是否删除此记录？"));
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from Readerinfo where Code = 'M2'")), 0);
        // The list drops to three.
        QCOMPARE(list->EditQty->text(), QStringLiteral("3"));
    }

    // The list's report prints every field it names from the list's rows.
    void reportFitsTheList() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedMembers(folder);
        // The same dataset the list window reads, with no header dataset, so the report is a list
        // report.
        shop::Dataset rows = shop::OpenReaderList(folder.db());
        TReport report;
        QVERIFY(report.LoadFromFile(QStringLiteral(SHOP_SQL_DIR "/../report/ReaderData.rmf")));
        QVERIFY(report.Prepare(nullptr, &rows, QStringLiteral("星光影碟店")));
        QCOMPARE(report.MissingFields(), QStringList());
        QVERIFY(boxes.shown.isEmpty());
    }
};

// QTEST_MAIN builds main() for this one test class. The moc include is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(ReaderDataTest)
#include "ReaderDataTest.moc"
