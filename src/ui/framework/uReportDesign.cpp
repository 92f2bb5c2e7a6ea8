/*
 * Builds the modal report design window, in which four tabs edit a working copy of a report layout
 * (page and title, header band, line columns, footer texts) while a print preview beside them
 * repaints from the report. Every control writes straight into m_layout through a signal handler.
 * While m_filling is set, those handlers do nothing, so loading values into controls does not
 * count as an edit. Each real edit goes through changed(), which marks the window modified, hands
 * the layout to the report and restarts a single-shot timer; when that timer fires,
 * RefreshPreview() applies the page layout to the preview printer and asks for a repaint, which
 * renders the report. The three list grids are rebuilt whole after each add, remove or move,
 * because their cell widgets' handlers capture their row number.
 */
#include "uReportDesign.h"

#include "uFunction.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace shop::ui {

namespace {

constexpr int PreviewDelayMs = 200; // typing settles before the preview repaints

// Shown under the title grid and on the footer tab; {字段名} stands for the {Field} placeholder, a
// field of the header row.
const QString PlaceholderHint = QStringLiteral(
    "文字中可用：{CorpName} 店名，{Today} 日期，{Now} 时间，{Page} 页码，{Pages} 总页数，{Rows} 明细行数，"
    "{字段名} 表头字段的值。");

// Spin box for a millimetre or point value; cell widgets get a null parent here, and the grid
// takes them over when they are placed with setCellWidget.
QDoubleSpinBox* numberBox(QWidget* parent, const char* name, double lo, double hi, double step,
                          int decimals) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(lo, hi);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    return box;
}

// General's layout-file name is the empty string, so the combo shows a word for it instead; the
// other formats show their file names.
QString formatDisplay(ReportFormat f) {
    return f == ReportFormat::General ? QStringLiteral("常规") : ReportFormatName(f);
}

// Display word for an alignment; Left, and any value not listed, falls through to the left-aligned
// word.
QString alignDisplay(ReportAlign a) {
    switch (a) {
    case ReportAlign::Center:
        return QStringLiteral("居中");
    case ReportAlign::Right:
        return QStringLiteral("右对齐");
    case ReportAlign::Left:
        break;
    }
    return QStringLiteral("左对齐");
}

// Check-box cell without ItemIsEditable, so the operator can only tick it; a toggle fires
// itemChanged, which itemEdited reads back.
QTableWidgetItem* checkItem(bool checked) {
    auto* item = new QTableWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Moves, adds or removes one entry of a list; returns the row to select afterwards.
template <class T> int editList(std::vector<T>& list, int current, bool add, bool remove, int move, T fresh) {
    const int n = int(list.size());
    if (add) {
        // Adding inserts after the selected row, or appends when none is selected: with 3 entries
        // and row 1 selected the new one goes to index 2, and with row -1 it goes to index 3.
        const int at = current >= 0 && current < n ? current + 1 : n;
        list.insert(list.begin() + at, std::move(fresh));
        return at;
    }
    // Remove and move need a selected row; with none, the list is untouched and the same row
    // number comes back.
    if (current < 0 || current >= n) {
        return current;
    }
    if (remove) {
        list.erase(list.begin() + current);
        // Selects the entry that slid into the removed place, or the new last one: removing index
        // 2 of 3 leaves 2 entries and returns 1, while removing the only entry returns -1, which
        // doList treats as no selection.
        return std::min(current, int(list.size()) - 1);
    }
    // move is -1 for up and +1 for down; a step past either end (up on row 0, down on the last
    // row) leaves both the list and the selection unchanged.
    const int to = current + move;
    if (to < 0 || to >= n) {
        return current;
    }
    std::swap(list[size_t(current)], list[size_t(to)]);
    return to;
}

} // namespace

// The window edits m_layout, which starts from the report's layout, and pushes it back into
// m_report on each change and on save.
TFrmReportDesign::TFrmReportDesign(const TReport& report, const QString& path, QWidget* parent)
    : TFrmBase(parent), m_report(report), m_layout(report.Layout()), m_path(path) {
    setObjectName(QStringLiteral("FrmReportDesign"));
    setWindowTitle(QStringLiteral("报表设计"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1180, 760);

    // Fields to offer: the datasets' own, else what the layout already names.
    m_headerChoices = report.HeaderFieldNames();
    if (m_headerChoices.isEmpty()) {
        m_headerChoices = m_layout.headerFieldNames();
    }
    m_lineChoices = report.LineFieldNames();
    if (m_lineChoices.isEmpty()) {
        m_lineChoices = m_layout.lineFieldNames();
    }

    // Single-shot and restarted by every changed(), so a burst of edits repaints the preview once,
    // after the last of them.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(PreviewDelayMs);
    connect(m_previewTimer, &QTimer::timeout, this, &TFrmReportDesign::RefreshPreview);

    auto* layout = new QVBoxLayout(this);
    LbFile = new QLabel(QStringLiteral("报表文件：%1").arg(QDir::toNativeSeparators(path)), this);
    LbFile->setObjectName(QStringLiteral("LbFile"));
    layout->addWidget(LbFile);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // Each build function also connects its controls' handlers; the controls are filled only
    // later, by loadAll().
    PageControl = new QTabWidget(splitter);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(buildPageTab(), QStringLiteral("页面与标题"));
    PageControl->addTab(buildHeaderTab(), QStringLiteral("表头"));
    PageControl->addTab(buildLinesTab(), QStringLiteral("明细"));
    PageControl->addTab(buildFooterTab(), QStringLiteral("页脚"));

    // The preview printer needs the layout's page before the preview widget first asks for pages;
    // RefreshPreview keeps it in step after edits.
    m_printer.setPageLayout(m_layout.pageLayout());
    Preview = new QPrintPreviewWidget(&m_printer, splitter);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->fitInView();
    // Every repaint of the side preview paints the report's pages onto the preview printer.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { m_report.Render(*printer); });
    splitter->addWidget(PageControl);
    splitter->addWidget(Preview);
    // The tabs take three parts of the width and the preview two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BtSave = new QPushButton(QStringLiteral("保存"), this);
    BtSave->setObjectName(QStringLiteral("BtSave"));
    BtPreview = new QPushButton(QStringLiteral("预览"), this);
    BtPreview->setObjectName(QStringLiteral("BtPreview"));
    BtClose = new QPushButton(QStringLiteral("关闭"), this);
    BtClose->setObjectName(QStringLiteral("BtClose"));
    // setAutoDefault(false) so that pressing Enter in an edit field does not trigger one of these
    // buttons.
    for (QPushButton* b : {BtSave, BtPreview, BtClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(BtSave, &QPushButton::clicked, this, &TFrmReportDesign::save);
    // Opens the full preview dialog on the report as it stands, which already holds the latest
    // layout because changed() pushes it at once.
    connect(BtPreview, &QPushButton::clicked, this, [this] { m_report.ShowPreview(this); });
    connect(BtClose, &QPushButton::clicked, this, [this] { CloseWindow(); });

    // Fills the controls last, after every handler is connected; m_filling keeps those fills from
    // counting as edits.
    loadAll();
}

// Building ---------------------------------------------------------------------------------------

QTableWidget* TFrmReportDesign::listGrid(const char* name, const QStringList& titles) {
    // Starts with no rows, which the rebuild functions size; single whole-row selection makes
    // currentRow() the entry the list buttons act on.
    auto* grid = new QTableWidget(0, int(titles.size()), this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(26);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// A row of Add, Remove, Up and Down buttons for one list; their object names are the prefix plus a
// suffix, e.g. BtTitleAdd, and each button routes to doList with its list and action.
QWidget* TFrmReportDesign::listButtons(ListKind kind, const char* namePrefix) {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* suffix;
        const char* caption;
        ListAction action;
    } defs[] = {{"Add", "增加", ListAction::Add},
                {"Remove", "删除", ListAction::Remove},
                {"Up", "上移", ListAction::Up},
                {"Down", "下移", ListAction::Down}};
    for (const auto& d : defs) {
        auto* b = new QPushButton(QString::fromUtf8(d.caption), row);
        b->setObjectName(QString::fromLatin1(namePrefix) + QString::fromLatin1(d.suffix));
        b->setAutoDefault(false);
        const ListAction action = d.action;
        connect(b, &QPushButton::clicked, this, [this, kind, action] { doList(kind, action); });
        h->addWidget(b);
    }
    h->addStretch();
    return row;
}

QWidget* TFrmReportDesign::buildPageTab() {
    auto* tab = new QWidget(this);
    auto* v = new QVBoxLayout(tab);
    auto* form = new QFormLayout();
    CbPageSize = new QComboBox(tab);
    CbPageSize->setObjectName(QStringLiteral("CbPageSize"));
    CbPageSize->addItems(ReportPageSizes());
    form->addRow(QStringLiteral("纸张："), CbPageSize);
    CbOrientation = new QComboBox(tab);
    CbOrientation->setObjectName(QStringLiteral("CbOrientation"));
    CbOrientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    form->addRow(QStringLiteral("方向："), CbOrientation);
    auto* margins = new QHBoxLayout();
    // Margins range from 0 to 100 mm in 1 mm steps; the font size (4 to 72 pt) and the row height
    // (2 to 50 mm) step by 0.5.
    EdMarginLeft = numberBox(tab, "EdMarginLeft", 0, 100, 1, 1);
    EdMarginTop = numberBox(tab, "EdMarginTop", 0, 100, 1, 1);
    EdMarginRight = numberBox(tab, "EdMarginRight", 0, 100, 1, 1);
    EdMarginBottom = numberBox(tab, "EdMarginBottom", 0, 100, 1, 1);
    const QString sides[] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"),
                             QStringLiteral("下")};
    int i = 0;
    // Pairs each margin box with its side label in the order left, top, right, bottom, the same
    // order QMarginsF uses.
    for (QDoubleSpinBox* box : {EdMarginLeft, EdMarginTop, EdMarginRight, EdMarginBottom}) {
        margins->addWidget(new QLabel(sides[i++], tab));
        margins->addWidget(box);
    }
    form->addRow(QStringLiteral("页边距(mm)："), margins);
    EdFontSize = numberBox(tab, "EdFontSize", 4, 72, 0.5, 1);
    form->addRow(QStringLiteral("正文字号："), EdFontSize);
    EdRowHeight = numberBox(tab, "EdRowHeight", 2, 50, 0.5, 1);
    form->addRow(QStringLiteral("行高(mm)："), EdRowHeight);
    v->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("标题"), tab);
    auto* g = new QVBoxLayout(group);
    GridTitle =
        listGrid("GridTitle", {QStringLiteral("文字"), QStringLiteral("字号"), QStringLiteral("粗体")});
    GridTitle->setColumnWidth(TitleText, 260);
    g->addWidget(GridTitle);
    g->addWidget(listButtons(ListKind::Title, "BtTitle"));
    auto* hint = new QLabel(PlaceholderHint, group);
    hint->setWordWrap(true);
    g->addWidget(hint);
    v->addWidget(group, 1);

    // Stores the combo's text as the page size, so the value is always one of the names
    // ReportPageSizes() offers.
    connect(CbPageSize, &QComboBox::currentTextChanged, this, [this](const QString& size) {
        if (!m_filling) {
            m_layout.pageSize = size;
            changed();
        }
    });
    connect(CbOrientation, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling) {
            // Index 1 is the landscape item added above.
            m_layout.landscape = index == 1;
            changed();
        }
    });
    // Connects one spin box to a setter; the shared m_filling check and the changed() call live
    // here, so each setter only stores its value.
    auto onNumber = [this](QDoubleSpinBox* box, auto apply) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, apply](double value) {
            if (!m_filling) {
                apply(value);
                changed();
            }
        });
    };
    onNumber(EdMarginLeft, [this](double value) { m_layout.margins.setLeft(value); });
    onNumber(EdMarginTop, [this](double value) { m_layout.margins.setTop(value); });
    onNumber(EdMarginRight, [this](double value) { m_layout.margins.setRight(value); });
    onNumber(EdMarginBottom, [this](double value) { m_layout.margins.setBottom(value); });
    onNumber(EdFontSize, [this](double value) { m_layout.fontSize = value; });
    onNumber(EdRowHeight, [this](double value) { m_layout.rowHeight = value; });
    // Only the text and bold cells are items; the size cell is a spin box with its own handler.
    connect(GridTitle, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { itemEdited(ListKind::Title, item->row(), item->column()); });
    return tab;
}

QWidget* TFrmReportDesign::buildHeaderTab() {
    auto* tab = new QWidget(this);
    auto* v = new QVBoxLayout(tab);
    auto* form = new QFormLayout();
    EdPerRow = new QSpinBox(tab);
    EdPerRow->setObjectName(QStringLiteral("EdPerRow"));
    // One to six header cells per row of the header band.
    EdPerRow->setRange(1, 6);
    form->addRow(QStringLiteral("每行字段数："), EdPerRow);
    v->addLayout(form);
    GridHeader =
        listGrid("GridHeader", {QStringLiteral("标签"), QStringLiteral("字段"), QStringLiteral("格式")});
    GridHeader->setColumnWidth(HeaderLabel, 140);
    GridHeader->setColumnWidth(HeaderField, 160);
    v->addWidget(GridHeader, 1);
    v->addWidget(listButtons(ListKind::Header, "BtHeader"));
    connect(EdPerRow, &QSpinBox::valueChanged, this, [this](int n) {
        if (!m_filling) {
            m_layout.headerPerRow = n;
            changed();
        }
    });
    connect(GridHeader, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { itemEdited(ListKind::Header, item->row(), item->column()); });
    return tab;
}

QWidget* TFrmReportDesign::buildLinesTab() {
    auto* tab = new QWidget(this);
    auto* v = new QVBoxLayout(tab);
    GridColumns =
        listGrid("GridColumns", {QStringLiteral("字段"), QStringLiteral("标题"), QStringLiteral("宽度(mm)"),
                                 QStringLiteral("对齐"), QStringLiteral("格式"), QStringLiteral("合计")});
    GridColumns->setColumnWidth(LineField, 130);
    GridColumns->setColumnWidth(LineTitle, 120);
    GridColumns->setColumnWidth(LineWidth, 80);
    GridColumns->setColumnWidth(LineAlign, 80);
    GridColumns->setColumnWidth(LineFormat, 80);
    v->addWidget(GridColumns, 1);
    v->addWidget(listButtons(ListKind::Columns, "BtColumn"));
    auto* form = new QFormLayout();
    EdTotalsLabel = new QLineEdit(tab);
    EdTotalsLabel->setObjectName(QStringLiteral("EdTotalsLabel"));
    form->addRow(QStringLiteral("合计行标签："), EdTotalsLabel);
    v->addLayout(form);
    connect(EdTotalsLabel, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_filling) {
            m_layout.totalsLabel = text;
            changed();
        }
    });
    connect(GridColumns, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { itemEdited(ListKind::Columns, item->row(), item->column()); });
    return tab;
}

QWidget* TFrmReportDesign::buildFooterTab() {
    auto* tab = new QWidget(this);
    auto* v = new QVBoxLayout(tab);
    auto* form = new QFormLayout();
    EdSummary = new QLineEdit(tab);
    EdSummary->setObjectName(QStringLiteral("EdSummary"));
    form->addRow(QStringLiteral("合计下方文字："), EdSummary);
    EdFooterLeft = new QLineEdit(tab);
    EdFooterLeft->setObjectName(QStringLiteral("EdFooterLeft"));
    form->addRow(QStringLiteral("页脚左侧："), EdFooterLeft);
    EdFooterRight = new QLineEdit(tab);
    EdFooterRight->setObjectName(QStringLiteral("EdFooterRight"));
    form->addRow(QStringLiteral("页脚右侧："), EdFooterRight);
    v->addLayout(form);
    auto* hint = new QLabel(PlaceholderHint, tab);
    hint->setWordWrap(true);
    v->addWidget(hint);
    v->addStretch();
    // Pointers to members let one handler shape serve all three texts, each edit writing its own
    // ReportLayout string.
    const std::pair<QLineEdit*, QString ReportLayout::*> texts[] = {
        {EdSummary, &ReportLayout::summary},
        {EdFooterLeft, &ReportLayout::footerLeft},
        {EdFooterRight, &ReportLayout::footerRight},
    };
    for (const auto& [edit, member] : texts) {
        connect(edit, &QLineEdit::textChanged, this, [this, member](const QString& text) {
            if (!m_filling) {
                m_layout.*member = text;
                changed();
            }
        });
    }
    return tab;
}

// Offers the given field names but stays editable; a stored field that is not among them is added
// as an item so it still shows.
QComboBox* TFrmReportDesign::fieldCombo(const QStringList& names, const QString& current) {
    auto* box = new QComboBox();
    box->setEditable(true); // a field the datasets lack can still be typed
    box->addItems(names);
    // MatchFixedString matches without regard to case, so a stored field that differs from an
    // offered name only in case is not added twice.
    if (!current.isEmpty() && box->findText(current, Qt::MatchFixedString) < 0) {
        box->addItem(current);
    }
    // An empty field finds no item and gets index -1 (no selection); setEditText then puts the
    // exact stored spelling in the edit line either way.
    box->setCurrentIndex(box->findText(current, Qt::MatchFixedString));
    box->setEditText(current);
    return box;
}

// Each item carries the format's enum value as data, so findData picks the current format and
// handlers turn the selection back into a ReportFormat.
QComboBox* TFrmReportDesign::formatCombo(ReportFormat current) {
    auto* box = new QComboBox();
    for (ReportFormat f :
         {ReportFormat::General, ReportFormat::Integer, ReportFormat::TwoDecimals, ReportFormat::YesNo}) {
        box->addItem(formatDisplay(f), int(f));
    }
    box->setCurrentIndex(box->findData(int(current)));
    return box;
}

// Filling the controls from the layout ----------------------------------------------------------

void TFrmReportDesign::loadAll() {
    // Setting a control fires its change signal; with m_filling set those handlers skip, so
    // loading is not taken as an edit.
    m_filling = true;
    CbPageSize->setCurrentText(m_layout.pageSize);
    CbOrientation->setCurrentIndex(m_layout.landscape ? 1 : 0);
    EdMarginLeft->setValue(m_layout.margins.left());
    EdMarginTop->setValue(m_layout.margins.top());
    EdMarginRight->setValue(m_layout.margins.right());
    EdMarginBottom->setValue(m_layout.margins.bottom());
    EdFontSize->setValue(m_layout.fontSize);
    EdRowHeight->setValue(m_layout.rowHeight);
    EdPerRow->setValue(m_layout.headerPerRow);
    EdTotalsLabel->setText(m_layout.totalsLabel);
    EdSummary->setText(m_layout.summary);
    EdFooterLeft->setText(m_layout.footerLeft);
    EdFooterRight->setText(m_layout.footerRight);
    m_filling = false;
    // Each rebuild sets and clears m_filling itself.
    rebuildTitle();
    rebuildHeader();
    rebuildColumns();
}

void TFrmReportDesign::rebuildTitle() {
    m_filling = true;
    // Recreates every item and cell widget from the layout, so the row numbers captured by
    // handlers match vector indices again.
    GridTitle->setRowCount(int(m_layout.title.size()));
    for (int row = 0; row < int(m_layout.title.size()); ++row) {
        const ReportTitleLine& t = m_layout.title[size_t(row)];
        GridTitle->setItem(row, TitleText, new QTableWidgetItem(t.text));
        // setValue runs before connect, so filling the box does not write back; this handler has
        // no m_filling check of its own.
        auto* size = numberBox(nullptr, "EdTitleSize", 4, 72, 1, 1);
        size->setValue(t.pointSize);
        // The captured row stays right only until the list changes, which is why doList rebuilds
        // the grid after every add, remove or move.
        connect(size, &QDoubleSpinBox::valueChanged, this, [this, row](double v) {
            m_layout.title[size_t(row)].pointSize = v;
            changed();
        });
        GridTitle->setCellWidget(row, TitleSize, size);
        GridTitle->setItem(row, TitleBold, checkItem(t.bold));
    }
    m_filling = false;
}

void TFrmReportDesign::rebuildHeader() {
    m_filling = true;
    GridHeader->setRowCount(int(m_layout.headerFields.size()));
    for (int row = 0; row < int(m_layout.headerFields.size()); ++row) {
        const ReportHeaderField& f = m_layout.headerFields[size_t(row)];
        GridHeader->setItem(row, HeaderLabel, new QTableWidgetItem(f.label));
        auto* field = fieldCombo(m_headerChoices, f.field);
        connect(field, &QComboBox::currentTextChanged, this, [this, row](const QString& text) {
            // Stored trimmed, so spaces typed around a field name are dropped.
            m_layout.headerFields[size_t(row)].field = text.trimmed();
            changed();
        });
        GridHeader->setCellWidget(row, HeaderField, field);
        auto* format = formatCombo(f.format);
        // The combo pointer is captured so the handler reads the selected item's data rather than
        // relying on the index.
        connect(format, &QComboBox::currentIndexChanged, this, [this, row, format](int) {
            m_layout.headerFields[size_t(row)].format = ReportFormat(format->currentData().toInt());
            changed();
        });
        GridHeader->setCellWidget(row, HeaderFormat, format);
    }
    m_filling = false;
}

void TFrmReportDesign::rebuildColumns() {
    m_filling = true;
    GridColumns->setRowCount(int(m_layout.columns.size()));
    for (int row = 0; row < int(m_layout.columns.size()); ++row) {
        const ReportColumn& c = m_layout.columns[size_t(row)];
        auto* field = fieldCombo(m_lineChoices, c.field);
        connect(field, &QComboBox::currentTextChanged, this, [this, row](const QString& text) {
            m_layout.columns[size_t(row)].field = text.trimmed();
            changed();
        });
        GridColumns->setCellWidget(row, LineField, field);
        GridColumns->setItem(row, LineTitle, new QTableWidgetItem(c.title));
        // Column widths from 1 to 1000 mm.
        auto* width = numberBox(nullptr, "EdColumnWidth", 1, 1000, 1, 1);
        width->setValue(c.width);
        connect(width, &QDoubleSpinBox::valueChanged, this, [this, row](double v) {
            m_layout.columns[size_t(row)].width = v;
            changed();
        });
        GridColumns->setCellWidget(row, LineWidth, width);
        // Alignment items carry the enum value as data, as in formatCombo.
        auto* align = new QComboBox();
        for (ReportAlign a : {ReportAlign::Left, ReportAlign::Center, ReportAlign::Right}) {
            align->addItem(alignDisplay(a), int(a));
        }
        align->setCurrentIndex(align->findData(int(c.align)));
        connect(align, &QComboBox::currentIndexChanged, this, [this, row, align](int) {
            m_layout.columns[size_t(row)].align = ReportAlign(align->currentData().toInt());
            changed();
        });
        GridColumns->setCellWidget(row, LineAlign, align);
        auto* format = formatCombo(c.format);
        connect(format, &QComboBox::currentIndexChanged, this, [this, row, format](int) {
            m_layout.columns[size_t(row)].format = ReportFormat(format->currentData().toInt());
            changed();
        });
        GridColumns->setCellWidget(row, LineFormat, format);
        GridColumns->setItem(row, LineTotal, checkItem(c.total));
    }
    m_filling = false;
}

// Edits ------------------------------------------------------------------------------------------

void TFrmReportDesign::itemEdited(ListKind kind, int row, int column) {
    // itemChanged also fires while a rebuild places items with m_filling set; those calls are
    // dropped here.
    if (m_filling || row < 0) {
        return;
    }
    switch (kind) {
    case ListKind::Title:
        // Cells held by widgets (size, field, width, align, format) write through their own
        // handlers, so only item cells are handled here.
        if (column == TitleText) {
            m_layout.title[size_t(row)].text = GridTitle->item(row, column)->text();
        } else if (column == TitleBold) {
            m_layout.title[size_t(row)].bold = GridTitle->item(row, column)->checkState() == Qt::Checked;
        }
        break;
    case ListKind::Header:
        if (column == HeaderLabel) {
            m_layout.headerFields[size_t(row)].label = GridHeader->item(row, column)->text();
        }
        break;
    case ListKind::Columns:
        if (column == LineTitle) {
            m_layout.columns[size_t(row)].title = GridColumns->item(row, column)->text();
        } else if (column == LineTotal) {
            m_layout.columns[size_t(row)].total = GridColumns->item(row, column)->checkState() == Qt::Checked;
        }
        break;
    }
    changed();
}

// Applies one list button to the matching vector, rebuilds that grid so rows and captured indices
// agree again, and then reselects the row editList returned.
void TFrmReportDesign::doList(ListKind kind, ListAction action) {
    const bool add = action == ListAction::Add;
    const bool remove = action == ListAction::Remove;
    // Up maps to -1, Down to +1 and the other actions to 0.
    const int move = action == ListAction::Up ? -1 : (action == ListAction::Down ? 1 : 0);
    QTableWidget* grid = nullptr;
    int select = -1;
    switch (kind) {
    case ListKind::Title:
        grid = GridTitle;
        select = editList(m_layout.title, grid->currentRow(), add, remove, move,
                          ReportTitleLine{QStringLiteral("标题"), 12, true});
        rebuildTitle();
        break;
    case ListKind::Header: {
        grid = GridHeader;
        // A new header cell uses the first offered field and a label of that name plus a
        // full-width colon, e.g. 单号 gives 单号：; with no fields offered, the field is empty and the
        // label is the colon alone.
        const QString field = m_headerChoices.isEmpty() ? QString() : m_headerChoices.front();
        select = editList(m_layout.headerFields, grid->currentRow(), add, remove, move,
                          ReportHeaderField{field + QStringLiteral("："), field, ReportFormat::General});
        rebuildHeader();
        break;
    }
    case ListKind::Columns: {
        grid = GridColumns;
        // A new column takes the first offered line field as both field and title; the other
        // members keep ReportColumn's defaults (25 mm, left, general, no total).
        const QString field = m_lineChoices.isEmpty() ? QString() : m_lineChoices.front();
        ReportColumn fresh;
        fresh.field = field;
        fresh.title = field;
        select = editList(m_layout.columns, grid->currentRow(), add, remove, move, fresh);
        rebuildColumns();
        break;
    }
    }
    // A select of -1 (list emptied or nothing selected), or one past the last row, leaves the
    // current cell as it is.
    if (select >= 0 && select < grid->rowCount()) {
        grid->setCurrentCell(select, 0);
    }
    // Runs for every action, including a move that changed nothing, so the window counts as
    // modified afterwards.
    changed();
}

void TFrmReportDesign::changed() {
    if (m_filling) {
        return;
    }
    // The report gets the layout at once, so the full preview button shows the edit even before
    // the timer repaints the side preview.
    m_modified = true;
    m_report.SetLayout(m_layout);
    // start() restarts a running timer, so the repaint comes PreviewDelayMs (200 ms) after the
    // last edit.
    m_previewTimer->start();
}

void TFrmReportDesign::RefreshPreview() {
    // Stopping the timer covers a direct call while a repaint is pending, so no second repaint
    // follows.
    m_previewTimer->stop();
    // Page size, orientation and margins are applied first, so updatePreview lays out pages of the
    // edited paper; the repaint then comes through paintRequested.
    m_printer.setPageLayout(m_layout.pageLayout());
    Preview->updatePreview();
}

void TFrmReportDesign::save() {
    // Pushes the layout again before writing; on failure SaveToFile shows its own message and the
    // window stays modified.
    m_report.SetLayout(m_layout);
    if (m_report.SaveToFile(m_path)) {
        m_modified = false;
        // m_saved stays true for the rest of the window's life, even after later edits;
        // DesignReport returns it.
        m_saved = true;
    }
}

void TFrmReportDesign::reject() {
    // With unsaved edits, the window closes only when ConfirmExit() agrees.
    if (m_modified && !ConfirmExit()) {
        return;
    }
    TFrmBase::reject();
}

// Returns false at once when the file cannot be loaded, after LoadFromFile has shown its message;
// otherwise it shows the window modally and returns whether the layout was saved at least once.
bool DesignReport(const QString& path, const shop::Dataset* header, const shop::Dataset* lines,
                  const QString& corpName, QWidget* parent) {
    TReport report;
    if (!report.LoadFromFile(path)) {
        return false;
    }
    // Uses SetData rather than Prepare, so no message is shown for datasets that are absent or not
    // open.
    report.SetData(header, lines, corpName);
    TFrmReportDesign design(report, path, parent);
    design.exec();
    return design.WasSaved();
}

} // namespace shop::ui
