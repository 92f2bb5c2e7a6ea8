/*
 * A shared bill window: a header with the bill number, an editable line grid over the detail
 * dataset AdoqBillDlt, totals under the grid, and the bill toolbar. Derived windows supply the
 * header fields, the filling of a line (FillLine, LineValueChanged), the checks and the rules.
 * InitForm finds the master and detail tables by the form's name and builds the line columns.
 * Saving commits any open cell, drops a line without a disc, checks the bill, fills the master and
 * passes everything to shop::SaveBill. Grid keys, double clicks and the picker all lead to
 * EnterCode, which looks up a disc and fills the current line.
 */
#include "uMDIBaseBill.h"

#include "bills/uFindBill.h"
#include "bills/uFindBook.h"
#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "framework/uGridDelegate.h"
#include "framework/uReportRun.h"
#include "framework/uSetInterface.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace shop::ui {

namespace {

// The placeholder number shown in EditNo for a bill not yet saved. BtAddClick opens the lines with
// it, and BeforeEdit refuses to edit while it is shown.
const QString NewBill = QStringLiteral("新单");

// Field names compare without regard to case, so "code" matches "Code".
bool isField(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// The base constructor has already built PanelTitle, PanelBottom, DBGrid1 and the toolbar buttons
// that these steps use.
TMDIBaseBill::TMDIBaseBill(QWidget* parent) : TMDIBase(parent), LineModel(new TDatasetModel(this)) {
    buildBillHeader();
    setUpLineGrid();
    buildBillTotals();
    setUpBillToolBar();
}

// Header panel: bill number on the left, the window's own fields in Panel2.
void TMDIBaseBill::buildBillHeader() {
    Panel1 = new QFrame(PanelTitle);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* header = new QHBoxLayout(Panel1);
    header->setContentsMargins(0, 0, 0, 0);
    Label5 = new QLabel(QStringLiteral("单据编号:"), Panel1);
    EditNo = new QLineEdit(Panel1);
    EditNo->setObjectName(QStringLiteral("EditNo"));
    // EditNo is only written by code (LoadBill, BtAddClick, DoCancel), never typed into.
    EditNo->setReadOnly(true);
    EditNo->setEnabled(false);
    EditNo->setMaximumWidth(130);
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    header->addWidget(Label5);
    header->addWidget(EditNo);
    header->addWidget(Panel2, 1);
    // This relies on the base title panel having a QHBoxLayout. The caption moves into a new
    // column so that Panel1 sits under it.
    auto* titleLayout = static_cast<QHBoxLayout*>(PanelTitle->layout());
    auto* column = new QVBoxLayout();
    titleLayout->removeWidget(LbCaption);
    column->addWidget(LbCaption);
    column->addWidget(Panel1);
    titleLayout->addLayout(column);
}

void TMDIBaseBill::setUpLineGrid() {
    DBGrid1->setModel(LineModel);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed makes typing open the cell editor. Line keys are still caught first through
    // the delegate's key handler below.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both are needed: key presses and focus-out arrive at the grid itself, while mouse double
    // clicks arrive at its viewport.
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    // The line keys typed in a cell reach this window before its editor sees them, so that the
    // editor is closed before any of them can open a modal window.
    TGridDelegate* delegate = GridDelegate(DBGrid1);
    delegate->setKeyHandler([this](QKeyEvent* key) {
        // Returning true swallows the key, so the editor never sees it.
        bool handled = false;
        RunGuarded([&] { handled = GridKey(key); });
        return handled;
    });
    connect(delegate, &TGridDelegate::ellipsisClicked, this, [this](const QModelIndex& index) {
        RunGuarded([&] {
            // If the open cell is refused, the picker does not open and the operator stays in that
            // cell.
            if (commitGridEditor()) {
                DBGrid1->setCurrentIndex(index);
                PickBookForLine(index.data().toString());
            }
        });
    });
    PopupMenu1 = new QMenu(DBGrid1);
    NAddLine = PopupMenu1->addAction(QStringLiteral("新增明细(F4)"));
    NDeleteLine = PopupMenu1->addAction(QStringLiteral("删除明细(F3)"));
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    connect(NAddLine, &QAction::triggered, this, [this] { RunGuarded([this] { appendLine(); }); });
    // The menu entry deletes without asking, while F3 in GridKey asks first.
    connect(NDeleteLine, &QAction::triggered, this,
            [this] { RunGuarded([this] { deleteCurrentLine(false); }); });
    // The line the operator moves to becomes the current line (a new line without a disc goes).
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // syncLineFromGrid sets the current index itself, which fires this signal again; m_syncing
        // stops that nested call.
        if (!m_syncing) {
            RunGuarded([this] { syncLineFromGrid(); });
        }
    });
    connect(LineModel, &TDatasetModel::cellEdited, this,
            [this](const QModelIndex& cell) { RunGuarded([&] { onLineChanged(cell); }); });
}

// Totals under the grid.
void TMDIBaseBill::buildBillTotals() {
    // Panel4 is the base's PanelBottom. The totals row below assumes that its layout is a
    // QVBoxLayout.
    Panel4 = PanelBottom;
    auto* totals = new QHBoxLayout();
    Label8 = new QLabel(QStringLiteral("数量合计:"), Panel4);
    Edit1 = new QLineEdit(Panel4);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label9 = new QLabel(QStringLiteral("金额合计:"), Panel4);
    Edit2 = new QLineEdit(Panel4);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(120);
        e->setFocusPolicy(Qt::NoFocus);
    }
    totals->addStretch();
    totals->addWidget(Label8);
    totals->addWidget(Edit1);
    totals->addWidget(Label9);
    totals->addWidget(Edit2);
    static_cast<QVBoxLayout*>(Panel4->layout())->addLayout(totals);
}

void TMDIBaseBill::setUpBillToolBar() {
    BtDelete->setText(QStringLiteral("删除单(&D)"));
    BtFind->setToolTip(QStringLiteral("查找单据"));
    BtPrint->setPopupMode(QToolButton::MenuButtonPopup);
    // The preview and design actions of the base are reused as N4 and N5.
    N4 = ActPreview;
    N5 = ActDesign;
    connect(N4, &QAction::triggered, this, [this] { RunGuarded([this] { N4Click(); }); });
    connect(N5, &QAction::triggered, this, [this] { RunGuarded([this] { N5Click(); }); });
    connect(BtInterface, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtInterfaceClick(); }); });
}

void TMDIBaseBill::InitForm() {
    TMDIBase::InitForm();
    RunGuarded([this] {
        shop::Connection& conn = DMData->ADOConnection1();
        // With no table set for this form name, the fields keep their earlier values; while
        // DetailTable is empty, BuildLineColumns does nothing.
        if (auto t = shop::BillTablesOf(conn, objectName().toStdString())) {
            Tables = *t;
            MasterTable = QString::fromStdString(t->master);
            DetailTable = QString::fromStdString(t->detail);
            KeyField = QString::fromStdString(t->keyField);
        }
        BuildLineColumns(true);
    });
    // The window opens in browse mode, with the panels off and nothing to print until a bill is
    // loaded.
    setPanelsEnabled(false);
    BtPrint->setEnabled(false);
    RefreshTotals();
}

void TMDIBaseBill::BuildLineColumns(bool withEllipsis) {
    if (DetailTable.isEmpty()) {
        return;
    }
    // The columns come from the stored layout of the detail table. The loop then overrides how
    // some of them are typed and edited.
    std::vector<GridColumn> cols = LayoutGridColumns(DMData->ADOConnection1(), DetailTable.toStdString());
    for (GridColumn& g : cols) {
        // What a line cell takes: whole copies and prices within the bounds core holds them to.
        const std::string title = g.title.toStdString();
        if (isField(g.field, "Quantity")) {
            g.kind = GridColumn::Kind::Integer;
            g.parse = CellParse(title, shop::ParseQuantity);
        }
        // RentPrice is both parsed as a price and marked read-only below, so only the other three
        // price fields can really be typed.
        for (const char* price : {"Price", "RentPrice", "OutPrice", "InPrice"}) {
            if (isField(g.field, price)) {
                g.parse = CellParse(title, shop::ParseLinePrice);
            }
        }
        // Name comes from the disc lookup in EnterCode, and amounts are not typed; these columns
        // only display.
        for (const char* ro : {"Name", "RentPrice", "RentSum", "Sums"}) {
            if (isField(g.field, ro)) {
                g.readOnly = true;
            }
        }
    }
    LineModel->setColumns(std::move(cols));
    ApplyGridColumns(DBGrid1, *LineModel);
    // -1 turns the ellipsis button off.
    GridDelegate(DBGrid1)->setEllipsisColumn(withEllipsis ? LineColumn(QStringLiteral("Code")) : -1);
}

int TMDIBaseBill::LineColumn(const QString& field) const {
    return LineModel->columnOf(field);
}

// Returns true when the check was refused, after showing its message; the refusal kind picks an
// error box or an info box.
bool TMDIBaseBill::Refused(const shop::Result<void>& check) {
    if (check) {
        return false;
    }
    const QString text = QString::fromStdString(check.error().message);
    if (check.error().refused == shop::Refusal::ErrorBox) {
        ShowError(text);
    } else {
        ShowInfo(text);
    }
    return true;
}

void TMDIBaseBill::setPanelsEnabled(bool on) {
    // Measured before the panels switch, because disabling them is what moves the focus.
    const bool focusHere = isAncestorOf(QApplication::focusWidget());
    Panel1->setEnabled(on);
    DBGrid1->setEnabled(on);
    Panel4->setEnabled(on);
    // Switched-off panels give the focus away, out of this window; it stays here on 新增, so that
    // the window's Alt keys (新增, 修改, 查单) go on working after a save or a cancel without a click.
    if (focusHere && !isAncestorOf(QApplication::focusWidget())) {
        BtAdd->setFocus();
    }
}

void TMDIBaseBill::OpenLines(const QString& billNo) {
    AdoqBillDlt = shop::OpenBillLines(DMData->ADOConnection1(), Tables, billNo.toStdString());
    LineModel->setDataset(&AdoqBillDlt);
    LineModel->setEditable(true);
    ApplyGridColumns(DBGrid1, *LineModel);
    RefreshTotals();
}

void TMDIBaseBill::RefreshTotals() {
    const shop::BillTotals t = shop::TotalsOf(AdoqBillDlt);
    // The quantity is passed through Money::fromYuan only so that MoneyText formats it the same
    // way as the amount.
    Edit1->setText(MoneyText(shop::Money::fromYuan(t.quantity)));
    Edit2->setText(MoneyText(t.sums));
}

void TMDIBaseBill::SetBrowseButtons() {
    TMDIBase::SetBrowseButtons();
    setPanelsEnabled(false);
    BtPrint->setEnabled(false);
}

bool TMDIBaseBill::BeforeEdit() {
    // An empty number or the placeholder means that no stored bill is on screen.
    if (EditNo->text().isEmpty() || EditNo->text() == NewBill) {
        ShowInfo(QStringLiteral("请先查找单据,再修改!"));
        return false;
    }
    return true;
}

bool TMDIBaseBill::DoEdit() {
    if (!TMDIBase::DoEdit()) {
        return false;
    }
    setPanelsEnabled(true);
    return true;
}

void TMDIBaseBill::DoAdd() {
    TMDIBase::DoAdd();
    setPanelsEnabled(true);
}

bool TMDIBaseBill::commitGridEditor() {
    const QModelIndex cell = DBGrid1->currentIndex();
    if (CommitGridEditor(DBGrid1, LineModel)) {
        return true;
    }
    // The cell kept its value; the operator types it again.
    DBGrid1->setCurrentIndex(cell);
    DBGrid1->setFocus();
    return false;
}

QString TMDIBaseBill::dropGridEditor() {
    const QModelIndex cell = DBGrid1->currentIndex();
    // With no editor open, the cell's value is returned as it stands.
    QPointer<QWidget> editor = DBGrid1->indexWidget(cell);
    if (!editor) {
        return cell.data().toString();
    }
    QString typed;
    if (auto* line = qobject_cast<QLineEdit*>(editor.data())) {
        typed = line->text();
    }
    // closeEditor is a protected slot of the view, so it is called through the meta-object.
    // RevertModelCache closes the editor without writing its text into the model; for example,
    // "abc" typed into a code cell is returned while the cell keeps its old value.
    QMetaObject::invokeMethod(
        DBGrid1, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor.data()),
        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
    return typed;
}

void TMDIBaseBill::DoSave() {
    // A cell still being typed in finishes before anything is read.
    commitGridEditor();
    // Moving the focus off the grid can trigger leaveGrid through the focus-out filter. The
    // explicit call below covers the case where the grid did not have the focus.
    Panel1->setFocus();
    // As leaving the grid: a line without a disc goes, any other pending change is posted.
    leaveGrid();
}

void TMDIBaseBill::DoCancel() {
    TMDIBase::DoCancel();
    // The lines are closed and the model reattached, so the grid shows no rows and the totals fall
    // back to those of a closed dataset.
    AdoqBillDlt.close();
    LineModel->setDataset(&AdoqBillDlt);
    EditNo->clear();
    RefreshTotals();
}

void TMDIBaseBill::BtAddClick() {
    // SetState(1) below marks a new bill, and the saving code treats State 1 as new. A bill in
    // State 1 or 2 that has lines is saved first; if that save is refused, the bill stays on
    // screen and no new one is started.
    if ((State == 1 || State == 2) && AdoqBillDlt.isOpen() && AdoqBillDlt.recordCount() > 0) {
        if (!SaveBill()) {
            return;
        }
    }
    DoAdd();
    SetState(1);
    // The lines are opened under the placeholder number before EditNo shows it.
    OpenLines(NewBill);
    EditNo->setText(NewBill);
}

bool TMDIBaseBill::PrepareSave() {
    if (!commitGridEditor()) {
        return false; // a refused cell is typed again before anything is saved
    }
    // The lines are posted and cleaned before CheckBill and FillMaster read them.
    DoSave();
    if (!CheckBill()) {
        return false;
    }
    FillMaster();
    return true;
}

void TMDIBaseBill::ShowSaved(const QString& billNo) {
    // The bill is reloaded from storage, so the screen shows what was stored under the number the
    // save returned.
    BillNumber = billNo;
    LoadBill(BillNumber);
    TMDIBase::SetBrowseButtons();
    BtSave->setEnabled(false);
    setPanelsEnabled(false);
    SetState(0);
}

bool TMDIBaseBill::SaveBill() {
    if (!PrepareSave()) {
        return false;
    }
    // State == 1 tells the save that the bill is new. EditNo still holds the placeholder in that
    // case.
    auto saved = shop::SaveBill(DMData->ADOConnection1(), Tables, Rules(), AdoqBillDlt, State == 1,
                                EditNo->text().toStdString(), DMData->session().SysDate);
    if (!saved) {
        // The error is wrapped as a Result<void> so that Refused shows it with the right kind of
        // box.
        Refused(std::unexpected(saved.error()));
        return false;
    }
    ShowSaved(QString::fromStdString(*saved));
    return true;
}

void TMDIBaseBill::BtSaveClick() {
    SaveBill();
}

void TMDIBaseBill::LoadBill(const QString& billNo) {
    EditNo->setText(billNo);
    OpenLines(billNo);
    shop::Dataset header = shop::OpenBillHeader(DMData->ADOConnection1(), Tables, billNo.toStdString());
    if (!header.isEmpty()) {
        ShowBill(header);
    }
    BtPrint->setEnabled(true);
}

void TMDIBaseBill::BtDeleteClick() {
    if (!CanDeleteBill()) {
        return;
    }
    if (EditNo->text().isEmpty()) {
        ShowInfo(QStringLiteral("单据不存在!"));
        return;
    }
    if (AskQuestion(QStringLiteral("提示！"), QStringLiteral("是否确定删除此单据？"),
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    auto deleted = shop::DeleteBill(DMData->ADOConnection1(), Tables, Rules(), EditNo->text().toStdString());
    if (!deleted) {
        // Rolled back: the bill is still there and stays on screen.
        ShowInfo(QStringLiteral("删除出错！"));
        return;
    }
    // After a successful delete the window closes.
    BtCloseClick();
}

void TMDIBaseBill::BtFindClick() {
    // MasterTable decides which extra column the finder shows; an empty result means that the
    // finder was cancelled.
    const QString billNo = FindBill(MasterTable, this);
    if (billNo.isEmpty()) {
        return;
    }
    BillNumber = billNo;
    LoadBill(billNo);
    BtPrint->setEnabled(true);
}

void TMDIBaseBill::runReport(ReportAction how) {
    // Only the print datasets that are open are passed; a closed one is passed as null.
    RunReport(how, ReportFile, ADOqPrint.isOpen() ? &ADOqPrint : nullptr,
              ADOqPrintDlt.isOpen() ? &ADOqPrintDlt : nullptr, this);
}

void TMDIBaseBill::BtPrintClick() {
    runReport(ReportAction::Print);
}

void TMDIBaseBill::N4Click() {
    runReport(ReportAction::Preview);
}

void TMDIBaseBill::N5Click() {
    runReport(ReportAction::Design);
}

void TMDIBaseBill::BtInterfaceClick() {
    // A false return from EditLayout means that the layout was not changed.
    if (DetailTable.isEmpty() || !EditLayout(DetailTable, this)) {
        return;
    }
    // Rebuilt columns keep their read-only marks (typed amounts would bypass the line rules), but
    // the code column's button comes back only when the window is opened again.
    BuildLineColumns(false);
}

QString TMDIBaseBill::CurrentLineCode() const {
    // Empty for a closed or empty line set, or when the cursor is past the last record.
    if (!AdoqBillDlt.isOpen() || AdoqBillDlt.isEmpty() || AdoqBillDlt.eof()) {
        return {};
    }
    return QString::fromStdString(AdoqBillDlt.field("Code").asText());
}

bool TMDIBaseBill::CurrentLineHasDisc() const {
    return lineHasCode(currentLineRow());
}

// Makes the dataset's current record follow the grid's current row. The Reset guard clears
// m_syncing on every return path.
void TMDIBaseBill::syncLineFromGrid() {
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid() || !AdoqBillDlt.isOpen() || m_syncing) {
        return;
    }
    m_syncing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_syncing};
    const int row = current.row();
    const int column = current.column();
    // For example, with 3 stored lines and a fourth being appended, grid row 3 is the appended
    // line and nothing moves.
    if (AdoqBillDlt.mode() == shop::Dataset::Mode::Insert) {
        if (row == AdoqBillDlt.recordCount()) {
            return; // on the line being appended
        }
        if (AdoqBillDlt.field("Code").asText().empty()) {
            AdoqBillDlt.cancel(); // moving off a new line without a disc drops it
            LineModel->refresh();
        }
    }
    // The second test also moves the record when the refresh above left the grid with no current
    // index.
    if (row < AdoqBillDlt.recordCount() &&
        (row != AdoqBillDlt.recNo() || !DBGrid1->currentIndex().isValid())) {
        AdoqBillDlt.moveTo(row);
        LineModel->refresh();
        // The current index is set again at the record the dataset landed on, in the column the
        // operator was in.
        DBGrid1->setCurrentIndex(LineModel->index(AdoqBillDlt.recNo(), column));
    }
}

void TMDIBaseBill::focusLineCell(int row, const QString& field) {
    // A field missing from the columns falls back to the first column.
    const int col = std::max(0, LineColumn(field));
    if (row >= 0 && row < LineModel->rowCount()) {
        DBGrid1->setCurrentIndex(LineModel->index(row, col));
    }
    DBGrid1->setFocus();
}

void TMDIBaseBill::appendLine() {
    if (!AdoqBillDlt.isOpen()) {
        return;
    }
    syncLineFromGrid();
    const bool appending = AdoqBillDlt.mode() == shop::Dataset::Mode::Insert;
    // A new line is only added once the current one has a disc, so there is at most one empty
    // line.
    if ((appending || !AdoqBillDlt.isEmpty()) && !CurrentLineHasDisc()) {
        return; // the current line has no disc yet
    }
    AdoqBillDlt.append();
    LineModel->refresh();
    // Stored rows are 0 to n-1, so recordCount() is the row of the line just appended.
    focusLineCell(AdoqBillDlt.recordCount(), QStringLiteral("Code"));
}

void TMDIBaseBill::deleteCurrentLine(bool ask) {
    if (!AdoqBillDlt.isOpen() ||
        (AdoqBillDlt.isEmpty() && AdoqBillDlt.mode() != shop::Dataset::Mode::Insert)) {
        return;
    }
    // Ok is the default here, unlike the Cancel default for deleting a whole bill.
    if (ask && AskQuestion(QStringLiteral("提示！"), QStringLiteral("是否确定删除此记录？"),
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok) {
        return;
    }
    syncLineFromGrid();
    AdoqBillDlt.remove();
    LineModel->refresh();
    RefreshTotals();
    // The focus moves to the row the dataset is on after the removal.
    focusLineCell(AdoqBillDlt.recNo(), QStringLiteral("Code"));
}

void TMDIBaseBill::leaveGrid() {
    if (!AdoqBillDlt.isOpen()) {
        return;
    }
    const bool appending = AdoqBillDlt.mode() == shop::Dataset::Mode::Insert;
    // The same rule as appendLine: the current line, whether appended or stored, goes if it has no
    // disc.
    if ((appending || !AdoqBillDlt.isEmpty()) && !CurrentLineHasDisc()) {
        AdoqBillDlt.remove(); // a line without a disc is no line
    } else {
        AdoqBillDlt.post();
    }
    LineModel->refresh();
    RefreshTotals();
}

void TMDIBaseBill::EnterLines() {
    // An empty bill gets one blank line when the operator enters the grid, unless a line is
    // already being appended.
    if (AdoqBillDlt.isOpen() && AdoqBillDlt.isEmpty() && AdoqBillDlt.mode() != shop::Dataset::Mode::Insert) {
        AdoqBillDlt.append();
        LineModel->refresh();
    }
    focusLineCell(0, QStringLiteral("Code"));
}

void TMDIBaseBill::FollowStockHint(QLabel* label) {
    // The label is the connection's context, so this hint stops when the label is destroyed. A row
    // without a code leaves the label's text as it was.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, label,
            [this, label](const QModelIndex& current) {
                if (!current.isValid() || !AdoqBillDlt.isOpen()) {
                    return;
                }
                const int row = current.row();
                std::string code;
                if (row < AdoqBillDlt.recordCount()) {
                    code = AdoqBillDlt.fieldAt(row, AdoqBillDlt.fieldIndex("Code")).asText();
                } else if (AdoqBillDlt.mode() == shop::Dataset::Mode::Insert) {
                    code = AdoqBillDlt.field("Code").asText();
                }
                if (!code.empty()) {
                    RunGuarded([&] {
                        label->setText(
                            QString::fromStdString(shop::StockHint(DMData->ADOConnection1(), code)));
                    });
                }
            });
}

void TMDIBaseBill::PrintReceiptLines(const std::vector<std::string>& lines) {
    // Receipts go to a "Receipts" folder under the program directory; encodeName gives the path in
    // the local file encoding.
    const QString spool = QDir(DMData->programDir()).filePath(QStringLiteral("Receipts"));
    shop::ReceiptPrinter printer{std::filesystem::path(QFile::encodeName(spool).toStdString())};
    if (!shop::PrintReceipt(printer, lines)) {
        // The message says that the bill is saved, because printing comes after the save.
        ShowInfo(QStringLiteral("小票打印机没有准备好,小票没有打印。单据已保存。"));
    }
}

void TMDIBaseBill::NextLine() {
    if (!AdoqBillDlt.isOpen()) {
        return;
    }
    syncLineFromGrid();
    // A line without a disc keeps the operator in its Code cell.
    if (!CurrentLineHasDisc()) {
        focusLineCell(DBGrid1->currentIndex().row(), QStringLiteral("Code"));
        return;
    }
    AdoqBillDlt.post();
    const int row = AdoqBillDlt.recNo();
    // For example, with 3 lines: on row 2 a new row 3 is appended, and on row 0 the cursor moves
    // to row 1.
    if (row + 1 >= AdoqBillDlt.recordCount()) {
        AdoqBillDlt.append();
        LineModel->refresh();
        focusLineCell(AdoqBillDlt.recordCount(), QStringLiteral("Code"));
    } else {
        AdoqBillDlt.moveTo(row + 1);
        LineModel->refresh();
        focusLineCell(row + 1, QStringLiteral("Code"));
    }
    RefreshTotals();
}

void TMDIBaseBill::GridEnter() {
    NextLine();
}

QString TMDIBaseBill::RunBookPicker(const QString& searchText) {
    // The picker is modal. Caller lets its "加入单据" add lines here while it stays open, and SelCode
    // goes in as the search text and comes back as the choice.
    TFrmFindBook picker(this);
    picker.CallerName = objectName();
    picker.Caller = this;
    picker.SelCode = searchText;
    picker.exec();
    return picker.SelCode;
}

void TMDIBaseBill::PickBookForLine(const QString& searchText) {
    const QString chosen = RunBookPicker(searchText);
    // An empty choice means that the picker was cancelled, and the operator returns to the Code
    // cell.
    if (!chosen.isEmpty()) {
        EnterCode(chosen);
    } else {
        focusLineCell(DBGrid1->currentIndex().row(), QStringLiteral("Code"));
    }
}

int TMDIBaseBill::currentLineRow() const {
    // In Insert mode the pending line counts as the row after the stored ones.
    return AdoqBillDlt.mode() == shop::Dataset::Mode::Insert ? AdoqBillDlt.recordCount()
                                                             : AdoqBillDlt.recNo();
}

bool TMDIBaseBill::lineHasCode(int row) const {
    if (!AdoqBillDlt.isOpen()) {
        return false;
    }
    // The pending line is read from the dataset's edit buffer, not from a stored row.
    if (AdoqBillDlt.mode() == shop::Dataset::Mode::Insert && row == AdoqBillDlt.recordCount()) {
        return !AdoqBillDlt.field("Code").asText().empty();
    }
    if (row < 0 || row >= AdoqBillDlt.recordCount()) {
        return false;
    }
    return !AdoqBillDlt.fieldAt(row, AdoqBillDlt.fieldIndex("Code")).asText().empty();
}

bool TMDIBaseBill::EnterCode(const QString& typed) {
    // m_inCodeEntry blocks re-entry while a line is being filled, since each setField can come
    // back here through onLineChanged.
    if (!AdoqBillDlt.isOpen() || m_inCodeEntry) {
        return false;
    }
    const QString code = typed.trimmed();
    if (code.isEmpty()) {
        return false;
    }
    shop::Connection& conn = DMData->ADOConnection1();
    auto book = shop::LookupBook(conn, code.toStdString());
    if (!book) {
        // No such disc: the typed text is no code; it becomes the picker's search text, and the
        // picker's "加入单据" may fill this very line.
        const int row = currentLineRow();
        // Clearing the code makes this line count as having no disc while the picker is open.
        AdoqBillDlt.setField("Code", nullptr);
        LineModel->refresh();
        const QString chosen = RunBookPicker(code);
        if (chosen.isEmpty()) {
            // Clamped in case the line was dropped while the picker was open.
            focusLineCell(std::min(row, LineModel->rowCount() - 1), QStringLiteral("Code"));
            return false;
        }
        // If the original line is still without a disc, the chosen disc goes there. If the current
        // line got a disc from "加入单据", a new line is appended for it instead.
        if (!lineHasCode(row) && row < AdoqBillDlt.recordCount()) {
            AdoqBillDlt.moveTo(row);
        } else if (lineHasCode(currentLineRow())) {
            AdoqBillDlt.append(); // "加入单据" filled the line: the chosen disc takes a new one
        }
        // The recursive call runs before m_inCodeEntry is set, with a code taken from the picker's
        // list.
        const bool entered = EnterCode(chosen);
        focusLineCell(currentLineRow(), QStringLiteral("Code"));
        return entered;
    }
    m_inCodeEntry = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inCodeEntry};
    AdoqBillDlt.setField("Code", book->code);
    AdoqBillDlt.setField("Name", book->name);
    FillLine(*book);
    // The remarks field is spelt two ways across detail tables; whichever one exists is cleared.
    AdoqBillDlt.setField(AdoqBillDlt.hasField("Remarks") ? "Remarks" : "ReMarks", nullptr);
    // A new line starts at quantity 1, and LineValueChanged lets the derived window work out that
    // line's amounts.
    AdoqBillDlt.setField("Quantity", 1);
    LineValueChanged(QStringLiteral("Quantity"));
    AdoqBillDlt.post();
    LineModel->refresh();
    RefreshTotals();
    return true;
}

bool TMDIBaseBill::AddBookToBill(const QString& code) {
    // State 0 is browse mode, as ShowSaved sets it, so the picker cannot add lines then.
    if (!AdoqBillDlt.isOpen() || State == 0) {
        return false;
    }
    bool added = false;
    RunGuarded([&] {
        syncLineFromGrid();
        const bool appending = AdoqBillDlt.mode() == shop::Dataset::Mode::Insert;
        // An empty bill with no pending line gets one, and a current line that has a disc gets a
        // new one after it. A current line without a disc is reused.
        if (AdoqBillDlt.isEmpty() && !appending) {
            AdoqBillDlt.append();
        } else if (CurrentLineHasDisc()) {
            AdoqBillDlt.append();
        }
        added = EnterCode(code);
        // Returns false when EnterCode refused the code or the window was not ready.
        focusLineCell(AdoqBillDlt.recNo(), QStringLiteral("Code"));
    });
    return added;
}

void TMDIBaseBill::onLineChanged(const QModelIndex& topLeft) {
    // Edits made by EnterCode itself are ignored here.
    if (m_inCodeEntry || !topLeft.isValid()) {
        return;
    }
    const QString field = LineModel->columns()[size_t(topLeft.column())].field;
    if (isField(field, "Code")) {
        const QString code = QString::fromStdString(
            AdoqBillDlt.fieldAt(topLeft.row(), AdoqBillDlt.fieldIndex("Code")).asText());
        if (!code.trimmed().isEmpty()) {
            EnterCode(code);
        }
    } else {
        // Any other edited column goes to the derived window's line rules, and the totals follow.
        LineValueChanged(field);
        RefreshTotals();
    }
}

// Returns true when the key is used up here, so neither the grid nor the editor handles it.
bool TMDIBaseBill::GridKey(QKeyEvent* key) {
    const QModelIndex current = DBGrid1->currentIndex();
    const bool inCode =
        current.isValid() && isField(LineModel->columns()[size_t(current.column())].field, "Code");
    // The pick keys are keypad plus, or F5 without Ctrl or Alt.
    const bool pickKey =
        (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) ||
        (key->key() == Qt::Key_F5 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    if (pickKey) {
        if (!inCode) {
            // F5 outside the Code column is swallowed, while keypad plus passes on to be typed.
            return key->key() == Qt::Key_F5; // "+" elsewhere is typed as it is
        }
        // What was typed is the search text, not a code to look up first.
        const QString searchText = dropGridEditor();
        PickBookForLine(searchText);
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_Down:
        break;
    default:
        return false;
    }
    // The open cell is committed before any line key acts on the lines.
    if (!commitGridEditor()) {
        return true; // refused and said; the operator is back in the cell
    }
    switch (key->key()) {
    case Qt::Key_F4:
        appendLine();
        return true;
    case Qt::Key_F3:
        deleteCurrentLine(true);
        return true;
    case Qt::Key_Down: {
        syncLineFromGrid();
        const QModelIndex now = DBGrid1->currentIndex();
        const bool appending = AdoqBillDlt.mode() == shop::Dataset::Mode::Insert;
        // No empty line by moving down; the grid moves on otherwise.
        return appending || CurrentLineCode().isEmpty() || now.row() + 1 >= LineModel->rowCount();
    }
    default:
        GridEnter();
        return true;
    }
}

bool TMDIBaseBill::eventFilter(QObject* watched, QEvent* event) {
    // This catches keys while the grid itself has the focus; keys typed in an open editor come
    // through the delegate's handler instead.
    if (event->type() == QEvent::KeyPress && watched == DBGrid1) {
        bool handled = false;
        RunGuarded([&] { handled = GridKey(static_cast<QKeyEvent*>(event)); });
        if (handled) {
            return true;
        }
    }
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a code opens the picker (not an editor under it).
        const QModelIndex index = DBGrid1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid() && isField(LineModel->columns()[size_t(index.column())].field, "Code")) {
            RunGuarded([&] {
                if (commitGridEditor()) {
                    DBGrid1->setCurrentIndex(index);
                    PickBookForLine(index.data().toString());
                }
            });
            return true;
        }
    }
    if (watched == DBGrid1 && event->type() == QEvent::FocusOut) {
        auto* focus = static_cast<QFocusEvent*>(event);
        QWidget* next = QApplication::focusWidget();
        const bool stillInGrid = next && (next == DBGrid1 || DBGrid1->isAncestorOf(next));
        // Losing the focus to a popup such as the context menu, or to another window, does not
        // count as leaving the grid.
        if (!stillInGrid && focus->reason() != Qt::PopupFocusReason &&
            focus->reason() != Qt::ActiveWindowFocusReason) {
            RunGuarded([this] { leaveGrid(); });
        }
    }
    return TMDIBase::eventFilter(watched, event);
}

} // namespace shop::ui
