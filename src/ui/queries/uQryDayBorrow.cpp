/*
 * Implements the one-day rental lists. The base puts a date picker after the caption, lists the
 * business date when the form initialises, and lists the picker's date on 查询. A subclass supplies
 * only the day's statement, here the day's rentals on the data module's connection.
 */
#include "uQryDayBorrow.h"

#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "queries/RentalQueries.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace shop::ui {

TQryRentalDay::TQryRentalDay(QWidget* parent) : TMDIBaseQuery(parent) {
    DTPDate = new QDateEdit(Panel1);
    DTPDate->setObjectName(QStringLiteral("DTPDate"));
    DTPDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPDate->setCalendarPopup(true);
    if (auto* row = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
        // The picker goes just after LbCaption; when Panel1 has no QHBoxLayout it is not laid out.
        row->insertWidget(row->indexOf(LbCaption) + 1, DTPDate);
    }
}

void TQryRentalDay::InitForm() {
    TMDIBaseQuery::InitForm();
    // The session's business date, not the system clock, seeds both the picker and the first
    // listing.
    const shop::Date today = DMData->session().SysDate;
    DTPDate->setDate(ToQDate(today));
    ShowDay(today);
    // The day is what the operator changes here before 查询 (Alt+F).
    DTPDate->setFocus();
}

bool TQryRentalDay::ShowDay(const shop::Date& day) {
    if (!OpenResult(DayQuery(day))) {
        return false;
    }
    // ConditionLine is updated only after a successful open, so a failed day keeps the previous
    // line.
    ConditionLine = QString::fromStdString(shop::DayConditionLine(day));
    return true;
}

void TQryRentalDay::BtFindClick() {
    TMDIBaseQuery::BtFindClick();
    ShowDay(FromQDate(DTPDate->date()));
}

TFrmQryDayBorrow::TFrmQryDayBorrow(QWidget* parent) : TQryRentalDay(parent) {
    setObjectName(QStringLiteral("FrmQryDayBorrow"));
    setWindowTitle(QStringLiteral("每日借阅"));
}

void TFrmQryDayBorrow::Execute(QWidget* parent) {
    // Modal: exec blocks until the window closes, and the stack object is destroyed when Execute
    // returns.
    TFrmQryDayBorrow window(parent);
    window.exec();
}

void TFrmQryDayBorrow::InitForm() {
    TQryRentalDay::InitForm();
    ReportTitle = QStringLiteral("每日借阅");
    HelpTopic = QStringLiteral("040301.html");
}

shop::QueryStatement TFrmQryDayBorrow::DayQuery(const shop::Date& day) const {
    return shop::DayBorrowQuery(DMData->ADOConnection1(), day);
}

} // namespace shop::ui
