#pragma once

#include "data/Dataset.h"
#include "uBase.h"
#include "uDatasetModel.h"

#include <string>
#include <vector>

class QAction;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace shop::ui {

// The base of the pick-from-a-list dialogs. The caller may preset SelCode, shows the dialog
// modally and reads SelCode (and SelName) afterwards: a non-empty SelCode is the picked code.
// 退出, Esc and the window's close box all leave SelCode and SelName empty, so a caller never
// mistakes its own preset for a pick.
class TFrmFindCode : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmFindCode(QWidget* parent = nullptr);

    int FindMode = 0; // index of the search mode: 0 by code, 1 by name
    QString SelCode;
    QString SelName; // only set by grids of more than one column
    shop::Dataset ADOQuery1;

    QFrame* Panel2;
    QLineEdit* Edit1;
    QToolButton* TbCaption;
    QMenu* PopupMenu1;
    QTableView* DBGrid1;
    TDatasetModel* DataModel;
    QPushButton* BtConfirm;
    QPushButton* BtCancel;
    QPushButton* BtAdd;

    void InitForm() override;
    // 确定, a double click or Enter in the grid. An empty list keeps the dialog open.
    void BtConfirmClick();
    // 退出: nothing picked.
    void BtCancelClick();
    // 增加: nothing in the base.
    virtual void BtAddClick() {}
    // What a search-mode menu item does: sort by the mode's field, caption the drop-down with
    // the item's text, filter again with the box's text.
    void SetFindMode(int mode);
    // Runs the list again (filter and order stay) and makes `code` current when it is listed.
    void RequeryList(const QString& code = {});
    // A field of the grid's current row; "" when the list is empty.
    QString CurrentText(std::string_view field) const;
    // Every way of closing without a pick ends here.
    void reject() override;

protected:
    // The descendant's statement.
    virtual shop::Dataset OpenList() = 0;
    // Mode 0 (by code, codes that begin with the text) is the base's; descendants add the others.
    void AddFindMode(const QString& caption, const std::string& field, shop::Match how);
    void SetColumns(std::vector<GridColumn> columns);
    // The vocabulary pickers have no search box: the operator scrolls and confirms.
    void HideSearchStrip();
    // A vocabulary picker's name, caption and fixed size.
    void SetupVocabulary(const char* name, const QString& caption);
    // Row of the grid's current index; 0 when there is none but the list has rows, -1 when empty.
    int CurrentRow() const;
    void SelectRow(int row);
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QHBoxLayout* ButtonBar; // descendants add their own buttons here

private:
    void ApplyFilter();
    void ShowList();
    void PrepareModeOrders();

    struct FindModeItem {
        QString caption;
        std::string field;
        shop::Match how;
        QAction* action;
    };
    std::vector<FindModeItem> m_modes;
    std::vector<GridColumn> m_columns;
    bool m_searchStrip = true;
};

// Suppliers (stock-in bill and its conditions).
class TFrmFindSupplier : public TFrmFindCode {
    Q_OBJECT
public:
    explicit TFrmFindSupplier(QWidget* parent = nullptr);

protected:
    shop::Dataset OpenList() override;
};

// Publishers.
class TFrmFindPublish : public TFrmFindCode {
    Q_OBJECT
public:
    explicit TFrmFindPublish(QWidget* parent = nullptr);

protected:
    shop::Dataset OpenList() override;
};

} // namespace shop::ui
