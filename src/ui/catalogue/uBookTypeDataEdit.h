#pragma once

#include "catalogue/Vocabulary.h"
#include "framework/uBaseDataEdit.h"

#include <memory>

class QLineEdit;

namespace shop::ui {

// Adds one disc category: a main category (table Type) unless the opener names the
// sub-categories (Types) before showing it.
class TFrmBookTypeDataEdit : public TFrmBaseDataEdit {
    Q_OBJECT
public:
    explicit TFrmBookTypeDataEdit(QWidget* parent = nullptr);

    // "Type" or "Types"; set before the dialog is shown.
    void SetTable(const QString& table);
    QString Table() const;

    void InitForm() override;
    shop::RecordRules& Rules() override { return *m_rules; }
    bool SaveRecord() override;
    void BtSaveAddClick() override;
    void EditCodeExit();

    QLineEdit* EditCode;

protected:
    shop::Dataset OpenEditData() override;
    void SaveRefused(const shop::Error& error) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<shop::VocabularyRules> m_rules;
};

// Runs the category dialog in add mode over `table` ("Type" or "Types"); returns the code saved
// last ("" when none was saved).
QString RunBookTypeAdd(QWidget* parent, const QString& table);

} // namespace shop::ui
