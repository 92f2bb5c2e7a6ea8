/*
 * The dialog in which the logged-in operator changes their own password, with three masked boxes
 * for the old, the new and the repeated password above a button row. BtSaveClick passes the three
 * texts and the session's operator code to shop::ChangeOwnPassword. Success closes the dialog as
 * accepted. A failure that is not a refusal is shown as an error, and a refusal is shown as a
 * message with the focus sent back to the box to retype. Enter goes through FormKeyDown before the
 * base form sees it.
 */
#include "uChangePassword.h"

#include "admin/Operators.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "uAdminDialogs.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shop::ui {

TFrmChangePassword::TFrmChangePassword(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("FrmChangePassword"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Builds one labelled masked row per call; rows 0 to 2 hold the boxes, so the buttons go on
    // row 3.
    auto box = [&](const char* name, const QString& label, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(180);
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    EditOld = box("EditOld", QStringLiteral("旧密码:"), 0);
    EditNew = box("EditNew", QStringLiteral("新密码:"), 1);
    EditNew1 = box("EditNew1", QStringLiteral("确认密码:"), 2);
    grid->addLayout(MakeButtonRow(this, {{&BtSave, "BtSave", QStringLiteral("确定")},
                                         {&BtClose, "BtClose", QStringLiteral("取消")}}),
                    3, 0, 1, 2);
    // Tab runs down the rows and ends at the two buttons.
    setTabOrder(EditOld, EditNew);
    setTabOrder(EditNew, EditNew1);
    setTabOrder(EditNew1, BtSave);
    setTabOrder(BtSave, BtClose);
    connect(BtSave, &QPushButton::clicked, this, [this] { BtSaveClick(); });
    connect(BtClose, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmChangePassword::InitForm() {
    TFrmBase::InitForm();
    setWindowTitle(QStringLiteral("更改口令"));
    EditOld->setFocus();
}

void TFrmChangePassword::BtSaveClick() {
    shop::Result<void> changed;
    // When the call throws, RunGuarded returns false and the dialog stays open with nothing more
    // done.
    if (!RunGuarded([&] {
            changed = shop::ChangeOwnPassword(DMData->ADOConnection1(), DMData->session().SysUserCode,
                                              EditOld->text().toStdString(), EditNew->text().toStdString(),
                                              EditNew1->text().toStdString());
        })) {
        return;
    }
    if (changed) {
        accept();
        return;
    }
    // Only refusals get the retry handling below; other errors are shown through display() and
    // leave the focus alone.
    if (!changed.error().isRefusal()) {
        ShowError(QString::fromStdString(changed.error().display()));
        return;
    }
    ShowMessage(QString::fromStdString(changed.error().message));
    // Example: new and repeated passwords that differ send the focus to EditNew; any other refusal
    // sends it to EditOld, with the text selected so typing replaces it.
    QLineEdit* again = changed.error().message == shop::NewPasswordsDiffer ? EditNew : EditOld;
    again->setFocus();
    again->selectAll();
}

// Enter is handled first; other keys fall through to the base form.
bool TFrmChangePassword::FormKeyDown(QKeyEvent* event) {
    return EnterPressesOrMovesOn(this, event) || TFrmBase::FormKeyDown(event);
}

void ShowChangePassword(QWidget* parent) {
    TFrmChangePassword dialog(parent);
    dialog.exec();
}

} // namespace shop::ui
