/*
 * Sets up a shop in an empty program folder: a business date, an operator, a flat rent of 2.00 per
 * disc, one level with half rebate and a three-day term, two titles and one member holding 50.00.
 * It then saves a rental bill and later a return bill through the two windows. Each window lives
 * in its own block, so it is destroyed before the database is checked.
 */
#include "UiTestSupport.h"

#include "app/uStartup.h"
#include "bills/uBillBorrow.h"
#include "bills/uReturnBill.h"
#include "data/Connection.h"
#include "data/Dataset.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

// A rental and its return through the real windows, one after the other, as a shop day runs:
// what the database holds after each step is what the two windows promised on screen.
class RentReturnTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }

    void rentThenReturnThroughTheWindows() {
        ProgramFolder folder;
        MessageRecorder boxes;
        shop::Connection& db = folder.db();
        shop::Session& s = folder.dm().session();
        s.SysDate = shop::Date(2006, 3, 15);
        s.SysUserName = "张三";
        // Rent type 0 with SysPianRent gives the per-copy rent of 2.00 before the level's rebate.
        s.SysRentType = 0;
        s.SysPianRent = shop::Money::fromYuan(2);
        s.SysIfcheck = false;
        db.exec(
            "insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values ('普通', 0, 0.5, 3, -1)");
        // The deposit per copy is the disc's OutPrice: 2 × 25 + 1 × 10 = 60.00. Stock is exactly
        // what the rental takes out.
        db.exec("insert into Bookinfo (Code, Name, Quantity, OutPrice) values ('D1', '英雄', 2, 25), "
                "('D2', '无间道', 1, 10)");
        db.exec("insert into Readerinfo (Code, Name, SortCode, Deposit) values ('M1', '王芳', '普通', 50)");
        auto money = [&](const char* sql) { return shop::valueMoney(db.scalar(sql)).toString(); };
        auto number = [&](const char* sql) { return shop::valueInt(db.scalar(sql)); };
        auto text = [&](const char* sql) { return shop::valueText(db.scalar(sql)); };

        // Rent two copies of D1 and one of D2: 60.00 deposit against 50.00 held, so 10.00 is paid.
        QString billNo;
        {
            TFrmBillBorrow w;
            // Printing is turned off so the save does not try to print the bill.
            w.ChkPrint->setChecked(false);
            showActive(w);
            w.EditReader->setFocus();
            w.EditReader->setText(QStringLiteral("M1"));
            // Return in the member box loads the member and the deposit he holds.
            press(&w, Qt::Key_Return);
            QCOMPARE(w.EditDepo->text(), QStringLiteral("50.00"));
            setCell(w, 0, QStringLiteral("Code"), QStringLiteral("D1"));
            setCell(w, 0, QStringLiteral("Quantity"), 2);
            w.DBGrid1->setCurrentIndex(w.LineModel->index(0, w.LineColumn(QStringLiteral("Code"))));
            // Return in the code column of row 0 moves entry on to a new line, which becomes row
            // 1.
            press(&w, Qt::Key_Return);
            setCell(w, 1, QStringLiteral("Code"), QStringLiteral("D2"));
            QCOMPARE(cell(w, 0, QStringLiteral("RentPrice")), QStringLiteral("1.00")); // 2.00 at half
            QCOMPARE(w.EditDepoPay->text(), QStringLiteral("60.00"));
            // The double-click fills the amount to pay: 60.00 needed less 50.00 held makes 10.00.
            w.EditBepayDblClick();
            QCOMPARE(w.EditBepay->text(), QStringLiteral("10.00"));
            w.BtSave->click();
            // On failure, the first message's text is printed with the check.
            QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown[0].text));
            billNo = w.EditNo->text();
            // The first bill of the business date gets sequence 001 after the date part.
            QCOMPARE(billNo, QStringLiteral("ZJ060315001"));
        }
        // Both titles are fully rented out: D1 2 − 2 = 0 and D2 1 − 1 = 0.
        QCOMPARE(number("select count(*) from Bookinfo where Quantity <> 0"), 0);
        // 50.00 held plus the 10.00 paid makes 60.00, the whole deposit of the bill.
        QCOMPARE(money("select Deposit from Readerinfo where Code = 'M1'"), "60.00");
        QCOMPARE(number("select TotalQty from Readerinfo where Code = 'M1'"), 3);
        QCOMPARE(number("select ThisQty from Readerinfo where Code = 'M1'"), 3);
        QCOMPARE(text("select Code || '/' || Name || '/' || Dates from ReaderAdd"), "M1/王芳/2006-03-15");
        QCOMPARE(money("select Addsum from ReaderAdd"), "10.00");
        QCOMPARE(text("select State || '/' || ReturnDate || '/' || TotalQty from Borrowinfo"),
                 "未还/2006-03-18/3");
        QCOMPARE(money("select Deposit from Borrowinfo"), "60.00");
        // Three copies at 1.00 each.
        QCOMPARE(money("select sum(Rentsum) from DetailBorrow"), "3.00");

        // Two days later every disc comes back with the deposit less the rent.
        s.SysDate = shop::Date(2006, 3, 17);
        {
            TFrmReturnBill w;
            showActive(w);
            w.EditReader->setText(QStringLiteral("M1"));
            // Finding by member lists his one open bill with its two lines.
            w.BtFind->click();
            QCOMPARE(w.MastModel->rowCount(), 1);
            QCOMPARE(w.DltModel->rowCount(), 2);
            const int isBack = w.LineColumn(QStringLiteral("IsBack"));
            for (int row = 0; row < 2; ++row) {
                // Ticking IsBack on both lines returns every disc.
                QVERIFY(w.DltModel->setData(w.DltModel->index(row, isBack), Qt::Checked, Qt::CheckStateRole));
            }
            QCOMPARE(w.EditRentsum->text(), QStringLiteral("3.00"));
            QCOMPARE(w.EditDeposum->text(), QStringLiteral("60.00"));
            // The refund is the deposit less the rent: 60.00 − 3.00 = 57.00.
            QCOMPARE(w.Editling->text(), QStringLiteral("57.00"));
            w.BtSave->click();
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.shown[0].text, QStringLiteral("还碟成功,租金3.00,退押金57.00！"));
            QCOMPARE(w.MastModel->rowCount(), 0); // the bill is closed and leaves the list
        }
        // Stock is back at 2 and 1. Times counts the copies rented, so D1, rented twice over,
        // shows 2.
        QCOMPARE(text("select group_concat(Code || ':' || Quantity || ':' || Times, ' ') from "
                      "(select * from Bookinfo order by Code)"),
                 "D1:2:2 D2:1:1");
        QCOMPARE(money("select Deposit from Readerinfo where Code = 'M1'"), "0.00"); // 60.00 paid back in all
        // No disc is counted as out any more.
        QCOMPARE(number("select ThisQty from Readerinfo where Code = 'M1'"), 0);
        QCOMPARE(number("select count(*) from ReaderAdd"), 1); // a return posts nothing
        // The bill is closed and carries the actual return date rather than the due date.
        QCOMPARE(text("select State || '/' || ReturnDate from Borrowinfo"), "已还/2006-03-17");
        QCOMPARE(money("select BackDepo from Borrowinfo"), "57.00");
        QCOMPARE(money("select BeRentSum from Borrowinfo"), "3.00");
        // No line is left unreturned.
        QCOMPARE(number("select count(*) from DetailBorrow where IsBack = 0"), 0);
    }
};

QTEST_MAIN(RentReturnTest)
#include "RentReturnTest.moc"
