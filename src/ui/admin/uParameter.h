#pragma once

#include "admin/Parameters.h"
#include "framework/uBase.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace shop::ui {

// The shop's settings: name and contact data, rent rule, overdue warning, stock rule, receipts.
class TFrmParameter : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmParameter(QWidget* parent = nullptr);
    void InitForm() override;

    // Stores what the boxes hold and reloads the session's settings; a number out of range is said
    // and the dialog stays open with nothing stored.
    void BtSaveClick();

    QTabWidget* PageControl1;
    QLineEdit* DBEdit1; // CorpName
    QLineEdit* DBEdit6; // Tel
    QLineEdit* DBEdit2; // Fax
    QLineEdit* DBEdit8; // Addr
    QLineEdit* DBEdit7; // Remarks
    QCheckBox* DBCheckBox2;
    QRadioButton* Rbt1;
    QRadioButton* Rbt2;
    QRadioButton* Rbt3;
    QLineEdit* DBNumberEditEh1; // PianRent
    QLineEdit* DBNumberEditEh2; // TianRent
    QCheckBox* ChkStock;
    QLineEdit* DBNumberEditEh3; // RowQty
    QLineEdit* DBNumberEditEh4; // LspcQty
    QPushButton* BtSave;
    QPushButton* BtClose;

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    shop::ShopParameters m_row; // ADOQuery1's row as read
};

// Shows the dialog modally (the main window's 系统设置).
void ShowParameter(QWidget* parent);

} // namespace shop::ui
