/*
 * Shows the lines of one rental bill: the constructor hides the find button and marks IsBack as a
 * yes/no column, and ShowBill runs the bill's line query under the caller's condition line.
 */
#include "uQryBorrowDlt.h"

#include "queries/RentalQueries.h"

#include <QLabel>
#include <QToolButton>

namespace shop::ui {

TFrmQryBorrowDlt::TFrmQryBorrowDlt(QWidget* parent) : TMDIBaseQuery(parent) {
    setObjectName(QStringLiteral("FrmQryBorrowDlt"));
    setWindowTitle(QStringLiteral("借还明细"));
    BtFind->setVisible(false);
    YesNoFields << QStringLiteral("IsBack");
}

void TFrmQryBorrowDlt::InitForm() {
    TMDIBaseQuery::InitForm();
    ReportTitle = QStringLiteral("借还明细");
    HelpTopic = QStringLiteral("040301.html");
}

bool TFrmQryBorrowDlt::ShowBill(const QString& billNo, const QString& conditionLine) {
    // The condition line and caption are set before the query runs, so they change even when
    // OpenResult fails.
    ConditionLine = conditionLine;
    LbCaption->setText(conditionLine);
    return OpenResult(shop::BorrowLinesQuery(billNo.toStdString()));
}

} // namespace shop::ui
