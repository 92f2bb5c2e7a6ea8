/*
 * Implements 收支汇总查询: two date boxes sit in the heading, InitForm sets the period from the first
 * day of the business date's month to that date, and 统计 lists the period's totals by kind under a
 * busy notice. The footer is cleared and hidden at construction, again after the base's InitForm,
 * and after each successful listing, so no totals row ever shows.
 */
#include "uQryStatTotal.h"

#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uGridFooter.h"
#include "queries/IncomeQueries.h"
#include "uDateBox.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace shop::ui {

TFrmQryStatTotal::TFrmQryStatTotal(QWidget* parent) : TMDIBaseQuery(parent) {
    setObjectName(QStringLiteral("FrmQryStatTotal"));
    setWindowTitle(QStringLiteral("收支汇总查询"));
    BtFind->setText(QStringLiteral(" 统计(&F) "));
    BtFind->setToolTip(QStringLiteral("统计所选期间的收支,快捷键[Alt+F]"));
    LbCaption->setText(QStringLiteral("日期: 从"));
    DateFrom = MakeDateBox(Panel1, "DateFrom");
    DateTo = MakeDateBox(Panel1, "DateTo");
    Label1 = new QLabel(QStringLiteral("到"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    if (auto* heading = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
        // Inserted at positions 1 to 3, so the heading reads the from box, 到, then the to box;
        // nothing is laid out without a QHBoxLayout.
        heading->insertWidget(1, DateFrom);
        heading->insertWidget(2, Label1);
        heading->insertWidget(3, DateTo);
    }
    HideFooter();
}

void TFrmQryStatTotal::Execute(QWidget* parent) {
    TFrmQryStatTotal window(parent);
    window.exec();
}

void TFrmQryStatTotal::HideFooter() {
    // The kinds go both ways: a sum over them would mean nothing.
    Footer->setTexts({});
    Footer->hide();
}

void TFrmQryStatTotal::InitForm() {
    TMDIBaseQuery::InitForm();
    HideFooter();
    ReportTitle = QStringLiteral("收支汇总报表");
    const shop::Date today = DMData->session().SysDate;
    // For example, with the business date on the 17th, addDays(1 - 17) = addDays(-16) gives the
    // 1st of the same month.
    DateFrom->setDate(ToQDate(today.addDays(1 - int(today.day()))));
    DateTo->setDate(ToQDate(today));
    HelpTopic = QStringLiteral("040301.html");
}

bool TFrmQryStatTotal::ShowPeriod(const QDate& from, const QDate& to) {
    // The notice is painted and pending non-input events are processed before the blocking query,
    // with user input excluded meanwhile; the notice goes away when busy leaves scope on return.
    TFrmShowMess busy(this);
    busy.show();
    busy.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const shop::Date a = FromQDate(from);
    const shop::Date b = FromQDate(to);
    if (!OpenResult(shop::IncomeSummaryQuery(a, b))) {
        return false;
    }
    // The footer is hidden again after each listing, whatever opening the result did to it.
    HideFooter();
    ConditionLine = QString::fromStdString(shop::IncomeConditionLine(a, b));
    return true;
}

void TFrmQryStatTotal::BtFindClick() {
    TMDIBaseQuery::BtFindClick();
    ShowPeriod(DateFrom->date(), DateTo->date());
}

} // namespace shop::ui
