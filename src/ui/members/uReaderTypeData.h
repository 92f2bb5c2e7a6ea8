#pragma once

#include "framework/uBaseDataEdit.h"
#include "framework/uMDIBaseData.h"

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
    bool CanDelete() override;
    GridColumn::Kind ColumnKind(const QString& field) const override;
    void BtAddClick() override;
    void BtEditClick() override;
};

class TFrmReaderTypeDataEdit : public TFrmBaseDataEdit {
    Q_OBJECT
public:
    explicit TFrmReaderTypeDataEdit(QWidget* parent = nullptr);
    void InitForm() override;
    bool Validate() override;
    bool SaveRecord() override;
    void BtSaveAddClick() override;
    void EditCodeExit();

    QLineEdit* EditCode;
    QLineEdit* EditName;
    QLineEdit* DBNumberEditEh1;
    QCheckBox* Chklimit;
    QLineEdit* DBNumberEditEh2;

protected:
    shop::Dataset OpenEditData() override;
    QString BaseTable() const override { return QStringLiteral("ReaderType"); }
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs the level dialog; returns the code saved last ("" when none was saved).
QString RunReaderTypeEdit(QWidget* parent, int editMode, const QString& keyField = {}, const QString& keyValue = {});

} // namespace shop::ui
