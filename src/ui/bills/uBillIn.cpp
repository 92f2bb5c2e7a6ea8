/*
 * Builds the stock-in bill window on the base bill form: one row holding the supplier, the date
 * and the operator, a supplier picker, and key handling in the supplier box. A new line gets a
 * price proposed from the supplier in the box. A change to Quantity or Price recomputes the line
 * sums, and Enter in the grid's code column moves to the quantity. CheckBill checks the lines
 * through the core, and FillMaster copies the header into m_rules, the object that Rules() hands
 * to the base. After a save or a find, the print data is reloaded for the bill number in EditNo.
 */
#include "uBillIn.h"

#include "catalogue/TextLimit.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFindCode.h"
#include "framework/uFunction.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace shop::ui {

TFrmBillIn::TFrmBillIn(QWidget* parent) : TMDIBaseBill(parent) {
    setObjectName(QStringLiteral("FrmBillIn"));
    setWindowTitle(QStringLiteral("进货单"));
    LbCaption->setText(QStringLiteral("进 货 单"));
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(12, 0, 0, 0);
    EditSupplier = new TMyEdit(Panel2);
    EditSupplier->setObjectName(QStringLiteral("EditSupplier"));
    EditSupplier->setBorderType(TMyEdit::btUnder);
    // A pasted supplier longer than the bill holds is cut and said, not cut silently.
    LimitText(EditSupplier, int(shop::SupplierWidth), QStringLiteral("供应商"));
    EditSupplier->setMinimumWidth(160);
    SpeedButton2 = MakePickButton(Panel2, "SpeedButton2");
    DateTime = new QDateEdit(Panel2);
    DateTime->setObjectName(QStringLiteral("DateTime"));
    DateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTime->setEnabled(false);
    EditOpr = new QLineEdit(Panel2);
    EditOpr->setObjectName(QStringLiteral("EditOpr"));
    EditOpr->setReadOnly(true);
    EditOpr->setMaximumWidth(100);
    EditOpr->setFocusPolicy(Qt::NoFocus);
    row->addWidget(new QLabel(QStringLiteral("供应商:"), Panel2));
    row->addWidget(EditSupplier);
    row->addWidget(SpeedButton2);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("日期:"), Panel2));
    row->addWidget(DateTime);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("操作员:"), Panel2));
    row->addWidget(EditOpr);
    row->addStretch();
    // Only the supplier box is filtered, for the pick key and Enter.
    EditSupplier->installEventFilter(this);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    resize(820, 560);
}

void TFrmBillIn::InitForm() {
    TMDIBaseBill::InitForm();
    // The date always comes from the session and cannot be edited.
    DateTime->setDate(ToQDate(DMData->session().SysDate));
    ReportFile = QStringLiteral("BookIn.rmf");
    HelpTopic = QStringLiteral("jhd.htm");
}

void TFrmBillIn::SetBrowseButtons() {
    TMDIBaseBill::SetBrowseButtons();
    DateTime->setDate(ToQDate(DMData->session().SysDate));
    EditSupplier->clear();
    EditOpr->clear();
}

void TFrmBillIn::BtAddClick() {
    TMDIBaseBill::BtAddClick();
    if (State != 1) {
        return; // the bill before it could not be saved
    }
    DateTime->setDate(ToQDate(DMData->session().SysDate));
    EditSupplier->clear();
    // The operator is always the session user.
    EditOpr->setText(QString::fromStdString(DMData->session().SysUserName));
    EditSupplier->setFocus();
}

void TFrmBillIn::BtEditClick() {
    TMDIBaseBill::BtEditClick();
    // Focus moves only when the base edit actually reached State 2.
    if (State == 2) {
        EditSupplier->setFocus();
    }
}

void TFrmBillIn::BtFindClick() {
    TMDIBaseBill::BtFindClick();
    // After a find, the print data follows the bill now shown.
    PreparePrint();
}

void TFrmBillIn::BtSaveClick() {
    // The print data is reloaded only for a bill that was saved.
    if (SaveBill()) {
        PreparePrint();
    }
}

void TFrmBillIn::SpeedButton2Click() {
    TFrmFindSupplier picker(this);
    // The picker gets the supplier text untrimmed; FillLine and FillMaster trim it.
    picker.SelCode = EditSupplier->text();
    picker.exec();
    // An empty SelCode means nothing was picked, and the box keeps what it had.
    if (!picker.SelCode.isEmpty()) {
        EditSupplier->setText(picker.SelCode);
    }
    EditSupplier->setFocus();
}

bool TFrmBillIn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditSupplier && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsPickKey(key)) {
            SpeedButton2Click();
            return true;
        }
        if (IsEnterKey(key)) {
            EnterLines();
            // Consumed, so the line edit never receives the key.
            return true;
        }
    }
    return TMDIBaseBill::eventFilter(watched, event);
}

void TFrmBillIn::FillLine(const shop::BookInfo& book) {
    // The proposal uses the trimmed supplier text at the moment the line is filled.
    AdoqBillDlt.setField("Price", shop::ProposedInPrice(DMData->ADOConnection1(), book.code,
                                                        EditSupplier->text().trimmed().toStdString()));
}

void TFrmBillIn::LineValueChanged(const QString& field) {
    // Any field other than Quantity or Price, compared in any letter case, leaves the sums alone.
    if (field.compare(QStringLiteral("Quantity"), Qt::CaseInsensitive) != 0 &&
        field.compare(QStringLiteral("Price"), Qt::CaseInsensitive) != 0) {
        return;
    }
    shop::UpdateLineSums(AdoqBillDlt);
}

void TFrmBillIn::GridEnter() {
    const QModelIndex current = DBGrid1->currentIndex();
    // An invalid current index counts as not being in the code column.
    const bool inCode = current.isValid() && current.column() == LineColumn(QStringLiteral("Code"));
    // Example: Enter on the Code cell of a row that has a disc moves to that row's Quantity. Enter
    // on any other cell, or on a Code cell without a disc, goes to NextLine.
    if (inCode && CurrentLineHasDisc()) {
        focusLineCell(current.row(), QStringLiteral("Quantity")); // the quantity is typed next
        return;
    }
    NextLine();
}

bool TFrmBillIn::CheckBill() {
    // The bill passes exactly when Refused reports no refusal from the core's line check.
    return !Refused(shop::CheckStockInLines(AdoqBillDlt));
}

void TFrmBillIn::FillMaster() {
    // These header values are what the base's save receives through Rules().
    m_rules.supplier = EditSupplier->text().trimmed().toStdString();
    m_rules.date = FromQDate(DateTime->date());
    m_rules.operatorName = EditOpr->text().toStdString();
}

void TFrmBillIn::ShowBill(shop::Dataset& header) {
    EditNo->setText(QString::fromStdString(header.field("BillNo").asText()));
    // When Dates does not read as a date, the date box keeps what it had.
    if (auto d = header.field("Dates").asDate()) {
        DateTime->setDate(ToQDate(*d));
    }
    EditSupplier->setText(QString::fromStdString(header.field("Supplier").asText()));
    EditOpr->setText(QString::fromStdString(header.field("Operator").asText()));
    // Taken from EditNo after it has been set, so BillNumber matches the bill shown.
    BillNumber = EditNo->text();
}

void TFrmBillIn::PreparePrint() {
    shop::Connection& conn = DMData->ADOConnection1();
    // Both print datasets are keyed by the number in EditNo.
    ADOqPrint = shop::StockInPrintHeader(conn, EditNo->text().toStdString());
    ADOqPrintDlt = shop::StockInPrintLines(conn, EditNo->text().toStdString());
}

} // namespace shop::ui
