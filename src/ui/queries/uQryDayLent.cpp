/*
 * 每日归还 on the shared one-day base: the same picker and flow, with the day's return statement on
 * the data module's connection, opened modally from Execute.
 */
#include "uQryDayLent.h"

#include "framework/uDMData.h"
#include "queries/RentalQueries.h"

namespace shop::ui {

TFrmQryDayLent::TFrmQryDayLent(QWidget* parent) : TQryRentalDay(parent) {
    setObjectName(QStringLiteral("FrmQryDayLent"));
    setWindowTitle(QStringLiteral("每日归还"));
}

void TFrmQryDayLent::Execute(QWidget* parent) {
    TFrmQryDayLent window(parent);
    window.exec();
}

void TFrmQryDayLent::InitForm() {
    TQryRentalDay::InitForm();
    // The base InitForm has already listed the business date by the time the title is set.
    ReportTitle = QStringLiteral("每日归还");
    HelpTopic = QStringLiteral("040301.html");
}

shop::QueryStatement TFrmQryDayLent::DayQuery(const shop::Date& day) const {
    return shop::DayReturnQuery(DMData->ADOConnection1(), day);
}

} // namespace shop::ui
