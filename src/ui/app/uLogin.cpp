/*
 * Runs the operator login. It fills a combo box with operator codes, shows the name of the chosen
 * code and checks the password with shop::CheckLogin. An accepted code is kept in a file-level
 * variable that LoginCode and ShowLogin return. Each database call goes through RunGuarded, and a
 * failed call leaves the dialog open. The stored code lives across dialogs: only a successful
 * login replaces it and only Cancel clears it.
 */
#include "uLogin.h"

#include "admin/Operators.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shop::ui {

namespace {
// One value shared by every login dialog; an empty string means nobody is logged in.
QString g_loginCode;
}

QString LoginCode() {
    return g_loginCode;
}

TFrmLogin::TFrmLogin(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("用户登陆"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    CmbId = new QComboBox(this);
    CmbId->setObjectName(QStringLiteral("CmbId"));
    // The combo box is not editable, so only a code read from the database can be chosen.
    CmbId->setEditable(false);
    CmbId->setMinimumWidth(180);
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("用户编号："), this), 0, 0);
    grid->addWidget(CmbId, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("用户名称："), this), 1, 0);
    grid->addWidget(EditName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("用户密码:"), this), 2, 0);
    grid->addWidget(EditPassword, 2, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        // Neither button becomes the default, so Enter is left to FormKeyDown.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(CmbId, EditName);
    setTabOrder(EditName, EditPassword);
    setTabOrder(EditPassword, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(CmbId, &QComboBox::currentIndexChanged, this, [this] { CmbIdChange(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TFrmLogin::InitForm() {
    TFrmBase::InitForm();
    RunGuarded([this] {
        // Signals are off while the list is rebuilt, so clearing, adding items and deselecting do
        // not trigger CmbIdChange and a name lookup per item.
        CmbId->blockSignals(true);
        CmbId->clear();
        for (const std::string& code : shop::OperatorCodes(DMData->ADOConnection1())) {
            CmbId->addItem(QString::fromStdString(code));
        }
        CmbId->setCurrentIndex(-1); // nobody is preselected
        CmbId->blockSignals(false);
    });
    CmbId->setFocus();
}

void TFrmLogin::CmbIdChange() {
    // An index of -1 means nothing is chosen, for example right after InitForm.
    if (CmbId->currentIndex() < 0) {
        return;
    }
    RunGuarded([this] {
        // When the code has no name, the field keeps whatever it showed before.
        if (auto name = shop::OperatorName(DMData->ADOConnection1(), CmbId->currentText().toStdString())) {
            EditName->setText(QString::fromStdString(*name));
        }
    });
}

void TFrmLogin::BitBtn1Click() {
    // OK does nothing until a code is chosen.
    if (CmbId->currentIndex() < 0 || CmbId->currentText().isEmpty()) {
        return;
    }
    std::optional<std::string> code;
    // A false result from RunGuarded means the call failed. The wrong-password message is then
    // skipped, as the check never ran.
    if (!RunGuarded([&] {
            code = shop::CheckLogin(DMData->ADOConnection1(), CmbId->currentText().toStdString(),
                                    EditPassword->text().toStdString());
        })) {
        return;
    }
    // An empty optional means the code and password did not match.
    if (code) {
        g_loginCode = QString::fromStdString(*code);
        accept();
        return;
    }
    ShowMessage(QStringLiteral("输入错误，请重新输入!"));
    // The password is selected so that typing again replaces it.
    EditPassword->setFocus();
    EditPassword->selectAll();
}

void TFrmLogin::BitBtn2Click() {
    g_loginCode.clear();
    reject();
}

bool TFrmLogin::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc goes through Cancel, so the stored code is cleared too.
        BitBtn2->click();
        return true;
    }
    if (IsEnterKey(event)) {
        QWidget* focus = focusWidget();
        if (focus == EditPassword) {
            BitBtn1->setFocus(); // a second Enter presses it
        } else if (focus == BitBtn1 || focus == BitBtn2) {
            static_cast<QPushButton*>(focus)->click();
        } else {
            // In the other fields, Enter advances along the tab order set in the constructor.
            EnterAsTab(this);
        }
        return true;
    }
    // Returning false leaves other keys unhandled here; the base FormKeyDown is not called.
    return false;
}

QString ShowLogin(QWidget* parent) {
    // A fresh dialog, owned by the unique_ptr and freed when the other overload returns.
    return ShowLogin(std::make_unique<TFrmLogin>(parent));
}

QString ShowLogin(std::unique_ptr<TFrmLogin> dialog) {
    dialog->exec(); // its list is read here, when it shows (InitForm)
    // A dialog closed with neither button returns whatever code was stored before it opened.
    return g_loginCode;
}

} // namespace shop::ui
