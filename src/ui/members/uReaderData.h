#pragma once

#include "framework/uBaseCond.h"
#include "framework/uBaseDataEdit.h"
#include "framework/uMDIBaseData.h"
#include "members/Readers.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

namespace shop::ui {

// The members: opens on the first members by code, searches by code or name, filters through
// TFrmReaderCond; 续费 and 结算 move the current member's deposit.
class TFrmReaderData : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmReaderData(QWidget* parent = nullptr);
    void InitForm() override;
    shop::RecordRules& Rules() override { return m_rules; }
    void BtAddClick() override;
    void BtEditClick() override;
    void BtFindClick() override;
    // The quick search over Editcode.
    void SbtFindClick();
    void BtResumeClick(); // 续费
    void BtSettleClick(); // 结算

    QLabel* Label1;
    QLineEdit* Editcode;
    QToolButton* SbtFind;
    QToolButton* BtResume;
    QToolButton* BtSettle;
    QLineEdit* EditQty; // the count of listed rows

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCount();
    // Runs a deposit dialog for the current member, then lists him again with his new balance.
    void ForCurrentMember(const std::function<void(const QString& code)>& run);

    shop::ReaderRules m_rules;
};

class TFrmReaderDataEdit : public TFrmBaseDataEdit {
    Q_OBJECT
public:
    explicit TFrmReaderDataEdit(QWidget* parent = nullptr);
    void InitForm() override;
    shop::RecordRules& Rules() override { return m_rules; }
    bool SaveRecord() override;
    void BtSaveAddClick() override;
    void EditCodeEnter();
    void EditCodeExit();
    void EditSortExit();
    void SpeedButton1Click(); // the level picker

    QLineEdit* EditCode;
    QLineEdit* EditName;
    QLineEdit* DBEdit8; // identity card
    QLineEdit* EditTelday;
    QLineEdit* DBEdit1; // night telephone
    QLineEdit* DBEdit4; // mobile
    QComboBox* EditSax;
    QLineEdit* EditSort;
    QToolButton* SpeedButton1;
    QLineEdit* DBEdit9;           // year and month of birth
    QDateEdit* DBDateTimeEditEh1; // registration date
    QLineEdit* EditDepo;          // deposit
    QLineEdit* DBEdit6;           // e-mail
    QLineEdit* DBEdit7;           // address
    QLineEdit* DBEdit3;           // remarks
    QLineEdit* DBNumberEditEh1;   // discs out now, shown only
    QLineEdit* DBNumberEditEh2;   // discs ever rented, shown only
    QLineEdit* DBEdit2;           // last rental, shown only

protected:
    shop::Dataset OpenEditData() override;
    void SaveRefused(const shop::Error& error) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls the base does not bind: sex, registration date, last rental.
    void LoadOthers();
    // Shows the member being added with his defaults.
    void StartNew();

    shop::ReaderRules m_rules;
    QString m_oldCode;
};

// The filter of the member list.
class TFrmReaderCond : public TFrmBaseCond {
    Q_OBJECT
public:
    explicit TFrmReaderCond(QWidget* parent = nullptr);
    void InitForm() override;

    QLineEdit* EditCode;
    QLineEdit* EditName;
    QComboBox* CmbSort;
    QLineEdit* EditTel;
    QLineEdit* EditAddr;

protected:
    shop::Result<shop::Condition> BuildCondition() override;
};

// Runs the member dialog; returns the code saved last ("" when none was saved).
QString RunReaderEdit(QWidget* parent, int editMode, const QString& keyField = {},
                      const QString& keyValue = {});

} // namespace shop::ui
