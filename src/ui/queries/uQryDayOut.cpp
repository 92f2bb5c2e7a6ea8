#include "uQryDayOut.h"

#include "queries/SalesQueries.h"

#include <QDateEdit>

namespace shop::ui {

TFrmQryDayOut::TFrmQryDayOut(QWidget* parent) : TFrmQryDayLines("FrmQryDayOut", parent) {
    setWindowTitle(QStringLiteral("每日销售"));
}

void TFrmQryDayOut::InitForm() {
    TFrmQryDayLines::InitForm();
    ReportTitle = QStringLiteral("每日销售");
    HelpTopic = QStringLiteral("040301.html");
    // The day is what the operator changes here before 查询 (Alt+F).
    DTPDate->setFocus();
}

shop::QueryStatement TFrmQryDayOut::DayStatement(const shop::Date& day) {
    return shop::DaySalesSql(day);
}

} // namespace shop::ui
