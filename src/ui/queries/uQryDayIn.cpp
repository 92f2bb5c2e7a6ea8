#include "uQryDayIn.h"

#include "queries/SalesQueries.h"

#include <QDateEdit>

namespace shop::ui {

TFrmQryDayIn::TFrmQryDayIn(QWidget* parent) : TFrmQryDayLines("FrmQryDayIn", parent) {
    setWindowTitle(QStringLiteral("每日进碟"));
}

void TFrmQryDayIn::InitForm() {
    TFrmQryDayLines::InitForm();
    ReportTitle = QStringLiteral("每日进货");
    HelpTopic = QStringLiteral("040301.html");
    // The day is what the operator changes here before 查询 (Alt+F).
    DTPDate->setFocus();
}

shop::QueryStatement TFrmQryDayIn::DayStatement(const shop::Date& day) {
    return shop::DayStockInSql(day);
}

} // namespace shop::ui
