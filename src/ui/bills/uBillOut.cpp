/*
 * Builds the sales bill window on the base bill form: a member panel, a stock hint, a member
 * picker, and key and focus handling in the member boxes. The member's name is looked up from the
 * code when the code box is left holding text, a code is picked, Enter is pressed in it, or a bill
 * is found. A walk-in customer's typed name is kept across the save for the receipt. SaveSale runs
 * the base SaveBill, with CheckBill's core check and FillMaster's entry in m_rules, then restores
 * the name, reloads the print data and prints the receipt when ChkPrint is checked.
 */
#include "uBillOut.h"

#include "bills/uFindReader.h"
#include "catalogue/TextLimit.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace shop::ui {

// m_rules is built over AdoqBillDlt, the base's line dataset.
TFrmBillOut::TFrmBillOut(QWidget* parent) : TMDIBaseBill(parent), m_rules(AdoqBillDlt) {
    setObjectName(QStringLiteral("FrmBillOut"));
    setWindowTitle(QStringLiteral("销售单"));
    LbCaption->setText(QStringLiteral("销 售 单"));
    buildMemberPanel();
    // Both member boxes share the filter; only EditReader also reacts to focus-out.
    for (QWidget* w : {static_cast<QWidget*>(EditReader), static_cast<QWidget*>(EditName)}) {
        w->installEventFilter(this);
    }
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { SpeedButton2Click(); }); });
    FollowStockHint(LblStock);
    resize(860, 560);
}

// The member, the date, the operator and the receipt switch above the grid; the stock hint on
// the left of the totals.
void TFrmBillOut::buildMemberPanel() {
    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(12, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    EditReader = new TMyEdit(Panel2);
    EditReader->setObjectName(QStringLiteral("EditReader"));
    EditReader->setBorderType(TMyEdit::btUnder);
    EditReader->setMaxLength(30);
    EditReader->setMinimumWidth(110);
    SpeedButton2 = MakePickButton(Panel2, "SpeedButton2");
    // A walk-in customer's name may be typed for the receipt.
    EditName = new TMyEdit(Panel2);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setBorderType(TMyEdit::btUnder);
    // A pasted name longer than the box takes is cut and said, not cut silently.
    LimitText(EditName, 50, QStringLiteral("会员名称"));
    EditName->setMinimumWidth(110);
    DateTime = new QDateEdit(Panel2);
    DateTime->setObjectName(QStringLiteral("DateTime"));
    DateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The date always comes from the session and cannot be edited.
    DateTime->setEnabled(false);
    EditOpr = new QLineEdit(Panel2);
    EditOpr->setObjectName(QStringLiteral("EditOpr"));
    EditOpr->setReadOnly(true);
    EditOpr->setMaximumWidth(100);
    EditOpr->setFocusPolicy(Qt::NoFocus);
    ChkPrint = new QCheckBox(QStringLiteral("打印小票"), Panel2);
    ChkPrint->setObjectName(QStringLiteral("ChkPrint"));
    ChkPrint->setChecked(true);
    ChkPrint->setFocusPolicy(Qt::NoFocus);

    const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), Panel2); };
    grid->addWidget(label("会员编号:"), 0, 0, Qt::AlignRight);
    grid->addWidget(EditReader, 0, 1);
    grid->addWidget(SpeedButton2, 0, 2);
    grid->addWidget(label("会员名称:"), 0, 3, Qt::AlignRight);
    grid->addWidget(EditName, 0, 4);
    grid->addWidget(label("日期:"), 1, 0, Qt::AlignRight);
    grid->addWidget(DateTime, 1, 1);
    grid->addWidget(label("操作员:"), 1, 3, Qt::AlignRight);
    grid->addWidget(EditOpr, 1, 4);
    grid->addWidget(ChkPrint, 1, 5);
    grid->setColumnStretch(6, 1);

    LblStock = new QLabel(Panel4);
    LblStock->setObjectName(QStringLiteral("LblStock"));
    LblStock->setMinimumWidth(160);
    // When the cast yields null, the stock hint is built but never placed in the totals row.
    if (auto* totals = qobject_cast<QHBoxLayout*>(Panel4->layout()->itemAt(0)->layout())) {
        totals->insertWidget(0, LblStock);
    }
}

void TFrmBillOut::InitForm() {
    TMDIBaseBill::InitForm();
    DateTime->setDate(ToQDate(DMData->session().SysDate));
    ReportFile = QStringLiteral("BookOut.rmf");
    HelpTopic = QStringLiteral("jhd.htm");
}

void TFrmBillOut::SetBrowseButtons() {
    TMDIBaseBill::SetBrowseButtons();
    DateTime->setDate(ToQDate(DMData->session().SysDate));
    EditReader->clear();
    EditName->clear();
    EditOpr->clear();
    LblStock->clear();
}

void TFrmBillOut::BtAddClick() {
    // A bill being entered is saved first, with its receipt, as any other save.
    if ((State == 1 || State == 2) && AdoqBillDlt.isOpen() && AdoqBillDlt.recordCount() > 0) {
        if (!SaveSale()) {
            return;
        }
    }
    TMDIBaseBill::BtAddClick();
    // When the base add did not reach State 1, the form is left as it was.
    if (State != 1) {
        return;
    }
    DateTime->setDate(ToQDate(DMData->session().SysDate));
    EditReader->clear();
    EditName->clear();
    LblStock->clear();
    // The operator is always the session user.
    EditOpr->setText(QString::fromStdString(DMData->session().SysUserName));
    EditReader->setFocus();
}

void TFrmBillOut::BtEditClick() {
    TMDIBaseBill::BtEditClick();
    // Focus moves only when the base edit actually reached State 2.
    if (State == 2) {
        EditReader->setFocus();
    }
}

void TFrmBillOut::BtFindClick() {
    // After a find, the print data follows the bill now shown.
    TMDIBaseBill::BtFindClick();
    PreparePrint();
}

void TFrmBillOut::BtSaveClick() {
    SaveSale();
}

bool TFrmBillOut::SaveSale() {
    // The saved bill is shown again from the database; a walk-in customer's typed name stays.
    const QString name = EditName->text();
    if (!SaveBill()) {
        return false;
    }
    // Whatever the reshow put in the name box is replaced by the name typed before the save. For a
    // walk-in customer with no code, that name would otherwise be cleared.
    EditName->setText(name);
    // Only what is committed is printed.
    PreparePrint();
    // Print data is prepared for every saved sale; the receipt is printed only when ChkPrint is
    // checked.
    if (ChkPrint->isChecked()) {
        printReceipt(BillNumber);
    }
    LblStock->clear();
    return true;
}

void TFrmBillOut::printReceipt(const QString& billNo) {
    // The name as the box shows it: a walk-in customer's may have been typed.
    if (const auto receipt = shop::SalesReceiptOf(DMData->ADOConnection1(), billNo.toStdString(),
                                                  EditName->text().trimmed().toStdString())) {
        // When SalesReceiptOf yields nothing, no receipt is printed and no message is shown.
        PrintReceiptLines(shop::SalesReceiptLines(DMData->session(), *receipt, ReceiptClock()));
    }
}

void TFrmBillOut::showMemberName() {
    // A code of no member leaves no name behind that belongs to someone else.
    const auto name = shop::MemberName(DMData->ADOConnection1(), EditReader->text().toStdString());
    // An empty result clears the box.
    EditName->setText(name ? QString::fromStdString(*name) : QString());
}

void TFrmBillOut::EditReaderExit() {
    // An empty code leaves the name box alone, so a walk-in customer's typed name survives leaving
    // the box.
    if (!EditReader->text().trimmed().isEmpty()) {
        showMemberName();
    }
}

void TFrmBillOut::SpeedButton2Click() {
    TFrmFindReader picker(this);
    picker.SelCode = EditReader->text().trimmed();
    picker.exec();
    if (!picker.SelCode.isEmpty()) {
        EditReader->setText(picker.SelCode);
        // A picked code always overwrites a typed name with the member's name, or with blank.
        showMemberName();
    }
    EditReader->setFocus();
}

bool TFrmBillOut::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditReader || watched == EditName) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsPickKey(key)) {
                RunGuarded([this] { SpeedButton2Click(); });
                return true;
            }
            if (IsEnterKey(key)) {
                RunGuarded([&] {
                    // Enter in EditReader looks the name up when the code is not empty, then goes
                    // to the lines. Enter in EditName goes straight to the lines and keeps the
                    // typed name.
                    if (watched == EditReader) {
                        EditReaderExit();
                    }
                    EnterLines();
                });
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut && watched == EditReader) {
            // Focus lent to a dialog or a menu comes back: only a real move away is leaving the box.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                RunGuarded([this] { EditReaderExit(); });
            }
        }
    }
    // Every event still reaches the base filter except the consumed keys.
    return TMDIBaseBill::eventFilter(watched, event);
}

void TFrmBillOut::FillLine(const shop::BookInfo& book) {
    shop::Connection& conn = DMData->ADOConnection1();
    AdoqBillDlt.setField("Price",
                         shop::ProposedOutPrice(conn, book.code, EditReader->text().trimmed().toStdString()));
    // The hint is for the book just put on the line.
    LblStock->setText(QString::fromStdString(shop::StockHint(conn, book.code)));
}

void TFrmBillOut::LineValueChanged(const QString& field) {
    // Only Quantity and Price edits, in any letter case, recompute the line sums.
    if (field.compare(QStringLiteral("Quantity"), Qt::CaseInsensitive) == 0 ||
        field.compare(QStringLiteral("Price"), Qt::CaseInsensitive) == 0) {
        shop::UpdateLineSums(AdoqBillDlt);
    }
}

bool TFrmBillOut::CheckBill() {
    // Only in State 2 is the stored bill's number passed; any other state passes an empty string.
    const QString stored = State == 2 ? EditNo->text() : QString();
    return !Refused(shop::CheckSalesBill(DMData->ADOConnection1(), DMData->session().SysIfcheck, AdoqBillDlt,
                                         EditReader->text().trimmed().toStdString(), stored.toStdString()));
}

void TFrmBillOut::FillMaster() {
    // The entry is built from the session and the code as typed, then the date and the operator
    // overwrite its fields.
    m_rules.entry = shop::SalesEntryOf(DMData->session(), EditReader->text().toStdString());
    m_rules.entry.billDate = FromQDate(DateTime->date());
    m_rules.entry.operatorName = EditOpr->text().toStdString();
}

void TFrmBillOut::ShowBill(shop::Dataset& header) {
    EditNo->setText(QString::fromStdString(header.field("BillNo").asText()));
    if (auto d = header.field("Dates").asDate()) {
        DateTime->setDate(ToQDate(*d));
    }
    // The member code is read from the header's Rcode field.
    EditReader->setText(QString::fromStdString(header.field("Rcode").asText()));
    EditOpr->setText(QString::fromStdString(header.field("Operator").asText()));
    BillNumber = EditNo->text();
    // The name of the found bill's member, never the one shown before the search.
    showMemberName();
}

void TFrmBillOut::PreparePrint() {
    shop::Connection& conn = DMData->ADOConnection1();
    // Both print datasets are keyed by the number in EditNo.
    ADOqPrint = shop::SalesPrintHeader(conn, EditNo->text().toStdString());
    ADOqPrintDlt = shop::SalesPrintLines(conn, EditNo->text().toStdString());
}

} // namespace shop::ui
