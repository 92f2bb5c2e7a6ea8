/*
 * Presents a caller-owned dataset as a Qt table: m_columns and m_fieldIndex run in parallel, each
 * column caching the dataset's index of its field, and data reads cells by row and that index.
 * m_knownRows records the rows the views were last told of, so refresh and rowsAppended choose
 * between repainting, inserting and resetting. setData parses typed text, moves the dataset cursor
 * and sets the field, while cellEdited and refusal messages go through afterEdit and wait while a
 * delegate's commit is open, until CommitGridEditor or a zero-timer flushes them.
 */
#include "uDatasetModel.h"

#include "data/Error.h"
#include "data/Layouts.h"
#include "uFunction.h"
#include "uGridDelegate.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace shop::ui {

TDatasetModel::TDatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

// Unlike setColumns, no column is dropped here: a column whose field the dataset lacks, or every
// column when there is no dataset, gets index -1 and shows empty.
void TDatasetModel::setDataset(shop::Dataset* dataset) {
    beginResetModel();
    m_dataset = dataset;
    m_fieldIndex.clear();
    for (const GridColumn& c : m_columns) {
        m_fieldIndex.push_back(m_dataset ? m_dataset->fieldIndex(c.field.toStdString()) : -1);
    }
    endResetModel();
    // Taken after the reset, so later refresh and rowsAppended calls compare with what the views
    // now know.
    m_knownRows = rowCount();
}

void TDatasetModel::setColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    m_columns.clear();
    for (GridColumn& c : columns) {
        // A closed dataset has no fields yet: its columns wait for it (they show empty until then).
        if (!m_dataset || !m_dataset->isOpen() || m_dataset->hasField(c.field.toStdString())) {
            m_columns.push_back(std::move(c));
        }
    }
    m_fieldIndex.clear();
    for (const GridColumn& c : m_columns) {
        m_fieldIndex.push_back(m_dataset ? m_dataset->fieldIndex(c.field.toStdString()) : -1);
    }
    endResetModel();
    m_knownRows = rowCount();
}

int TDatasetModel::columnOf(const QString& field) const {
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // Case-insensitive: columnOf("code") finds a column whose field is "CODE".
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

void TDatasetModel::refresh() {
    // The same number of rows is repainted in place, so the view keeps its current cell (a line
    // posted after its code was typed stays current); otherwise the view starts over.
    const int rows = rowCount();
    // Example: 10 rows known and 10 now gives one dataChanged over every cell; 11 rows, or 0,
    // resets the model.
    if (rows == m_knownRows && rows > 0 && !m_columns.empty()) {
        emit dataChanged(index(0, 0), index(rows - 1, int(m_columns.size()) - 1));
        return;
    }
    beginResetModel();
    endResetModel();
    m_knownRows = rows;
}

void TDatasetModel::rowsAppended() {
    const int rows = rowCount();
    // No more rows than known means no page was appended (a requery or a delete), so refresh
    // decides.
    if (rows <= m_knownRows) {
        refresh();
        return;
    }
    // Example: 20 rows known and 30 now announces rows 20 to 29 as inserted.
    beginInsertRows({}, m_knownRows, rows - 1);
    m_knownRows = rows;
    endInsertRows();
}

int TDatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataset || !m_dataset->isOpen()) {
        return 0;
    }
    // In insert mode the line being appended counts as a row after the stored ones: 5 stored rows
    // while appending give 6, the new line at row 5.
    return m_dataset->recordCount() + (m_dataset->mode() == shop::Dataset::Mode::Insert ? 1 : 0);
}

int TDatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString TDatasetModel::DisplayText(const shop::Value& v) {
    // Variant index 2 holds a double, shown through Money; every other value goes through
    // valueText.
    if (v.index() == 2) {
        return QString::fromStdString(shop::valueMoney(v).toString());
    }
    return QString::fromStdString(shop::valueText(v));
}

QVariant TDatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_dataset || size_t(index.column()) >= m_columns.size()) {
        return {};
    }
    const int f = m_fieldIndex[size_t(index.column())];
    // f is -1 when the column's field is missing from the dataset.
    if (f < 0 || index.row() >= rowCount()) {
        return {};
    }
    const shop::Value v = m_dataset->fieldAt(index.row(), f).value();
    const GridColumn::Kind kind = m_columns[size_t(index.column())].kind;
    // A tick column answers CheckStateRole with its state and gives empty display and edit text,
    // so only the box is drawn.
    if (kind == GridColumn::Kind::CheckBox) {
        if (role == Qt::CheckStateRole) {
            return shop::valueBool(v) ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            return {};
        }
    }
    if (kind == GridColumn::Kind::Factor && v.index() == 2 &&
        (role == Qt::DisplayRole || role == Qt::EditRole)) {
        return QString::fromStdString(shop::valueMoney(v).toTrimmedString(2));
    }
    if (kind == GridColumn::Kind::YesNo && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        return shop::valueBool(v) ? QStringLiteral("是") : QStringLiteral("否");
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return DisplayText(v);
    // The stored value by its type: int64 as qint64, double as double, string as text, anything
    // else invalid.
    case RawValueRole:
        switch (v.index()) {
        case 1:
            return QVariant::fromValue<qint64>(std::get<int64_t>(v));
        case 2:
            return std::get<double>(v);
        case 3:
            return QString::fromStdString(std::get<std::string>(v));
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return (v.index() == 1 || v.index() == 2) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TDatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= m_columns.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return m_columns[size_t(section)].title;
    }
    if (role == FieldNameRole) {
        return m_columns[size_t(section)].field;
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant(Qt::AlignCenter);
    }
    return {};
}

Qt::ItemFlags TDatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Cells change only when the model is editable and the column is not readOnly; tick columns
    // become user-checkable instead of editable.
    if (index.isValid() && m_editable && !m_columns[size_t(index.column())].readOnly) {
        f |= m_columns[size_t(index.column())].kind == GridColumn::Kind::CheckBox ? Qt::ItemIsUserCheckable
                                                                                  : Qt::ItemIsEditable;
    }
    return f;
}

void TDatasetModel::moveToRow(int row) {
    // The line being appended is the row after the stored ones; an edit of any other row goes to
    // that row (the new line is posted first), never into the new line.
    const bool appending = m_dataset->mode() == shop::Dataset::Mode::Insert;
    // Example: 5 stored rows in insert mode: row 5 is the new line and the cursor stays; row 2
    // moves the cursor there.
    if (!appending || row != m_dataset->recordCount()) {
        m_dataset->moveTo(row);
    }
}

void TDatasetModel::afterEdit(std::function<void()> action) {
    // With no editor commit running the action runs at once; during one it is queued in order.
    if (m_committing == 0) {
        action();
        return;
    }
    m_afterEdit.push_back(std::move(action));
}

void TDatasetModel::flushAfterEdit() {
    // Cleared first, so an endEditorCommit during one of the actions can queue another flush.
    m_flushQueued = false;
    // Runs in order and stops if an action starts a new editor commit; what is left waits for that
    // commit's end.
    while (!m_afterEdit.empty() && m_committing == 0) {
        auto action = std::move(m_afterEdit.front());
        m_afterEdit.erase(m_afterEdit.begin());
        action();
    }
}

void TDatasetModel::beginEditorCommit() {
    // A counter, so nested hand-overs defer until the outermost ends; lastEditRefused is reset to
    // describe this hand-over only.
    ++m_committing;
    m_lastRefused = false;
}

void TDatasetModel::endEditorCommit() {
    // Only the end of the outermost commit schedules a flush, and at most one zero-timer flush is
    // pending.
    if (--m_committing == 0 && !m_afterEdit.empty() && !m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, [this] { flushAfterEdit(); });
    }
}

void TDatasetModel::refuse(const QString& message) {
    m_lastRefused = true;
    // The message is copied into the action, so during a hand-over it is shown only once the
    // editor is gone.
    afterEdit([message] { ShowInfo(message); });
}

std::expected<shop::Param, QString> TDatasetModel::parseTyped(const GridColumn& column, const QString& typed,
                                                              const shop::Value& old) const {
    // A column's own parse wins and gets the untrimmed text; otherwise the kind and the cell's
    // current value choose the reading.
    if (column.parse) {
        return column.parse(typed);
    }
    const QString text = typed.trimmed();
    // An int64 already in the cell makes any column whole-number: an empty box or "1.5" fails and
    // is refused as "<title>只能输入整数!".
    if (column.kind == GridColumn::Kind::Integer || old.index() == 1) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok) {
            return std::unexpected(QStringLiteral("%1只能输入整数!").arg(column.title));
        }
        return shop::Param(static_cast<long long>(n));
    }
    // A double in the cell asks for an amount read by Money::parse; any other old value stores the
    // trimmed text.
    if (old.index() == 2) {
        const auto m = shop::Money::parse(text.toStdString());
        if (!m) {
            return std::unexpected(QStringLiteral("%1只能输入数字!").arg(column.title));
        }
        return shop::Param(*m);
    }
    return shop::Param(text.toStdString());
}

bool TDatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !m_dataset) {
        return false;
    }
    const int f = m_fieldIndex[size_t(index.column())];
    if (f < 0) {
        return false;
    }
    const int row = index.row();
    const int column = index.column();
    // The edit is told once its editor is gone; the row may have gone meanwhile.
    auto tellEdited = [this, row, column] {
        if (row < rowCount() && column < columnCount()) {
            emit cellEdited(this->index(row, column));
        }
    };
    // A tick is set without comparing it with the old value, so each click emits cellEdited.
    if (role == Qt::CheckStateRole && (flags(index) & Qt::ItemIsUserCheckable)) {
        moveToRow(row);
        m_dataset->setField(m_dataset->fieldName(f), value.toInt() == Qt::Checked);
        emit dataChanged(index, index);
        afterEdit(tellEdited);
        return true;
    }
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const shop::Value old = m_dataset->fieldAt(row, f).value();
    // A number column takes numbers only; anything else is said and leaves the cell as it was.
    auto parsed = parseTyped(m_columns[size_t(column)], value.toString(), old);
    if (!parsed) {
        refuse(parsed.error());
        return false;
    }
    if (parsed->value() == old) {
        return true; // nothing changed: nothing to set off again (a disc's line keeps its quantity)
    }
    moveToRow(row);
    m_dataset->setField(m_dataset->fieldName(f), *parsed);
    emit dataChanged(index, index);
    afterEdit(tellEdited);
    return true;
}

std::vector<GridColumn> LayoutGridColumns(shop::Connection& conn, const std::string& tableCode) {
    std::vector<GridColumn> cols;
    // Titles, widths and order come from the layout columns; every other setting keeps its default
    // (visible, not readOnly, Plain) for the window to change.
    for (const shop::LayoutColumn& c : shop::BuildLayoutColumns(shop::LayoutRows(conn, tableCode, true))) {
        GridColumn g;
        g.field = QString::fromStdString(c.field);
        g.title = QString::fromStdString(c.title);
        g.width = c.width;
        cols.push_back(std::move(g));
    }
    return cols;
}

bool CommitGridEditor(QTableView* view, TDatasetModel* model) {
    const QModelIndex cell = view->currentIndex();
    // QPointer, because handing the data over can delete the editor; each later use checks that it
    // still exists.
    QPointer<QWidget> editor = view->indexWidget(cell);
    bool refused = false;
    if (editor) {
        // commitData and closeEditor are protected slots of the view, reached by name through the
        // meta-object and run at once by DirectConnection.
        QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor.data()));
        // Read right after the hand-over, before flushAfterEdit runs anything that could start
        // another edit.
        refused = model->lastEditRefused();
        // Closed only if the same editor still sits on the cell, as the hand-over may already have
        // closed it.
        if (editor && view->indexWidget(cell) == editor) {
            QMetaObject::invokeMethod(
                view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor.data()),
                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
    }
    // Runs the deferred messages and cellEdited now that the editor is closed; this runs even when
    // no editor was open.
    model->flushAfterEdit();
    return !refused;
}

TGridDelegate* GridDelegate(QTableView* view) {
    // An installed TGridDelegate is reused; any other delegate is replaced by a new one owned by
    // the view.
    auto* delegate = qobject_cast<TGridDelegate*>(view->itemDelegate());
    if (!delegate) {
        delegate = new TGridDelegate(view);
        view->setItemDelegate(delegate);
    }
    return delegate;
}

void ApplyGridColumns(QTableView* view, const TDatasetModel& model) {
    // Called for its effect: the view gets the grid delegate before the widths are set.
    GridDelegate(view);
    const auto& cols = model.columns();
    for (int i = 0; i < int(cols.size()); ++i) {
        view->setColumnWidth(i, cols[size_t(i)].width);
        view->setColumnHidden(i, !cols[size_t(i)].visible);
    }
}

} // namespace shop::ui
