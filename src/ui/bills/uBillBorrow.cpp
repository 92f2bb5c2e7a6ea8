/*
 * Builds the rental bill window on the base bill form: a member panel, extra totals and toolbar
 * widgets, and an event filter on the member and money boxes. A typed member code is looked up
 * once for each distinct code, and the result is cached in m_lookedUp and m_unknownMember. A
 * member found there, or the empty member, reprices the lines already entered with his rebate. A
 * save runs through SaveRental: CheckBill re-syncs the member and parses the paid box into m_paid,
 * which FillMaster then copies into m_entry for shop::SaveRental, so FillMaster must follow a
 * successful CheckBill. m_saving stops the focus-out lookup while a save runs.
 */
#include "uBillBorrow.h"

#include "bills/uFindReader.h"
#include "bills/uReaderDetail.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "queries/uQryBorrow.h"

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

namespace {

// Every money box is right-aligned and at most 100 pixels wide. A read-only box also takes no
// focus, so Tab passes over the two display-only deposit boxes and stops only in the paid box.
QLineEdit* moneyBox(QWidget* parent, const char* name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(100);
    if (readOnly) {
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// Focus that goes to a dialog or a menu comes back: only a real move away is leaving the box.
bool leavesForGood(const QEvent* event) {
    // The cast holds only for focus events, and eventFilter calls this only after it has checked
    // for QEvent::FocusOut.
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Shown by CheckBill when the paid box holds text that Money::parse rejects.
const QString PaidNotANumber = QStringLiteral("付押金只能输入数字!");

} // namespace

// m_rules is built over AdoqBillDlt, the base's line dataset. The panels are built before
// connectEvents because that method installs filters on the boxes they create.
TFrmBillBorrow::TFrmBillBorrow(QWidget* parent) : TMDIBaseBill(parent), m_rules(AdoqBillDlt) {
    setObjectName(QStringLiteral("FrmBillBorrow"));
    setWindowTitle(QStringLiteral("租借单"));
    LbCaption->setText(QStringLiteral("出 租 单"));
    buildMemberPanel();
    buildTotalsPanel();
    buildToolBar();
    connectEvents();
    resize(900, 580);
}

// Top panel: the member, his deposit and the deposit paid now.
void TFrmBillBorrow::buildMemberPanel() {
    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(12, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    EditReader = new TMyEdit(Panel2);
    EditReader->setObjectName(QStringLiteral("EditReader"));
    EditReader->setBorderType(TMyEdit::btUnder);
    EditReader->setMaxLength(30);
    EditReader->setMinimumWidth(110);
    SpeedButton2 = MakePickButton(Panel2, "SpeedButton2");
    EditName = new TMyEdit(Panel2);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setBorderType(TMyEdit::btUnder);
    EditName->setReadOnly(true); // always the stored name of the member on the bill
    EditName->setMinimumWidth(110);
    EditDepo = moneyBox(Panel2, "EditDepo", true);
    // Filled by RefreshTotals from the deposit total of the lines, never typed.
    EditDepoPay = moneyBox(Panel2, "EditDepoPay", true);
    // The only editable money box; a double-click fills it with a proposed payment (see
    // EditBepayDblClick).
    EditBepay = moneyBox(Panel2, "EditBepay", false);
    EditBepay->setToolTip(QStringLiteral("双击自动付押金"));
    DateTime = new QDateEdit(Panel2);
    DateTime->setObjectName(QStringLiteral("DateTime"));
    DateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Disabled: the date is always set from the session's SysDate.
    DateTime->setEnabled(false);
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
    grid->addWidget(label("日期:"), 0, 5, Qt::AlignRight);
    grid->addWidget(DateTime, 0, 6);
    grid->addWidget(label("可用押金:"), 1, 0, Qt::AlignRight);
    grid->addWidget(EditDepo, 1, 1);
    grid->addWidget(label("应付押金:"), 1, 3, Qt::AlignRight);
    grid->addWidget(EditDepoPay, 1, 4);
    grid->addWidget(label("付押金:"), 1, 5, Qt::AlignRight);
    grid->addWidget(EditBepay, 1, 6);
    grid->addWidget(ChkPrint, 1, 7);
    // Column 8 takes the spare width, so columns 0 to 7 stay packed on the left.
    grid->setColumnStretch(8, 1);
}

// Bottom panel: the stock hint and the operator on the left of the totals.
void TFrmBillBorrow::buildTotalsPanel() {
    Label9->setText(QStringLiteral("租金合计:"));
    LblStock = new QLabel(Panel4);
    LblStock->setObjectName(QStringLiteral("LblStock"));
    LblStock->setMinimumWidth(160);
    EditOpr = new QLineEdit(Panel4);
    EditOpr->setObjectName(QStringLiteral("EditOpr"));
    EditOpr->setReadOnly(true);
    EditOpr->setMaximumWidth(100);
    EditOpr->setFocusPolicy(Qt::NoFocus);
    // When the first item of Panel4's layout is not a horizontal layout, the cast yields null and
    // nothing is added. Otherwise the stock hint, the operator label and the operator box go, in
    // that order, before the totals.
    if (auto* totals = qobject_cast<QHBoxLayout*>(Panel4->layout()->itemAt(0)->layout())) {
        totals->insertWidget(0, LblStock);
        totals->insertWidget(1, new QLabel(QStringLiteral("操作员:"), Panel4));
        totals->insertWidget(2, EditOpr);
    }
}

void TFrmBillBorrow::buildToolBar() {
    // A stored rental is closed by its return, so it is neither changed, deleted nor looked up here.
    BtEdit->setVisible(false);
    BtDelete->setVisible(false);
    BtFind->setVisible(false);
    SbtReader =
        MakeToolButton(ToolBar1, "SbtReader", QStringLiteral("会员资料"), QStringLiteral("会员的联系方式"));
    BtRentFind =
        MakeToolButton(ToolBar1, "BtRentFind", QStringLiteral("租借查询"), QStringLiteral("会员本月的租借"));
    if (auto* bar = qobject_cast<QHBoxLayout*>(ToolBar1->layout())) {
        // Both inserts use the same index, so the bar ends SbtReader, BtRentFind, BtExit. If
        // BtExit is not in the bar, indexOf gives -1 and each insert appends, giving BtRentFind
        // then SbtReader at the end.
        const int at = bar->indexOf(BtExit);
        bar->insertWidget(at, BtRentFind);
        bar->insertWidget(at, SbtReader);
    }
}

void TFrmBillBorrow::connectEvents() {
    // The five boxes share one filter; the read-only deposit boxes take no focus, so in practice
    // they see none of its focus-out handling.
    for (QWidget* w : {static_cast<QWidget*>(EditReader), static_cast<QWidget*>(EditName),
                       static_cast<QWidget*>(EditBepay), static_cast<QWidget*>(EditDepo),
                       static_cast<QWidget*>(EditDepoPay)}) {
        w->installEventFilter(this);
    }
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { SpeedButton2Click(); }); });
    connect(SbtReader, &QToolButton::clicked, this, [this] { RunGuarded([this] { SbtReaderClick(); }); });
    connect(BtRentFind, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtRentFindClick(); }); });
    FollowStockHint(LblStock);
}

void TFrmBillBorrow::InitForm() {
    // The base init runs first. BtAddClick runs last, so the window opens with focus in the member
    // box whenever the base add reaches State 1.
    TMDIBaseBill::InitForm();
    ReportFile = QStringLiteral("BookBorrow.rmf");
    HelpTopic = QStringLiteral("jhd.htm");
    DateTime->setDate(ToQDate(DMData->session().SysDate));
    // The window is there to rent: it opens ready for the first bill.
    RunGuarded([this] { BtAddClick(); });
}

// Clearing also resets the lookup cache: m_lookedUp becomes empty and m_unknownMember false, so a
// later syncMember with an empty code returns true without a query and the bill stands for a
// walk-in customer.
void TFrmBillBorrow::clearMember() {
    m_member = {};
    m_lookedUp.clear();
    m_unknownMember = false;
    EditReader->clear();
    EditName->clear();
    ShowMoney(EditDepo, {});
}

void TFrmBillBorrow::SetBrowseButtons() {
    TMDIBaseBill::SetBrowseButtons();
    DateTime->setDate(ToQDate(DMData->session().SysDate));
    clearMember();
    // Browsing shows no bill in entry, so every entry value goes, the operator included.
    ShowMoney(EditDepoPay, {});
    ShowMoney(EditBepay, {});
    EditOpr->clear();
    LblStock->clear();
}

void TFrmBillBorrow::BtAddClick() {
    // A bill in State 1 or 2 with at least one line is saved before the base add runs. A refused
    // save returns here, so the bill in progress stays on screen instead of being dropped.
    if ((State == 1 || State == 2) && AdoqBillDlt.isOpen() && AdoqBillDlt.recordCount() > 0) {
        if (!SaveRental()) {
            return;
        }
    }
    TMDIBaseBill::BtAddClick();
    // When the base add did not reach State 1, the form is left as it was.
    if (State != 1) {
        return;
    }
    DateTime->setDate(ToQDate(DMData->session().SysDate));
    clearMember();
    ShowMoney(EditDepoPay, {});
    ShowMoney(EditBepay, {});
    LblStock->clear();
    // The operator is always the session user, never typed.
    EditOpr->setText(QString::fromStdString(DMData->session().SysUserName));
    EditReader->setFocus();
}

void TFrmBillBorrow::setMember(const shop::RentalMember& member) {
    // Passing {} clears the name and the deposit, and reprices the lines at the empty member's
    // rebate.
    m_member = member;
    EditName->setText(QString::fromStdString(member.name));
    ShowMoney(EditDepo, member.available());
    // Lines entered before the member changed take his discount, never the one before him.
    if (AdoqBillDlt.isOpen() && !AdoqBillDlt.isEmpty()) {
        // A new row still in Insert mode for which CurrentLineHasDisc is false is cancelled before
        // the repricing runs over the lines.
        if (AdoqBillDlt.mode() == shop::Dataset::Mode::Insert && !CurrentLineHasDisc()) {
            AdoqBillDlt.cancel();
        }
        shop::RepriceRentalLines(DMData->ADOConnection1(), AdoqBillDlt, DMData->session(), member.rebate);
        // The grid is refreshed so it shows the new prices, then the totals, the deposit to pay
        // among them, are computed again.
        LineModel->refresh();
        RefreshTotals();
    }
}

bool TFrmBillBorrow::syncMember() {
    const QString code = EditReader->text().trimmed();
    // Example: "A1" is looked up and not found, so m_lookedUp is "A1" and m_unknownMember is true.
    // A second call with " A1 " (trimmed to "A1") shows shop::NoSuchMember and returns false
    // without a query. Typing "A2" starts a new lookup.
    if (code == m_lookedUp) {
        if (m_unknownMember) {
            ShowInfo(QString::fromUtf8(shop::NoSuchMember.data(), int(shop::NoSuchMember.size())));
        }
        return !m_unknownMember;
    }
    auto member = shop::LookupRentalMember(DMData->ADOConnection1(), code.toStdString());
    // The code is recorded before the result is tested, so a code that failed is cached too.
    m_lookedUp = code;
    if (!member) {
        // Nothing of the member before may stay: not his name, deposit, discount or level.
        m_unknownMember = true;
        // Clears the member before him and reprices the lines at the empty member's rebate.
        setMember({});
        // A fresh failure shows the lookup's own error message; a repeat of the same code shows
        // shop::NoSuchMember instead.
        ShowInfo(QString::fromStdString(member.error().message));
        return false;
    }
    m_unknownMember = false;
    setMember(*member);
    return true;
}

void TFrmBillBorrow::EditReaderExit() {
    // Only a changed code is looked up, so leaving the box again with the same unknown code does
    // not repeat the message.
    if (EditReader->text().trimmed() != m_lookedUp) {
        syncMember();
    }
}

void TFrmBillBorrow::SpeedButton2Click() {
    TFrmFindReader picker(this);
    // The picker opens on the current code. An empty SelCode after exec means nothing was picked,
    // and the box is kept.
    picker.SelCode = EditReader->text().trimmed();
    picker.exec();
    if (!picker.SelCode.isEmpty()) {
        EditReader->setText(picker.SelCode);
        // Picking the code already looked up leads to no new query, because of the cache in
        // syncMember.
        syncMember();
    }
    EditReader->setFocus();
}

void TFrmBillBorrow::EditBepayDblClick() {
    const shop::RentalTotals totals = shop::RentalTotalsOf(AdoqBillDlt);
    // The proposal comes from the deposit total of the lines and the member's available deposit,
    // and it replaces whatever was typed in the box.
    ShowMoney(EditBepay, shop::ProposedDepositPayment(totals.deposit, m_member.available()));
}

void TFrmBillBorrow::SbtReaderClick() {
    const QString code = EditReader->text().trimmed();
    // With no code (a walk-in customer) there is nothing to show.
    if (!code.isEmpty()) {
        ShowReaderDetail(this, code);
    }
}

void TFrmBillBorrow::BtRentFindClick() {
    const QString member = EditReader->text().trimmed();
    if (member.isEmpty()) {
        return;
    }
    // The member's rentals of the business date's month so far.
    const shop::Date to = DMData->session().SysDate;
    TFrmQryBorrow::ExecuteForMember(this, member, to.addDays(1 - int(to.day())), to);
}

bool TFrmBillBorrow::eventFilter(QObject* watched, QEvent* event) {
    // EditName counts as a member box, so the pick key and Enter act there too; only EditReader
    // triggers a lookup.
    const bool memberBox = watched == EditReader || watched == EditName;
    if (event->type() == QEvent::KeyPress && (memberBox || watched == EditBepay)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The pick key works only in the member boxes; in EditBepay only Enter is handled.
        if (memberBox && IsPickKey(key)) {
            RunGuarded([this] { SpeedButton2Click(); });
            return true;
        }
        if (IsEnterKey(key)) {
            RunGuarded([&] {
                // An unknown member is said at once, and the operator stays to correct the code.
                if (watched != EditReader || EditReader->text().trimmed() == m_lookedUp || syncMember()) {
                    EnterLines();
                }
            });
            // Consumed, so the line edit never receives the Enter itself.
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == EditBepay) {
        RunGuarded([this] { EditBepayDblClick(); });
        return true;
    }
    if (event->type() == QEvent::FocusOut && leavesForGood(event)) {
        if (watched == EditReader) {
            // While SaveRental runs, the lookup is skipped: CheckBill calls syncMember itself, so
            // the member is looked up and reported only once.
            if (!m_saving) {
                RunGuarded([this] { EditReaderExit(); });
            }
        } else if (auto* box = qobject_cast<QLineEdit*>(watched);
                   box && (box == EditBepay || box == EditDepo || box == EditDepoPay) &&
                   box->text().trimmed().isEmpty()) {
            // A money box left blank is shown again as ShowMoney's form of a default Money, not
            // left empty.
            ShowMoney(box, {});
        }
    }
    // Every event still reaches the base filter except the consumed keys and the double-click,
    // which return early.
    return TMDIBaseBill::eventFilter(watched, event);
}

void TFrmBillBorrow::FillLine(const shop::BookInfo& book) {
    // The rebate is the one of the member last looked up; a code typed but not yet synced has no
    // effect here.
    shop::FillRentalLine(AdoqBillDlt, DMData->session(), book, m_member.rebate);
    LblStock->setText(QString::fromStdString(shop::StockHint(DMData->ADOConnection1(), book.code)));
}

void TFrmBillBorrow::LineValueChanged(const QString& field) {
    // Only Quantity and Price edits, in any letter case, recompute the line amounts.
    if (field.compare(QStringLiteral("Quantity"), Qt::CaseInsensitive) == 0 ||
        field.compare(QStringLiteral("Price"), Qt::CaseInsensitive) == 0) {
        shop::UpdateRentalLineAmounts(AdoqBillDlt);
    }
}

void TFrmBillBorrow::RefreshTotals() {
    const shop::RentalTotals t = shop::RentalTotalsOf(AdoqBillDlt);
    Edit1->setText(MoneyText(shop::Money::fromYuan(t.quantity)));
    ShowMoney(Edit2, t.rent);
    // The same deposit total that EditBepayDblClick proposes a payment from.
    ShowMoney(EditDepoPay, t.deposit);
}

bool TFrmBillBorrow::CheckBill() {
    // The member typed last counts even when the box was never left (a click on 保存 takes no focus).
    if (!syncMember()) {
        return false;
    }
    const QString paidText = EditBepay->text().trimmed();
    std::optional<shop::Money> paid =
        paidText.isEmpty() ? shop::Money() : shop::Money::parse(paidText.toStdString());
    if (!paid) {
        ShowInfo(PaidNotANumber);
        EditBepay->setFocus();
        return false;
    }
    // Kept for FillMaster, which copies it into m_entry.
    m_paid = *paid;
    // The bill's own rules (lines, stock, deposit) are checked by the save itself.
    return true;
}

void TFrmBillBorrow::FillMaster() {
    // Trimmed like the lookups, so the saved code is the one syncMember checked.
    m_entry.memberCode = EditReader->text().trimmed().toStdString();
    m_entry.paid = m_paid;
    m_entry.billDate = FromQDate(DateTime->date());
    m_entry.operatorName = EditOpr->text().toStdString();
}

void TFrmBillBorrow::PreparePrint() {
    shop::Connection& conn = DMData->ADOConnection1();
    // The header and the lines are both read by BillNumber.
    ADOqPrint = shop::RentalPrintHeader(conn, BillNumber.toStdString());
    ADOqPrintDlt = shop::RentalPrintLines(conn, BillNumber.toStdString());
}

void TFrmBillBorrow::BtSaveClick() {
    SaveRental();
}

bool TFrmBillBorrow::SaveRental() {
    // The save takes the focus off the member box; the check looks the member up and speaks once.
    m_saving = true;
    // The destructor clears m_saving on every way out of SaveRental, early returns included.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_saving};
    if (!PrepareSave()) {
        return false;
    }
    // The one rental save the core proves: its checks, the bill and the member's level together.
    auto saved = shop::SaveRental(DMData->ADOConnection1(), DMData->session(), AdoqBillDlt, m_entry);
    if (!saved) {
        // The core's error goes through Refused, which reports the refusal to the operator.
        Refused(std::unexpected(saved.error()));
        return false;
    }
    ShowSaved(QString::fromStdString(saved->billNo));
    // Only what is committed is printed.
    PreparePrint();
    // Print data is prepared for every committed rental; the receipt is printed only when ChkPrint
    // is checked.
    if (ChkPrint->isChecked()) {
        printReceipt(BillNumber);
    }
    LblStock->clear();
    return true;
}

void TFrmBillBorrow::printReceipt(const QString& billNo) {
    // When RentalReceiptOf yields nothing, no receipt is printed and no message is shown.
    if (const auto receipt = shop::RentalReceiptOf(DMData->ADOConnection1(), billNo.toStdString())) {
        PrintReceiptLines(shop::RentalReceiptLines(DMData->session(), *receipt, ReceiptClock()));
    }
}

} // namespace shop::ui
