#pragma once

#include "catalogue/Vocabulary.h"
#include "framework/uBase.h"
#include "framework/uDatasetModel.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;

namespace shop::ui {

// The disc vocabulary: one of the five small code tables at a time, edited in place in the grid.
// A changed row is stored when the cursor leaves it, or by Enter in its last column.
class TFrmFirstData : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmFirstData(QWidget* parent = nullptr);

    QString TableName; // the table in the grid
    shop::Dataset AdoqData;
    shop::Dataset AdoqStru;

    void InitForm() override;
    void SBtPublishClick();
    void SBtSupplierClick();
    void SBtPositionClick();
    void SbtSortcodeClick();
    void SbtSortcodesClick();
    void SBtExitClick();
    // 增加记录: an empty row at the end.
    void N1Click();
    // 删除记录 and the Delete key: the current row goes once the operator agrees.
    void N2Click();

    QToolButton* SBtPublish;
    QToolButton* SBtSupplier;
    QToolButton* SBtPosition;
    QToolButton* SbtSortcode;
    QToolButton* SbtSortcodes;
    QToolButton* SBtExit;
    QLabel* Panel3;
    QTableView* DBGrid1;
    TDatasetModel* DataModel;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Puts `table` into the grid under `heading`; false when the row being edited could not be
    // stored (said) and the grid stays as it was.
    bool LoadTable(const char* table, const QString& heading);
    // A key in the grid or its cell editor; true when it was used.
    bool DBGrid1KeyDown(QKeyEvent* key);
    // Enter: on to the next column, or in the last one store the row and go on to the next.
    void DBGrid1KeyPress();
    // Stores the row being edited or added. A row added but never typed in is dropped. A refused
    // row is said and comes back as stored (a new one comes back empty) with the cursor in its
    // code; false then.
    bool PostRow();
    // The row being added is the one after the stored rows.
    bool Appending() const;
    void SetCurrent(int row, int column);
    int CodeColumn() const;

    std::unique_ptr<shop::VocabularyRules> m_rules;
    bool m_moving = false; // the window moves the cursor itself: no row is left
};

} // namespace shop::ui
