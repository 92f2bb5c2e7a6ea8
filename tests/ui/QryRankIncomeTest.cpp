/*
 * Drives the member ranking, disc ranking, income detail and income summary windows through their
 * dialogs, buttons and grid titles against one fixed month of shop data, checking rows, ranks,
 * captions and footers. Each slot builds its own ShopFolder, so every test starts from the same
 * rows and the business date 2006-03-15. Modal windows are answered by handlers armed with
 * WhenModal before the click, trigger or Execute call that opens them. Each handler must close its
 * window, or that blocking call never returns. The helpers column and clickTitle read display text
 * and click header sections as the operator would.
 */
#include "UiTestSupport.h"

#include "app/uMain.h"

#include "data/Connection.h"
#include "framework/uBase.h"
#include "framework/uGridFooter.h"
#include "queries/uBorrowOrderCond.h"
#include "queries/uQryBorrowOrder.h"
#include "queries/uQryStatDlt.h"
#include "queries/uQryStatTotal.h"
#include "queries/uStatDltCond.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// Three members and their March rentals (business date 2006-03-15): 0101 rented 1 disc in March
// and 50 in all, 0202 rented 5 and 10 in all, 0303 rented 2 (and 4 in February) and 30 in all.
// Money of March: 0202 paid 50.00 in on the 2nd, a return of its bill on the 10th kept 4.00 rent
// and handed 21.00 back, 0101 settled 15.00 on the 12th, a sale of 10.00 and a stock-in of 30.00
// on the 14th.
class ShopFolder : public ProgramFolder {
public:
    // Setting SysDate to the 15th is what makes the dialogs below open on 2006-03-01 to
    // 2006-03-15, the first of the business month to the business date.
    ShopFolder() {
        dm().session().SysDate = shop::Date(2006, 3, 15);
        db().exec("insert into Readerinfo (Code, Name, TotalQty, ThisQty) values ('0101', '王芳', 50, 1),"
                  " ('0202', '李强', 10, 4), ('0303', '赵敏', 30, 0)");
        db().exec("insert into Bookinfo (Code, Name, Times) values ('D1', '英雄', 7), ('D2', '天空之城', 3)");
        // Only ZJ060302001 has a ReturnDate, and its BackDepo 21 and BeRentSum 4 match the
        // BorrowReturn row inserted below. The ranking's caption names the borrow date as its
        // period, which keeps the February bill of 0303 out of March.
        db().exec("insert into Borrowinfo (BillNo, RCode, BorrowDate, ReturnDate, State, Deposit, BackDepo,"
                  " BeRentSum, TotalQty) values"
                  " ('ZJ060301001', '0101', '2006-03-01', null, '未还', 25, 0, 0, 1),"
                  " ('ZJ060302001', '0202', '2006-03-02', '2006-03-10', '未还', 125, 21, 4, 5),"
                  " ('ZJ060303001', '0303', '2006-03-03', null, '未还', 50, 0, 0, 2),"
                  " ('ZJ060210001', '0303', '2006-02-10', null, '未还', 100, 0, 0, 4)");
        db().exec("insert into DetailBorrow (Billno, Code, Quantity) values ('ZJ060301001', 'D1', 1),"
                  " ('ZJ060302001', 'D2', 5), ('ZJ060303001', 'D1', 2), ('ZJ060210001', 'D2', 4)");
        db().exec("insert into BorrowReturn (BillNo, Dates, BackDepo, RentSum) values"
                  " ('ZJ060302001', '2006-03-10', 21, 4)");
        // The negative Addsum of 0101 is the deposit handed back on the 12th. Together with the
        // 10th's return, the deposit rows pay out 40.00, as the 押金 totals in the tests show.
        db().exec(
            "insert into ReaderAdd (Code, Name, Dates, Addsum) values ('0202', '李强', '2006-03-02', 50),"
            " ('0101', '王芳', '2006-03-12', -15)");
        db().exec("insert into BookOut (BillNo, Dates, Rcode) values ('XS060314001', '2006-03-14', '0303')");
        db().exec("insert into DetailOut (Billno, Code, Quantity, Sums) values ('XS060314001', 'D1', 1, 10)");
        db().exec(
            "insert into BookIn (BillNo, Dates, Supplier) values ('JH060314001', '2006-03-14', '新华')");
        db().exec("insert into DetailIn (Billno, Code, Quantity, Sums) values ('JH060314001', 'D2', 2, 30)");
    }
};

// Reads each cell through the model's display role, so numbers come back formatted as the grid
// shows them, such as 4.00, and rows come back in their current sorted order.
QStringList column(const TMDIBaseQuery& w, const QString& field) {
    QStringList out;
    const int c = w.DataSource1->columnOf(field);
    for (int r = 0; r < w.DataSource1->rowCount(); ++r) {
        out << w.DataSource1->index(r, c).data().toString();
    }
    return out;
}

// A click on a column's title, where the operator clicks it.
void clickTitle(TMDIBaseQuery& w, const QString& field) {
    QHeaderView* header = w.DBGridEh1->horizontalHeader();
    const int section = w.DataSource1->columnOf(field);
    // Five pixels into the section keeps the click off its boundary with the previous section,
    // where the header may take it as the start of a resize. Half the header's height is inside
    // every section.
    const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class QryRankIncomeTest : public QObject {
    Q_OBJECT

private slots:
    // Each WhenModal is armed before the action that opens its window, because the window runs
    // modally and the action returns only after the handler closes it. opened records the order in
    // which the handlers actually ran.
    void menuItemsAndButtonsOpenTheWindows() {
        ShopFolder folder;
        MessageRecorder boxes;
        TFrmMain main(folder.dm());
        QStringList opened;
        const auto cancel = [&opened](TFrmBaseCond* d) {
            opened << d->objectName();
            d->BtCancel->click();
        };
        WhenModal<TFrmBorrowOrderCond>(cancel);
        main.GbtBorrowList->click();
        WhenModal<TFrmBorrowOrderCond1>(cancel);
        main.NBorrowList1->trigger();
        WhenModal<TFrmStatDltCond>(cancel);
        main.GbtQryStatDlt->click();
        WhenModal<TFrmQryStatTotal>([&opened](TFrmQryStatTotal* w) {
            opened << w->objectName();
            w->BtExit->click();
        });
        main.NQryStatTotal->trigger();
        QCOMPARE(opened, (QStringList{"FrmBorrowOrderCond", "FrmBorrowOrderCond1", "FrmStatDltCond",
                                      "FrmQryStatTotal"}));
        QVERIFY(boxes.shown.isEmpty()); // none of them says it is still to come
    }

    // The first 确定, with 2' in the box, is refused with one message and leaves the dialog open.
    // The second, with 2, opens the result window from inside the same handler, so the inner
    // WhenModal must be armed before that second click.
    void memberRankingRefusesAWordThenRanksByAllTimeTotal() {
        ShopFolder folder;
        MessageRecorder messages;
        bool stayedOpen = false;
        QStringList codes, ranks, afterSort, footer;
        QString threshold, period;
        WhenModal<TFrmBorrowOrderCond>([&](TFrmBorrowOrderCond* d) {
            QCOMPARE(d->DateFrom->date(), QDate(2006, 3, 1));
            QCOMPARE(d->DateTo->date(), QDate(2006, 3, 15));
            QCOMPARE(d->EditQty1->text(), QStringLiteral("0"));
            d->EditQty1->setText(QStringLiteral("2'"));
            d->BtConfirm->click();
            // This is read right after the refused click: the dialog is still visible only because
            // the check kept it from accepting.
            stayedOpen = d->isVisible();
            d->EditQty1->setText(QStringLiteral("2"));
            WhenModal<TFrmQryBorrowOrder>([&](TFrmQryBorrowOrder* w) {
                codes = column(*w, QStringLiteral("Code"));
                ranks = column(*w, QStringLiteral("OrderId"));
                threshold = w->LbCaption1->text();
                period = w->LbCaption->text();
                footer = w->FooterTexts();
                QCOMPARE(w->ReportTitle, QStringLiteral("会员借阅排行榜"));
                clickTitle(*w, QStringLiteral("Code"));
                afterSort = column(*w, QStringLiteral("Code")) + column(*w, QStringLiteral("OrderId"));
                w->BtExit->click();
            });
            d->BtConfirm->click();
        });
        // Execute returns only after both nested handlers have closed their windows, so the
        // captured values are compared here, outside the modal loops.
        TFrmQryBorrowOrder::Execute(nullptr);
        QVERIFY(stayedOpen);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].text, QStringLiteral("借阅碟数只能输入0到999999之间的整数!"));
        // 0101 rented only 1 in March; 0303's all-time 30 ranks it above 0202, who rented more.
        QCOMPARE(codes, (QStringList{"0303", "0202"}));
        QCOMPARE(ranks, (QStringList{"1", "2"}));
        QCOMPARE(threshold, QStringLiteral("租借碟数>=2"));
        QCOMPARE(period, QStringLiteral("借出日期: 从2006-03-01 到 2006-03-15"));
        // No field of a ranking is a summed one: the footer says "合计:" and nothing else.
        QCOMPARE(footer.value(0), QStringLiteral("合计:"));
        QCOMPARE(footer.join(QString()), QStringLiteral("合计:"));
        // Sorted by code, the ranks number the rows as they now stand.
        QCOMPARE(afterSort, (QStringList{"0202", "0303", "1", "2"}));
    }

    // The window is built directly with ApplyFilter instead of through its dialog, using threshold
    // 0 so both discs appear, ranked by Times 7 then 3. A click on the Times title sorts
    // ascending, and OrderId follows the new row order.
    void discRankingRenumbersAfterATitleClick() {
        ShopFolder folder;
        TFrmQryBorrowOrder1 w;
        QVERIFY(w.ApplyFilter({shop::Date(2006, 3, 1), shop::Date(2006, 3, 15), 0}));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("租借排行榜"));
        QCOMPARE(column(w, QStringLiteral("Code")), (QStringList{"D1", "D2"})); // times 7, 3
        clickTitle(w, QStringLiteral("Times"));
        QCOMPARE(column(w, QStringLiteral("Code")), (QStringList{"D2", "D1"}));
        QCOMPARE(column(w, QStringLiteral("OrderId")), (QStringList{"1", "2"}));
        QCOMPARE(w.LbCaption1->text(), QStringLiteral("租借次数>=0"));
        // 查询 with a threshold above every disc: an empty list, still "合计:".
        WhenModal<TFrmBorrowOrderCond1>([](TFrmBorrowOrderCond1* d) {
            d->EditQty->setText(QStringLiteral("6"));
            d->BtConfirm->click();
        });
        // BtFind reopens the condition dialog, which the handler above answers. A count of 0 and
        // the new caption show the list was re-read with threshold 6.
        w.BtFind->click();
        QCOMPARE(w.LbQty->text(), QStringLiteral("0"));
        QCOMPARE(w.LbCaption1->text(), QStringLiteral("租借次数>=6"));
        QCOMPARE(w.FooterText(0), QStringLiteral("合计:"));
    }

    // The first half goes through Execute and its dialog to see the default period and the saved
    // query's row order. The second half uses ApplyCondition directly to check totals and the kind
    // buttons. Getsum 64.00 is the 50.00 paid in on the 2nd, the 4.00 rent and the 10.00 sale.
    // Paysum 70.00 is the 40.00 of deposit rows plus the 30.00 stock-in.
    void incomeDetailOrderKindsAndTotals() {
        ShopFolder folder;
        QStringList delivered;
        QString caption;
        WhenModal<TFrmStatDltCond>([&](TFrmStatDltCond* d) {
            QCOMPARE(d->DateFrom->date(), QDate(2006, 3, 1));
            QVERIFY(!d->EditBill->isVisible());
            WhenModal<TFrmQryStatDlt>([&](TFrmQryStatDlt* w) {
                delivered = column(*w, QStringLiteral("type"));
                caption = w->LbCaption->text();
                QVERIFY(w->RadioButton1->isChecked());
                w->BtExit->click();
            });
            d->BtConfirm->click();
        });
        TFrmQryStatDlt::Execute(nullptr);
        // The saved query's own order: by date, then kind.
        QCOMPARE(delivered, (QStringList{"续补押金", "收租金", "退押金", "退押金", "进货", "销售"}));
        QCOMPARE(caption, QStringLiteral("日期: 从2006-03-01 到 2006-03-15"));

        TFrmQryStatDlt w;
        // An empty third argument applies no bill filter here, just as the dialog above, with its
        // bill box hidden, lists all six rows.
        QVERIFY(w.ApplyCondition(shop::IncomeCondition(shop::Date(2006, 3, 1), shop::Date(2006, 3, 15), ""),
                                 QStringLiteral("日期: 从2006-03-01 到 2006-03-15"), false));
        w.show();
        const int get = w.DataSource1->columnOf(QStringLiteral("Getsum"));
        const int pay = w.DataSource1->columnOf(QStringLiteral("Paysum"));
        QCOMPARE(w.FooterText(get), QStringLiteral("64.00"));
        QCOMPARE(w.FooterText(pay), QStringLiteral("70.00"));

        w.Rbt2->click(); // 押金: the three deposit kinds, by date, with their own totals
        QCOMPARE(column(w, QStringLiteral("type")), (QStringList{"续补押金", "退押金", "退押金"}));
        QCOMPARE(column(w, QStringLiteral("Dates")), (QStringList{"2006-03-02", "2006-03-10", "2006-03-12"}));
        QCOMPARE(w.FooterText(get), QStringLiteral("50.00"));
        QCOMPARE(w.FooterText(pay), QStringLiteral("40.00"));
        QCOMPARE(w.FooterText(0), QStringLiteral("合计:"));

        // 查询 with 押金 still selected lists every kind, by date, until another button is chosen.
        WhenModal<TFrmStatDltCond>([](TFrmStatDltCond* d) {
            d->DateFrom->setDate(QDate(2006, 3, 10));
            d->BtConfirm->click();
        });
        // From the 10th on, five rows remain because the payment of the 2nd drops out. Every kind
        // is listed although Rbt2 stays checked, so the kind filter only takes effect when a
        // button is clicked.
        w.BtFind->click();
        QVERIFY(w.Rbt2->isChecked());
        QCOMPARE(column(w, QStringLiteral("Dates")),
                 (QStringList{"2006-03-10", "2006-03-10", "2006-03-12", "2006-03-14", "2006-03-14"}));
        QCOMPARE(w.LbCaption->text(), QStringLiteral("日期: 从2006-03-10 到 2006-03-15"));
        w.Rbt2->click(); // already selected: nothing changes
        QCOMPARE(w.LbQty->text(), QStringLiteral("5"));
        // Each kind button filters the five rows from the 10th to the 15th: one rent row, then the
        // 30.00 stock-in, then the sale to 0303. RadioButton1 returns the list to all five.
        w.Rbt1->click();
        QCOMPARE(column(w, QStringLiteral("type")), QStringList{"收租金"});
        w.Rbt3->click();
        QCOMPARE(column(w, QStringLiteral("Paysum")), QStringList{"30.00"});
        w.Rbt4->click();
        QCOMPARE(column(w, QStringLiteral("Rcode")), QStringList{"0303"});
        w.RadioButton1->click();
        QCOMPARE(w.LbQty->text(), QStringLiteral("5"));
    }

    // The summary window has its period boxes on the window itself and runs nothing until BtFind,
    // so it opens with zero rows. After the click it holds one row per kind with that kind's sum,
    // and deposit pay-outs come to 40.00 just as in the detail.
    void incomeSummaryHasNoTotalsRowAndStartsEmpty() {
        ShopFolder folder;
        TFrmQryStatTotal w;
        w.show();
        QCOMPARE(w.BtFind->text(), QStringLiteral(" 统计(&F) "));
        QCOMPARE(w.DateFrom->date(), QDate(2006, 3, 1));
        QCOMPARE(w.DateTo->date(), QDate(2006, 3, 15));
        QCOMPARE(w.LbQty->text(), QStringLiteral("0"));
        QCOMPARE(w.DataSource1->rowCount(), 0);

        w.BtFind->click();
        QCOMPARE(column(w, QStringLiteral("type")),
                 (QStringList{"收租金", "续补押金", "退押金", "进货", "销售"}));
        QCOMPARE(column(w, QStringLiteral("Sums")),
                 (QStringList{"4.00", "50.00", "40.00", "30.00", "10.00"}));
        // The order numbers are compared as delivered. Since 2 is absent, they are not a one-based
        // count of the rows shown.
        QCOMPARE(column(w, QStringLiteral("orderid")), (QStringList{"1", "3", "4", "5", "6"}));
        QVERIFY(!w.Footer->isVisible());
        QCOMPARE(w.FooterTexts().join(QString()), QString());
        QCOMPARE(w.ConditionLine, QStringLiteral("日期: 从2006-03-01 到 2006-03-15"));
        // The label keeps only its text up to 从, while ConditionLine carries the full period. The
        // detail window's LbCaption, by contrast, shows the whole line.
        QCOMPARE(w.LbCaption->text(), QStringLiteral("日期: 从"));
        for (QWidget* t : QApplication::topLevelWidgets()) {
            QVERIFY(!qobject_cast<TFrmShowMess*>(t)); // the busy notice is gone
        }

        // April has no rows, so the count goes back to 0 and the hidden footer stays empty.
        w.DateFrom->setDate(QDate(2006, 4, 1));
        w.DateTo->setDate(QDate(2006, 4, 30));
        w.BtFind->click();
        QCOMPARE(w.LbQty->text(), QStringLiteral("0"));
        QCOMPARE(w.FooterTexts().join(QString()), QString());
    }
};

QTEST_MAIN(QryRankIncomeTest)
#include "QryRankIncomeTest.moc"
