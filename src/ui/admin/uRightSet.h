#pragma once

#include "admin/Operators.h"
#include "data/Dataset.h"
#include "framework/uBase.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace shop::ui {

class TDatasetModel;

// The operators and their 21 module rights.
class TFrmRightSet : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmRightSet(QWidget* parent = nullptr);
    void InitForm() override;

    // The operator of the grid's current row ("" when the list is empty).
    QString CurrentCode() const;
    // Shows the rights of the current row's operator; modules he has no row for keep their boxes.
    void LoadRights();
    void BtallClick();
    void BtclearClick();
    void ToolButton1Click(); // add
    void ToolButton2Click(); // change
    void ToolButton3Click(); // delete
    void ToolButton4Click(); // grant

    QTableView* DBGrid1;
    QTabWidget* PageControl1;
    QCheckBox *ChkBook, *ChkBookword, *ChkReader, *ChkReaderSort, *ChkBookReject, *ChkBookShort;
    QCheckBox *ChkBorrow, *ChkReturn, *ChkIn, *ChkOut;
    QCheckBox *ChkQryBorrow, *ChkQryIn, *ChkQryOut, *ChkQryBorrowOrder, *ChkQryDay, *ChkGetPay;
    QCheckBox *ChkOperator, *ChkParameter, *ChkBackup, *ChkRestore, *ChkClear;
    QPushButton* Btall;
    QPushButton* Btclear;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5;
    // The box of each module, by module number.
    std::array<QCheckBox*, shop::ModuleCount> ModuleBoxes{};

private:
    // Runs the list again; the current row moves to `code` when given and found, else the first.
    void requery(const QString& code = {});
    void showSystemTab();

    shop::Dataset m_users; // AdoQueryUser
    TDatasetModel* m_model;
    shop::ModuleRights m_rights{}; // carries the box states between loading and granting
};

// The add or change dialog of one operator.
class TFrmUseradd : public QDialog {
    Q_OBJECT
public:
    // mode 0 adds; mode 1 changes the operator stored as `code`.
    TFrmUseradd(int mode, const QString& code, QWidget* parent = nullptr);

    int Mode;
    // The code saved; empty when cancelled.
    QString SavedCode;

    QLineEdit* EditCode;
    QLineEdit* Editname;
    QComboBox* ComboBox1;
    QLineEdit* Editpassword;
    QLineEdit* EditPassword1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void BitBtn1Click();
    void BitBtn2Click();
    // What the boxes hold, as core takes it.
    shop::OperatorInput Input() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkConfirmationLeft();

    QString m_storedCode;
    bool m_standIn = false; // the password box holds the stand-in for a stored password
};

// Shows the rights window modally (the main window's 操作员及权限).
void ShowRightSet(QWidget* parent);

} // namespace shop::ui
