/*
 * Declares the member-level list window, its add and edit dialog, and the function that runs the
 * dialog. Each window owns its own ReaderTypeRules and hands it to the framework through Rules().
 * The dialog's controls are public members, created in its constructor on Panel1.
 */
#pragma once

#include "framework/uBaseDataEdit.h"
#include "framework/uMDIBaseData.h"
#include "members/ReaderTypes.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace shop::ui {

// The member levels: name, upgrade threshold, rent discount and rental period.
class TFrmReaderTypeData : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmReaderTypeData(QWidget* parent = nullptr);
    void InitForm() override;
    shop::RecordRules& Rules() override { return m_rules; }
    GridColumn::Kind ColumnKind(const QString& field) const override;
    void BtAddClick() override;
    void BtEditClick() override;

private:
    // Returned by reference from Rules(), so it lives exactly as long as the window.
    shop::ReaderTypeRules m_rules;
};

// The add and edit dialog of one level: EditMode 1 adds a level, and any other value edits one
// whose name is fixed.
class TFrmReaderTypeDataEdit : public TFrmBaseDataEdit {
    Q_OBJECT
public:
    explicit TFrmReaderTypeDataEdit(QWidget* parent = nullptr);
    void InitForm() override;
    shop::RecordRules& Rules() override { return m_rules; }
    bool SaveRecord() override;
    void BtSaveAddClick() override;
    // Runs the new-name check; eventFilter calls it when the operator leaves EditCode.
    void EditCodeExit();

    // The name box, bound to Code; read-only unless a new level is being added.
    QLineEdit* EditCode;
    QLineEdit* EditName;
    QLineEdit* DBNumberEditEh1;
    QCheckBox* Chklimit;
    QLineEdit* DBNumberEditEh2;

protected:
    shop::Dataset OpenEditData() override;
    void SaveRefused(const shop::Error& error) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    shop::ReaderTypeRules m_rules;
};

// Runs the level dialog; returns the code saved last ("" when none was saved).
QString RunReaderTypeEdit(QWidget* parent, int editMode, const QString& keyField = {},
                          const QString& keyValue = {});

} // namespace shop::ui
