#pragma once

#include "data/Conditions.h"
#include "data/Dataset.h"
#include "queries/Queries.h"
#include "uBase.h"
#include "uDatasetModel.h"
#include "uGridPrinter.h"

#include <QStringList>

#include <optional>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTableView;
class QTimer;
class QToolButton;

namespace shop::ui {

class TGridFooter;

// The base of the query windows: one read-only result in a grid laid out from the layout tables,
// a footer row with "合计:" and the totals of the quantity and amount fields, the record count,
// re-query, print and preview of the grid, Excel export, and the layout commands. Shown modally
// by whoever opens it.
class TMDIBaseQuery : public TFrmBase {
    Q_OBJECT
public:
    explicit TMDIBaseQuery(QWidget* parent = nullptr);

    QString TableCode;
    // The current query's condition; descendants with a condition dialog keep it here.
    shop::Condition Condition;
    // Describes the condition; printed as the fifth page-header line.
    QString ConditionLine;
    QString HelpTopic;
    QString ReportTitle;
    shop::Dataset ADOQueryBill;

    // Lays the grid out from the window's layout (on every showing), with the footer totals.
    void InitForm() override;

    // Runs a statement into the window's result. An engine error is shown with the engine's text
    // and leaves the previous result (and count and totals) as they were: false.
    bool OpenResult(const shop::QueryStatement& statement);
    // A result that may run to hundreds of thousands of rows: counted first; one of at most
    // PageRows rows is run whole by `whole` (the same rows), a longer one shows its first page at
    // once and reads the others a page at a time while the window waits for the operator. The
    // count is the whole result's from the start; the footer totals follow once every row is in.
    bool OpenPagedResult(shop::PagedQuery paged, const shop::QueryStatement& whole);
    // Reads the pages not yet read: sorting, printing and exporting need every row.
    void FetchAllRows();
    bool AllRowsFetched() const { return !m_paged.has_value(); }
    int PageRows = 1000;

    virtual void BtFindClick() {}
    void N1Click(); // 打印报表
    void N4Click(); // 打印预览
    void N7Click(); // 导入Excel
    void N2Click(); // 界面保存
    void N3Click(); // 界面控制
    // Sorts the fetched rows ascending by the field of a grid column (its model index).
    void DBGridEh1TitleClick(int column);

    // The field names whose column footer shows the column's total (compared exactly).
    static bool IsTotalField(const QString& field);
    // The footer text under a grid column (model index).
    QString FooterText(int column) const;
    QStringList FooterTexts() const;

    QFrame* ToolBar1;
    QToolButton* BtFind;
    QToolButton* BtPrint;
    QToolButton* BtInterface;
    QToolButton* BtExit;
    QToolButton* BtHelp;
    QFrame* Panel1;
    QLabel* LbCaption;
    QTableView* DBGridEh1;
    TGridFooter* Footer;
    QFrame* Panel2;
    QLabel* LbQty;
    QMenu* PopupMenu2;
    QAction* N1;
    QAction* N4;
    QAction* N7;
    QMenu* PopupMenu1;
    QAction* N2;
    QAction* N3;
    TDatasetModel* DataSource1;
    TGridPrinter PrintDBGridEh1;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    // Yes/no fields of the result, shown as 是 / 否.
    QStringList YesNoFields;

private:
    // The grid's columns from the layout (or, without one, the result's fields as they come).
    void BuildColumns(bool withTotals);
    void ShowResult();
    void selectFirstRow();
    void RefreshFooter();
    void SetPrintHeader();

    // Reads one more page; false once none is left (or reading failed, which is said).
    bool FetchNextPage();

    bool m_hasLayout = false;
    bool m_footerOn = false;
    std::optional<shop::PagedQuery> m_paged; // while pages remain to be read
    std::string m_lastKey;
    int64_t m_totalRows = 0;
    QTimer* m_pageTimer;
};

} // namespace shop::ui
