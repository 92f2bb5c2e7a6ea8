/*
 * Builds the return-discs window on top of TMDIBaseRent: a search strip whose member, bill-number
 * and deposit filters go to FindOpenRentals, and a bottom panel showing the current bill and the
 * amounts that ProposeReturn works out from its ticked lines. Scrolling to another bill or
 * changing a line's tick reruns showProposal, which keeps the result in m_proposal so that a rent
 * typed over can recompute the refund from the ticked deposit. The F2 and F3 buttons both go
 * through finishReturn, which reads and checks the boxes, calls ReturnWithRefund or ReturnOnly,
 * and requeries the list only when that call succeeds.
 */
#include "uReturnBill.h"

#include "bills/uFindReader.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace shop::ui {

namespace {

// Each search box gets a fixed width, so the strip's spare width goes to its addStretch and not to
// the boxes.
QLineEdit* box(QWidget* parent, const char* name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    return e;
}

// Auto-default is switched off, so a button holding the focus inside a dialog does not become the
// default button that Enter presses.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmReturnBill::TFrmReturnBill(QWidget* parent) : TMDIBaseRent(parent) {
    setObjectName(QStringLiteral("FrmReturnBill"));
    setWindowTitle(QStringLiteral("归还光碟"));
    resize(780, 600);

    // Search strip.
    auto* searchLayout = new QVBoxLayout(PanelSearch);
    // No margins, so the group box fills PanelSearch edge to edge.
    searchLayout->setContentsMargins(0, 0, 0, 0);
    GroupBox1 = new QGroupBox(QStringLiteral("查找条件"), PanelSearch);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    searchLayout->addWidget(GroupBox1);
    auto* search = new QHBoxLayout(GroupBox1);
    EditReader = box(GroupBox1, "EditReader", 100);
    EditReader->setToolTip(QStringLiteral("点击按钮或按+/F5键选择设定数据"));
    SpeedButton2 = MakePickButton(GroupBox1, "SpeedButton2");
    EditBillno = box(GroupBox1, "EditBillno", 110);
    EditDepo = box(GroupBox1, "EditDepo", 80);
    EditDepo->setAlignment(Qt::AlignRight);
    BtFind = button(GroupBox1, "BtFind", QStringLiteral("查询"));
    BtClear = button(GroupBox1, "BtClear", QStringLiteral("清空"));
    search->addWidget(new QLabel(QStringLiteral("会员编号:"), GroupBox1));
    search->addWidget(EditReader);
    search->addWidget(SpeedButton2);
    search->addSpacing(10);
    search->addWidget(new QLabel(QStringLiteral("单据编号:"), GroupBox1));
    search->addWidget(EditBillno);
    search->addSpacing(10);
    search->addWidget(new QLabel(QStringLiteral("押金:"), GroupBox1));
    search->addWidget(EditDepo);
    search->addStretch();
    search->addWidget(BtFind);
    search->addWidget(BtClear);

    // Bottom panel: the current bill and the return's amounts, then the three ways out.
    auto* bottom = new QVBoxLayout(PanelBottom);
    auto* boxes = new QGridLayout();
    boxes->setHorizontalSpacing(6);
    EditNo = box(PanelBottom, "EditNo", 110);
    EditRName = box(PanelBottom, "EditRName", 110);
    EditRentsum = box(PanelBottom, "EditRentsum", 90);
    EditDeposum = box(PanelBottom, "EditDeposum", 90);
    Editling = box(PanelBottom, "Editling", 90);
    // The bill and its member are the current row's, and the deposit box shows what the lines still
    // out hold: the return takes them from the bill itself, so they are not typed over.
    for (QLineEdit* e : {EditNo, EditRName, EditDeposum}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    // The three amount boxes are right-aligned so their digits line up.
    for (QLineEdit* e : {EditRentsum, EditDeposum, Editling}) {
        e->setAlignment(Qt::AlignRight);
    }
    // Each caption takes an even grid column and its box the odd column after it: pair(1, 2, …)
    // puts the 退押金 label at column 4 and Editling at column 5, and setBuddy lets the label's
    // mnemonic move the focus to its box.
    const auto pair = [&](int row, int column, const QString& caption, QLineEdit* e) {
        auto* l = new QLabel(caption, PanelBottom);
        l->setBuddy(e);
        boxes->addWidget(l, row, column * 2, Qt::AlignRight);
        boxes->addWidget(e, row, column * 2 + 1);
    };
    pair(0, 0, QStringLiteral("单据编号:"), EditNo);
    pair(0, 1, QStringLiteral("会员:"), EditRName);
    pair(1, 0, QStringLiteral("本次租金:"), EditRentsum);
    pair(1, 1, QStringLiteral("可用押金:"), EditDeposum);
    pair(1, 2, QStringLiteral("退押金:"), Editling);
    // Column 6 lies beyond the last box column (5) and takes all spare width, so the boxes stay
    // packed on the left.
    boxes->setColumnStretch(6, 1);
    bottom->addLayout(boxes);
    auto* buttons = new QHBoxLayout();
    BtSave = button(PanelBottom, "BtSave", QStringLiteral("还碟退押金(F2)"));
    BtResume = button(PanelBottom, "BtResume", QStringLiteral("仅还碟(F3)"));
    BtExit = button(PanelBottom, "BtExit", QStringLiteral("取消退出(F4)"));
    buttons->addStretch();
    for (QPushButton* b : {BtSave, BtResume, BtExit}) {
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    bottom->addLayout(buttons);

    // The tab chain runs through the search strip, both grids, then only the editable rent and
    // refund boxes and the three buttons; the read-only bill, member and deposit boxes stay out of
    // it and, with ClickFocus, are reached only by mouse.
    setTabOrder(EditReader, EditBillno);
    setTabOrder(EditBillno, EditDepo);
    setTabOrder(EditDepo, BtFind);
    setTabOrder(BtFind, BtClear);
    setTabOrder(BtClear, DBGrid1);
    setTabOrder(DBGrid1, DBGrid2);
    setTabOrder(DBGrid2, EditRentsum);
    setTabOrder(EditRentsum, Editling);
    setTabOrder(Editling, BtSave);
    setTabOrder(BtSave, BtResume);
    setTabOrder(BtResume, BtExit);

    // The filter lets the pick keys (IsPickKey) in the member box open the member picker without
    // the mouse.
    EditReader->installEventFilter(this);
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { SpeedButton2Click(); }); });
    connect(BtFind, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtFindClick(); }); });
    connect(BtClear, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtClearClick(); }); });
    connect(BtSave, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtSaveClick(); }); });
    connect(BtResume, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtResumeClick(); }); });
    connect(BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });
    // A rent typed over keeps the refund at the ticked discs' deposit less that rent.
    connect(EditRentsum, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Text that does not parse as money, or no current bill, leaves the refund box as it was.
        // With a ticked deposit of 50 and a typed rent of 8, the refund becomes 42.
        if (auto rent = shop::Money::parse(text.toStdString()); rent && HasCurrentBill()) {
            Editling->setText(MoneyText(m_proposal.tickedDeposit - *rent));
        }
    });
}

void TFrmReturnBill::InitForm() {
    // The base is set up first; only then does the member box take the focus.
    TMDIBaseRent::InitForm();
    EditReader->setFocus();
}

void TFrmReturnBill::SpeedButton2Click() {
    // The picker opens on whatever member code is already typed.
    TFrmFindReader picker(this);
    picker.SelCode = EditReader->text().trimmed();
    picker.exec();
    // An empty code from the picker keeps the box's text unchanged.
    if (!picker.SelCode.isEmpty()) {
        EditReader->setText(picker.SelCode);
    }
    EditReader->setFocus();
}

void TFrmReturnBill::BtFindClick() {
    shop::ReturnSearch search;
    search.memberCode = EditReader->text().trimmed().toStdString();
    search.billNo = EditBillno->text().trimmed().toStdString();
    // The deposit filter is used only when its box holds text; an amount that does not parse stops
    // the search, and amountOf has already told the operator.
    if (!EditDepo->text().trimmed().isEmpty()) {
        const auto deposit = amountOf(EditDepo, "押金");
        if (!deposit) {
            return;
        }
        search.deposit = *deposit;
    }
    ShowBills(shop::FindOpenRentals(DMData->ADOConnection1(), search));
    // The line grid gets the focus only when the found bill has lines to tick.
    if (DltModel->rowCount() > 0) {
        DBGrid2->setFocus(); // Space ticks the line
    }
}

void TFrmReturnBill::BtClearClick() {
    EditReader->clear();
    EditBillno->clear();
    EditDepo->clear();
    CloseBills();
    clearBottom();
    EditReader->setFocus();
}

// Resetting m_proposal drops the ticked deposit of the previous bill; 仅还碟 is enabled again because
// without a bill there is no member code for CanReturnOnly to judge.
void TFrmReturnBill::clearBottom() {
    for (QLineEdit* e : {EditNo, EditRName, EditRentsum, EditDeposum, Editling}) {
        e->clear();
    }
    m_proposal = {};
    BtResume->setEnabled(true);
}

void TFrmReturnBill::AdoqBillMastAfterScroll() {
    // Without a current bill the bottom panel is emptied instead of showing the last bill's
    // amounts.
    if (!HasCurrentBill()) {
        clearBottom();
        return;
    }
    EditNo->setText(BillField("BillNo"));
    EditRName->setText(BillField("RName"));
    // Every bill is judged anew: a walk-in bill before this one must not keep "仅还碟" off.
    BtResume->setEnabled(shop::CanReturnOnly(BillField("RCode").toStdString()));
    showProposal();
}

void TFrmReturnBill::AdoqBillDltIsBackChange() {
    showProposal();
}

void TFrmReturnBill::showProposal() {
    const shop::Session& s = DMData->session();
    // A borrow date that does not parse falls back to the session date, so the rent is worked out
    // as if the discs were borrowed today.
    const shop::Date borrowed = shop::Date::parse(BillField("BorrowDate").toStdString()).value_or(s.SysDate);
    // Stored whole, because the rent edit handler later reads its tickedDeposit.
    m_proposal = shop::ProposeReturn(AdoqBillDlt, s.SysRentType, borrowed, s.SysDate);
    EditRentsum->setText(MoneyText(m_proposal.rent));
    EditDeposum->setText(MoneyText(m_proposal.openDeposit));
    Editling->setText(MoneyText(m_proposal.refund));
    RefreshFooter();
}

std::optional<shop::Money> TFrmReturnBill::amountOf(QLineEdit* box, const char* caption) {
    // On failure the message names the box through caption, e.g. 押金 for the deposit filter.
    auto amount = shop::ParseAmountBox(box->text().toStdString(), caption);
    if (!amount) {
        ShowInfo(QString::fromStdString(amount.error().message));
        box->setFocus();
        box->selectAll();
        return std::nullopt;
    }
    return *amount;
}

void TFrmReturnBill::finishReturn(bool withRefund) {
    CommitLineEdit();
    const auto nothingToReturn = [withRefund] {
        const std::string_view text = withRefund ? shop::ChooseLinesToReturn : shop::ChooseDiscsToReturnOnly;
        ShowInfo(QString::fromUtf8(text.data(), qsizetype(text.size())));
    };
    // No bill, a closed line set or a bill with no lines all end here, with the message chosen by
    // withRefund.
    if (!HasCurrentBill() || !AdoqBillDlt.isOpen() || AdoqBillDlt.isEmpty()) {
        nothingToReturn();
        return;
    }
    // 仅还碟 with the rent or the deposit box emptied: nothing chosen to return.
    if (!withRefund) {
        for (QLineEdit* e : {EditRentsum, EditDeposum}) {
            if (e->text().trimmed().isEmpty()) {
                nothingToReturn();
                e->setFocus();
                return;
            }
        }
    }
    // Rent and available deposit must both parse; the deposit's value is not kept here, and the
    // refund box is read only on the F2 path.
    const auto rent = amountOf(EditRentsum, "本次租金");
    if (!rent || !amountOf(EditDeposum, "可用押金")) {
        return;
    }
    std::optional<shop::Money> refund;
    if (withRefund) {
        refund = amountOf(Editling, "退押金");
        if (!refund) {
            return;
        }
    }
    const shop::Session& s = DMData->session();
    const std::string billNo = BillField("BillNo").toStdString();
    shop::Connection& conn = DMData->ADOConnection1();
    // F2 passes both the rent and the refund; F3 passes only the rent.
    const auto done = withRefund
                          ? shop::ReturnWithRefund(conn, s.SysDate, billNo, AdoqBillDlt, *rent, *refund)
                          : shop::ReturnOnly(conn, s.SysDate, billNo, AdoqBillDlt, *rent);
    if (!done) {
        // Nothing was written; the ticks stay for another try.
        ShowInfo(QString::fromStdString(done.error().message));
        return;
    }
    ShowInfo(QString::fromStdString(shop::ReturnDoneMessage(*done, withRefund)));
    // The list is run again so the lines just returned drop out of the open bills.
    RequeryBills();
}

void TFrmReturnBill::BtSaveClick() {
    finishReturn(true);
}

void TFrmReturnBill::BtResumeClick() {
    finishReturn(false);
}

// Only unmodified F2, F3 and F4 are caught; every other key, and these keys with a modifier, go on
// to the base handler.
bool TFrmReturnBill::FormKeyDown(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_F2:
            BtSave->click();
            return true;
        case Qt::Key_F3:
            BtResume->click(); // nothing when it is off (a bill without a member)
            return true;
        case Qt::Key_F4:
            BtExit->click();
            return true;
        default:
            break;
        }
    }
    return TMDIBaseRent::FormKeyDown(event);
}

// A pick key in the member box runs the same guarded picker as its button and is consumed; other
// events go to the base.
bool TFrmReturnBill::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditReader && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsPickKey(key)) {
            RunGuarded([this] { SpeedButton2Click(); });
            return true;
        }
    }
    return TMDIBaseRent::eventFilter(watched, event);
}

} // namespace shop::ui
