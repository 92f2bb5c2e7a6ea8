#pragma once

#include "catalogue/BookReject.h"
#include "framework/uBaseDataEdit.h"
#include "framework/uMDIBaseData.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace shop::ui {

// Scrapped copies: the list searched by disc or by member. A scrap is added or deleted, never
// changed; a double click shows it read-only.
class TFrmBookRejectData : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmBookRejectData(QWidget* parent = nullptr);
    void InitForm() override;
    shop::RecordRules& Rules() override { return m_rules; }
    void BtAddClick() override;
    // Shows the current scrap in the dialog, read-only.
    void BtEditClick() override;
    // 查询 (and Enter in either box): the disc box when it holds text, else the member box.
    void SbtFindClick();
    void SbtBookClick();
    void SbtReaderClick();

    QLineEdit* EditBook;
    QToolButton* SbtBook;
    QLineEdit* EditReader;
    QToolButton* SbtReader;
    QPushButton* SbtFind;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    shop::BookRejectRules m_rules;
};

// One scrap: added (EditMode 1) or shown read-only (EditMode 2, KeyField "RowId").
class TFrmBookRejectDataEdit : public TFrmBaseDataEdit {
    Q_OBJECT
public:
    explicit TFrmBookRejectDataEdit(QWidget* parent = nullptr);
    void InitForm() override;
    shop::RecordRules& Rules() override { return m_rules; }
    // The table's checks, then the warning when the stock would go below zero.
    bool Validate() override;
    bool SaveRecord() override;
    void BtSaveAddClick() override;
    void EditRcodeExit();
    void EditBCodeExit();
    // Leaving the quantity or the price: an empty box becomes 0 and the compensation is proposed.
    void EditQtyExit();
    void EditPriceExit();
    void SpeedButton1Click(); // disc
    void SpeedButton2Click(); // member

    QDateEdit* DTPRejectDate;
    QLineEdit* EditRcode;
    QToolButton* SpeedButton3;
    QLineEdit* EditRName;
    QLineEdit* EditBCode;
    QToolButton* SpeedButton1;
    QLineEdit* EditBName;
    QLineEdit* EditPrice;
    QLineEdit* EditQty;
    QLineEdit* EditRejectsum;
    QLineEdit* DBEdit1; // remarks
    QLabel* LbNote;

protected:
    shop::Dataset OpenEditData() override;
    void SaveRefused(const shop::Error& error) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartNew();
    void ShowReadOnly();
    void ShowBook();
    void ShowMember();
    void ProposeCompensation();
    // Each number box holds a number in its range; otherwise its message and the focus there.
    bool CheckNumbers();

    shop::BookRejectRules m_rules;
    QString m_bookShown; // the disc code whose name and price the boxes show
};

// Runs the scrap dialog; returns the disc code saved last ("" when none was saved).
QString RunBookRejectEdit(QWidget* parent, int editMode, const QString& keyField = {},
                          const QString& keyValue = {});

} // namespace shop::ui
