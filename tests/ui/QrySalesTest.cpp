#include "UiTestSupport.h"

#include "app/uMain.h"
#include "framework/uAdapters.h"
#include "queries/uInOutCond.h"
#include "queries/uQryDayIn.h"
#include "queries/uQryDayOut.h"
#include "queries/uQryIn.h"
#include "queries/uQryOut.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// March 2006: a stock-in bill of two discs from 华纳 on the 1st, one from a supplier with a quote
// in its name on the 15th; sales to M01 (two discs) and a walk-in on the 1st, to M101 on the 10th.
void fill(shop::Connection& db) {
    db.exec("insert into Bookinfo (Code, Name) values ('D1', '英雄'), ('D2', '天空之城'), ('D3', '无间道')");
    db.exec("insert into Readerinfo (Code, Name) values ('M01', '王芳'), ('M101', '李强')");
    db.exec(
        "insert into BookIn (BillNo, Dates, Supplier, Operator) values"
        " ('JH060301001', '2006-03-01', '华纳', '张三'), ('JH060315001', '2006-03-15', 'O''Brien', '李四')");
    db.exec("insert into DetailIn (Billno, Code, Quantity, Price, Sums) values"
            " ('JH060301001', 'D1', 3, 10, 30), ('JH060301001', 'D2', 2, 12.5, 25), ('JH060315001', 'D3', 1, "
            "8, 8)");
    db.exec("insert into BookOut (BillNo, Dates, Rcode, Operator) values ('XS060301001', '2006-03-01', "
            "'M01', '张三'),"
            " ('XS060301002', '2006-03-01', '', '张三'), ('XS060310001', '2006-03-10', 'M101', '李四')");
    db.exec("insert into DetailOut (Billno, Code, Quantity, Price, Sums) values"
            " ('XS060301001', 'D2', 1, 20, 20), ('XS060301001', 'D1', 2, 15.5, 31),"
            " ('XS060301002', 'D3', 1, 12, 12), ('XS060310001', 'D1', 1, 16, 16)");
}

// Answers the next condition dialog: the party and bill boxes typed, then 确定 (or 取消).
template <class Cond> void answer(const QString& party, const QString& bill = {}, bool ok = true) {
    WhenModal<Cond>([=](Cond* dlg) {
        QTest::keyClicks(dlg->EditRcode, party);
        QTest::keyClicks(dlg->EditBill, bill);
        (ok ? dlg->BtConfirm : dlg->BtCancel)->click();
    });
}

QStringList column(TMDIBaseQuery& w, const char* field) {
    QStringList out;
    const int f = w.ADOQueryBill.fieldIndex(field);
    for (int r = 0; r < w.ADOQueryBill.recordCount(); ++r) {
        out << QString::fromStdString(w.ADOQueryBill.fieldAt(r, f).asText());
    }
    return out;
}

// The grid's column whose field is `field` (model index), -1 when none.
int gridColumn(TMDIBaseQuery& w, const char* field) {
    const auto& cols = w.DataSource1->columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

} // namespace

class QrySalesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> m_folder;

private slots:
    void init() {
        m_folder = std::make_unique<ProgramFolder>();
        m_folder->dm().session().SysDate = shop::Date(2006, 3, 20);
        m_folder->dm().session().SysCorpName = "星光音像";
        fill(m_folder->db());
    }
    void cleanup() { m_folder.reset(); }

    // The dialog opens on the business date's month; a quote typed is searched as typed; the
    // two-disc bill is one row with its quantities and amounts summed; the caption names the period.
    void stockInQueryFromItsDialog() {
        MessageRecorder boxes;
        WhenModal<TFrmInCond>([](TFrmInCond* dlg) {
            QCOMPARE(dlg->DateFrom->date(), QDate(2006, 3, 1));
            QCOMPARE(dlg->DateTo->date(), QDate(2006, 3, 20));
            dlg->BtConfirm->click();
        });
        WhenModal<TFrmQryIn>([&](TFrmQryIn* w) {
            const auto closeOnFailure = qScopeGuard([w] { w->close(); });
            QCOMPARE(w->windowTitle(), QStringLiteral("进货查询"));
            QCOMPARE(w->ReportTitle, QStringLiteral("进货报表"));
            QCOMPARE(w->LbCaption->text(), QStringLiteral("日期: 从2006-03-01 到 2006-03-20"));
            QCOMPARE(w->ConditionLine, w->LbCaption->text());
            QCOMPARE(column(*w, "BillNo"), (QStringList{"JH060301001", "JH060315001"}));
            QCOMPARE(column(*w, "TotalQty"), (QStringList{"5", "1"}));
            QCOMPARE(w->LbQty->text(), QStringLiteral("2"));
            QCOMPARE(w->FooterText(0), QStringLiteral("合计:"));
            QCOMPARE(w->FooterText(gridColumn(*w, "Sums")), QStringLiteral("63.00"));
            QVERIFY(w->BtLook->isVisible());

            // 查询 again: Cancel keeps everything; a quote in the supplier box is just a character.
            answer<TFrmInCond>(QStringLiteral("o'b"), {}, false);
            w->BtFind->click();
            QCOMPARE(column(*w, "BillNo"), (QStringList{"JH060301001", "JH060315001"}));
            answer<TFrmInCond>(QStringLiteral("o'b"));
            w->BtFind->click();
            QCOMPARE(column(*w, "BillNo"), QStringList{"JH060315001"});
            QCOMPARE(w->LbQty->text(), QStringLiteral("1"));
            w->BtExit->click();
        });
        QVERIFY(ExecuteBillQuery<TFrmQryIn>(nullptr));
        QVERIFY(boxes.shown.isEmpty());
    }

    void cancelledDialogOpensNothing() {
        WhenModal<TFrmOutCond>([](TFrmOutCond* dlg) { dlg->BtCancel->click(); });
        QVERIFY(!ExecuteBillQuery<TFrmQryOut>(nullptr)); // were it shown, nothing would close it
    }

    // Member code "01" finds M01 and M101; the detail lists the current bill's lines under the
    // window's caption and without a query button of its own; the list keeps its own title.
    void salesQueryAndItsDetail() {
        MessageRecorder boxes;
        answer<TFrmOutCond>(QStringLiteral("01"));
        bool detail = false;
        WhenModal<TFrmQryOut>([&](TFrmQryOut* w) {
            const auto closeOnFailure = qScopeGuard([w] { w->close(); });
            QCOMPARE(column(*w, "BillNo"), (QStringList{"XS060301001", "XS060310001"}));
            QCOMPARE(column(*w, "RName"), (QStringList{QStringLiteral("王芳"), QStringLiteral("李强")}));
            WhenModal<TFrmQryOutDlt>([&](TFrmQryOutDlt* d) {
                const auto closeDetailOnFailure = qScopeGuard([d] { d->close(); });
                detail = true;
                QCOMPARE(d->windowTitle(), QStringLiteral("销售明细"));
                QCOMPARE(d->ReportTitle, QStringLiteral("销售明细"));
                QVERIFY(!d->BtFind->isVisible());
                QCOMPARE(d->LbCaption->text(), QStringLiteral("日期: 从2006-03-01 到 2006-03-20"));
                QCOMPARE(column(*d, "code"), (QStringList{"D2", "D1"}));
                QCOMPARE(d->FooterText(gridColumn(*d, "Quantity")), QStringLiteral("3"));
                d->BtExit->click();
            });
            w->DBGridEh1->setCurrentIndex(w->DataSource1->index(0, 0));
            w->BtLook->click();
            QVERIFY(detail);
            QCOMPARE(w->ReportTitle, QStringLiteral("销售报表"));
            w->BtExit->click();
        });
        QVERIFY(ExecuteBillQuery<TFrmQryOut>(nullptr));
        QVERIFY(detail);
    }

    // The daily lists open on the business date and re-read for the picked day; the caption keeps
    // its label, the condition line names the day.
    void dailyListsByThePickedDay() {
        MessageRecorder boxes;
        m_folder->dm().session().SysDate = shop::Date(2006, 3, 1);
        {
            TFrmQryDayIn window;
            WhenModal<TFrmQryDayIn>([](TFrmQryDayIn* w) {
                const auto closeOnFailure = qScopeGuard([w] { w->close(); });
                QCOMPARE(w->windowTitle(), QStringLiteral("每日进碟"));
                QCOMPARE(w->ReportTitle, QStringLiteral("每日进货"));
                QCOMPARE(w->DTPDate->date(), QDate(2006, 3, 1));
                QCOMPARE(w->ConditionLine, QStringLiteral("日期: 2006-03-01"));
                QCOMPARE(column(*w, "BillNo"), (QStringList{"JH060301001", "JH060301001"}));
                QCOMPARE(w->FooterText(gridColumn(*w, "Sums")), QStringLiteral("55.00"));
                w->DTPDate->setDate(QDate(2006, 3, 15));
                w->BtFind->click();
                QCOMPARE(column(*w, "Code"), QStringList{"D3"});
                QCOMPARE(w->ConditionLine, QStringLiteral("日期: 2006-03-15"));
                QCOMPARE(w->LbCaption->text(), QStringLiteral("日期:"));
                w->BtExit->click();
            });
            window.Execute();
        }
        {
            TFrmQryDayOut window;
            WhenModal<TFrmQryDayOut>([](TFrmQryDayOut* w) {
                const auto closeOnFailure = qScopeGuard([w] { w->close(); });
                QCOMPARE(w->windowTitle(), QStringLiteral("每日销售"));
                QCOMPARE(column(*w, "BillNo"), (QStringList{"XS060301001", "XS060301001", "XS060301002"}));
                QCOMPARE(w->LbQty->text(), QStringLiteral("3"));
                w->DTPDate->setDate(QDate(2006, 3, 2));
                w->BtFind->click();
                QCOMPARE(w->LbQty->text(), QStringLiteral("0"));
                QCOMPARE(w->FooterText(0), QStringLiteral("合计:"));
                w->BtExit->click();
            });
            window.Execute();
        }
        QVERIFY(boxes.shown.isEmpty());
    }

    // The menu items open the windows instead of saying they are still to come.
    void menuItemsOpenTheWindows() {
        MessageRecorder boxes;
        TFrmMain main(m_folder->dm());
        QStringList opened;
        WhenModal<TFrmInCond>([](TFrmInCond* dlg) { dlg->BtCancel->click(); });
        main.NQryIn->trigger();
        WhenModal<TFrmOutCond>([](TFrmOutCond* dlg) { dlg->BtCancel->click(); });
        main.NQryOut->trigger();
        WhenModal<TFrmQryDayIn>([&](TFrmQryDayIn* w) {
            const auto closeOnFailure = qScopeGuard([w] { w->close(); });
            opened << w->objectName();
            w->close();
        });
        main.NDayIn->trigger();
        WhenModal<TFrmQryDayOut>([&](TFrmQryDayOut* w) {
            const auto closeOnFailure = qScopeGuard([w] { w->close(); });
            opened << w->objectName();
            w->close();
        });
        main.NDayOut->trigger();
        QCOMPARE(opened, (QStringList{"FrmQryDayIn", "FrmQryDayOut"}));
        QVERIFY(boxes.shown.isEmpty());
    }

    // Each of the four daily lists opens with the focus on its day, the one thing the operator
    // changes before 查询 (not on a tool button).
    void dailyListsOpenWithTheFocusOnTheDay() {
        MessageRecorder boxes;
        TFrmMain main(m_folder->dm());
        for (QAction* item : {main.NDayBorrow, main.NDayReturn, main.NDayIn, main.NDayOut}) {
            QString focus = QStringLiteral("(none)");
            WhenModal<TMDIBaseQuery>([&focus](TMDIBaseQuery* w) {
                const auto closeAlways = qScopeGuard([w] { w->close(); });
                if (const QWidget* f = w->focusWidget()) {
                    focus = f->objectName();
                }
            });
            item->trigger();
            QVERIFY2(focus == QStringLiteral("DTPDate"),
                     qPrintable(item->text() + QStringLiteral(": ") + focus));
        }
        QVERIFY(boxes.shown.isEmpty());
    }
};

QTEST_MAIN(QrySalesTest)
#include "QrySalesTest.moc"
