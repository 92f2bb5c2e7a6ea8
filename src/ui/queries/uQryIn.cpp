/*
 * 进货查询 and its 进货明细 on the shared bill base: the subclass supplies the stock-in condition dialog
 * and the bills statement, and for a row it opens a lines window built from that row's bill
 * number.
 */
#include "uQryIn.h"

#include "queries/SalesQueries.h"
#include "uInOutCond.h"

namespace shop::ui {

TFrmQryIn::TFrmQryIn(QWidget* parent) : TFrmQryBills("FrmQryIn", parent) {
    setWindowTitle(QStringLiteral("进货查询"));
}

void TFrmQryIn::InitForm() {
    TFrmQryBills::InitForm();
    ReportTitle = QStringLiteral("进货报表");
    HelpTopic = QStringLiteral("040301.html");
}

std::unique_ptr<TFrmInOutCond> TFrmQryIn::MakeCondDialog() {
    return std::make_unique<TFrmInCond>(this);
}

shop::QueryStatement TFrmQryIn::BillsStatement(const shop::Condition& condition) {
    return shop::StockInBillsSql(condition);
}

void TFrmQryIn::ShowLines(const QString& conditionLine, const QString& billNo) {
    // The detail window is parented to this window and lives only for this call; Execute receives
    // the condition line and the bill's stock-in lines statement.
    TFrmQryInDlt detail(this);
    detail.Execute(conditionLine, shop::StockInLinesSql(billNo.toStdString()));
}

TFrmQryInDlt::TFrmQryInDlt(QWidget* parent) : TFrmQryBillLines("FrmQryInDlt", parent) {
    setWindowTitle(QStringLiteral("进货明细"));
}

void TFrmQryInDlt::InitForm() {
    TFrmQryBillLines::InitForm();
    ReportTitle = QStringLiteral("进货明细");
    HelpTopic = QStringLiteral("040301.html");
}

} // namespace shop::ui
