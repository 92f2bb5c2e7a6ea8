#pragma once

#include "data/Dataset.h"
#include "framework/uBase.h"
#include "framework/uDatasetModel.h"
#include "framework/uGridFooter.h"

#include <QStringList>
#include <QWidget>

class QFrame;
class QPushButton;
class QSplitter;
class QTableView;

namespace shop::ui {

// The base of the return window: the rental bills found (DBGrid1) and the lines of the current one
// still out (DBGrid2, with a totals row). The descendant fills the search strip and the bottom panel.
class TMDIBaseRent : public TFrmBase {
    Q_OBJECT
public:
    explicit TMDIBaseRent(QWidget* parent = nullptr);

    shop::Dataset AdoqBillMast; // the bills found
    shop::Dataset AdoqBillDlt;  // the current bill's lines still out

    QFrame* PanelSearch;
    QSplitter* Splitter;
    QTableView* DBGrid1;
    QTableView* DBGrid2;
    TGridFooter* Footer2;
    QFrame* PanelBottom;
    TDatasetModel* MastModel;
    TDatasetModel* DltModel;

    // Builds both grids' columns from the window's layouts.
    void InitForm() override;
    void BtExitClick();

    // Shows a new list of bills; the bill `keepBillNo` stays current when it is still listed,
    // otherwise the first one becomes current.
    void ShowBills(shop::Dataset bills, const QString& keepBillNo = {});
    // Runs the bill list again, the current bill staying current while it is listed.
    void RequeryBills();
    // Empties both lists.
    void CloseBills();
    bool HasCurrentBill() const;
    // A field of the current bill ("" when none).
    QString BillField(const char* field) const;
    int LineColumn(const QString& field) const;
    // Finishes a cell still being typed in, so the lines hold what the grid shows.
    void CommitLineEdit();
    // Recomputes the line grid's totals row.
    void RefreshFooter();

protected:
    // Another bill became current, or none is (an empty list).
    virtual void AdoqBillMastAfterScroll() {}
    // The operator ticked or unticked a line.
    virtual void AdoqBillDltIsBackChange() {}
    // Enter moves on to the next control, from a button as from a box.
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void buildColumns(TDatasetModel* model, QTableView* grid, const std::string& tableCode, bool lines);
    void makeCurrent(int row);
    void openLines();
    int m_currentRow = -1;
};

} // namespace shop::ui
