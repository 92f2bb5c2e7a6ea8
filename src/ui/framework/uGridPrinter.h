#pragma once

#include "uReport.h"

#include <QMarginsF>
#include <QString>
#include <QStringList>

#include <vector>

class QTableView;

namespace shop::ui {

// Prints a grid as it stands: its shown columns in their shown order with their titles and widths,
// every row as the grid shows it (sorted as shown), and the footer row, under a page header of five
// centred and five left lines, repeated on every page. Widths are not fitted to the page; a grid
// wider than a portrait page is printed across a landscape one. Measures in millimetres.
class TGridPrinter : public TPagedPrint {
public:
    static constexpr int HeaderLines = 5;

    TGridPrinter();

    // Line i (0 to 4) of the page header: the centred text and the text at the left margin.
    QStringList PageHeaderCenter;
    QStringList PageHeaderLeft;
    QMarginsF Margins{2, 2, 2, 2};
    QString DocName;

    // Takes a copy of what the grid shows now; `footer` holds the footer texts by the grid's
    // column (model) index, empty for a grid without a footer row.
    void SetGrid(const QTableView* grid, const QStringList& footer);

    int ColumnCount() const { return int(m_columns.size()); }
    int RowCount() const { return int(m_rows.size()); }
    int PageCount() const;

protected:
    QPageLayout PrintPageLayout() const override;
    QString PrintDocName() const override { return DocName; }
    QString PrintTitle() const override;
    bool RenderPages(QPaintDevice& device, const std::function<bool()>& newPage) const override;

private:
    struct Column {
        QString title;
        double width = 20; // mm
        Qt::Alignment align = Qt::AlignLeft;
    };
    struct Geometry {
        double width = 0;
        double height = 0;
        double tableTop = 0;
        int rowsPerPage = 1;
    };
    Geometry geometry(double widthMm, double heightMm) const;
    // The first row of each page.
    std::vector<int> pageStarts(const Geometry& g) const;

    std::vector<Column> m_columns;
    std::vector<QStringList> m_rows;
    QStringList m_footer; // by printed column; empty: no footer row
};

} // namespace shop::ui
