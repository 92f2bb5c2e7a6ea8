/*
 * Builds a modal pick-from-a-list dialog: a search box with a mode drop-down, a read-only grid
 * over ADOQuery1 through DataModel, and a row of buttons. InitForm opens the descendant's OpenList
 * statement, prepares each mode's sort and lays out the columns. It then either filters by the
 * preset SelCode or, when there is no search strip, locates that code in the whole list. Typing, a
 * mode switch and F6 all end in ApplyFilter, which filters ADOQuery1 on the current mode's field
 * and makes the first row current. Confirming copies the current row's Code, and Name for grids of
 * more than one column, into SelCode and SelName; every other way out clears them through reject.
 */
#include "uFindCode.h"

#include "catalogue/Lookups.h"
#include "uDMData.h"
#include "uFunction.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace shop::ui {

namespace {

QPushButton* dialogButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the search box and the grid, never to a default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// TFrmFindCode ---------------------------------------------------------------------------------

TFrmFindCode::TFrmFindCode(QWidget* parent) : TFrmBase(parent) {
    // A fixed-size dialog with a title, system menu, minimize and close box; closing through the
    // box goes through QDialog's reject path, which this class overrides.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(4);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(0, 0, 0, 0);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    TbCaption = new QToolButton(Panel2);
    TbCaption->setObjectName(QStringLiteral("TbCaption"));
    TbCaption->setToolTip(QStringLiteral("查找方式切换,快捷键F6"));
    TbCaption->setPopupMode(QToolButton::InstantPopup);
    TbCaption->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TbCaption->setMinimumWidth(96);
    TbCaption->setFocusPolicy(Qt::NoFocus); // F6 and the mouse reach it; Tab goes box -> grid
    // The tool button owns the menu; each search mode adds one action to it, and InstantPopup
    // opens the menu on any click of the button.
    PopupMenu1 = new QMenu(TbCaption);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    TbCaption->setMenu(PopupMenu1);
    strip->addWidget(Edit1, 1);
    strip->addWidget(TbCaption);
    main->addWidget(Panel2);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid instead of moving between its cells, so the tab order set below holds.
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setSectionsMovable(false);
    // The model keeps a pointer to the ADOQuery1 member; InitForm and RequeryList hand it over
    // again after the dataset has been replaced or reopened.
    DataModel = new TDatasetModel(this);
    DataModel->setDataset(&ADOQuery1);
    DBGrid1->setModel(DataModel);
    main->addWidget(DBGrid1, 1);

    ButtonBar = new QHBoxLayout();
    BtAdd = dialogButton(this, "BtAdd", QStringLiteral("增加(&A)"));
    BtConfirm = dialogButton(this, "BtConfirm", QStringLiteral("确定(&C)"));
    BtCancel = dialogButton(this, "BtCancel", QStringLiteral("退出(&E)"));
    ButtonBar->addWidget(BtAdd);
    ButtonBar->addStretch();
    ButtonBar->addWidget(BtConfirm);
    ButtonBar->addWidget(BtCancel);
    main->addLayout(ButtonBar);

    // Tab runs box, grid, 确定, 退出 and only then 增加, so the path to a pick comes first.
    setTabOrder(Edit1, DBGrid1);
    setTabOrder(DBGrid1, BtConfirm);
    setTabOrder(BtConfirm, BtCancel);
    setTabOrder(BtCancel, BtAdd);

    // Mode 0 is always the prefix match on Code, so m_modes is never empty and the clamp in
    // ApplyFilter always has a valid range.
    AddFindMode(QStringLiteral("按编码查找"), "Code", shop::Match::Prefix);

    // Every edit of the box filters again at once; InitForm blocks this signal while it presets
    // the text.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { BtConfirmClick(); });
    connect(BtConfirm, &QPushButton::clicked, this, [this] { BtConfirmClick(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });
    connect(BtAdd, &QPushButton::clicked, this, [this] { BtAddClick(); });
    // The filter sees Enter and Down in the box and Enter in the grid before those widgets do; see
    // eventFilter.
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
}

// A mode's index is its position in m_modes and is captured by value in the action's slot: a
// second mode gets index 1 and the action name N2. Only the first mode captions the drop-down.
void TFrmFindCode::AddFindMode(const QString& caption, const std::string& field, shop::Match how) {
    const int mode = int(m_modes.size());
    QAction* action = PopupMenu1->addAction(caption);
    action->setObjectName(QStringLiteral("N%1").arg(mode + 1));
    connect(action, &QAction::triggered, this, [this, mode] { SetFindMode(mode); });
    m_modes.push_back({caption, field, how, action});
    if (mode == 0) {
        TbCaption->setText(caption);
    }
}

void TFrmFindCode::SetColumns(std::vector<GridColumn> columns) {
    m_columns = std::move(columns);
}

void TFrmFindCode::HideSearchStrip() {
    // The flag is read later by InitForm, PrepareModeOrders and the F6 key, which all skip the
    // search path when it is false.
    m_searchStrip = false;
    Panel2->setVisible(false);
}

void TFrmFindCode::SetupVocabulary(const char* name, const QString& caption) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setFixedSize(300, 400);
}

void TFrmFindCode::InitForm() {
    TFrmBase::InitForm();
    // Every initialisation starts in mode 0, whatever mode the operator left the dialog in last
    // time.
    FindMode = 0;
    TbCaption->setText(m_modes.front().caption);
    // If OpenList throws, RunGuarded shows the error and the assignment never happens, so
    // ADOQuery1 keeps the state it had before.
    RunGuarded([this] { ADOQuery1 = OpenList(); });
    PrepareModeOrders();
    // The columns are matched against the fields the statement returned.
    DataModel->setDataset(&ADOQuery1);
    DataModel->setColumns(m_columns);
    ApplyGridColumns(DBGrid1, *DataModel);
    if (m_searchStrip) {
        // The text typed on the caller's field starts the search; the cursor stays at its end so
        // the operator simply types on.
        {
            // The blocker keeps textChanged from filtering here as well as below, so ApplyFilter
            // runs once with the preset text.
            const QSignalBlocker quiet(Edit1);
            Edit1->setText(SelCode);
        }
        ApplyFilter();
        Edit1->setFocus();
    } else {
        // Without a search box there is no filter: the grid shows the whole list and the preset
        // code, when it is listed, becomes current.
        DataModel->refresh();
        int row = 0;
        if (!SelCode.isEmpty() && ADOQuery1.isOpen() && ADOQuery1.locate("Code", SelCode.toStdString())) {
            // SelectRow clamps whatever row this gives into the list's range.
            row = ADOQuery1.recNo();
        }
        SelectRow(row);
        DBGrid1->setFocus();
    }
}

void TFrmFindCode::PrepareModeOrders() {
    // There is nothing to prepare when the list failed to open or when there is no search box to
    // switch modes from.
    if (!ADOQuery1.isOpen() || !m_searchStrip) {
        return;
    }
    // Each mode's order is built on a worker while the operator looks at the list, so that a
    // switch of mode on a large list waits only for what is left of it.
    RunGuarded([this] {
        for (const FindModeItem& mode : m_modes) {
            // A mode whose field the statement did not return is skipped instead of being asked
            // for a sort.
            if (ADOQuery1.hasField(mode.field)) {
                ADOQuery1.prepareSort(mode.field);
            }
        }
    });
}

void TFrmFindCode::ShowList() {
    // After each filter change the model is refreshed and row 0 made current, so the grid never
    // keeps an index into rows that are gone.
    DataModel->refresh();
    SelectRow(0);
}

void TFrmFindCode::ApplyFilter() {
    if (!ADOQuery1.isOpen()) {
        return;
    }
    // FindMode is public and may hold any number; clamping keeps the index inside m_modes, so
    // FindMode 5 with two modes uses mode 1.
    const FindModeItem& mode = m_modes[size_t(std::clamp(FindMode, 0, int(m_modes.size()) - 1))];
    RunGuarded([&] { ADOQuery1.setFilter(mode.field, Edit1->text().toStdString(), mode.how); });
    ShowList();
}

void TFrmFindCode::SetFindMode(int mode) {
    // An index outside m_modes is ignored, leaving the mode, the caption and the order unchanged.
    if (mode < 0 || mode >= int(m_modes.size())) {
        return;
    }
    FindMode = mode;
    TbCaption->setText(m_modes[size_t(mode)].caption);
    if (ADOQuery1.isOpen()) {
        // The sort comes before ApplyFilter, so the refreshed grid lists the filtered rows after
        // this mode's order has been set.
        RunGuarded([&] { ADOQuery1.sort(m_modes[size_t(mode)].field); });
    }
    // The box's text now searches the new column.
    ApplyFilter();
}

void TFrmFindCode::RequeryList(const QString& code) {
    // The row is read before the requery so that, when `code` is empty or not listed, the
    // selection stays at the same position, clamped by SelectRow if the list got shorter.
    const int previous = CurrentRow();
    RunGuarded([this] {
        if (ADOQuery1.isOpen()) {
            ADOQuery1.requery();
        } else {
            // A list that never opened is opened now instead of being requeried.
            ADOQuery1 = OpenList();
        }
    });
    PrepareModeOrders();
    DataModel->setDataset(&ADOQuery1);
    DataModel->setColumns(m_columns);
    ApplyGridColumns(DBGrid1, *DataModel);
    // The -1 of an empty list becomes row 0.
    int row = std::max(previous, 0);
    if (!code.isEmpty() && ADOQuery1.isOpen() && ADOQuery1.locate("Code", code.toStdString())) {
        row = ADOQuery1.recNo();
    }
    SelectRow(row);
}

int TFrmFindCode::CurrentRow() const {
    // -1 tells callers there is nothing to read; CurrentText and BtConfirmClick both stop on it.
    if (!ADOQuery1.isOpen() || ADOQuery1.recordCount() == 0) {
        return -1;
    }
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid()) {
        return 0;
    }
    // The view's index can point past rows the dataset no longer has; the min keeps it inside the
    // record count.
    return std::min(current.row(), ADOQuery1.recordCount() - 1);
}

void TFrmFindCode::SelectRow(int row) {
    // With no rows or no columns there is no cell (row, 0) to point at, so the current index is
    // cleared instead.
    if (!ADOQuery1.isOpen() || ADOQuery1.recordCount() == 0 || DataModel->columnCount() == 0) {
        DBGrid1->setCurrentIndex(QModelIndex());
        return;
    }
    // Row 12 in a list of 5 records becomes 4; a negative row becomes 0.
    row = std::clamp(row, 0, ADOQuery1.recordCount() - 1);
    const QModelIndex index = DataModel->index(row, 0);
    DBGrid1->setCurrentIndex(index);
    DBGrid1->scrollTo(index);
}

QString TFrmFindCode::CurrentText(std::string_view field) const {
    const int row = CurrentRow();
    // A closed dataset or a field that gives a negative index both end in an empty string below.
    const int f = ADOQuery1.isOpen() ? ADOQuery1.fieldIndex(field) : -1;
    if (row < 0 || f < 0) {
        return {};
    }
    return QString::fromStdString(ADOQuery1.fieldAt(row, f).asText());
}

void TFrmFindCode::BtConfirmClick() {
    // An empty or closed list keeps the dialog open instead of accepting with nothing picked.
    if (CurrentRow() < 0) {
        return;
    }
    SelCode = CurrentText("Code");
    // Single-column grids, such as the vocabulary pickers, leave SelName untouched.
    if (DataModel->columnCount() > 1) {
        SelName = CurrentText("Name");
    }
    accept();
}

void TFrmFindCode::BtCancelClick() {
    reject();
}

void TFrmFindCode::reject() {
    // Clearing both outputs lets a caller tell a cancel from a pick even when it preset SelCode.
    SelCode.clear();
    SelName.clear();
    // The dataset is closed and the model refreshed so the grid stops reading rows from it once
    // the dialog ends.
    ADOQuery1.close();
    DataModel->refresh();
    TFrmBase::reject();
}

bool TFrmFindCode::FormKeyDown(QKeyEvent* event) {
    // Keys held with any modifier go to the base unchanged.
    if (event->modifiers() != Qt::NoModifier) {
        return TFrmBase::FormKeyDown(event);
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        // Esc is 退出: whatever the caller preset, nothing is picked.
        BtCancelClick();
        return true;
    case Qt::Key_F6:
        // Runs the item of the mode already chosen: the order is restored, the mode stays.
        if (m_searchStrip) {
            SetFindMode(FindMode);
        }
        // F6 is taken even when the strip is hidden, so in the vocabulary pickers it does nothing.
        return true;
    default:
        return TFrmBase::FormKeyDown(event);
    }
}

bool TFrmFindCode::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = IsEnterKey(key);
        // Enter or Down in the box moves to the grid; if nothing is current yet, the first row is
        // selected so that the next Enter has a row to confirm.
        if (watched == Edit1 && (enter || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier) {
            DBGrid1->setFocus();
            if (!DBGrid1->currentIndex().isValid()) {
                SelectRow(0);
            }
            return true;
        }
        // Enter in the grid confirms, and the view never receives that key.
        if (watched == DBGrid1 && enter) {
            BtConfirmClick();
            return true;
        }
    }
    return TFrmBase::eventFilter(watched, event);
}

// The vocabulary pickers ----------------------------------------------------------------------

TFrmFindSupplier::TFrmFindSupplier(QWidget* parent) : TFrmFindCode(parent) {
    SetupVocabulary("FrmFindSupplier", QStringLiteral("选择供应商"));
    // A single Code column with its own caption, 250 pixels wide; with one column, confirming sets
    // SelCode only.
    SetColumns({{QStringLiteral("Code"), QStringLiteral("供应商名称"), 250}});
    HideSearchStrip();
    // The base's 增加 does nothing, so the button is hidden.
    BtAdd->setVisible(false);
}

shop::Dataset TFrmFindSupplier::OpenList() {
    // The statement runs on DMData's connection each time InitForm or RequeryList opens the list.
    return shop::OpenSupplierLookup(DMData->ADOConnection1());
}

TFrmFindPublish::TFrmFindPublish(QWidget* parent) : TFrmFindCode(parent) {
    SetupVocabulary("FrmFindPublish", QStringLiteral("选择出版社"));
    SetColumns({{QStringLiteral("Code"), QStringLiteral("出版社"), 250}});
    HideSearchStrip();
    // There is nothing for its 增加 to run: hidden rather than a button that does nothing.
    BtAdd->setVisible(false);
}

shop::Dataset TFrmFindPublish::OpenList() {
    return shop::OpenPublisherLookup(DMData->ADOConnection1());
}

} // namespace shop::ui
