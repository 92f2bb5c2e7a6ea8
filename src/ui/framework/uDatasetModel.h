#pragma once

#include "GridRoles.h"
#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QString>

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

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Text of a stored value as a grid shows it: money and other reals with two decimals.
    static QString DisplayText(const shop::Value& v);

signals:
    // The operator changed one cell (not sent by refresh()).
    void cellEdited(const QModelIndex& index);

private:
    void moveToRow(int row);

    shop::Dataset* m_dataset = nullptr;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_fieldIndex;
    bool m_editable = false;
    int m_knownRows = 0; // the rows the views were last told of
};

// The shown columns of a layout (titles, widths and order from the layout rows), as plain columns
// that the window then marks (read-only, kinds).
std::vector<GridColumn> LayoutGridColumns(shop::Connection& conn, const std::string& tableCode);

// Applies the model's column widths and visibility to a view.
void ApplyGridColumns(QTableView* view, const TDatasetModel& model);

} // namespace shop::ui
