/*
 * Checks the rental queries end to end on a fixed set of bills. The tests cover the condition
 * dialog feeding TFrmQryBorrow, a cancelled requery, the detail window and printing, the daily
 * rental and return lists, paged fetching, and the rental bill's member lookup. Each test builds a
 * RentalsFolder, whose business date fixes the default dates. It then either applies a condition
 * directly or answers the condition dialog through WhenModal before the click that opens it.
 * Results are read from the data source by field name, and footers and printed text are compared
 * as strings.
 */
#include "UiTestSupport.h"

#include "bills/uBillBorrow.h"
#include "data/Connection.h"
#include "queries/uBorrowCond.h"
#include "queries/uQryBorrow.h"
#include "queries/uQryBorrowDlt.h"
#include "queries/uQryDayBorrow.h"
#include "queries/uQryDayLent.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// Two members, 0101 and 0202; three bills of March 2006 and an old one still out. Business date
// 2006-03-15.
class RentalsFolder : public ProgramFolder {
public:
    // Rent sums per bill: ZJ060301001 has 2 + 3 = 5, and the other three bills have 2, 3 and 2.
    // All four therefore total 12, and 0101's March bills total 8. Only ZJ060315001 is returned;
    // ZJ060110001 predates March yet is still out.
    RentalsFolder() {
        // The business date sets the condition dialog's default span, from the first of its month
        // to the date itself: 2006-03-01 to 2006-03-15.
        dm().session().SysDate = shop::Date(2006, 3, 15);
        dm().session().SysCorpName = "星光影碟店";
        db().exec(
            "insert into Bookinfo (Code, Name, Quantity) values ('D1', '英雄', 5), ('D2', '天空之城', 5)");
        db().exec("insert into Readerinfo (Code, Name) values ('0101', '王芳'), ('0202', '李强')");
        db().exec("insert into Borrowinfo (BillNo, RCode, BorrowDate, ReturnDate, State, Deposit, TotalQty,"
                  " Operator) values ('ZJ060301001', '0101', '2006-03-01', null, '未还', 50, 2, '张三'),"
                  " ('ZJ060315001', '0202', '2006-03-15', '2006-03-15', '已还', 25, 1, '张三'),"
                  " ('ZJ060315002', '0101', '2006-03-15', null, '未还', 25, 1, '张三'),"
                  " ('ZJ060110001', '0202', '2006-01-10', null, '未还', 25, 1, '张三')");
        db().exec("insert into DetailBorrow (Billno, Code, Quantity, RentPrice, Rentsum, IsBack) values"
                  " ('ZJ060301001', 'D1', 1, 2, 2, 0), ('ZJ060301001', 'D2', 1, 3, 3, 0),"
                  " ('ZJ060315001', 'D1', 1, 2, 2, -1), ('ZJ060315002', 'D2', 1, 3, 3, 0),"
                  " ('ZJ060110001', 'D1', 1, 2, 2, 0)");
    }
};

// Reads a field by name from the data source rather than from the grid, so the grid's column order
// does not matter; only rows fetched so far are read.
QStringList column(const TMDIBaseQuery& w, const QString& field) {
    QStringList out;
    const int c = w.DataSource1->columnOf(field);
    for (int r = 0; r < w.DataSource1->rowCount(); ++r) {
        out << w.DataSource1->index(r, c).data().toString();
    }
    return out;
}

// Flattens the text of every drawn page into one list, so tests check whether a text was printed,
// not where.
QStringList printedTexts(const TPagedPrint& print) {
    QStringList texts;
    for (const auto& page : print.DrawnTexts()) {
        for (const ReportText& t : page) {
            texts << t.text;
        }
    }
    return texts;
}

} // namespace

class QryBorrowTest : public QObject {
    Q_OBJECT

private slots:
    void menuOpensTheDialogThenTheBillsOfTheCondition() {
        RentalsFolder folder;
        QStringList bills;
        QString caption;
        QString total;
        // The outer handler answers the condition dialog, and it registers the result window's
        // handler before 确定, because confirming opens that window.
        WhenModal<TFrmBorrowCond>([&](TFrmBorrowCond* d) {
            QCOMPARE(d->DateFrom->date(), QDate(2006, 3, 1));
            QCOMPARE(d->DateTo->date(), QDate(2006, 3, 15));
            QVERIFY(d->Rbt1->isChecked());
            // Member 01 keeps only 0101's bills; of these, ZJ060301001 and ZJ060315002 fall within
            // 03-01 to 03-15, giving 5 + 3 = 8.00.
            d->EditRcode->setText(QStringLiteral("01"));
            WhenModal<TFrmQryBorrow>([&](TFrmQryBorrow* w) {
                bills = column(*w, QStringLiteral("BillNo"));
                caption = w->LbCaption->text();
                total = w->FooterText(w->DataSource1->columnOf(QStringLiteral("RentSum")));
                QCOMPARE(w->windowTitle(), QStringLiteral("借还查询"));
                QCOMPARE(w->ReportTitle, QStringLiteral("借还报表"));
                w->BtExit->click();
            });
            d->BtConfirm->click();
        });
        TFrmQryBorrow::Execute(nullptr);
        QCOMPARE(bills, (QStringList{"ZJ060301001", "ZJ060315002"}));
        QCOMPARE(caption, QStringLiteral("借出日期: 从2006-03-01 到 2006-03-15"));
        QCOMPARE(total, QStringLiteral("8.00"));
    }

    void cancelledRequeryKeepsResultConditionAndLine() {
        RentalsFolder folder;
        TFrmQryBorrow w;
        shop::Condition c = shop::BorrowCondition(
            {shop::Date(2006, 3, 1), shop::Date(2006, 3, 15), "", "", shop::BorrowState::All});
        // ApplyCondition runs the query without the dialog; all three March bills match, the
        // returned one included, hence the count of 3.
        QVERIFY(w.ApplyCondition(c, QStringLiteral("借出日期: 从2006-03-01 到 2006-03-15")));
        w.show();
        const QStringList before = column(w, QStringLiteral("BillNo"));
        QCOMPARE(before.size(), 3);
        // Changing the state and then cancelling must leave the rows, caption, condition and count
        // as they were.
        WhenModal<TFrmBorrowCond>([](TFrmBorrowCond* d) {
            d->Rbt2->setChecked(true);
            d->BtCancel->click();
        });
        w.BtFind->click();
        QCOMPARE(column(w, QStringLiteral("BillNo")), before);
        QCOMPARE(w.LbCaption->text(), QStringLiteral("借出日期: 从2006-03-01 到 2006-03-15"));
        QCOMPARE(w.Condition.terms().size(), c.terms().size());
        QCOMPARE(w.LbQty->text(), QStringLiteral("3"));

        // 未还 lists every open bill whatever the dates, under the dates chosen.
        WhenModal<TFrmBorrowCond>([](TFrmBorrowCond* d) {
            // No bill was lent on 03-10 or 03-11, yet 未还 brings back all three open bills,
            // including January's ZJ060110001; the returned ZJ060315001 drops out.
            d->DateFrom->setDate(QDate(2006, 3, 10));
            d->DateTo->setDate(QDate(2006, 3, 11));
            d->Rbt2->setChecked(true);
            d->BtConfirm->click();
        });
        w.BtFind->click();
        QCOMPARE(column(w, QStringLiteral("BillNo")),
                 (QStringList{"ZJ060110001", "ZJ060301001", "ZJ060315002"}));
        QCOMPARE(w.LbCaption->text(), QStringLiteral("借出日期: 从2006-03-10 到 2006-03-11"));
    }

    void printingAfterTheDetailWindowPrintsTheWindowsOwnTitle() {
        RentalsFolder folder;
        MessageRecorder messages;
        TFrmQryBorrow w;
        QVERIFY(w.ApplyCondition(shop::BorrowCondition({shop::Date(2006, 3, 1), shop::Date(2006, 3, 15), "",
                                                        "", shop::BorrowState::All}),
                                 QStringLiteral("借出日期: 从2006-03-01 到 2006-03-15")));
        w.show();
        QStringList detailLines;
        QString detailQty, detailRent, detailCaption;
        WhenModal<TFrmQryBorrowDlt>([&](TFrmQryBorrowDlt* d) {
            detailLines = column(*d, QStringLiteral("Code"));
            detailQty = d->FooterText(d->DataSource1->columnOf(QStringLiteral("Quantity")));
            detailRent = d->FooterText(d->DataSource1->columnOf(QStringLiteral("Rentsum")));
            detailCaption = d->LbCaption->text();
            QVERIFY(!d->BtFind->isVisible());
            d->N1Click(); // the detail window prints its own title
            d->BtExit->click();
        });
        w.BtLook->click(); // the first row: ZJ060301001
        QCOMPARE(detailLines, (QStringList{"D1", "D2"}));
        QCOMPARE(detailQty, QStringLiteral("2"));
        QCOMPARE(detailRent, QString()); // the layout names it "Rentsum"
        QCOMPARE(detailCaption, QStringLiteral("借出日期: 从2006-03-01 到 2006-03-15"));

        // The main window prints after the detail window has printed, and it must use its own
        // title 借还报表 and condition line, not the detail's.
        w.N1Click();
        const QStringList texts = printedTexts(w.PrintDBGridEh1);
        QVERIFY(texts.contains(QStringLiteral("借还报表")));
        QVERIFY(!texts.contains(QStringLiteral("借还明细")));
        QVERIFY(texts.contains(QStringLiteral("星光影碟店")));
        QVERIFY(texts.contains(QStringLiteral("借出日期: 从2006-03-01 到 2006-03-15")));
        QVERIFY(texts.contains(QStringLiteral("ZJ060315002")));
    }

    void dailyListsOpenOnTheBusinessDateAndRereadThePickedDay() {
        RentalsFolder folder;
        TFrmQryDayBorrow rentals;
        rentals.show();
        QCOMPARE(rentals.DTPDate->date(), QDate(2006, 3, 15));
        QCOMPARE(rentals.ConditionLine, QStringLiteral("日期: 2006-03-15"));
        QCOMPARE(rentals.LbCaption->text(), QStringLiteral("日期:"));
        // Only ZJ060315002 is listed for 03-15, although ZJ060315001 was also lent that day; the
        // returned bill appears in the return list below instead.
        QCOMPARE(column(rentals, QStringLiteral("BillNo")), QStringList{"ZJ060315002"});
        rentals.DTPDate->setDate(QDate(2006, 3, 1));
        rentals.BtFind->click();
        // ZJ060301001 is listed twice, matching its two detail lines, D1 and D2.
        QCOMPARE(column(rentals, QStringLiteral("BillNo")), (QStringList{"ZJ060301001", "ZJ060301001"}));
        QCOMPARE(rentals.ConditionLine, QStringLiteral("日期: 2006-03-01"));
        QCOMPARE(rentals.ReportTitle, QStringLiteral("每日借阅"));

        TFrmQryDayLent returns;
        returns.show();
        QCOMPARE(column(returns, QStringLiteral("BillNo")), QStringList{"ZJ060315001"});
        QCOMPARE(returns.windowTitle(), QStringLiteral("每日归还"));
    }

    // A result longer than a page shows its first page and the whole count at once; the rest comes
    // in page by page, and then the footer totals it; a title click before then sorts every row.
    void aLongResultComesInPagesWithTheWholeCountAndTotals() {
        RentalsFolder folder;
        const shop::Condition all = shop::BorrowCondition(
            {shop::Date(2006, 1, 1), shop::Date(2006, 3, 15), "", "", shop::BorrowState::All});
        const QString line = QStringLiteral("借出日期: 从2006-01-01 到 2006-03-15");
        TFrmQryBorrow whole;
        QVERIFY(whole.ApplyCondition(all, line));
        whole.show();
        const int rent = whole.DataSource1->columnOf(QStringLiteral("RentSum"));
        QCOMPARE(whole.DataSource1->rowCount(), 4);
        QCOMPARE(whole.FooterText(rent), QStringLiteral("12.00"));

        TFrmQryBorrow paged;
        // With one row a page, the four bills arrive over several fetches, while LbQty already
        // shows the full count.
        paged.PageRows = 1;
        QVERIFY(paged.ApplyCondition(all, line));
        paged.show();
        QCOMPARE(paged.LbQty->text(), QStringLiteral("4"));
        QVERIFY(paged.DataSource1->rowCount() < 4);
        // Until every row is in, the footer shows this text instead of a partial sum.
        QCOMPARE(paged.FooterText(rent), QStringLiteral("计算中…"));
        // QTRY_VERIFY keeps processing events until the remaining pages arrive or its timeout
        // passes.
        QTRY_VERIFY(paged.AllRowsFetched());
        QCOMPARE(column(paged, QStringLiteral("BillNo")), column(whole, QStringLiteral("BillNo")));
        QCOMPARE(column(paged, QStringLiteral("RentSum")), column(whole, QStringLiteral("RentSum")));
        QCOMPARE(paged.FooterTexts(), whole.FooterTexts());
        QCOMPARE(paged.LbQty->text(), QStringLiteral("4"));

        TFrmQryBorrow sorted;
        sorted.PageRows = 1;
        QVERIFY(sorted.ApplyCondition(all, line));
        sorted.show();
        const int member = sorted.DataSource1->columnOf(QStringLiteral("RCode"));
        // A title click on a partly fetched result must fetch every row before sorting, so the
        // order and totals equal those of the whole result sorted the same way.
        sorted.DBGridEh1TitleClick(member);
        whole.DBGridEh1TitleClick(member);
        QVERIFY(sorted.AllRowsFetched());
        QCOMPARE(column(sorted, QStringLiteral("BillNo")), column(whole, QStringLiteral("BillNo")));
        QCOMPARE(sorted.FooterTexts(), whole.FooterTexts());
    }

    void rentalWindowShowsTheMembersMonth() {
        RentalsFolder folder;
        TFrmBillBorrow bill;
        bill.show();
        // Asking for rentals with member 0101 opens the query over the business month, 2006-03-01
        // to 2006-03-15, and gives the same two bills as the dialog test.
        bill.EditReader->setText(QStringLiteral("0101"));
        QStringList bills;
        QString caption;
        WhenModal<TFrmQryBorrow>([&](TFrmQryBorrow* w) {
            bills = column(*w, QStringLiteral("BillNo"));
            caption = w->LbCaption->text();
            w->BtExit->click();
        });
        bill.BtRentFind->click();
        QCOMPARE(bills, (QStringList{"ZJ060301001", "ZJ060315002"}));
        QCOMPARE(caption, QStringLiteral("借出日期: 从2006-03-01 到 2006-03-15"));
    }
};

QTEST_MAIN(QryBorrowTest)
#include "QryBorrowTest.moc"
