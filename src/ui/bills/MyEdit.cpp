/*
 * Draws an optional border on a line edit: setBorderType stores the kind and drops the native
 * frame, Shape1 gives the rectangle for the current kind, and paintEvent paints it over the normal
 * drawing.
 */
#include "MyEdit.h"

#include <QPainter>

namespace shop::ui {

TMyEdit::TMyEdit(QWidget* parent) : QLineEdit(parent) {}

void TMyEdit::setBorderType(TBorderType type) {
    m_border = type;
    if (type != btNone) {
        setFrame(false); // the drawn border takes the place of the box's own
    }
    update();
}

QRect TMyEdit::Shape1() const {
    const int h = height();
    const int w = width();
    switch (m_border) {
    case btUnder:
        // For a 100 x 20 box this is the row y = 19, x from 1 to 99.
        return QRect(1, h - 1, w - 1, 1);
    case btSingle:
        return QRect(1, 1, w - 2, h - 2);
    default:
        return {};
    }
}

void TMyEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (m_border == btNone) {
        return;
    }
    QPainter p(this);
    const QRect r = Shape1();
    if (m_border == btUnder) {
        p.fillRect(r, Qt::black);
    } else {
        p.setPen(QColor(192, 192, 192));
        // Shrunk by one because a pen outline reaches one pixel past the rectangle's right and
        // bottom edges.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

} // namespace shop::ui
