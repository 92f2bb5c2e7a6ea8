/*
 * Clears stored data in one of three scopes (everything, business data only, or up to a chosen
 * date) through one shop::ClearData call, with a progress bar. InitForm selects the date-bounded
 * scope and fills the date from DefaultClearDate of the session's business date. BitBtn1Click maps
 * the radio buttons to a ClearScope, locks the dialog and runs the clearing while a callback moves
 * the bar. It then reports the result: success closes the dialog, failure leaves it open for
 * another try.
 */
#include "uClearData.h"

#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "maintenance/Maintenance.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace shop::ui {

TFrmClearData::TFrmClearData(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("FrmClearData"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(10);
    auto* note = new QLabel(QStringLiteral("注意：  清理数据前请先备份数据。"), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    layout->addWidget(note);
    // Each radio button is added to the layout in call order. Sharing one parent makes them
    // mutually exclusive.
    auto radio = [this, layout](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, this);
        r->setObjectName(QString::fromLatin1(name));
        layout->addWidget(r);
        return r;
    };
    Radio1 = radio("Radio1", QStringLiteral("清理全部数据资料(包括基础资料和借还数据)"));
    Radio2 = radio("Radio2", QStringLiteral("清理全部业务数据(仅借还数据)"));
    Radio3 = radio("Radio3", QStringLiteral("清理到指定日期的进货、销售、还碟数据"));
    auto* dateRow = new QHBoxLayout();
    dateRow->addSpacing(24);
    dateRow->addWidget(new QLabel(QStringLiteral("到日期："), this));
    DateTo = new QDateEdit(this);
    DateTo->setObjectName(QStringLiteral("DateTo"));
    DateTo->setCalendarPopup(true);
    DateTo->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTo->setMinimumWidth(130);
    dateRow->addWidget(DateTo);
    dateRow->addStretch();
    layout->addLayout(dateRow);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 100 matches the percent values that the ClearData callback passes in.
    ProgressBar1->setRange(0, 100);
    // Kept in the layout while hidden, so the dialog does not change size when work starts.
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmClearData::InitForm() {
    TFrmBase::InitForm();
    setWindowTitle(QStringLiteral("清理数据"));
    // The date-bounded scope is the preselected choice.
    Radio3->setChecked(true);
    // The proposed date is derived by DefaultClearDate from the session's business date, not from
    // the computer's clock.
    DateTo->setDate(ToQDate(shop::DefaultClearDate(DMData->session().SysDate)));
    ProgressBar1->hide();
    Radio3->setFocus();
}

void TFrmClearData::BitBtn1Click() {
    // Radio3 is the fallback: when neither of the first two is checked, the scope is UpToDate. The
    // date is passed whatever the scope.
    const shop::ClearScope scope = Radio1->isChecked()   ? shop::ClearScope::Everything
                                   : Radio2->isChecked() ? shop::ClearScope::BusinessOnly
                                                         : shop::ClearScope::UpToDate;
    setCursor(Qt::WaitCursor);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    setEnabled(false); // no second click while the clearing runs and the window is painted
    const auto result =
        shop::ClearData(DMData->ADOConnection1(), scope, FromQDate(DateTo->date()), [this](int percent) {
            ProgressBar1->setValue(percent);
            // Pending paint events are handled so the bar moves. User input is excluded, so keys
            // and clicks are not handled during the clearing, and the dialog is disabled as well.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    // The dialog is unlocked before any message appears, so it is usable again after a failure.
    setEnabled(true);
    unsetCursor();
    if (result) {
        ShowInfo(QStringLiteral("清理成功!"));
        accept();
        return;
    }
    ShowInfo(QStringLiteral("清理不成功!"));
    // On failure the bar is hidden and the dialog stays open with its choices intact.
    ProgressBar1->hide();
}

void ShowClearData(QWidget* parent) {
    TFrmClearData dialog(parent);
    dialog.exec();
}

} // namespace shop::ui
