#pragma once

#include "GridRoles.h"
#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QString>

#include <expected>
#include <functional>
#include <string>
#include <vector>

class QTableView;

namespace shop::ui {

// One grid column: the field it shows, its title and width, whether it is shown and editable.
struct GridColumn {
    enum class Kind {
        Plain,    // the value as stored (reals with two decimals)
        Factor,   // a real that is no amount (a discount): every decimal it has, at least two
        Integer,  // a whole number; other input is refused
        YesNo,    // a yes/no field shown as 是 / 否
        CheckBox, // a yes/no field shown and changed as a tick
    };
    QString field;
    QString title;
    int width = 64;
    bool visible = true;
    bool readOnly = false;
    Kind kind = Kind::Plain;
    // Reads a typed text into the value to store, or says why it is refused (a range, a format).
    // Without it, whole-number columns take any whole number and amount columns any amount.
    std::function<std::expected<shop::Param, QString>(const QString& typed)> parse = nullptr;
};

// Shows a dataset in a grid. The dataset stays the caller's; the grid reads it without moving its
// cursor. Columns whose field the dataset lacks are left out.
class TDatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDatasetModel(QObject* parent = nullptr);

    void setDataset(shop::Dataset* dataset);
    shop::Dataset* dataset() const { return m_dataset; }
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return m_columns; }
    // The column showing `field` (any case), or -1.
    int columnOf(const QString& field) const;
    // Whether cells may be changed in the grid (per column, readOnly still holds).
    void setEditable(bool editable) { m_editable = editable; }
    // Call after the dataset changed under the grid (requery, append, delete).
    void refresh();
    // Call after rows were added at the end of the dataset (a further page): the views add them
    // and keep their current cell and scroll position.
    void rowsAppended();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Text of a stored value as a grid shows it: money and other reals with two decimals.
    static QString DisplayText(const shop::Value& v);

    // What a cell edit sets off (cellEdited, a refusal's message) may open a modal window. While a
    // cell editor hands its text over, that waits until the editor is gone: a modal window opened
    // under an open editor makes the view close and delete it under its own caller's feet.
    void afterEdit(std::function<void()> action);
    // Runs what waits for the editor; whoever closed the editor calls it (otherwise it runs on the
    // next turn of the event loop).
    void flushAfterEdit();
    // Set by the grid delegate around an editor's hand-over.
    void beginEditorCommit();
    void endEditorCommit();
    // Whether the last typed value was refused (the cell kept its value).
    bool lastEditRefused() const { return m_lastRefused; }

signals:
    // The operator changed one cell to another value (not sent by refresh()).
    void cellEdited(const QModelIndex& index);

private:
    void moveToRow(int row);
    void refuse(const QString& message);
    std::expected<shop::Param, QString> parseTyped(const GridColumn& column, const QString& typed,
                                                   const shop::Value& old) const;

    int m_committing = 0;
    bool m_flushQueued = false;
    bool m_lastRefused = false;
    std::vector<std::function<void()>> m_afterEdit;

    shop::Dataset* m_dataset = nullptr;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_fieldIndex;
    bool m_editable = false;
    int m_knownRows = 0; // the rows the views were last told of
};

// The shown columns of a layout (titles, widths and order from the layout rows), as plain columns
// that the window then marks (read-only, kinds).
std::vector<GridColumn> LayoutGridColumns(shop::Connection& conn, const std::string& tableCode);

// A cell's parse from a core parse of the typed text (its error's message is what the cell says).
template <class CoreParse>
std::function<std::expected<shop::Param, QString>(const QString&)> CellParse(std::string title,
                                                                             CoreParse parse) {
    return [title = std::move(title), parse](const QString& typed) -> std::expected<shop::Param, QString> {
        auto value = parse(typed.toStdString(), title);
        if (!value) {
            return std::unexpected(QString::fromStdString(value.error().message));
        }
        return shop::Param(*value);
    };
}

// Hands the text of the view's open cell editor to the model and closes the editor, then runs what
// the edit set off (a picker, a message): nothing that can open a window runs while the editor is
// open, as the view would delete it under its holder's feet. False when the typed value was
// refused (said; the cell kept its value).
bool CommitGridEditor(QTableView* view, TDatasetModel* model);

class TGridDelegate;
// The grid delegate of a view (put there on first use): every dataset grid hands typed text over
// through it.
TGridDelegate* GridDelegate(QTableView* view);

// Applies the model's column widths and visibility to a view, with the grid delegate.
void ApplyGridColumns(QTableView* view, const TDatasetModel& model);

} // namespace shop::ui
