#pragma once

#include "data/Dataset.h"
#include "uBase.h"
#include "uDatasetModel.h"

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;

namespace shop {
class RecordRules;
}

namespace shop::ui {

// The base of the list windows over one master-data table: a grid laid out from the layout
// tables, add / edit / delete / find, reports, Excel export and the layout commands.
class TMDIBaseData : public TFrmBase {
    Q_OBJECT
public:
    explicit TMDIBaseData(QWidget* parent = nullptr);

    QString TableCode;
    QString KeyField;
    QString ReportFile;
    QString HelpTopic;
    QString CurCode;
    shop::Dataset ADOqData;

    // Builds the grid columns from the window's layout. Descendants call it first, then open
    // ADOqData (SetData) and set ReportFile and HelpTopic. A window without a layout closes again.
    void InitForm() override;
    // The rules of the listed table: what may be deleted and what a delete does besides.
    virtual shop::RecordRules& Rules() = 0;
    // Asks the rules whether the current row may go; when not, shows why and answers false.
    bool CanDelete();
    // How a grid column of a field shows (descendants mark yes/no fields).
    virtual GridColumn::Kind ColumnKind(const QString& field) const;

    virtual void BtAddClick();
    virtual void BtEditClick();
    virtual void BtFindClick() {}
    // What runs a list's edit dialog: mode 1 adds, mode 2 edits the row keyField = keyValue; it
    // answers the code saved last ("" when nothing was saved).
    using EditDialogRunner = std::function<QString(QWidget* parent, int editMode, const QString& keyField,
                                                   const QString& keyValue)>;
    // 新增 (editMode 1) or 修改 of the current row (2) through the dialog, then the list again, on
    // the code saved last or else on the row that was current.
    void EditThenLocate(int editMode, const EditDialogRunner& run);
    void BtDeleteClick();
    void N1Click(); // 保存界面
    void N2Click(); // 显示控制
    virtual void ReportPreview();
    virtual void ReportPrint();
    virtual void ReportDesign();
    virtual void ExportExcel();

    // Shows a freshly opened list.
    void SetData(shop::Dataset rows);
    // Runs the list again, staying on the same row number where possible.
    void RequeryData();
    // Case-insensitive locate on `code`; the grid follows.
    bool LocateCode(const QString& code);
    // `code` of the current row ("" when the list is empty).
    QString CurrentCode() const;
    void BuildColumns();
    bool LayoutFound() const { return m_layoutFound; }

    QFrame* Panel1;
    QFrame* Panel2;
    QLabel* LbCaption;
    QTableView* DBGrid1;
    QFrame* Panel3;
    QFrame* ToolBar1;
    QToolButton* BtHelp;
    QToolButton* BtAdd;
    QToolButton* BtEdit;
    QToolButton* BtDelete;
    QToolButton* BtFind;
    QToolButton* BtPrint;
    QToolButton* BtInterface;
    QToolButton* BtExit;
    QMenu* PopupPrint;
    QMenu* PopupInterface;
    QAction* NPreview;
    QAction* NPrint;
    QAction* NDesign;
    QAction* NExcel;
    QAction* N1;
    QAction* N2;
    TDatasetModel* DataModel;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    // Keeps the dataset's cursor on the grid's current row.
    void syncCursorFromGrid();
    void selectCursorRow();

private:
    bool m_layoutFound = false;
};

} // namespace shop::ui
