/*
 * Builds the return window's base: a vertical splitter with the list of bills found above the grid
 * of the current bill's lines and its totals row. The row made current in the bill grid goes to
 * makeCurrent, which moves the bill dataset, reopens the lines and then calls the descendant's
 * AdoqBillMastAfterScroll. m_currentRow marks the bill shown, and HasCurrentBill and BillField
 * read it. An accepted line edit is posted at once, and a tick in IsBack also calls
 * AdoqBillDltIsBackChange. Both grids get their columns in InitForm, from the window's module
 * layouts.
 */
#include "uMDIBaseRent.h"

#include "bills/Rental.h"
#include "bills/Return.h"
#include "data/Layouts.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace shop::ui {

namespace {

// Field names match without regard to case, so "isback" and "IsBack" are the same field.
bool isField(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Both grids share this look: single selection, 22-pixel rows, no row header and columns that
// cannot be dragged.
QTableView* grid(QWidget* parent, const char* name) {
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setShowGrid(true);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionsMovable(false);
    g->horizontalHeader()->setHighlightSections(false);
    return g;
}

} // namespace

// TMDIBaseRent ---------------------------------------------------------------------------------

TMDIBaseRent::TMDIBaseRent(QWidget* parent)
    : TFrmBase(parent), MastModel(new TDatasetModel(this)), DltModel(new TDatasetModel(this)) {
    resize(760, 560);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(6);

    PanelSearch = new QFrame(this);
    PanelSearch->setObjectName(QStringLiteral("PanelSearch"));
    main->addWidget(PanelSearch);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    DBGrid1 = grid(Splitter, "DBGrid1");
    DBGrid1->setModel(MastModel);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* lines = new QWidget(Splitter);
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(0);
    DBGrid2 = grid(lines, "DBGrid2");
    DBGrid2->setModel(DltModel);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
    // No edit on F2: F2, F3 and F4 belong to the window's buttons, also while the grid has the focus.
    DBGrid2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::AnyKeyPressed);
    Footer2 = new TGridFooter(DBGrid2, lines);
    linesLayout->addWidget(DBGrid2, 1);
    linesLayout->addWidget(Footer2);
    Splitter->addWidget(DBGrid1);
    Splitter->addWidget(lines);
    Splitter->setStretchFactor(0, 2);
    Splitter->setStretchFactor(1, 3);
    main->addWidget(Splitter, 1);

    PanelBottom = MakePanel(this, "PanelBottom");
    main->addWidget(PanelBottom);

    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // ShowBills sets m_currentRow to -1 before a new list, so row 0 of a fresh list
                // still loads; a row that is already current is not loaded again.
                if (current.isValid() && current.row() != m_currentRow) {
                    RunGuarded([&] { makeCurrent(current.row()); });
                }
            });
    // The edited line is posted straight away, so the dataset holds the tick or remark; only an
    // edit in the IsBack column runs the descendant's hook.
    connect(DltModel, &TDatasetModel::cellEdited, this, [this](const QModelIndex& cell) {
        RunGuarded([&] {
            AdoqBillDlt.post();
            if (isField(DltModel->columns()[size_t(cell.column())].field, "IsBack")) {
                AdoqBillDltIsBackChange();
            }
        });
    });
}

void TMDIBaseRent::InitForm() {
    TFrmBase::InitForm();
    if (!MastModel->columns().empty()) {
        return; // shown again (restored from minimised): the grids are built
    }
    RunGuarded([this] {
        // Each layout pairs a table code with whether it is the master one; a master layout builds
        // the bill grid, any other builds the line grid.
        for (const auto& [code, isMaster] :
             shop::ModuleLayouts(DMData->ADOConnection1(), objectName().toStdString())) {
            if (isMaster) {
                buildColumns(MastModel, DBGrid1, code, false);
            } else {
                buildColumns(DltModel, DBGrid2, code, true);
            }
        }
    });
    // Runs even when the layouts failed to load, so the footer follows whatever columns exist.
    RefreshFooter();
}

void TMDIBaseRent::buildColumns(TDatasetModel* model, QTableView* view, const std::string& tableCode,
                                bool lines) {
    std::vector<GridColumn> cols = LayoutGridColumns(DMData->ADOConnection1(), tableCode);
    for (GridColumn& g : cols) {
        // Of a line the operator ticks whether it came back and may note something; the rest is
        // the rental as it was made.
        g.readOnly = !lines || !(isField(g.field, "IsBack") || isField(g.field, "Remarks"));
        if (isField(g.field, "IsBack")) {
            g.kind = GridColumn::Kind::CheckBox;
        }
    }
    model->setColumns(std::move(cols));
    // Only the line model takes edits; the bill grid has no edit triggers as well.
    model->setEditable(lines);
    ApplyGridColumns(view, *model);
}

int TMDIBaseRent::LineColumn(const QString& field) const {
    return DltModel->columnOf(field);
}

void TMDIBaseRent::ShowBills(shop::Dataset bills, const QString& keepBillNo) {
    AdoqBillMast = std::move(bills);
    // Reset before the model switch so that the row chosen below counts as a new current bill.
    m_currentRow = -1;
    MastModel->setDataset(&AdoqBillMast);
    ApplyGridColumns(DBGrid1, *MastModel);
    // An empty list still runs makeCurrent(-1), which closes the lines and tells the descendant
    // that no bill is current.
    if (AdoqBillMast.isEmpty()) {
        makeCurrent(-1);
        return;
    }
    int row = 0;
    // locate moves the dataset to the kept bill and recNo gives its row; if the kept bill is third
    // in the list the row is 2, and if it is gone or no number was given the row is 0.
    if (!keepBillNo.isEmpty() && AdoqBillMast.locate("BillNo", keepBillNo.toStdString())) {
        row = AdoqBillMast.recNo();
    }
    // Setting the index normally makes the row current through the grid's signal; the check below
    // opens the lines only when that did not happen, so they open once.
    DBGrid1->setCurrentIndex(MastModel->index(row, 0));
    if (m_currentRow != row) {
        makeCurrent(row);
    }
}

void TMDIBaseRent::RequeryBills() {
    if (!AdoqBillMast.isOpen()) {
        return;
    }
    // The number is read before the requery, which can change the rows. The dataset then goes back
    // through ShowBills, which resets the grid and locates the bill again.
    const QString keep = BillField("BillNo");
    AdoqBillMast.requery();
    ShowBills(std::move(AdoqBillMast), keep);
}

void TMDIBaseRent::CloseBills() {
    AdoqBillMast.close();
    m_currentRow = -1;
    // The models get the closed datasets again, so both grids show empty.
    MastModel->setDataset(&AdoqBillMast);
    AdoqBillDlt.close();
    DltModel->setDataset(&AdoqBillDlt);
    RefreshFooter();
}

bool TMDIBaseRent::HasCurrentBill() const {
    // The row is also checked against recordCount, because a requery can leave fewer rows than
    // before.
    return AdoqBillMast.isOpen() && !AdoqBillMast.isEmpty() && m_currentRow >= 0 &&
           m_currentRow < AdoqBillMast.recordCount();
}

QString TMDIBaseRent::BillField(const char* field) const {
    if (!HasCurrentBill()) {
        return {};
    }
    return QString::fromStdString(
        AdoqBillMast.fieldAt(m_currentRow, AdoqBillMast.fieldIndex(field)).asText());
}

void TMDIBaseRent::makeCurrent(int row) {
    m_currentRow = row;
    // A row of -1 leaves the cursor where it is; HasCurrentBill is then false, so openLines closes
    // the lines.
    if (row >= 0) {
        AdoqBillMast.moveTo(row);
    }
    openLines();
    // The hook runs after the lines are open, so the descendant sees the new bill's lines.
    AdoqBillMastAfterScroll();
}

void TMDIBaseRent::openLines() {
    if (HasCurrentBill()) {
        AdoqBillDlt = shop::OpenReturnLines(DMData->ADOConnection1(), BillField("BillNo").toStdString());
    } else {
        AdoqBillDlt.close();
    }
    DltModel->setDataset(&AdoqBillDlt);
    ApplyGridColumns(DBGrid2, *DltModel);
    // The first line is made current so that keys in the grid start on a line.
    if (DltModel->rowCount() > 0) {
        DBGrid2->setCurrentIndex(DltModel->index(0, 0));
    }
    RefreshFooter();
}

void TMDIBaseRent::CommitLineEdit() {
    CommitGridEditor(DBGrid2, DltModel); // a remark needs no check: nothing is refused here
    // No bill may be current, in which case the lines are closed and there is nothing to post.
    if (AdoqBillDlt.isOpen()) {
        AdoqBillDlt.post();
    }
}

void TMDIBaseRent::RefreshFooter() {
    QStringList texts;
    // The texts are built in grid column order so each one sits under its column: the IsBack
    // column gets the label, Quantity and Rentsum get the sums, and every other column is blank.
    const shop::RentalTotals totals = shop::RentalTotalsOf(AdoqBillDlt);
    for (const GridColumn& c : DltModel->columns()) {
        if (isField(c.field, "IsBack")) {
            texts << QStringLiteral("合计:");
        } else if (isField(c.field, "Quantity")) {
            texts << QString::number(totals.quantity);
        } else if (isField(c.field, "Rentsum")) {
            texts << MoneyText(totals.rent);
        } else {
            texts << QString();
        }
    }
    Footer2->setTexts(texts);
}

void TMDIBaseRent::BtExitClick() {
    CloseWindow();
}

bool TMDIBaseRent::FormKeyDown(QKeyEvent* event) {
    // The base keys come first, which includes the buttons' F2 to F4.
    if (TFrmBase::FormKeyDown(event)) {
        return true;
    }
    // Enter with Shift or Ctrl is left to the control.
    if (IsEnterKey(event) && event->modifiers() == Qt::NoModifier) {
        // On a button too: Enter only moves on, it never presses a button (a refund is paid by F2
        // or a click, not by the Enter that went one box too far).
        EnterAsTab(this);
        return true;
    }
    return false;
}

} // namespace shop::ui
