/*
 * Draws a one-line footer under a QTableView, with one text under each visible column of the grid.
 * It reads the header's positions at paint time and repaints whenever a column is resized or the
 * grid scrolls sideways, so each text stays under its column.
 */
#include "uGridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace shop::ui {

// TGridFooter ----------------------------------------------------------------------------------

TGridFooter::TGridFooter(QTableView* grid, QWidget* parent) : QWidget(parent), m_grid(grid) {
    setObjectName(QStringLiteral("Footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Follows the grid's columns as they are resized or scrolled.
    const auto repaint = [this] { update(); };
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void TGridFooter::setTexts(const QStringList& texts) {
    m_texts = texts;
    update();
}

QSize TGridFooter::sizeHint() const {
    // The height is one line of text plus 8 pixels; the width follows the grid's own hint.
    return {m_grid->sizeHint().width(), fontMetrics().height() + 8};
}

void TGridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().windowText().color());
    const QHeaderView* header = m_grid->horizontalHeader();
    // Header positions are relative to the grid's viewport, so the frame width and, when it is
    // shown, the row header's width are added to reach footer coordinates.
    const int left = m_grid->frameWidth() +
                     (m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0);
    // Texts beyond the header's column count are ignored; a shorter list leaves the last columns
    // blank.
    for (int column = 0; column < m_texts.size() && column < header->count(); ++column) {
        if (m_texts[column].isEmpty() || header->isSectionHidden(column)) {
            continue;
        }
        const QRect cell(left + header->sectionViewportPosition(column), 0, header->sectionSize(column),
                         height());
        // Numbers line up with the grid's numbers, a caption stays in the middle of its column.
        bool number = false;
        // Text such as "1250.50" parses and is aligned right; a caption fails to parse and is
        // centred.
        m_texts[column].toDouble(&number);
        // Insets of 3 pixels on the left and 4 on the right keep the text off the column borders.
        p.drawText(cell.adjusted(3, 0, -4, 0),
                   Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignHCenter), m_texts[column]);
    }
}

} // namespace shop::ui
