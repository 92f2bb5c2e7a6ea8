/*
 * Runs the dialog that adds one disc category to one of two vocabulary tables, the table being
 * chosen by SetTable. SetTable rebuilds the rules object and the window title from that table. The
 * rules object drives Rules, OpenEditData and the code checks, so SetTable must run before the
 * dialog is shown; the constructor calls it with Type so m_rules is never null. RunBookTypeAdd
 * opens the dialog in add mode and returns the code saved last.
 */
#include "uBookTypeDataEdit.h"

#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shop::ui {

namespace {

// The category tables this dialog adds to; anything else is the main categories.
const shop::VocabularyTable& categoryTable(const QString& table) {
    // The match ignores case; any other string, the empty one included, falls through to Type.
    if (table.compare(QStringLiteral("Types"), Qt::CaseInsensitive) == 0) {
        return *shop::FindVocabularyTable("Types");
    }
    return *shop::FindVocabularyTable("Type");
}

} // namespace

TFrmBookTypeDataEdit::TFrmBookTypeDataEdit(QWidget* parent) : TFrmBaseDataEdit(parent) {
    setObjectName(QStringLiteral("FrmBookTypeDataEdit"));
    auto* grid = new QGridLayout(Panel1);
    grid->setHorizontalSpacing(10);
    EditCode = new QLineEdit(Panel1);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditCode->setMinimumWidth(220);
    grid->addWidget(new QLabel(QStringLiteral("类别名称:"), Panel1), 0, 0);
    grid->addWidget(EditCode, 0, 1);
    Bind(EditCode, QStringLiteral("Code"), BindKind::Text);
    EditCode->installEventFilter(this);
    SetTable(QStringLiteral("Type"));
}

void TFrmBookTypeDataEdit::SetTable(const QString& table) {
    const shop::VocabularyTable& vocabulary = categoryTable(table);
    // The dialog's own word for either kind of category.
    m_rules = std::make_unique<shop::VocabularyRules>(vocabulary, "类别");
    setWindowTitle(QString::fromUtf8(vocabulary.noun.data(), qsizetype(vocabulary.noun.size())));
}

QString TFrmBookTypeDataEdit::Table() const {
    return QString::fromUtf8(m_rules->Vocabulary().table.data(),
                             qsizetype(m_rules->Vocabulary().table.size()));
}

shop::Dataset TFrmBookTypeDataEdit::OpenEditData() {
    return shop::OpenVocabulary(DMData->ADOConnection1(), m_rules->Vocabulary());
}

void TFrmBookTypeDataEdit::InitForm() {
    TFrmBaseDataEdit::InitForm();
    if (!AdoqEdit.isOpen()) {
        return;
    }
    // The code can be typed only in add mode; in any other mode it is shown but fixed.
    EditCode->setReadOnly(EditMode != 1);
    EditCode->setFocus();
}

bool TFrmBookTypeDataEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditCode && LeftByOperator(event)) {
        EditCodeExit();
    }
    return TFrmBaseDataEdit::eventFilter(watched, event);
}

void TFrmBookTypeDataEdit::EditCodeExit() {
    if (EditMode != 1 || EditCode->text().trimmed().isEmpty()) {
        return;
    }
    RunGuarded([this] {
        const shop::RuleCheck check =
            m_rules->CheckNewCode(DMData->ADOConnection1(), EditCode->text().toStdString());
        if (!check) {
            ShowInfo(QString::fromStdString(check.error().message));
            // Only the taken-code message clears the box; other refusals leave the text there to
            // be corrected.
            if (check.error().message == m_rules->TakenMessage()) {
                EditCode->clear();
            }
        }
    });
}

void TFrmBookTypeDataEdit::SaveRefused(const shop::Error& error) {
    // The box is the only thing a category is refused for: the operator types another there.
    if (error.message == m_rules->TakenMessage()) {
        EditCode->clear();
    }
    EditCode->setFocus();
}

bool TFrmBookTypeDataEdit::SaveRecord() {
    if (!TFrmBaseDataEdit::SaveRecord()) {
        return false;
    }
    // Kept for RunBookTypeAdd; each later save in the same dialog overwrites it.
    SavedCode = QString::fromStdString(AdoqEdit.field("Code").asText());
    return true;
}

void TFrmBookTypeDataEdit::BtSaveAddClick() {
    if (!SaveRecord()) {
        return;
    }
    AppendNew();
    // The box is made editable again for the next category, after AppendNew has started a new
    // record.
    EditCode->setReadOnly(false);
    EditCode->setFocus();
}

QString RunBookTypeAdd(QWidget* parent, const QString& table) {
    TFrmBookTypeDataEdit dialog(parent);
    dialog.SetTable(table);
    dialog.EditMode = 1;
    dialog.exec();
    return dialog.SavedCode;
}

} // namespace shop::ui
