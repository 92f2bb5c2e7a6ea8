#include "uBaseCond.h"

#include "uFunction.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shop::ui {

namespace {

bool isEnter(const QKeyEvent* e) {
    return IsEnterKey(e) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isEsc(const QKeyEvent* e) {
    return e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier;
}

} // namespace

TFrmBaseCond::TFrmBaseCond(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("FrmBaseCond"));
    setWindowTitle(QStringLiteral("查询条件"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto* main = new QVBoxLayout(this);
    LbPrompt = new QLabel(QStringLiteral("请输入查询条件(空格为所有):"), this);
    LbPrompt->setObjectName(QStringLiteral("LbPrompt"));
    main->addWidget(LbPrompt);
    Panel1 = MakePanel(this, "Panel1");
    main->addWidget(Panel1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    // Alt+C confirms and Alt+E cancels in every condition dialog; 确定 is drawn as the default
    // button, though Enter only moves on (below).
    BtConfirm = new QPushButton(QStringLiteral("确定(&C)"), this);
    BtConfirm->setObjectName(QStringLiteral("BtConfirm"));
    BtCancel = new QPushButton(QStringLiteral("取消(&E)"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    for (QPushButton* b : {BtConfirm, BtCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    BtConfirm->setDefault(true);
    main->addLayout(buttons);
    connect(BtConfirm, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtConfirmClick(); }); });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<shop::Condition> TFrmBaseCond::Ask() {
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return m_condition;
}

void TFrmBaseCond::BtConfirmClick() {
    shop::Result<shop::Condition> built = BuildCondition();
    if (!built) {
        ShowInfo(QString::fromStdString(built.error().message));
        return;
    }
    m_condition = std::move(*built);
    accept();
}

bool TFrmBaseCond::FormKeyDown(QKeyEvent* event) {
    if (TFrmBase::FormKeyDown(event)) {
        return true;
    }
    if (isEnter(event)) {
        // Enter is Tab here, also on a button: 确定 is never pressed by an Enter meant for a field.
        focusNextChild();
        return true;
    }
    return false;
}

void TFrmBaseCond::showEvent(QShowEvent* event) {
    // Descendants build their fields before the dialog is shown; each showing looks again.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->window() == this) {
            w->installEventFilter(this);
        }
    }
    TFrmBase::showEvent(event);
}

bool TFrmBaseCond::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Popups (a drop-down's list, a calendar) are windows of their own and keep their keys.
        if (widget && widget->window() == this && (isEnter(key) || isEsc(key)) && FormKeyDown(key)) {
            return true;
        }
    }
    return TFrmBase::eventFilter(watched, event);
}

} // namespace shop::ui
