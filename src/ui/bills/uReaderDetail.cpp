/*
 * Shows a member's contact details read-only in a fixed-width dialog, with a button that opens a
 * mailto link to the member's address. ShowReaderDetail must load the contact record into
 * ADOQuery1 before the dialog runs. It fills the phone box itself, while InitForm copies the other
 * fields from the same record.
 */
#include "uReaderDetail.h"

#include "catalogue/Lookups.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace shop::ui {

namespace {

// Gives an empty text for a closed or empty record or a missing field, so the box stays blank
// instead of failing.
QString fieldText(const shop::Dataset& row, const char* field) {
    if (!row.isOpen() || row.isEmpty() || !row.hasField(field)) {
        return {};
    }
    return QString::fromStdString(row.field(field).asText());
}

QLineEdit* readOnlyLine(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// The height is the line count times the font's line spacing plus 12 pixels; three lines at 15
// pixels each give 57. Tab moves the focus on rather than typing a tab.
QPlainTextEdit* readOnlyMemo(QWidget* parent, const char* name, int lines) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setTabChangesFocus(true);
    m->setFixedHeight(m->fontMetrics().lineSpacing() * lines + 12);
    return m;
}

} // namespace

TFrmReaderDetail::TFrmReaderDetail(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("FrmReaderDetail"));
    setWindowTitle(QStringLiteral("会员信息"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    EditCode = readOnlyLine(this, "EditCode");
    EditName = readOnlyLine(this, "EditName");
    MemoAddr = readOnlyMemo(this, "MemoAddr", 3);
    EditEmail = readOnlyLine(this, "EditEmail");
    MemoTel = readOnlyMemo(this, "MemoTel", 3);
    int line = 0;
    // Each label is the buddy of its box and is aligned right and top, so it lines up with the
    // first line of a memo; `line` counts the rows.
    const auto addRow = [&](const QString& label, QWidget* box) {
        auto* l = new QLabel(label, this);
        l->setBuddy(box);
        grid->addWidget(l, line, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(box, line, 1);
        ++line;
    };
    addRow(QStringLiteral("会员编号:"), EditCode);
    addRow(QStringLiteral("会员名称:"), EditName);
    addRow(QStringLiteral("地址:"), MemoAddr);
    addRow(QStringLiteral("E_Mail:"), EditEmail);
    addRow(QStringLiteral("电话:"), MemoTel);
    main->addLayout(grid);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BtMail = new QPushButton(QStringLiteral("发信"), this);
    BtMail->setObjectName(QStringLiteral("BtMail"));
    BtClose = new QPushButton(QStringLiteral("关闭"), this);
    BtClose->setObjectName(QStringLiteral("BtClose"));
    // Auto-default is off so that Enter in the dialog presses neither button.
    for (QPushButton* b : {BtMail, BtClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    // The width is fixed; the height comes from the layout.
    setFixedWidth(380);

    connect(BtMail, &QPushButton::clicked, this, [this] { BtMailClick(); });
    connect(BtClose, &QPushButton::clicked, this, [this] { CloseWindow(); });
}

void TFrmReaderDetail::InitForm() {
    TFrmBase::InitForm();
    EditCode->setText(fieldText(ADOQuery1, "Code"));
    EditName->setText(fieldText(ADOQuery1, "Name"));
    MemoAddr->setPlainText(fieldText(ADOQuery1, "Addr"));
    EditEmail->setText(fieldText(ADOQuery1, "E_mail"));
    BtClose->setFocus();
}

void TFrmReaderDetail::BtMailClick() {
    // The address is trimmed first; an empty address still opens a bare "mailto:" link with no
    // recipient.
    OpenUrl(QUrl(QStringLiteral("mailto:") + EditEmail->text().trimmed()));
}

void ShowReaderDetail(QWidget* parent, const QString& code) {
    TFrmReaderDetail dialog(parent);
    // When the contact cannot be opened, RunGuarded answers false and the dialog is never shown.
    if (!RunGuarded([&] {
            dialog.ADOQuery1 = shop::OpenReaderContact(DMData->ADOConnection1(), code.toStdString());
        })) {
        return;
    }
    // The phone box gets the day, night and mobile numbers, one labelled line each; a missing
    // number leaves its label with nothing after it.
    dialog.MemoTel->setPlainText(QStringLiteral("电话(日):%1\n电话(夜):%2\n手机:%3")
                                     .arg(fieldText(dialog.ADOQuery1, "TelDay"),
                                          fieldText(dialog.ADOQuery1, "TelNight"),
                                          fieldText(dialog.ADOQuery1, "HandTel")));
    // Runs modally; the dialog lives on the stack, so it is destroyed when this function returns.
    dialog.exec();
}

} // namespace shop::ui
