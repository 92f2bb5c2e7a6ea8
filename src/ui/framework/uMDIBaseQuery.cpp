/*
 * Builds the common query window: a toolbar, a heading, a read-only grid (DataSource1 over
 * ADOQueryBill), a totals footer and a record count. A result comes in through OpenResult, all at
 * once, or through OpenPagedResult. A paged result loads its first page and then fetches the rest
 * one page per timer tick through FetchNextPage, appending rows to the same dataset. Sorting,
 * printing and export first call FetchAllRows so they work on the whole result. Columns come from
 * the window's layout if it has one, otherwise from the result's fields. RefreshFooter puts the
 * totals under the fields that IsTotalField picks.
 */
#include "uMDIBaseQuery.h"

#include "data/Layouts.h"
#include "queries/Queries.h"
#include "uDMData.h"
#include "uFunction.h"
#include "uGridFooter.h"
#include "uLxExcelExport.h"
#include "uSetInterface.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace shop::ui {

TMDIBaseQuery::TMDIBaseQuery(QWidget* parent)
    : TFrmBase(parent), DataSource1(new TDatasetModel(this)), m_pageTimer(new QTimer(this)) {
    // Shown as a separate window with its own title bar and minimise, maximise and close buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(980, 600);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    ToolBar1 = MakePanel(this, "ToolBar1");
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    BtFind = MakeToolButton(ToolBar1, "BtFind", QStringLiteral(" 查询(&F) "),
                            QStringLiteral("重新输入条件查询,快捷键[Alt+F]"));
    BtPrint = MakeToolButton(ToolBar1, "BtPrint", QStringLiteral(" 打印(&P) "),
                             QStringLiteral("打印或导出当前结果,快捷键[Alt+P]"));
    BtInterface = MakeToolButton(ToolBar1, "BtInterface", QStringLiteral(" 界面(&I) "),
                                 QStringLiteral("调整表格大小及显示控制,快捷键[Alt+I]"));
    BtExit = MakeToolButton(ToolBar1, "BtExit", QStringLiteral(" 关闭(&E) "),
                            QStringLiteral("退出本窗口,快捷键[Alt+E]"));
    BtHelp = MakeToolButton(ToolBar1, "BtHelp", QStringLiteral(" 帮助(&H) "), QString());
    BtHelp->setVisible(false);
    for (QToolButton* b : {BtFind, BtPrint, BtInterface, BtExit, BtHelp}) {
        bar->addWidget(b);
    }
    bar->addStretch();
    main->addWidget(ToolBar1);

    Panel1 = MakePanel(this, "Panel1");
    auto* heading = new QHBoxLayout(Panel1);
    LbCaption = new QLabel(QStringLiteral("日期:"), Panel1);
    LbCaption->setObjectName(QStringLiteral("LbCaption"));
    heading->addWidget(LbCaption);
    heading->addStretch();
    main->addWidget(Panel1);

    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(DataSource1);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSortingEnabled(false);
    // Row height follows the grid's font: the text height plus 8 pixels.
    DBGridEh1->verticalHeader()->setDefaultSectionSize(DBGridEh1->fontMetrics().height() + 8);
    DBGridEh1->horizontalHeader()->setSectionsMovable(true);
    // Header clicks are enabled because a click on a column title sorts the result.
    DBGridEh1->horizontalHeader()->setSectionsClickable(true);
    main->addWidget(DBGridEh1, 1);
    Footer = new TGridFooter(DBGridEh1, this);
    main->addWidget(Footer);

    Panel2 = MakePanel(this, "Panel2");
    auto* count = new QHBoxLayout(Panel2);
    LbQty = new QLabel(QStringLiteral("0"), Panel2);
    LbQty->setObjectName(QStringLiteral("LbQty"));
    count->addWidget(new QLabel(QStringLiteral("共"), Panel2));
    count->addWidget(LbQty);
    count->addWidget(new QLabel(QStringLiteral("条记录"), Panel2));
    count->addStretch();
    main->addWidget(Panel2);

    PopupMenu2 = MakeDropDown(BtPrint);
    N1 = MakeMenuItem(PopupMenu2, "N1", QStringLiteral("打印报表"));
    N4 = MakeMenuItem(PopupMenu2, "N4", QStringLiteral("打印预览"));
    N7 = MakeMenuItem(PopupMenu2, "N7", QStringLiteral("导入Excel"));
    PopupMenu1 = MakeDropDown(BtInterface);
    N2 = MakeMenuItem(PopupMenu1, "N2", QStringLiteral("界面保存"));
    N3 = MakeMenuItem(PopupMenu1, "N3", QStringLiteral("界面控制"));

    connect(BtFind, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtFindClick(); }); });
    connect(BtExit, &QToolButton::clicked, this, [this] { CloseWindow(); });
    connect(BtHelp, &QToolButton::clicked, this, [this] { OpenHelp(HelpTopic); });
    connect(N1, &QAction::triggered, this, [this] { RunGuarded([this] { N1Click(); }); });
    connect(N4, &QAction::triggered, this, [this] { RunGuarded([this] { N4Click(); }); });
    connect(N7, &QAction::triggered, this, [this] { RunGuarded([this] { N7Click(); }); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(N3, &QAction::triggered, this, [this] { RunGuarded([this] { N3Click(); }); });
    // The pages after the first are read one per turn of the event loop: the window answers keys
    // and scrolling between them.
    m_pageTimer->setInterval(0);
    connect(m_pageTimer, &QTimer::timeout, this, [this] {
        if (!FetchNextPage()) {
            // The timer stops once FetchNextPage reports no more pages, whether the result is
            // complete or a fetch failed.
            m_pageTimer->stop();
        }
    });
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([this, column] { DBGridEh1TitleClick(column); }); });
}

bool TMDIBaseQuery::IsTotalField(const QString& field) {
    // The match is exact and case-sensitive: "sums" and "Sums" are both listed, while "SUMS" or
    // "quantity" are not totals.
    for (const char* name : {"Quantity", "RentSum", "sums", "Sums"}) {
        if (field == QLatin1String(name)) {
            return true;
        }
    }
    return false;
}

void TMDIBaseQuery::InitForm() {
    TFrmBase::InitForm();
    RunGuarded([this] {
        const auto key = shop::ModuleLayoutKey(DMData->ADOConnection1(), objectName().toStdString());
        // Totals are turned on only for a window with a layout; a window without one builds
        // columns from each result instead.
        m_hasLayout = key.has_value();
        if (m_hasLayout) {
            TableCode = QString::fromStdString(*key);
        }
        BuildColumns(m_hasLayout);
    });
}

void TMDIBaseQuery::BuildColumns(bool withTotals) {
    std::vector<GridColumn> cols;
    if (m_hasLayout) {
        cols = LayoutGridColumns(DMData->ADOConnection1(), TableCode.toStdString());
    } else if (ADOQueryBill.isOpen()) {
        // No layout: the result's fields as they come, under their own names.
        for (int i = 0; i < ADOQueryBill.fieldCount(); ++i) {
            GridColumn g;
            g.field = QString::fromStdString(ADOQueryBill.fieldName(i));
            g.title = g.field;
            // Columns made from the result's fields are 90 wide, use the field name as title, and
            // have no stored widths.
            g.width = 90;
            cols.push_back(std::move(g));
        }
    }
    for (GridColumn& g : cols) {
        g.readOnly = true;
        // A field named in YesNoFields becomes a yes/no column whatever its letter case.
        if (YesNoFields.contains(g.field, Qt::CaseInsensitive)) {
            g.kind = GridColumn::Kind::YesNo;
        }
    }
    // The grid is disabled while its columns and model are replaced and enabled again at the end.
    DBGridEh1->setEnabled(false);
    ResetColumnOrder(DBGridEh1);
    DataSource1->setColumns(std::move(cols));
    // A closed result gives the model no dataset, so the grid shows just the columns.
    DataSource1->setDataset(ADOQueryBill.isOpen() ? &ADOQueryBill : nullptr);
    ApplyGridColumns(DBGridEh1, *DataSource1);
    selectFirstRow();
    // The footer needs totals requested and at least one column, since column 0 carries the label.
    m_footerOn = withTotals && !DataSource1->columns().empty();
    RefreshFooter();
    DBGridEh1->setEnabled(true);
}

bool TMDIBaseQuery::OpenResult(const shop::QueryStatement& statement) {
    shop::Dataset rows;
    // When the query fails, the call stops here, and the window keeps the result it had.
    if (!RunGuarded([&] { rows = shop::OpenQuery(DMData->ADOConnection1(), statement); })) {
        return false;
    }
    // Paging is stopped before the dataset is replaced, so no later tick can append a page from
    // the old query to the new rows.
    m_pageTimer->stop();
    m_paged.reset();
    ADOQueryBill = std::move(rows);
    m_totalRows = ADOQueryBill.recordCount();
    if (!m_hasLayout && isVisible()) {
        // Without a layout the new result's fields may differ, so the columns are rebuilt, without
        // totals, but only while the window is shown.
        BuildColumns(false);
    }
    ShowResult();
    return true;
}

bool TMDIBaseQuery::OpenPagedResult(shop::PagedQuery paged, const shop::QueryStatement& whole) {
    int64_t total = 0;
    if (!RunGuarded([&] { total = shop::CountRows(DMData->ADOConnection1(), paged); })) {
        return false;
    }
    // A result that fits in one page is read whole with the plain statement, and no paging is set
    // up.
    if (total <= PageRows) {
        return OpenResult(whole);
    }
    shop::Dataset rows;
    std::string lastKey;
    bool more = false;
    if (!RunGuarded(
            [&] { more = shop::FetchPage(DMData->ADOConnection1(), paged, rows, lastKey, PageRows); })) {
        return false;
    }
    m_pageTimer->stop();
    ADOQueryBill = std::move(rows);
    // The count shows the whole result's size from the start, even while only the first page has
    // been read.
    m_totalRows = total;
    m_lastKey = std::move(lastKey);
    m_paged.reset();
    if (more) {
        // Paging state is kept only when the first fetch reports more rows; the timer then reads
        // the rest.
        m_paged = std::move(paged);
        m_pageTimer->start();
    }
    if (!m_hasLayout && isVisible()) {
        BuildColumns(false);
    }
    ShowResult();
    return true;
}

bool TMDIBaseQuery::FetchNextPage() {
    if (!m_paged) {
        return false;
    }
    bool more = false;
    const bool read = RunGuarded([&] {
        // Each page is appended to ADOQueryBill and continues after m_lastKey, which FetchPage
        // moves on to the last row read.
        more = shop::FetchPage(DMData->ADOConnection1(), *m_paged, ADOQueryBill, m_lastKey, PageRows);
    });
    if (!read || !more) {
        // An engine error leaves the rows read so far; the count stays the whole result's.
        m_paged.reset();
    }
    // The model is told about the new rows even after a failed fetch, so rows read so far stay
    // visible.
    DataSource1->rowsAppended();
    if (!m_paged) {
        // Totals are worked out only once paging has ended; until then the total columns show the
        // 计算中… placeholder.
        RefreshFooter();
    }
    return m_paged.has_value();
}

void TMDIBaseQuery::FetchAllRows() {
    if (!m_paged) {
        return;
    }
    // The timer stops before the loop, so no tick fetches in parallel with it.
    m_pageTimer->stop();
    const QCursor wait(Qt::WaitCursor);
    QApplication::setOverrideCursor(wait);
    while (FetchNextPage()) {
    }
    QApplication::restoreOverrideCursor();
}

void TMDIBaseQuery::ShowResult() {
    DataSource1->setDataset(&ADOQueryBill);
    selectFirstRow();
    // The record count reads 0 for a closed result; otherwise it shows m_totalRows, the full count
    // also for a paged result.
    LbQty->setText(QString::number(ADOQueryBill.isOpen() ? m_totalRows : 0));
    RefreshFooter();
}

void TMDIBaseQuery::selectFirstRow() {
    // A fresh result or grid starts on its first row (the row 查看明细 and the like work on).
    if (DataSource1->rowCount() > 0 && DataSource1->columnCount() > 0) {
        DBGridEh1->setCurrentIndex(DataSource1->index(0, 0));
    }
}

void TMDIBaseQuery::RefreshFooter() {
    QStringList texts;
    if (m_footerOn) {
        const std::vector<GridColumn>& cols = DataSource1->columns();
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i == 0) {
                // Column 0 always shows the 合计: label, even when it is a total field itself.
                texts << QStringLiteral("合计:");
            } else if (IsTotalField(cols[i].field) && m_paged) {
                texts << QStringLiteral("计算中…"); // the total of every row, once they are all in
            } else if (IsTotalField(cols[i].field) && ADOQueryBill.isOpen()) {
                texts << TDatasetModel::DisplayText(
                    shop::FieldTotal(ADOQueryBill, cols[i].field.toStdString()));
            } else {
                // Columns that are not totals stay blank; when the footer is off, the list stays
                // empty, so every column is blank.
                texts << QString();
            }
        }
    }
    Footer->setTexts(texts);
}

QString TMDIBaseQuery::FooterText(int column) const {
    return Footer->text(column);
}

QStringList TMDIBaseQuery::FooterTexts() const {
    QStringList texts;
    // The footer is read one entry per model column, the indexing TGridPrinter::SetGrid expects
    // for its footer.
    for (int c = 0; c < DataSource1->columnCount(); ++c) {
        texts << Footer->text(c);
    }
    return texts;
}

void TMDIBaseQuery::DBGridEh1TitleClick(int column) {
    // Clicks while no result is open, or on a column index the model has no column for, are
    // ignored.
    if (!ADOQueryBill.isOpen() || column < 0 || size_t(column) >= DataSource1->columns().size()) {
        return;
    }
    FetchAllRows(); // the sort is of the whole result
    ADOQueryBill.sort(DataSource1->columns()[size_t(column)].field.toStdString(), true);
    DataSource1->refresh();
}

void TMDIBaseQuery::SetPrintHeader() {
    // Indexing 0 to 4 relies on the printer's constructor having filled five entries in each
    // header list.
    PrintDBGridEh1.PageHeaderCenter[0] = QString::fromStdString(DMData->session().SysCorpName);
    PrintDBGridEh1.PageHeaderCenter[1] = ReportTitle;
    PrintDBGridEh1.PageHeaderCenter[3] = QString();
    PrintDBGridEh1.PageHeaderLeft[4] = ConditionLine;
    PrintDBGridEh1.DocName = ReportTitle;
    // The grid is copied at this point, after the caller has fetched every row, so the printout
    // holds the whole result and the current totals.
    PrintDBGridEh1.SetGrid(DBGridEh1, FooterTexts());
}

void TMDIBaseQuery::N1Click() {
    // Every page is fetched before the header and grid are copied, so the printout isn't cut short
    // at the rows read so far.
    FetchAllRows();
    SetPrintHeader();
    PrintDBGridEh1.Print();
}

void TMDIBaseQuery::N4Click() {
    FetchAllRows();
    SetPrintHeader();
    PrintDBGridEh1.ShowPreview(this);
}

void TMDIBaseQuery::N7Click() {
    FetchAllRows();
    // The exporter keeps its default null rule, which skips null cells in query results.
    TLxExcelExport exporter;
    exporter.ExportGrid(DBGridEh1);
}

void TMDIBaseQuery::N2Click() {
    // Without a layout there is nowhere to save, so the command does nothing.
    if (!TableCode.isEmpty()) {
        SaveGridLayout(DBGridEh1, *DataSource1, TableCode);
    }
}

void TMDIBaseQuery::N3Click() {
    if (TableCode.isEmpty() || !EditLayout(TableCode, this)) {
        return;
    }
    // The rebuilt columns carry no totals until the window is shown again.
    BuildColumns(false);
}

bool TMDIBaseQuery::FormKeyDown(QKeyEvent* event) {
    if (TFrmBase::FormKeyDown(event)) {
        return true;
    }
    if (event->key() == Qt::Key_F1) {
        // F1 triggers the hidden help button, the same handler as the button would.
        BtHelp->click();
        return true;
    }
    return false;
}

} // namespace shop::ui
