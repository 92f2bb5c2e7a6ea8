#pragma once

#include "catalogue/BookShort.h"
#include "framework/uBaseCond.h"
#include "framework/uBaseDataEdit.h"
#include "framework/uMDIBaseData.h"

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace shop::ui {

// The missing-disc register: titles to buy, with the copies wanted and bought so far.
class TFrmBookShortData : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmBookShortData(QWidget* parent = nullptr);
    void InitForm() override;
    shop::RecordRules& Rules() override { return m_rules; }
    void BtAddClick() override;
    void BtEditClick() override;
    void BtFindClick() override;
    // 查询 (and Enter in the box): number or name contains the text; an empty box lists all.
    void SbtFindClick();
    // 清除已购: the entries bought as wanted go from the database; the list is left as it is.
    void BtClearClick();

    QLabel* Label1;
    QLineEdit* Editcode;
    QPushButton* SbtFind;
    QPushButton* BtClear;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowList(const shop::Condition& condition);

    shop::BookShortRules m_rules;
};

class TFrmBookShortDataEdit : public TFrmBaseDataEdit {
    Q_OBJECT
public:
    explicit TFrmBookShortDataEdit(QWidget* parent = nullptr);
    void InitForm() override;
    shop::RecordRules& Rules() override { return m_rules; }
    bool SaveRecord() override;
    void BtSaveAddClick() override;
    void EditCodeExit();
    void SpeedButton1Click(); // main category
    void SpeedButton2Click(); // sub-category
    void SpeedButton3Click(); // publisher

    QLineEdit* EditCode;
    QLineEdit* DBEdit3; // ISBN
    QLineEdit* EditName;
    QLineEdit* EditSort;
    QToolButton* SpeedButton1;
    QLineEdit* EditSorts;
    QToolButton* SpeedButton2;
    QLineEdit* EditPublisher;
    QToolButton* SpeedButton3;
    QLineEdit* DBEdit1; // actor
    QLineEdit* DBEdit2; // director
    QDateEdit* DTPRegDate;
    QLineEdit* EditPrice;
    QLineEdit* DBNumberEditEh1; // wanted
    QLineEdit* DBNumberEditEh2; // bought
    QPlainTextEdit* DBMemo1;

protected:
    shop::Dataset OpenEditData() override;
    void SaveRefused(const shop::Error& error) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The date and the remarks, which the base's bindings do not cover.
    void LoadExtra();
    // False (with the box's message, focus on it) when a number box holds no number in range.
    bool CheckNumbers();
    void StartNew();

    shop::BookShortRules m_rules;
    bool m_dateWasEmpty = false;
};

class TFrmBookShortCond : public TFrmBaseCond {
    Q_OBJECT
public:
    explicit TFrmBookShortCond(QWidget* parent = nullptr);
    void InitForm() override;
    void SbtSortClick();      // main category
    void SpeedButton1Click(); // sub-category

    QLineEdit* EditCode;
    QLineEdit* EditName;
    QLineEdit* EditSorts;
    QToolButton* SpeedButton1;
    QLineEdit* EditPublisher;
    QLineEdit* EditISBN;
    QLineEdit* EditSort;
    QToolButton* SbtSort;
    QLineEdit* EditDirctor;
    QLineEdit* EditActor;

protected:
    shop::Result<shop::Condition> BuildCondition() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs the entry dialog; returns the number saved last ("" when none was saved).
QString RunBookShortEdit(QWidget* parent, int editMode, const QString& keyField = {},
                         const QString& keyValue = {});

} // namespace shop::ui
