/*
 * Runs the two deposit dialogs, 续费 and 结算, on one base that shows a member read-only and takes a
 * single amount. The caller sets MemberCode and runs the dialog through runFor. InitForm reads the
 * member, closes the dialog when he is not found, fills the boxes, and asks the subclass for a
 * first amount. 保存 passes the typed text to the subclass's Save, which moves the deposit through
 * the core. The dialog is accepted only when Save succeeds, so RunReaderAdd and RunReaderSettle
 * return true only then.
 */
#include "uReaderDeposit.h"

#include "catalogue/Lookups.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "members/Deposits.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace shop::ui {

namespace {

shop::Connection& conn() {
    return DMData->ADOConnection1();
}

QLineEdit* shownBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QString fieldText(const shop::Dataset& row, const char* field) {
    return QString::fromStdString(row.field(field).asText());
}

template <typename Dialog> bool runFor(QWidget* parent, const QString& code) {
    // MemberCode is set after construction and before exec, so the constructor cannot use it; only
    // an accept counts as success.
    Dialog dialog(parent);
    dialog.MemberCode = code;
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

TFrmReaderDeposit::TFrmReaderDeposit(QWidget* parent, const QString& caption, const QString& amountLabel)
    : TFrmBase(parent) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* main = new QVBoxLayout(this);
    LbCaption = MakeCaptionLabel(this);
    LbCaption->setText(caption);
    main->addWidget(LbCaption);

    EditCode = shownBox(this, "EditCode");
    EditName = shownBox(this, "EditName");
    EditTelday = shownBox(this, "EditTelday");
    DBEdit2 = shownBox(this, "DBEdit2");
    DBEdit4 = shownBox(this, "DBEdit4");
    EditSax = shownBox(this, "EditSax");
    EditSort = shownBox(this, "EditSort");
    DBEdit6 = shownBox(this, "DBEdit6");
    DBEdit7 = shownBox(this, "DBEdit7");
    EditDepo = shownBox(this, "EditDepo");
    EditDepo->setAlignment(Qt::AlignRight);
    EditNew = new QLineEdit(this);
    EditNew->setObjectName(QStringLiteral("EditNew"));
    EditNew->setAlignment(Qt::AlignRight);
    EditNew->setMaxLength(20); // what is longer is no amount in range anyway

    // m_grid and m_nextRow let a subclass add rows below the shared six; 结算 adds its available
    // deposit there.
    m_grid = new QGridLayout();
    m_grid->setHorizontalSpacing(8);
    m_grid->setColumnMinimumWidth(1, 150);
    m_grid->setColumnMinimumWidth(3, 150);
    const auto pair = [this](int row, int col, const QString& text, QWidget* w, int span = 1) {
        m_grid->addWidget(new QLabel(text, this), row, col);
        m_grid->addWidget(w, row, col + 1, 1, span);
    };
    pair(0, 0, QStringLiteral("会员编号:"), EditCode);
    pair(0, 2, QStringLiteral("会员姓名:"), EditName);
    pair(1, 0, QStringLiteral("电话(日):"), EditTelday);
    pair(1, 2, QStringLiteral("电话(夜):"), DBEdit2);
    pair(2, 0, QStringLiteral("手  机:"), DBEdit4);
    pair(2, 2, QStringLiteral("性  别:"), EditSax);
    pair(3, 0, QStringLiteral("会员级别:"), EditSort);
    pair(3, 2, QStringLiteral("E_mail:"), DBEdit6);
    pair(4, 0, QStringLiteral("地址:"), DBEdit7, 3);
    pair(5, 0, QStringLiteral("押金:"), EditDepo);
    pair(5, 2, amountLabel, EditNew);
    // Rows 0 to 5 are taken above.
    m_nextRow = 6;
    main->addLayout(m_grid);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BtSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    BtSave->setObjectName(QStringLiteral("BtSave"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(&E)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BtSave, BitBtn2}) {
        // With autoDefault off, Enter never presses a button by itself, and FormKeyDown decides
        // what Enter does.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    setTabOrder(EditNew, BtSave);
    setTabOrder(BtSave, BitBtn2);

    connect(BtSave, &QPushButton::clicked, this, [this] { BtSaveClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TFrmReaderDeposit::InitForm() {
    TFrmBase::InitForm();
    bool found = false;
    RunGuarded([&] {
        AdoqTemp = shop::OpenReaderContact(conn(), MemberCode.toStdString());
        // found is set only at the end of the lambda, so if the read does not finish it stays
        // false and the dialog closes.
        found = !AdoqTemp.isEmpty();
    });
    if (!found) {
        // Gone since the list was read: nothing to top up or settle.
        ShowInfo(QStringLiteral("无此会员!"));
        // reject is queued on a zero timer so it runs from the event loop after InitForm returns.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    EditCode->setText(fieldText(AdoqTemp, "Code"));
    EditName->setText(fieldText(AdoqTemp, "Name"));
    EditTelday->setText(fieldText(AdoqTemp, "TelDay"));
    DBEdit2->setText(fieldText(AdoqTemp, "TelNight"));
    DBEdit4->setText(fieldText(AdoqTemp, "HandTel"));
    EditSax->setText(fieldText(AdoqTemp, "Sax"));
    EditSort->setText(fieldText(AdoqTemp, "SortCode"));
    DBEdit6->setText(fieldText(AdoqTemp, "E_mail"));
    DBEdit7->setText(fieldText(AdoqTemp, "Addr"));
    EditDepo->setText(MoneyText(AdoqTemp.field("Deposit").asMoney()));
    // Runs only after the member is shown.
    ProposeAmount();
    EditNew->setFocus();
    EditNew->selectAll();
}

void TFrmReaderDeposit::BtSaveClick() {
    // Save returns the new balance or an error.
    const auto saved = Save(EditNew->text());
    if (!saved) {
        // A refusal shows its message as information, and any other error shows its full display.
        // Either way the dialog stays open with the amount selected for retyping.
        if (saved.error().isRefusal()) {
            ShowInfo(QString::fromStdString(saved.error().message));
        } else {
            ShowError(QString::fromStdString(saved.error().display()));
        }
        EditNew->setFocus();
        EditNew->selectAll();
        return;
    }
    accept();
}

void TFrmReaderDeposit::BitBtn2Click() {
    reject();
}

bool TFrmReaderDeposit::FormKeyDown(QKeyEvent* event) {
    // The base's key handling goes first, and Enter is consumed in both branches below.
    if (TFrmBase::FormKeyDown(event)) {
        return true;
    }
    if (IsEnterKey(event)) {
        // Enter moves from the amount to 保存, and presses the button that has the focus.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
            button->click();
        } else {
            EnterAsTab(this);
        }
        return true;
    }
    return false;
}

// 续费 --------------------------------------------------------------------------------------------

TFrmReaderAdd::TFrmReaderAdd(QWidget* parent)
    : TFrmReaderDeposit(parent, QStringLiteral("会员续费"), QStringLiteral("新增押金:")) {
    setObjectName(QStringLiteral("FrmReaderAdd"));
}

void TFrmReaderAdd::ProposeAmount() {
    // A top-up starts from 0, for the operator to replace.
    EditNew->setText(QStringLiteral("0"));
}

shop::Result<shop::Money> TFrmReaderAdd::Save(const QString& amount) {
    // The amount goes as typed text, together with the session date.
    return shop::TopUpDeposit(conn(), DMData->session().SysDate, MemberCode.toStdString(),
                              amount.toStdString());
}

// 结算 --------------------------------------------------------------------------------------------

TFrmReaderSettle::TFrmReaderSettle(QWidget* parent)
    : TFrmReaderDeposit(parent, QStringLiteral("会员结算"), QStringLiteral("退押金:")) {
    setObjectName(QStringLiteral("FrmReaderSettle"));
    // The available deposit takes the next free row under the shared grid, and m_nextRow moves on
    // for any later row.
    EditUseDepo = shownBox(this, "EditUseDepo");
    EditUseDepo->setAlignment(Qt::AlignRight);
    m_grid->addWidget(new QLabel(QStringLiteral("可用押金:"), this), m_nextRow, 0);
    m_grid->addWidget(EditUseDepo, m_nextRow, 1);
    ++m_nextRow;
}

void TFrmReaderSettle::ProposeAmount() {
    RunGuarded([this] {
        // The member's deposit is read fresh rather than taken from AdoqTemp.
        const auto member = shop::MemberDepositOf(conn(), MemberCode.toStdString());
        if (!member) {
            // The failed read is thrown, so the block is left before either box is filled.
            throw shop::DbError(member.error());
        }
        EditUseDepo->setText(MoneyText(member->available));
        // ProposedRefund works out the first amount from the member's deposit, and the operator
        // may change it before saving.
        EditNew->setText(MoneyText(shop::ProposedRefund(*member)));
    });
}

shop::Result<shop::Money> TFrmReaderSettle::Save(const QString& amount) {
    return shop::SettleDeposit(conn(), DMData->session().SysDate, MemberCode.toStdString(),
                               amount.toStdString());
}

bool RunReaderAdd(QWidget* parent, const QString& code) {
    // Both entry points share runFor and differ only in the dialog type.
    return runFor<TFrmReaderAdd>(parent, code);
}

bool RunReaderSettle(QWidget* parent, const QString& code) {
    return runFor<TFrmReaderSettle>(parent, code);
}

} // namespace shop::ui
