/*
 * Prints a grid's current contents as A4 pages: SetGrid copies the shown columns, rows and footer
 * texts, and the print framework then asks for the page layout, the title and the rendering.
 * PrintPageLayout sums the column widths to choose portrait or landscape. geometry works out how
 * many rows fit under the header, and pageStarts splits the rows into pages so the footer row
 * stays with the last rows. RenderPages draws each page: the header lines, the column titles, the
 * page's rows, the footer on the last page, and a page number. PageCount repeats the same layout
 * sums without drawing anything.
 */
#include "uGridPrinter.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace shop::ui {

namespace {

// For example, a column 100 px wide prints 100 × 25.4 / 96 ≈ 26.46 mm wide.
constexpr double ScreenMmPerPixel = 25.4 / 96.0; // grid widths are screen pixels at 96 dpi
constexpr double RowHeight = 5.5;                // mm, a table row
constexpr double CellPadding = 1.0;              // mm inside a cell, left and right
constexpr double TableFont = 9;                  // pt
constexpr double PageNumberHeight = 5;           // mm at the foot of each page

// The page header's centred lines: the shop name large, the report title a little smaller.
double headerFontSize(int line) {
    return line == 0 ? 15 : line == 1 ? 12 : TableFont;
}

double headerLineHeight(int line) {
    // Converts points to millimetres and adds 60% for line spacing, so a 15 pt line takes 15 ×
    // 25.4 / 72 × 1.6 ≈ 8.47 mm.
    return headerFontSize(line) * 25.4 / 72.0 * 1.6;
}

QPageLayout pageOf(bool landscape, const QMarginsF& margins) {
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       margins, QPageLayout::Millimeter);
}

} // namespace

TGridPrinter::TGridPrinter() {
    for (int i = 0; i < HeaderLines; ++i) {
        PageHeaderCenter << QString();
        PageHeaderLeft << QString();
    }
}

// Everything from an earlier grid is cleared first; a null grid or a grid without a model leaves
// the printer empty.
void TGridPrinter::SetGrid(const QTableView* grid, const QStringList& footer) {
    m_columns.clear();
    m_rows.clear();
    m_footer.clear();
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model) {
        return;
    }
    const QHeaderView* header = grid->horizontalHeader();
    std::vector<int> shown;
    // Walks the header in visual order, so moved columns print where the operator put them and
    // hidden ones are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !grid->isColumnHidden(logical)) {
            shown.push_back(logical);
        }
    }
    for (const int logical : shown) {
        Column c;
        c.title = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        // Each column is at least 2 mm wide, so a column squeezed to zero pixels still gets a
        // cell.
        c.width = std::max(2.0, grid->columnWidth(logical) * ScreenMmPerPixel);
        if (model->rowCount() > 0) {
            // Takes the alignment from row 0 only and keeps just its horizontal part; the whole
            // column prints with it.
            const QVariant align = model->data(model->index(0, logical), Qt::TextAlignmentRole);
            if (align.isValid()) {
                c.align = Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask;
            }
        }
        m_columns.push_back(std::move(c));
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (const int logical : shown) {
            cells << model->data(model->index(row, logical), Qt::DisplayRole).toString();
        }
        m_rows.push_back(std::move(cells));
    }
    if (!footer.isEmpty()) {
        for (const int logical : shown) {
            // The footer is indexed by model column, so each text is picked by logical index and
            // stored in printed order; logical indices past its end get a blank.
            m_footer << (logical < footer.size() ? footer[logical] : QString());
        }
    }
}

QPageLayout TGridPrinter::PrintPageLayout() const {
    double total = 0;
    for (const Column& c : m_columns) {
        total += c.width;
    }
    const QPageLayout portrait = pageOf(false, Margins);
    // Landscape is used only when the columns together are wider than a portrait page's paint
    // area; with 2 mm margins that area is 206 mm, so 206.4 mm of columns (780 px) turns the page.
    return pageOf(total > portrait.paintRect(QPageLayout::Millimeter).width(), Margins);
}

QString TGridPrinter::PrintTitle() const {
    return PageHeaderCenter.size() > 1 ? PageHeaderCenter[1] : QString();
}

TGridPrinter::Geometry TGridPrinter::geometry(double widthMm, double heightMm) const {
    Geometry g;
    g.width = widthMm;
    g.height = heightMm;
    for (int i = 0; i < HeaderLines; ++i) {
        // The five header lines add up to about 30.5 mm: 8.47 + 6.77 + 3 × 5.08.
        g.tableTop += headerLineHeight(i);
    }
    // The column titles take one row; the rest of the page, less the page number, takes rows.
    const double body = heightMm - g.tableTop - RowHeight - PageNumberHeight;
    // On a 293 mm tall portrait paint area, (293 − 30.48 − 5.5 − 5) / 5.5 ≈ 45.8 gives 45 rows.
    // The 1e-6 keeps an exact fit from rounding down, and at least one row per page is kept.
    g.rowsPerPage = std::max(1, int(std::floor(body / RowHeight + 1e-6)));
    return g;
}

std::vector<int> TGridPrinter::pageStarts(const Geometry& g) const {
    const int n = RowCount();
    const int footerRows = m_footer.isEmpty() ? 0 : 1;
    std::vector<int> starts{0};
    int row = 0;
    // The footer row goes with the last rows; it may need a page of its own when they fill theirs.
    while (n - row + footerRows > g.rowsPerPage) {
        // With 10 rows, 10 rows per page and a footer, 10 + 1 > 10 moves to row 10, and the test 0
        // + 1 > 10 then stops. The result is two pages, and the second holds only the footer.
        row += std::min(g.rowsPerPage, n - row);
        starts.push_back(row);
    }
    return starts;
}

int TGridPrinter::PageCount() const {
    const QRectF paint = PrintPageLayout().paintRect(QPageLayout::Millimeter);
    // Repeats the sums that RenderPages uses, but from the page layout rather than a real device.
    return int(pageStarts(geometry(paint.width(), paint.height())).size());
}

bool TGridPrinter::RenderPages(QPaintDevice& device, const std::function<bool()>& newPage) const {
    QPainter p;
    if (!p.begin(&device)) {
        return false;
    }
    // Device units per millimetre; the same factor scales positions and sizes in rect.
    const double k = device.logicalDpiX() / 25.4;
    const double ky = device.logicalDpiY() / 25.4;
    // The page is measured from the device's own size, so the row count per page follows the
    // printer or preview it is drawn on.
    const Geometry g = geometry(device.width() / k, device.height() / ky);
    const std::vector<int> starts = pageStarts(g);
    const int pages = int(starts.size());

    auto rect = [k](double x, double y, double w, double h) { return QRectF(x * k, y * k, w * k, h * k); };
    auto drawText = [&p](const QRectF& r, const QString& text, Qt::Alignment align) {
        if (text.isEmpty()) {
            return;
        }
        const QFontMetricsF fm(p.font(), p.device());
        // Text is centred vertically in its box, and text wider than the box is cut with an
        // ellipsis on the right.
        p.drawText(r, int(align | Qt::AlignVCenter), fm.elidedText(text, Qt::ElideRight, r.width()));
    };
    QPen pen(Qt::black);
    // Cell borders are 0.2 mm at any resolution.
    pen.setWidthF(0.2 * k);

    for (int page = 0; page < pages; ++page) {
        // newPage is called before every page except the first; when it answers false, rendering
        // stops and the call answers false.
        if (page > 0 && !newPage()) {
            return false;
        }
        p.setPen(pen);
        double y = 0;
        for (int i = 0; i < HeaderLines; ++i) {
            const double h = headerLineHeight(i);
            p.setFont(ReportFont(headerFontSize(i), i < 2));
            drawText(rect(0, y, g.width, h), PageHeaderCenter.value(i), Qt::AlignHCenter);
            p.setFont(ReportFont(TableFont, false));
            drawText(rect(0, y, g.width, h), PageHeaderLeft.value(i), Qt::AlignLeft);
            y += h;
        }

        // The table: titles, this page's rows, and on the last page the footer row.
        auto drawRow = [&](const QStringList& cells, bool titles) {
            double x = 0;
            for (size_t c = 0; c < m_columns.size(); ++c) {
                const QRectF cell = rect(x, y, m_columns[c].width, RowHeight);
                if (titles) {
                    p.fillRect(cell, QColor(230, 230, 230));
                }
                p.drawRect(cell);
                drawText(rect(x + CellPadding, y, m_columns[c].width - 2 * CellPadding, RowHeight),
                         cells.value(int(c)), titles ? Qt::AlignHCenter : m_columns[c].align);
                x += m_columns[c].width;
            }
            y += RowHeight;
        };
        p.setFont(ReportFont(TableFont, true));
        QStringList titles;
        for (const Column& c : m_columns) {
            titles << c.title;
        }
        drawRow(titles, true);
        p.setFont(ReportFont(TableFont, false));
        // A page's rows run up to the next page's first row; the last page runs to the end of the
        // rows.
        const int end = page + 1 < pages ? starts[size_t(page) + 1] : RowCount();
        for (int row = starts[size_t(page)]; row < end; ++row) {
            drawRow(m_rows[size_t(row)], false);
        }
        if (page + 1 == pages && !m_footer.isEmpty()) {
            p.setFont(ReportFont(TableFont, true));
            // The footer row uses the same font flag as the titles but keeps each column's own
            // alignment and has no shading.
            drawRow(m_footer, false);
        }

        p.setFont(ReportFont(TableFont - 1, false));
        // The page number sits right-aligned in the 5 mm strip kept free at the foot of each page.
        drawText(rect(0, g.height - PageNumberHeight, g.width, PageNumberHeight),
                 QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pages), Qt::AlignRight);
    }
    return p.end();
}

} // namespace shop::ui
