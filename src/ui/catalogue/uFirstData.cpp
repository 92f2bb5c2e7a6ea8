/*
 * Edits the small word lists behind the catalogue directly in a grid, one table at a time, each
 * table chosen by a button on the left. LoadTable first stores the row in progress. It then builds
 * the grid's columns from the table's layout rows and opens the table into AdoqData, which sits
 * behind DataModel. A row is stored through PostRow on each of these events: the cursor leaves it,
 * Enter passes its last column, the table is switched, a row is added, or the window is closed. A
 * refused store is undone and the cursor goes back to the row's code cell. m_moving marks cursor
 * moves made by the code itself, so the row-change handler does not store rows during them.
 */
#include "uFirstData.h"

#include "data/Layouts.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "framework/uGridDelegate.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace shop::ui {

namespace {

QToolButton* flatButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumSize(96, 34);
    b->setFocusPolicy(Qt::NoFocus); // the grid keeps the keyboard
    return b;
}

} // namespace

TFrmFirstData::TFrmFirstData(QWidget* parent) : TFrmBase(parent), DataModel(new TDatasetModel(this)) {
    setObjectName(QStringLiteral("FrmFirstData"));
    setWindowTitle(QStringLiteral("光碟词库"));
    resize(560, 420);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);

    QFrame* buttons = MakePanel(this, "Panel1");
    auto* column = new QVBoxLayout(buttons);
    SBtPublish = flatButton(buttons, "SBtPublish", QStringLiteral("发行社"));
    SBtSupplier = flatButton(buttons, "SBtSupplier", QStringLiteral("供应商"));
    SBtPosition = flatButton(buttons, "SBtPosition", QStringLiteral("架位"));
    SbtSortcode = flatButton(buttons, "SbtSortcode", QStringLiteral("光碟大类"));
    SbtSortcodes = flatButton(buttons, "SbtSortcodes", QStringLiteral("光碟小类"));
    SBtExit = flatButton(buttons, "SBtExit", QStringLiteral("退出"));
    // Only the five table buttons are checkable and auto-exclusive, so pressing one releases the
    // one that was down; SBtExit stays outside the group.
    for (QToolButton* b : {SBtPublish, SBtSupplier, SBtPosition, SbtSortcode, SbtSortcodes}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        column->addWidget(b);
    }
    column->addStretch();
    column->addWidget(SBtExit);
    main->addWidget(buttons);

    auto* right = new QVBoxLayout();
    Panel3 = new QLabel(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setMinimumHeight(32);
    QFont big = Panel3->font();
    // The heading is 4 points larger than the default font, and bold.
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Panel3->setFont(big);
    right->addWidget(Panel3);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DataModel->setEditable(true);
    DBGrid1->setModel(DataModel);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With AnyKeyPressed, typing on a cell starts editing it straight away.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    // Tab moves from cell to cell instead of leaving the grid.
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(DBGrid1, 1);
    main->addLayout(right, 1);

    PopupMenu1 = new QMenu(DBGrid1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("增加记录"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("删除记录"));
    N2->setObjectName(QStringLiteral("N2"));

    connect(SBtPublish, &QToolButton::clicked, this, [this] { SBtPublishClick(); });
    connect(SBtSupplier, &QToolButton::clicked, this, [this] { SBtSupplierClick(); });
    connect(SBtPosition, &QToolButton::clicked, this, [this] { SBtPositionClick(); });
    connect(SbtSortcode, &QToolButton::clicked, this, [this] { SbtSortcodeClick(); });
    connect(SbtSortcodes, &QToolButton::clicked, this, [this] { SbtSortcodesClick(); });
    connect(SBtExit, &QToolButton::clicked, this, [this] { SBtExitClick(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    // Leaving a row stores it, as the grid's cursor does; the view has handed over its open cell
    // by the time this runs.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Skipped while the code moves the cursor, for the first current cell, and for
                // moves within one row; only a change of row by the operator stores the row.
                if (m_moving || !previous.isValid() || current.row() == previous.row()) {
                    return;
                }
                RunGuarded([&] {
                    if (!PostRow()) {
                        return;
                    }
                    // A new row left empty is gone: the cursor stays on the row chosen.
                    if (current.row() < DataModel->rowCount()) {
                        SetCurrent(current.row(), current.column());
                    }
                });
            });
    // Keys typed in a cell reach the window before the cell's editor: the editor is closed before
    // anything they set off can open a window.
    GridDelegate(DBGrid1)->setKeyHandler([this](QKeyEvent* key) { return DBGrid1KeyDown(key); });
    // The grid itself is filtered as well, so Enter and Delete reach DBGrid1KeyDown when no cell
    // editor is open.
    DBGrid1->installEventFilter(this);
}

void TFrmFirstData::InitForm() {
    TFrmBase::InitForm();
    // Clicking, rather than calling LoadTable, both checks the button and loads the first table.
    SBtPublish->click();
}

void TFrmFirstData::SBtPublishClick() {
    LoadTable("Bookpub", QStringLiteral("出版社"));
}

void TFrmFirstData::SBtSupplierClick() {
    LoadTable("Booksupplier", QStringLiteral("代理商"));
}

void TFrmFirstData::SBtPositionClick() {
    LoadTable("Bookposi", QStringLiteral("架位"));
}

void TFrmFirstData::SbtSortcodeClick() {
    LoadTable("Type", QStringLiteral("光碟大类"));
}

void TFrmFirstData::SbtSortcodesClick() {
    LoadTable("Types", QStringLiteral("光碟小类"));
}

void TFrmFirstData::SBtExitClick() {
    CloseWindow();
}

// Returns false when the open cell or row cannot be stored, or when the guarded body stops early;
// in either case the old table stays shown.
bool TFrmFirstData::LoadTable(const char* table, const QString& heading) {
    bool loaded = false;
    RunGuarded([&] {
        // The open cell and row are stored first, so a switch never drops typing; a refusal stops
        // the switch.
        if (!CommitGridEditor(DBGrid1, DataModel) || !PostRow()) {
            return;
        }
        const shop::VocabularyTable* vocabulary = shop::FindVocabularyTable(table);
        shop::Connection& conn = DMData->ADOConnection1();
        m_rules = std::make_unique<shop::VocabularyRules>(*vocabulary);
        TableName = QString::fromLatin1(table);
        Panel3->setText(heading);
        // Every layout row of the table is a column, shown or not; a table without rows shows none.
        AdoqStru = shop::OpenLayoutRows(conn, table);
        std::vector<GridColumn> columns;
        for (AdoqStru.first(); !AdoqStru.eof(); AdoqStru.next()) {
            GridColumn c;
            c.field = QString::fromStdString(AdoqStru.field("ColumnsCode").asText());
            c.title = QString::fromStdString(AdoqStru.field("ColumnsName").asText());
            c.width = int(AdoqStru.field("ColumnsLength").asInt());
            // Only the Code column gets a parser, which checks the typed text against the table's
            // vocabulary; the other columns get none.
            if (c.field.compare(QStringLiteral("Code"), Qt::CaseInsensitive) == 0) {
                c.parse = CellParse(c.title.toStdString(),
                                    [vocabulary](const std::string& typed, const std::string&) {
                                        return shop::ParseVocabularyCode(typed, *vocabulary);
                                    });
            }
            columns.push_back(std::move(c));
        }
        // The flag stays set while the dataset and columns are swapped, so row changes raised by
        // the view do not store rows of the new table.
        m_moving = true;
        AdoqData = shop::OpenVocabulary(conn, *vocabulary);
        DataModel->setDataset(&AdoqData);
        DataModel->setColumns(std::move(columns));
        ApplyGridColumns(DBGrid1, *DataModel);
        m_moving = false;
        SetCurrent(0, 0);
        loaded = true;
    });
    // Cleared again in case the guarded body stopped between setting the flag and clearing it.
    m_moving = false;
    // The button of the table shown stays down; a refused switch leaves the old one down.
    const std::pair<QToolButton*, const char*> shown[] = {{SBtPublish, "Bookpub"},
                                                          {SBtSupplier, "Booksupplier"},
                                                          {SBtPosition, "Bookposi"},
                                                          {SbtSortcode, "Type"},
                                                          {SbtSortcodes, "Types"}};
    for (const auto& [button, name] : shown) {
        if (TableName == QLatin1String(name)) {
            button->setChecked(true);
        }
    }
    DBGrid1->setFocus();
    return loaded;
}

bool TFrmFirstData::Appending() const {
    return AdoqData.isOpen() && AdoqData.mode() == shop::Dataset::Mode::Insert;
}

int TFrmFirstData::CodeColumn() const {
    // A negative result from columnOf is clamped to column 0.
    return std::max(0, DataModel->columnOf(QStringLiteral("Code")));
}

void TFrmFirstData::SetCurrent(int row, int column) {
    // An empty grid has no index to make current.
    if (DataModel->rowCount() == 0 || DataModel->columnCount() == 0) {
        return;
    }
    // The earlier flag is restored, not cleared, so a call made during a code move keeps the flag
    // set.
    const bool was = m_moving;
    m_moving = true;
    // Out-of-range values are clamped: for example, row 5 in a grid of 3 rows becomes row 2, and
    // row -1 becomes row 0.
    const QModelIndex index = DataModel->index(std::clamp(row, 0, DataModel->rowCount() - 1),
                                               std::clamp(column, 0, DataModel->columnCount() - 1));
    DBGrid1->setCurrentIndex(index);
    DBGrid1->scrollTo(index);
    m_moving = was;
}

bool TFrmFirstData::PostRow() {
    // With no table open there is nothing pending, which counts as stored.
    if (!AdoqData.isOpen() || !m_rules) {
        return true;
    }
    if (Appending()) {
        // A new row counts as blank only when the text of every field is empty.
        bool blank = true;
        for (int f = 0; f < AdoqData.fieldCount(); ++f) {
            blank = blank && AdoqData.field(f).asText().empty();
        }
        if (blank) {
            // Added but never typed in: nothing to store.
            AdoqData.cancel();
            m_moving = true;
            DataModel->refresh();
            m_moving = false;
            return true;
        }
    } else if (AdoqData.mode() == shop::Dataset::Mode::Browse && !AdoqData.hasPendingChanges()) {
        return true;
    }
    // The row to return to is taken before saving. A row being appended sits after the stored
    // records, so with 3 records it is row 3.
    const int row = Appending() ? AdoqData.recordCount() : AdoqData.recNo();
    // adding also covers a row inserted earlier but not yet stored, so it too is appended again,
    // empty, after a failure.
    const bool adding = Appending() || AdoqData.rowState() == shop::RowState::Inserted;
    const auto saved = shop::SaveRecord(DMData->ADOConnection1(), *m_rules, AdoqData);
    m_moving = true;
    if (!saved) {
        // Nothing was stored: the row comes back as it is stored, a new one empty, for another try.
        AdoqData.cancelUpdates();
        if (adding) {
            AdoqData.append();
        }
    }
    DataModel->refresh();
    m_moving = false;
    if (!saved) {
        // The cursor returns to the row's code cell; a refusal is shown as information and any
        // other failure as an error.
        SetCurrent(row, CodeColumn());
        const shop::Error& error = saved.error();
        if (error.isRefusal()) {
            ShowInfo(QString::fromStdString(error.message));
        } else {
            ShowError(QString::fromStdString(error.display()));
        }
        DBGrid1->setFocus();
        return false;
    }
    return true;
}

void TFrmFirstData::N1Click() {
    RunGuarded([this] {
        // A new row is appended only after the current one is stored, so a refused row keeps the
        // cursor and no second blank row appears.
        if (!AdoqData.isOpen() || !CommitGridEditor(DBGrid1, DataModel) || !PostRow()) {
            return;
        }
        AdoqData.append();
        m_moving = true;
        DataModel->refresh();
        m_moving = false;
        SetCurrent(DataModel->rowCount() - 1, 0);
        DBGrid1->setFocus();
    });
}

void TFrmFirstData::N2Click() {
    RunGuarded([this] {
        if (!AdoqData.isOpen() || !CommitGridEditor(DBGrid1, DataModel) || DataModel->rowCount() == 0) {
            return;
        }
        const QModelIndex current = DBGrid1->currentIndex();
        // With no current cell, the first row is taken.
        const int row = current.isValid() ? current.row() : 0;
        if (AskQuestion(QStringLiteral("询问"), QStringLiteral("是否删除此记录？"),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok) {
            return;
        }
        // Whatever was typed into a row is forgotten with its delete; a row only being added is
        // simply dropped.
        const bool addedRow = Appending() && row >= AdoqData.recordCount();
        AdoqData.cancelUpdates();
        // A row only being added sits at or after recordCount once updates are cancelled, so it is
        // never deleted from the database; a stored row is moved to and deleted.
        if (!addedRow && row < AdoqData.recordCount()) {
            AdoqData.moveTo(row);
            const auto deleted = shop::DeleteRecord(DMData->ADOConnection1(), *m_rules, AdoqData);
            // On a failed delete the grid is refreshed, the cursor goes back to the same cell, and
            // the error is shown.
            if (!deleted) {
                m_moving = true;
                DataModel->refresh();
                m_moving = false;
                SetCurrent(row, current.column());
                ShowError(QString::fromStdString(deleted.error().display()));
                return;
            }
        }
        m_moving = true;
        DataModel->refresh();
        m_moving = false;
        // SetCurrent clamps, so deleting the last row leaves the cursor on the new last row.
        SetCurrent(row, current.column());
    });
}

void TFrmFirstData::DBGrid1KeyPress() {
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid()) {
        return;
    }
    const int last = DataModel->columnCount() - 1;
    // Enter moves right along the row; only on the last column does it try to store the row.
    if (current.column() < last) {
        SetCurrent(current.row(), current.column() + 1);
        return;
    }
    const int codeField = AdoqData.fieldIndex("Code");
    // A row without a code is not stored and the cursor goes back to its code cell; a dataset with
    // no Code field counts as having no code.
    const bool noCode = codeField < 0 || AdoqData.fieldAt(current.row(), codeField).asText().empty();
    if (noCode) {
        SetCurrent(current.row(), CodeColumn());
        return;
    }
    if (!PostRow()) {
        return;
    }
    const int next = current.row() + 1;
    // Passing the last row appends a fresh one, so Enter keeps adding rows. For example, Enter on
    // the last cell of row 4 in a grid of 5 rows appends row 5 and moves to its first cell.
    if (next >= DataModel->rowCount()) {
        AdoqData.append();
        m_moving = true;
        DataModel->refresh();
        m_moving = false;
    }
    SetCurrent(next, 0);
}

bool TFrmFirstData::DBGrid1KeyDown(QKeyEvent* key) {
    // Any modifier but the keypad one leaves the key to the grid, so keypad Enter still counts as
    // Enter.
    if ((key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier) {
        return false;
    }
    const bool inCell = DBGrid1->indexWidget(DBGrid1->currentIndex()) != nullptr;
    if (IsEnterKey(key)) {
        RunGuarded([this] {
            const QModelIndex cell = DBGrid1->currentIndex();
            if (!CommitGridEditor(DBGrid1, DataModel)) {
                // Refused and said; the operator types the cell again.
                SetCurrent(cell.row(), cell.column());
                return;
            }
            DBGrid1KeyPress();
        });
        // Focus returns to the grid whether the Enter was accepted or refused.
        DBGrid1->setFocus();
        return true;
    }
    // Delete acts only when the current cell holds no index widget; N2Click still asks before
    // deleting.
    if (key->key() == Qt::Key_Delete && !inCell) {
        N2Click();
        return true;
    }
    return false;
}

bool TFrmFirstData::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        DBGrid1KeyDown(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return TFrmBase::eventFilter(watched, event);
}

void TFrmFirstData::closeEvent(QCloseEvent* event) {
    // What was typed into the last row is stored as leaving the row would; a refusal is said and
    // the window closes all the same, with nothing of that row stored.
    RunGuarded([this] {
        if (CommitGridEditor(DBGrid1, DataModel)) {
            PostRow();
        }
    });
    // Both datasets are closed after the last store attempt, whatever its result.
    AdoqData.close();
    AdoqStru.close();
    DataModel->refresh();
    TFrmBase::closeEvent(event);
}

} // namespace shop::ui
