/*
 * Builds the common list window over one table: panels, a grid bound to DataModel, a toolbar and
 * the print and layout menus. Grid columns come from the window's stored layout, which InitForm
 * finds; without it the window closes again. ADOqData is the shown dataset, and its cursor and the
 * grid's current row are kept in step: the grid's row moves the cursor (syncCursorFromGrid), and
 * the cursor moves the grid back after each reload (selectCursorRow). Add, edit, find and most
 * commands run inside RunGuarded. Delete asks the table's Rules first, then deletes, then reloads
 * the list and finds a nearby row again.
 */
#include "uMDIBaseData.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Layouts.h"
#include "data/Records.h"
#include "uDMData.h"
#include "uFunction.h"
#include "uLxExcelExport.h"
#include "uReportRun.h"
#include "uSetInterface.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace shop::ui {

TMDIBaseData::TMDIBaseData(QWidget* parent) : TFrmBase(parent), DataModel(new TDatasetModel(this)) {
    resize(780, 520);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    Panel1 = MakePanel(this, "Panel1");
    new QHBoxLayout(Panel1);
    main->addWidget(Panel1);

    Panel2 = MakePanel(this, "Panel2");
    auto* heading = new QHBoxLayout(Panel2);
    LbCaption = MakeCaptionLabel(Panel2);
    heading->addWidget(LbCaption);
    main->addWidget(Panel2);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataModel);
    // The grid selects one whole row at a time, can't be edited, and can't be sorted from its
    // header; columns can still be dragged to new places.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSortingEnabled(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    main->addWidget(DBGrid1, 1);

    Panel3 = MakePanel(this, "Panel3");
    new QHBoxLayout(Panel3);
    main->addWidget(Panel3);

    ToolBar1 = MakePanel(this, "ToolBar1");
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    BtHelp = MakeToolButton(ToolBar1, "BtHelp", QStringLiteral(" 帮助(F1)"), QString());
    BtHelp->setVisible(false);
    BtAdd = MakeToolButton(ToolBar1, "BtAdd", QStringLiteral(" 新增(&A)"),
                           QStringLiteral("新增记录,快捷键[Alt+A]"));
    BtEdit = MakeToolButton(ToolBar1, "BtEdit", QStringLiteral(" 修改(&M)"),
                            QStringLiteral("修改当前记录,快捷键[Alt+M]"));
    BtDelete = MakeToolButton(ToolBar1, "BtDelete", QStringLiteral(" 删除(&D)"),
                              QStringLiteral("删除当前记录,快捷键[Alt+D]"));
    BtFind = MakeToolButton(ToolBar1, "BtFind", QStringLiteral(" 查找(&F)"),
                            QStringLiteral("查找符合条件的记录,快捷键[Alt+F]"));
    BtPrint = MakeToolButton(ToolBar1, "BtPrint", QStringLiteral("打印(&P)"),
                             QStringLiteral("打印当前资料,快捷键[Alt+P]"));
    BtInterface = MakeToolButton(ToolBar1, "BtInterface", QStringLiteral("界面(&I)"),
                                 QStringLiteral("调整表格大小及显示控制,快捷键[Alt+I]"));
    BtExit = MakeToolButton(ToolBar1, "BtExit", QStringLiteral("关闭(E)"),
                            QStringLiteral("退出本窗口,快捷键[Alt+E]"));
    PopupPrint = MakeDropDown(BtPrint);
    NPreview = MakeMenuItem(PopupPrint, "NPreview", QStringLiteral("报表预览"));
    NPrint = MakeMenuItem(PopupPrint, "NPrint", QStringLiteral("报表打印"));
    NDesign = MakeMenuItem(PopupPrint, "NDesign", QStringLiteral("报表设计"));
    NExcel = MakeMenuItem(PopupPrint, "NExcel", QStringLiteral("导入Excel"));
    PopupInterface = MakeDropDown(BtInterface);
    N1 = MakeMenuItem(PopupInterface, "N1", QStringLiteral("保存界面"));
    N2 = MakeMenuItem(PopupInterface, "N2", QStringLiteral("显示控制"));
    for (QToolButton* b : {BtHelp, BtAdd, BtEdit, BtDelete, BtFind, BtPrint, BtInterface, BtExit}) {
        bar->addWidget(b);
    }
    bar->addStretch();
    main->addWidget(ToolBar1);

    connect(BtHelp, &QToolButton::clicked, this, [this] { OpenHelp(HelpTopic); });
    // Add, edit and find run inside RunGuarded; delete guards its own steps.
    connect(BtAdd, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtAddClick(); }); });
    connect(BtEdit, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtEditClick(); }); });
    // A double-click goes through the edit button, so it takes the same path as pressing 修改.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { BtEdit->click(); });
    connect(BtDelete, &QToolButton::clicked, this, [this] { BtDeleteClick(); });
    connect(BtFind, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtFindClick(); }); });
    connect(BtExit, &QToolButton::clicked, this, [this] { CloseWindow(); });
    connect(NPreview, &QAction::triggered, this, [this] { ReportPreview(); });
    connect(NPrint, &QAction::triggered, this, [this] { ReportPrint(); });
    connect(NDesign, &QAction::triggered, this, [this] { ReportDesign(); });
    connect(NExcel, &QAction::triggered, this, [this] { ExportExcel(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    // Each change of the grid's current row moves the dataset's cursor to it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { syncCursorFromGrid(); });
}

// By default every column is Plain; descendants override this per field.
GridColumn::Kind TMDIBaseData::ColumnKind(const QString&) const {
    return GridColumn::Kind::Plain;
}

void TMDIBaseData::InitForm() {
    TFrmBase::InitForm();
    // The flag is cleared first and set only after a layout key is found, so an exception inside
    // the guarded block also counts as no layout.
    m_layoutFound = false;
    RunGuarded([this] {
        shop::Connection& conn = DMData->ADOConnection1();
        const auto key = shop::ModuleLayoutKey(conn, objectName().toStdString());
        if (!key) {
            return;
        }
        m_layoutFound = true;
        TableCode = QString::fromStdString(*key);
        // KeyField is set only when the layout names a key field; otherwise it keeps its earlier
        // value.
        if (auto k = shop::LayoutKeyField(conn, *key)) {
            KeyField = QString::fromStdString(*k);
        }
        BuildColumns();
    });
    if (!m_layoutFound) {
        // Without its layout the window has nothing to show: it goes again, silently.
        QTimer::singleShot(0, this, [this] { CloseWindow(); });
    }
}

void TMDIBaseData::BuildColumns() {
    std::vector<GridColumn> cols = LayoutGridColumns(DMData->ADOConnection1(), TableCode.toStdString());
    for (GridColumn& g : cols) {
        // Each column's kind is asked of the virtual ColumnKind, so a descendant's yes/no fields
        // are marked before the model gets the columns.
        g.kind = ColumnKind(g.field);
    }
    // Moved columns come back to their places with the rebuilt grid.
    ResetColumnOrder(DBGrid1);
    DataModel->setColumns(std::move(cols));
    // The widths and titles are applied after the model has its new columns.
    ApplyGridColumns(DBGrid1, *DataModel);
}

void TMDIBaseData::SetData(shop::Dataset rows) {
    // The model is pointed at the member ADOqData, not at the argument, so the rows must stay in
    // that member while the model shows them.
    ADOqData = std::move(rows);
    DataModel->setDataset(&ADOqData);
    ApplyGridColumns(DBGrid1, *DataModel);
    selectCursorRow();
}

void TMDIBaseData::RequeryData() {
    if (!ADOqData.isOpen()) {
        return;
    }
    // After requery, selectCursorRow puts the grid back on the cursor's row.
    ADOqData.requery();
    DataModel->refresh();
    selectCursorRow();
}

void TMDIBaseData::syncCursorFromGrid() {
    const QModelIndex current = DBGrid1->currentIndex();
    // The cursor moves only for a valid row inside the dataset; a click on nothing or a stale
    // index leaves it where it is.
    if (current.isValid() && ADOqData.isOpen() && current.row() < ADOqData.recordCount()) {
        ADOqData.moveTo(current.row());
    }
}

void TMDIBaseData::selectCursorRow() {
    if (!ADOqData.isOpen() || ADOqData.isEmpty() || DataModel->columnCount() == 0) {
        return;
    }
    // The row is clamped to the last record, so a cursor at 12 in a list now 10 long selects row
    // 9.
    const int row = std::min(ADOqData.recNo(), ADOqData.recordCount() - 1);
    // The current column is kept, or column 0 when the grid has none (−1).
    const QModelIndex index = DataModel->index(row, std::max(0, DBGrid1->currentIndex().column()));
    DBGrid1->setCurrentIndex(index);
    DBGrid1->scrollTo(index);
}

bool TMDIBaseData::LocateCode(const QString& code) {
    if (!ADOqData.isOpen() || !ADOqData.hasField("code")) {
        return false;
    }
    // The grid follows the cursor whether or not the code was found.
    const bool found = ADOqData.locate("code", code.toStdString());
    selectCursorRow();
    return found;
}

QString TMDIBaseData::CurrentCode() const {
    // An empty string comes back for a closed or empty list, a cursor past the end, or a list
    // without a code field.
    if (!ADOqData.isOpen() || ADOqData.isEmpty() || ADOqData.eof() || !ADOqData.hasField("code")) {
        return {};
    }
    return QString::fromStdString(ADOqData.field("code").asText());
}

void TMDIBaseData::BtAddClick() {
    // In the base class, add and edit only reload the list.
    RequeryData();
}

void TMDIBaseData::BtEditClick() {
    RequeryData();
}

bool TMDIBaseData::CanDelete() {
    if (ADOqData.isEmpty() || ADOqData.eof()) {
        // For an empty list or a cursor past the end, the rules are not asked.
        return true; // nothing to check; the delete then deletes nothing
    }
    bool allowed = false;
    // An exception from the rules leaves allowed false, so nothing is deleted.
    RunGuarded([this, &allowed] {
        const shop::RuleCheck check = Rules().CanDelete(DMData->ADOConnection1(), ADOqData);
        if (!check) {
            ShowInfo(QString::fromStdString(check.error().message));
            return;
        }
        allowed = true;
    });
    return allowed;
}

void TMDIBaseData::BtDeleteClick() {
    if (!ADOqData.isOpen()) {
        return;
    }
    // The cursor is first moved to the grid's row, so the rules, the question and the delete all
    // act on the row the operator sees.
    syncCursorFromGrid();
    if (!CanDelete()) {
        return;
    }
    // Ok is the default button; anything other than Ok cancels the delete.
    if (AskQuestion(QStringLiteral("询问"), QStringLiteral("是否删除此记录？"),
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok) {
        return;
    }
    const auto deleted = shop::DeleteRecord(DMData->ADOConnection1(), Rules(), ADOqData);
    if (!deleted) {
        // Rolled back: the row is listed again where it was.
        DataModel->refresh();
        selectCursorRow();
        ShowInfo(QString::fromStdString(deleted.error().message));
        return;
    }
    RunGuarded([this] {
        // The model is refreshed so the deleted row leaves the grid; the code is then read at the
        // cursor's new row, and after the reload the list is placed back on that code.
        DataModel->refresh();
        selectCursorRow();
        CurCode = CurrentCode();
        RequeryData();
        LocateCode(CurCode);
    });
}

void TMDIBaseData::N1Click() {
    SaveGridLayout(DBGrid1, *DataModel, TableCode);
}

void TMDIBaseData::N2Click() {
    // The columns are rebuilt only when the layout editor reports a change.
    if (!EditLayout(TableCode, this)) {
        return;
    }
    RunGuarded([this] { BuildColumns(); });
}

void TMDIBaseData::ReportPreview() {
    // Preview, print and design all use ReportFile with ADOqData as the report's data.
    RunReport(ReportAction::Preview, ReportFile, nullptr, &ADOqData, this);
}

void TMDIBaseData::ReportPrint() {
    RunReport(ReportAction::Print, ReportFile, nullptr, &ADOqData, this);
}

void TMDIBaseData::ReportDesign() {
    RunReport(ReportAction::Design, ReportFile, nullptr, &ADOqData, this);
}

void TMDIBaseData::ExportExcel() {
    TLxExcelExport exporter;
    // A list shows an empty cell where the table holds nothing.
    exporter.SetNullCells(TLxExcelExport::nrWriteEmpty);
    exporter.ExportGrid(DBGrid1);
}

bool TMDIBaseData::FormKeyDown(QKeyEvent* event) {
    // The base form's keys come first; only a key it leaves unhandled is checked for F1.
    if (TFrmBase::FormKeyDown(event)) {
        return true;
    }
    if (event->key() == Qt::Key_F1) {
        // F1 triggers the help button even while that button is hidden.
        BtHelp->click();
        return true;
    }
    return false;
}

} // namespace shop::ui
