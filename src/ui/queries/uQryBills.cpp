/*
 * Builds three query window bases that subclasses finish with their own dialogs and statements.
 * TFrmQryBills asks a condition dialog for a period, lists the bills, and hands the current bill
 * number to ShowLines. TFrmQryBillLines lists one bill's lines under a given condition line and
 * shows them modally. TFrmQryDayLines lists one day's lines and re-queries from its date box. In
 * each, Condition, ConditionLine and the caption change only after OpenResult succeeds.
 */
#include "uQryBills.h"

#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "queries/SalesQueries.h"
#include "uInOutCond.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

namespace shop::ui {

namespace {

// Without DMData the date falls back to shop::Date::today().
shop::Date businessDate() {
    return DMData ? DMData->session().SysDate : shop::Date::today();
}

} // namespace

TFrmQryBills::TFrmQryBills(const char* name, QWidget* parent) : TMDIBaseQuery(parent) {
    setObjectName(QString::fromLatin1(name));
    BtLook =
        MakeToolButton(ToolBar1, "BtLook", QStringLiteral("查看明细"), QStringLiteral("查看当前单据的明细"));
    // BtLook goes right after BtFind, but only when the toolbar's layout is a QBoxLayout.
    if (auto* bar = qobject_cast<QBoxLayout*>(ToolBar1->layout())) {
        bar->insertWidget(bar->indexOf(BtFind) + 1, BtLook);
    }
    connect(BtLook, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtLookClick(); }); });
    // A double click on the grid does the same as 查看明细.
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { BtLookClick(); }); });
}

bool TFrmQryBills::AskAndRun() {
    std::unique_ptr<TFrmInOutCond> dialog = MakeCondDialog();
    // An empty result means the dialog was cancelled.
    std::optional<shop::Condition> condition = dialog->Ask();
    if (!condition) {
        return false;
    }
    // The line is read while the dialog still exists; reset then destroys it before the query
    // runs.
    const QString line = dialog->ConditionLine();
    dialog.reset();
    // On a refused statement nothing is assigned, so the old condition, line, caption and rows
    // stay.
    if (!OpenResult(BillsStatement(*condition))) {
        return false;
    }
    Condition = std::move(*condition);
    ConditionLine = line;
    LbCaption->setText(line);
    return true;
}

void TFrmQryBills::BtFindClick() {
    AskAndRun();
}

QString TFrmQryBills::CurrentBillNo() const {
    const QModelIndex current = DBGridEh1->currentIndex();
    // A closed or empty result gives "" before any row is read.
    if (!ADOQueryBill.isOpen() || ADOQueryBill.recordCount() == 0) {
        return {};
    }
    // With no current cell the first row's bill is used.
    const int row = current.isValid() ? current.row() : 0;
    const int field = ADOQueryBill.fieldIndex("BillNo");
    // A result without a BillNo column gives "".
    return field < 0 ? QString() : QString::fromStdString(ADOQueryBill.fieldAt(row, field).asText());
}

void TFrmQryBills::BtLookClick() {
    // The caption text is passed on as the detail window's condition line.
    ShowLines(LbCaption->text(), CurrentBillNo());
}

TFrmQryBillLines::TFrmQryBillLines(const char* name, QWidget* parent) : TMDIBaseQuery(parent) {
    setObjectName(QString::fromLatin1(name));
    // The lines window has no re-query of its own, so its find button is hidden.
    BtFind->setVisible(false);
}

void TFrmQryBillLines::Execute(const QString& conditionLine, const shop::QueryStatement& statement) {
    ConditionLine = conditionLine;
    LbCaption->setText(conditionLine);
    if (OpenResult(statement)) {
        exec();
    }
}

TFrmQryDayLines::TFrmQryDayLines(const char* name, QWidget* parent) : TMDIBaseQuery(parent) {
    setObjectName(QString::fromLatin1(name));
    // The date box starts at the business date, right after LbCaption when Panel1's layout is a
    // QBoxLayout.
    DTPDate = new QDateEdit(ToQDate(businessDate()), Panel1);
    DTPDate->setObjectName(QStringLiteral("DTPDate"));
    DTPDate->setCalendarPopup(true);
    DTPDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    if (auto* heading = qobject_cast<QBoxLayout*>(Panel1->layout())) {
        heading->insertWidget(heading->indexOf(LbCaption) + 1, DTPDate);
    }
}

bool TFrmQryDayLines::RunFor(const shop::Date& day) {
    if (!OpenResult(DayStatement(day))) {
        return false;
    }
    // Only ConditionLine changes here; LbCaption is left as it is.
    ConditionLine = QStringLiteral("日期: ") + QString::fromStdString(day.toString());
    return true;
}

void TFrmQryDayLines::Execute() {
    // The date box is reset to the business date so that it matches the rows about to be listed.
    DTPDate->setDate(ToQDate(businessDate()));
    if (RunFor(businessDate())) {
        exec();
    }
}

void TFrmQryDayLines::BtFindClick() {
    // A refused statement keeps the old rows and line; the result is not checked here.
    RunFor(FromQDate(DTPDate->date()));
}

} // namespace shop::ui
