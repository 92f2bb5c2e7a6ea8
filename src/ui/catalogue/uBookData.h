#pragma once

#include "catalogue/Books.h"
#include "framework/uBaseCond.h"
#include "framework/uBaseDataEdit.h"
#include "framework/uMDIBaseData.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace shop::ui {

// The disc catalogue: opens on the first discs by code, searches by code, name or shelf index
// number, filters through TFrmBookCond.
class TFrmBookData : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmBookData(QWidget* parent = nullptr);
    void InitForm() override;
    shop::RecordRules& Rules() override { return m_rules; }
    void BtAddClick() override;
    void BtEditClick() override;
    void BtFindClick() override;
    // The quick search over Editcode.
    void SbtFindClick();
    // Sorts the listed rows by the clicked column, without a new query.
    void DBGrid1TitleClick(int column);

    QLabel* Label1;
    QLineEdit* Editcode;
    QToolButton* SbtFind;
    QLineEdit* EditQty; // the count of listed rows

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCount();

    shop::BookRules m_rules;
};

class TFrmBookDataEdit : public TFrmBaseDataEdit {
    Q_OBJECT
public:
    explicit TFrmBookDataEdit(QWidget* parent = nullptr);
    void InitForm() override;
    shop::RecordRules& Rules() override { return m_rules; }
    bool SaveRecord() override;
    void BtSaveAddClick() override;
    void EditCodeEnter();
    void EditCodeExit();
    void SpeedButton1Click(); // main category
    void SpeedButton2Click(); // sub-category
    void SpeedButton3Click(); // issuing company

    QLineEdit* EditCode;
    QLineEdit* EditName;
    QLineEdit* EditSet;
    QLineEdit* EditISBN;
    QLineEdit* EditSCode;
    QComboBox* CmbPosi;
    QLineEdit* EditSort;
    QToolButton* SpeedButton1;
    QLineEdit* EditSorts;
    QToolButton* SpeedButton2;
    QLineEdit* EditActor;
    QLineEdit* DBEdit1; // director
    QLineEdit* EditPublisher;
    QToolButton* SpeedButton3;
    QLineEdit* EditQty;
    QLineEdit* EditPrice;
    QLineEdit* EditAvePrice;
    QLineEdit* DBNumberEditEh2; // rent price
    QPlainTextEdit* DBMemo1;    // synopsis
    QLineEdit* DBEdit6;         // times rented, shown only
    QCheckBox* ChkCopy;

protected:
    shop::Dataset OpenEditData() override;
    void SaveRefused(const shop::Error& error) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls the base does not bind: shelf position, synopsis, times rented.
    void LoadOthers();
    void SetQuantityEditable(bool editable);
    // Each number box holds a number in its range; otherwise its message, and the focus goes there.
    bool CheckNumbers();

    shop::BookRules m_rules;
    QString m_oldCode;
};

// The filter of the disc list.
class TFrmBookCond : public TFrmBaseCond {
    Q_OBJECT
public:
    explicit TFrmBookCond(QWidget* parent = nullptr);
    void InitForm() override;
    void SbtSortClick();
    void SpeedButton1Click(); // issuing company
    void SbtSortsClick();

    QLineEdit* EditCode;
    QLineEdit* EditName;
    QLineEdit* EditScode;
    QLineEdit* EditPublisher;
    QToolButton* SpeedButton1;
    QLineEdit* EditISBN;
    QLineEdit* EditSort;
    QToolButton* SbtSort;
    QLineEdit* EditSorts;
    QToolButton* SbtSorts;
    QComboBox* CmbPosi;
    QLineEdit* EditQty;

protected:
    shop::Result<shop::Condition> BuildCondition() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs the disc dialog; returns the code saved last ("" when none was saved).
QString RunBookEdit(QWidget* parent, int editMode, const QString& keyField = {},
                    const QString& keyValue = {});

} // namespace shop::ui
