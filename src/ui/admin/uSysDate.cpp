/*
 * Asks the operator to confirm the business date and stores it in the session. The constructor
 * builds a date picker and one confirm button. InitForm seeds the picker with today's date. done
 * copies the picked date into Session::SysDate before the base class closes the dialog.
 * ShowSysDate runs a dialog on the stack modally, so the session it holds by reference must
 * outlive that call.
 */
#include "uSysDate.h"

#include "framework/uAdapters.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shop::ui {

TFrmSysDate::TFrmSysDate(shop::Session& session, QWidget* parent) : TFrmBase(parent), m_session(session) {
    setObjectName(QStringLiteral("FrmSysDate"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 16);
    layout->setSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("请确认业务日期："), this));
    DTPDate = new QDateEdit(this);
    DTPDate->setObjectName(QStringLiteral("DTPDate"));
    DTPDate->setCalendarPopup(true);
    DTPDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPDate->setMinimumWidth(200);
    layout->addWidget(DTPDate);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("确认"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Without auto-default, focusing the button does not make it the dialog's default, so Enter
    // reaches FormKeyDown rather than pressing the button at once.
    BitBtn1->setAutoDefault(false);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmSysDate::InitForm() {
    TFrmBase::InitForm();
    setWindowTitle(QStringLiteral("业务日期"));
    // The picker starts at the computer's current date, not at any SysDate the session already
    // holds.
    DTPDate->setDate(QDate::currentDate());
    DTPDate->setFocus();
}

void TFrmSysDate::done(int result) {
    // This runs before the base done, while the picker still holds its value, for both accept and
    // reject.
    m_session.SysDate = FromQDate(DTPDate->date());
    TFrmBase::done(result);
}

bool TFrmSysDate::FormKeyDown(QKeyEvent* event) {
    if (IsEnterKey(event)) {
        // The first Enter only moves focus to the button and the second presses it. Returning true
        // marks the key as handled.
        if (focusWidget() == BitBtn1) {
            BitBtn1->click();
        } else {
            BitBtn1->setFocus();
        }
        return true;
    }
    return TFrmBase::FormKeyDown(event);
}

void ShowSysDate(shop::Session& session, QWidget* parent) {
    TFrmSysDate dialog(session, parent);
    // exec blocks until the dialog closes; by then done has written SysDate.
    dialog.exec();
}

} // namespace shop::ui
