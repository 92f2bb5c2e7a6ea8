#pragma once

#include "BillLineSink.h"
#include "bills/Bills.h"
#include "bills/Receipt.h"
#include "framework/uBase.h"
#include "framework/uDatasetModel.h"
#include "framework/uReportRun.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;

namespace shop::ui {

// The base of the bill windows: header panel with the bill number, the line grid with its keys
// and the disc picker, totals, numbering and the save, change, delete and find of a bill.
class TMDIBaseBill : public TMDIBase, public TBillLineSink {
    Q_OBJECT
public:
    explicit TMDIBaseBill(QWidget* parent = nullptr);

    QString MasterTable;
    QString DetailTable;
    QString KeyField;
    QString BillNumber;
    QString ReportFile;
    shop::BillTables Tables;
    shop::Dataset AdoqBillDlt;  // the lines of the bill shown
    shop::Dataset ADOqPrint;    // the report's header data
    shop::Dataset ADOqPrintDlt; // the report's line data

    // The bill kind's own steps, in the order the save, delete and line entry call them.
    // FillMaster gathers the header's input for the kind's rules, which then write it inside the
    // save transaction together with the lines.
    virtual void FillMaster() {}
    virtual void PreparePrint() {}
    virtual void ShowBill(shop::Dataset& header) { (void)header; }
    virtual bool CheckBill() { return false; }
    virtual bool CanDeleteBill() { return true; }
    virtual void FillLine(const shop::BookInfo& book) { (void)book; }
    // The database steps of the kind (stock, prices, deposits).
    virtual shop::BillRules& Rules() = 0;

    void InitForm() override;
    void SetBrowseButtons() override;
    bool BeforeEdit() override;
    void DoSave() override;
    void DoCancel() override;
    bool DoEdit() override;
    void DoAdd() override;

    void BtAddClick() override;
    void BtSaveClick() override;
    void BtDeleteClick() override;
    void BtFindClick() override;
    void BtPrintClick() override;
    void N4Click(); // 报表预览
    void N5Click(); // 报表修改
    void BtInterfaceClick();

    // The save of a bill; true when it was saved (the bill windows then go on with their own steps).
    bool SaveBill();
    // The window's steps before core saves: the cell being typed finishes (a refused one stops the
    // save), the kind's check and its header input. False when the save stops here.
    bool PrepareSave();
    // After core saved the bill: it is shown as stored, in browse state.
    void ShowSaved(const QString& billNo);
    // The disc picker's "加入单据".
    bool AddBookToBill(const QString& code) override;
    // Puts a disc code on the current line and runs the code-entry step (the picker for an
    // unknown code). False when no disc was put there.
    bool EnterCode(const QString& code);
    // Opens the disc picker for the current line with a search text.
    void PickBookForLine(const QString& searchText);
    // The disc picker with this window behind it ("加入单据" works); the chosen code or "".
    QString RunBookPicker(const QString& searchText);
    // Posts the current line, moves to the next (a new one after the last), focus on its code.
    void NextLine();
    // The code of the current line ("" when none).
    QString CurrentLineCode() const;
    // Whether the current line, the one being appended included, has a disc.
    bool CurrentLineHasDisc() const;
    // Shows the totals of the lines (the rental window shows rent and deposit instead of amount).
    virtual void RefreshTotals();
    int LineColumn(const QString& field) const;
    // Shows why a bill cannot be saved (a refusal as a notice or an error box, as it says; any
    // other failure as a notice) and answers true; false when the check passed.
    static bool Refused(const shop::Result<void>& check);

    // The receipt's clock (tests fix it to know the receipt's bytes).
    std::function<shop::LocalTime()> ReceiptClock = shop::LocalNow;

    QFrame* Panel1;
    QFrame* Panel2;
    QFrame* Panel4;
    QLabel* Label5;
    QLineEdit* EditNo;
    QLabel* Label8;
    QLineEdit* Edit1;
    QLabel* Label9;
    QLineEdit* Edit2;
    QMenu* PopupMenu1;
    QAction* NAddLine;
    QAction* NDeleteLine;
    QAction* N4;
    QAction* N5;
    TDatasetModel* LineModel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter in the grid (the stock-in window moves to the quantity first).
    virtual void GridEnter();
    // A line's Quantity or Price changed (the windows compute the line's amount).
    virtual void LineValueChanged(const QString& field) { (void)field; }
    // Shows the bill `billNo` (after a save or a search).
    void LoadBill(const QString& billNo);
    void BuildLineColumns(bool withEllipsis);
    // Enter in a header box: the focus goes to the first line's code, a first line made if none.
    void EnterLines();
    // `label` shows the stock of the current line's disc whenever another line becomes current (a
    // new line without a disc keeps the hint of the disc just entered).
    void FollowStockHint(QLabel* label);
    // Sends a receipt to the receipt printer; a printer that cannot take it is said, the bill
    // staying saved.
    void PrintReceiptLines(const std::vector<std::string>& lines);
    void OpenLines(const QString& billNo);
    void setPanelsEnabled(bool on);
    void appendLine();
    void deleteCurrentLine(bool ask);
    void leaveGrid();
    void syncLineFromGrid();
    // Writes a cell still being typed in to its line and closes its editor, then runs what the edit
    // sets off. False when the typed value was refused (said; the cell kept its value).
    bool commitGridEditor();
    // Closes a cell's editor without writing it; the text it held (the cell's text without one).
    QString dropGridEditor();
    // The line keys, from the grid or from a cell's editor; true when the key was used.
    bool GridKey(QKeyEvent* key);
    int currentLineRow() const;
    bool lineHasCode(int row) const;
    void focusLineCell(int row, const QString& field);
    void runReport(ReportAction how);

private:
    void buildBillHeader();
    // The line grid, its line keys, its context menu, and the current line following the grid.
    void setUpLineGrid();
    void buildBillTotals();
    void setUpBillToolBar();
    void onLineChanged(const QModelIndex& topLeft);
    bool m_inCodeEntry = false;
    bool m_syncing = false;
};

} // namespace shop::ui
