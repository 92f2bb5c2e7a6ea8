/*
 * 销售查询 and its 销售明细 on the shared bill base: the subclass supplies the sales condition dialog and
 * the bills statement, and for a row it opens a lines window built from that row's bill number.
 */
#include "uQryOut.h"

#include "queries/SalesQueries.h"
#include "uInOutCond.h"

namespace shop::ui {

TFrmQryOut::TFrmQryOut(QWidget* parent) : TFrmQryBills("FrmQryOut", parent) {
    setWindowTitle(QStringLiteral("销售查询"));
}

void TFrmQryOut::InitForm() {
    TFrmQryBills::InitForm();
    ReportTitle = QStringLiteral("销售报表");
    HelpTopic = QStringLiteral("040301.html");
}

std::unique_ptr<TFrmInOutCond> TFrmQryOut::MakeCondDialog() {
    return std::make_unique<TFrmOutCond>(this);
}

shop::QueryStatement TFrmQryOut::BillsStatement(const shop::Condition& condition) {
    return shop::SalesBillsSql(condition);
}

void TFrmQryOut::ShowLines(const QString& conditionLine, const QString& billNo) {
    // The detail window is parented to this window and lives only for this call; Execute receives
    // the condition line and the sale's lines statement.
    TFrmQryOutDlt detail(this);
    detail.Execute(conditionLine, shop::SalesLinesSql(billNo.toStdString()));
}

TFrmQryOutDlt::TFrmQryOutDlt(QWidget* parent) : TFrmQryBillLines("FrmQryOutDlt", parent) {
    setWindowTitle(QStringLiteral("销售明细"));
}

void TFrmQryOutDlt::InitForm() {
    TFrmQryBillLines::InitForm();
    ReportTitle = QStringLiteral("销售明细");
    HelpTopic = QStringLiteral("040301.html");
}

} // namespace shop::ui
