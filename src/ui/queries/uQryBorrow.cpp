/*
 * Builds the rental query window with its bill list and the drill-down into a bill. Execute asks
 * the condition dialog first and opens a window only for a condition whose paged result opens.
 * ExecuteForMember skips the dialog and lists one member's rentals in a period. ApplyCondition
 * runs a condition and stores it with its line and caption only on success. BtLookClick shows the
 * current bill in a TFrmQryBorrowDlt detail window.
 */
#include "uQryBorrow.h"

#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "queries/RentalQueries.h"
#include "uBorrowCond.h"
#include "uQryBorrowDlt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

namespace shop::ui {

namespace {

// Asks for a condition; nothing after 取消. The dialog is gone when this
// returns.
std::optional<std::pair<shop::Condition, QString>> askCondition(QWidget* parent) {
    // Filter is read after Ask, while the dialog still exists; it is destroyed when the function
    // returns.
    TFrmBorrowCond dialog(parent);
    const std::optional<shop::Condition> condition = dialog.Ask();
    if (!condition) {
        return std::nullopt;
    }
    const shop::BorrowFilter f = dialog.Filter();
    // The line describes only the period, not the member, the bill or the state.
    return std::pair{*condition, QString::fromStdString(shop::BorrowConditionLine(f.from, f.to))};
}

} // namespace

TFrmQryBorrow::TFrmQryBorrow(QWidget* parent) : TMDIBaseQuery(parent) {
    setObjectName(QStringLiteral("FrmQryBorrow"));
    setWindowTitle(QStringLiteral("借还查询"));
    BtLook =
        MakeToolButton(ToolBar1, "BtLook", QStringLiteral("查看明细"), QStringLiteral("查看当前单据的明细"));
    // BtLook goes just before BtPrint, but only when the toolbar's layout is a QHBoxLayout.
    if (auto* bar = qobject_cast<QHBoxLayout*>(ToolBar1->layout())) {
        bar->insertWidget(bar->indexOf(BtPrint), BtLook);
    }
    connect(BtLook, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtLookClick(); }); });
    // Clicking the button routes a double click through the same guarded handler.
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { BtLook->click(); });
}

void TFrmQryBorrow::Execute(QWidget* parent) {
    // The dialog is asked under the caller's parent before any window exists, so 取消 builds no
    // window.
    const auto asked = askCondition(parent);
    if (!asked) {
        return;
    }
    TFrmQryBorrow window(parent);
    if (window.ApplyCondition(asked->first, asked->second)) {
        window.exec();
    }
}

void TFrmQryBorrow::ExecuteForMember(QWidget* parent, const QString& memberCode, const shop::Date& from,
                                     const shop::Date& to) {
    TFrmQryBorrow window(parent);
    const QString line = QString::fromStdString(shop::BorrowConditionLine(from, to));
    // The member's query replaces the dialog; Condition itself is not set on this path.
    if (!window.OpenResult(
            shop::MemberBorrowQuery(DMData->ADOConnection1(), memberCode.toStdString(), from, to))) {
        return;
    }
    window.ConditionLine = line;
    window.LbCaption->setText(line);
    window.exec();
}

void TFrmQryBorrow::InitForm() {
    TMDIBaseQuery::InitForm();
    ReportTitle = QStringLiteral("借还报表");
    HelpTopic = QStringLiteral("040301.html");
}

bool TFrmQryBorrow::ApplyCondition(const shop::Condition& condition, const QString& conditionLine) {
    shop::Connection& conn = DMData->ADOConnection1();
    // The paged and the full query are built from the same condition and handed to OpenPagedResult
    // together.
    if (!OpenPagedResult(shop::BorrowBillsPaged(conn, condition), shop::BorrowBillsQuery(conn, condition))) {
        return false;
    }
    // The condition, its line and the caption change only after the result opened.
    Condition = condition;
    ConditionLine = conditionLine;
    LbCaption->setText(conditionLine);
    return true;
}

void TFrmQryBorrow::BtFindClick() {
    // The base handler runs first; a cancelled dialog then leaves the condition and rows as they
    // were.
    TMDIBaseQuery::BtFindClick();
    if (const auto asked = askCondition(this)) {
        ApplyCondition(asked->first, asked->second);
    }
}

QString TFrmQryBorrow::CurrentBillNo() const {
    // With no current cell the row is -1 and the result is "", unlike TFrmQryBills, which falls
    // back to the first row.
    const int row = DBGridEh1->currentIndex().row();
    const int field = ADOQueryBill.isOpen() ? ADOQueryBill.fieldIndex("BillNo") : -1;
    if (row < 0 || field < 0 || row >= ADOQueryBill.recordCount()) {
        return {};
    }
    return QString::fromStdString(ADOQueryBill.fieldAt(row, field).asText());
}

void TFrmQryBorrow::BtLookClick() {
    TFrmQryBorrowDlt detail(this);
    // The detail window is shown only when ShowBill reports success.
    if (detail.ShowBill(CurrentBillNo(), LbCaption->text())) {
        detail.exec();
    }
}

} // namespace shop::ui
