/*
 * Runs the dialog that adds or changes one row. InitForm opens the edit cursor through
 * OpenEditData and either appends a row or locates the keyed one, then LoadControls copies the
 * bound fields into their controls. A save runs StoreControls (controls back into the row), then
 * Validate, then the core save under Rules(). Save-and-add then starts a fresh row, and
 * save-and-exit accepts. The bindings list, filled by descendants through Bind, is the one map
 * between controls and fields that both directions walk; it must be filled before InitForm for the
 * first load to show it.
 */
#include "uBaseDataEdit.h"

#include "data/Records.h"
#include "uDMData.h"
#include "uFunction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace shop::ui {

TFrmBaseDataEdit::TFrmBaseDataEdit(QWidget* parent) : TFrmBase(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* main = new QVBoxLayout(this);
    Panel1 = MakePanel(this, "Panel1");
    main->addWidget(Panel1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BtSaveAdd = new QPushButton(QStringLiteral("保存增加(&A)"), this);
    BtSaveAdd->setObjectName(QStringLiteral("BtSaveAdd"));
    BtSaveAdd->setToolTip(QStringLiteral("保存操作并新增一条记录"));
    BtSaveExit = new QPushButton(QStringLiteral("保存退出(&S)"), this);
    BtSaveExit->setObjectName(QStringLiteral("BtSaveExit"));
    BtSaveExit->setToolTip(QStringLiteral("保存操作并退出"));
    BtCancelExit = new QPushButton(QStringLiteral("取消退出(&E)"), this);
    BtCancelExit->setObjectName(QStringLiteral("BtCancelExit"));
    BtCancelExit->setToolTip(QStringLiteral("取消操作并退出"));
    for (QPushButton* b : {BtSaveAdd, BtSaveExit, BtCancelExit}) {
        // No button is auto-default and none is default, so Enter never presses one by itself;
        // FormKeyDown decides what Enter does.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(BtSaveAdd, &QPushButton::clicked, this, [this] { BtSaveAddClick(); });
    connect(BtSaveExit, &QPushButton::clicked, this, [this] { BtSaveExitClick(); });
    // Cancel only rejects: nothing in AdoqEdit is saved, whatever the controls hold.
    connect(BtCancelExit, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmBaseDataEdit::InitForm() {
    TFrmBase::InitForm();
    bool ok = false;
    // ok turns true only after the append or a successful locate; a locate that finds no row, or a
    // step that does not complete, leaves it false.
    RunGuarded([&] {
        AdoqEdit = OpenEditData();
        // Any mode but 1 is taken as an edit of the row whose KeyField holds KeyValue.
        if (EditMode == 1) {
            AdoqEdit.append();
            ok = true;
        } else if (AdoqEdit.locate(KeyField.toStdString(), KeyValue.toStdString())) {
            AdoqEdit.edit();
            ok = true;
        }
    });
    if (!ok) {
        // Never edit some other row in place of one that has gone meanwhile.
        if (EditMode != 1) {
            ShowInfo(QStringLiteral("要修改的记录已不存在，请刷新后重试！"));
        }
        // The reject is posted to the next turn of the event loop rather than made inside
        // InitForm, and LoadControls is skipped.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    LoadControls();
}

void TFrmBaseDataEdit::Bind(QWidget* control, const QString& field, BindKind kind) {
    m_bindings.push_back({control, field, kind});
}

void TFrmBaseDataEdit::LoadControls() {
    if (!AdoqEdit.isOpen()) {
        return;
    }
    // Each binding's control must be of the class its kind casts to: a QLineEdit for Text, Integer
    // and Decimal, a QCheckBox for Check.
    for (const Binding& b : m_bindings) {
        const shop::Field f = AdoqEdit.field(b.field.toStdString());
        switch (b.kind) {
        case BindKind::Text:
            static_cast<QLineEdit*>(b.control)->setText(QString::fromStdString(f.asText()));
            break;
        case BindKind::Integer:
            // A null integer shows as an empty box, not as 0.
            static_cast<QLineEdit*>(b.control)->setText(f.isNull() ? QString() : QString::number(f.asInt()));
            break;
        case BindKind::Decimal: {
            QString text;
            if (!f.isNull()) {
                // Up to four decimals, without trailing zeros.
                text = QString::fromStdString(f.asMoney().toTrimmedString());
            }
            static_cast<QLineEdit*>(b.control)->setText(text);
            break;
        }
        case BindKind::Check:
            static_cast<QCheckBox*>(b.control)->setChecked(f.asBool());
            break;
        }
    }
}

bool TFrmBaseDataEdit::StoreControls() {
    // Fields are written in binding order and the loop stops at the first bad box, so the fields
    // before it already hold the new text.
    for (const Binding& b : m_bindings) {
        const std::string field = b.field.toStdString();
        switch (b.kind) {
        case BindKind::Text:
            AdoqEdit.setField(field, static_cast<QLineEdit*>(b.control)->text().trimmed().toStdString());
            break;
        case BindKind::Integer: {
            auto* box = static_cast<QLineEdit*>(b.control);
            const QString text = box->text().trimmed();
            bool ok = true;
            // An empty box stores 0 and " 12 " stores 12 after trimming; "12a" or "1.5" fails
            // toLongLong and the save is refused.
            const qlonglong n = text.isEmpty() ? 0 : text.toLongLong(&ok);
            if (!ok) {
                ShowInfo(QStringLiteral("请输入整数！"));
                box->setFocus();
                box->selectAll();
                return false;
            }
            AdoqEdit.setField(field, static_cast<long long>(n));
            break;
        }
        case BindKind::Decimal: {
            auto* box = static_cast<QLineEdit*>(b.control);
            const QString text = box->text().trimmed();
            // An empty box stores a default-constructed Money; any other text must pass
            // Money::parse.
            const auto m = text.isEmpty() ? std::optional<shop::Money>(shop::Money())
                                          : shop::Money::parse(text.toStdString());
            if (!m) {
                ShowInfo(QStringLiteral("请输入正确的数字（最多四位小数）！"));
                box->setFocus();
                box->selectAll();
                return false;
            }
            AdoqEdit.setField(field, *m);
            break;
        }
        case BindKind::Check:
            AdoqEdit.setField(field, static_cast<QCheckBox*>(b.control)->isChecked());
            break;
        }
    }
    return true;
}

bool TFrmBaseDataEdit::SaveRecord() {
    // The controls go into the row first, so Validate and the core save both see what was typed.
    if (!AdoqEdit.isOpen() || !StoreControls()) {
        return false;
    }
    if (!Validate()) {
        return false;
    }
    // The core save checks the table's rules and may refuse; then the message is shown before
    // SaveRefused lets the descendant place the focus.
    const auto saved = shop::SaveRecord(DMData->ADOConnection1(), Rules(), AdoqEdit);
    if (!saved) {
        ShowInfo(QString::fromStdString(saved.error().message));
        SaveRefused(saved.error());
        return false;
    }
    return true;
}

void TFrmBaseDataEdit::AppendNew() {
    // EditMode becomes 1 so the next save is an add, even when the dialog opened as an edit.
    EditMode = 1;
    AdoqEdit.append();
    LoadControls();
}

bool TFrmBaseDataEdit::LeftForAnotherField(const QEvent* focusOut) const {
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(focusOut)->reason();
    QWidget* next = QApplication::focusWidget();
    const bool toButton = next == BtCancelExit || next == BtSaveExit || next == BtSaveAdd;
    // Example: tabbing to the next box gives true; a click on 保存退出, or the window losing
    // activation, gives false.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !toButton;
}

void TFrmBaseDataEdit::BtSaveAddClick() {
    if (SaveRecord()) {
        AppendNew();
    }
}

void TFrmBaseDataEdit::BtSaveExitClick() {
    if (SaveRecord()) {
        accept();
    }
}

bool TFrmBaseDataEdit::FormKeyDown(QKeyEvent* event) {
    if (TFrmBase::FormKeyDown(event)) {
        return true;
    }
    // The base handler has first say. Enter on a focused push button clicks it; on a check box, a
    // line edit or anything else it moves on through EnterAsTab.
    if (IsEnterKey(event)) {
        QWidget* focus = focusWidget();
        if (auto* button = qobject_cast<QAbstractButton*>(focus);
            button && !qobject_cast<QCheckBox*>(focus)) {
            button->click();
        } else {
            EnterAsTab(this);
        }
        return true;
    }
    return false;
}

} // namespace shop::ui
