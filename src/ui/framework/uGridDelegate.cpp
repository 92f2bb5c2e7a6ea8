/*
 * Customises the editing and drawing of grid cells. Editor keys go first to a settable handler, an
 * editor's commit to a TDatasetModel is wrapped in begin and end calls, and one chosen column gets
 * a drawn button at the right edge of its cells. Mouse clicks on that button are taken by the
 * delegate and reported through ellipsisClicked instead of reaching the cell.
 */
#include "uGridDelegate.h"

#include "uDatasetModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace shop::ui {

TGridDelegate::TGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect TGridDelegate::EllipsisRect(const QRect& cell) {
    // The button is 18 pixels wide, or as wide as the cell when narrower: a cell spanning x 100 to
    // 199 gets a button over x 182 to 198, inset one pixel at top and bottom.
    const int w = std::min(18, cell.width());
    return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
}

bool TGridDelegate::eventFilter(QObject* object, QEvent* event) {
    // Each key pressed in an editor the delegate filters reaches the handler first; a handler
    // returning true swallows it.
    if (event->type() == QEvent::KeyPress && m_keyHandler && m_keyHandler(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void TGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // Other models get the plain commit without the begin and end calls.
    auto* data = qobject_cast<TDatasetModel*>(model);
    if (data) {
        data->beginEditorCommit();
    }
    QStyledItemDelegate::setModelData(editor, model, index);
    if (data) {
        data->endEditorCommit();
    }
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != m_ellipsisColumn) {
        return;
    }
    QStyleOptionButton button;
    button.rect = EllipsisRect(option.rect);
    button.text = QStringLiteral("…");
    // Only the enabled flag is taken from the cell, so the button greys out with a disabled grid
    // but ignores selection and focus.
    button.state = QStyle::State_Raised | (option.state & QStyle::State_Enabled);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool TGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    if (index.column() == m_ellipsisColumn &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            EllipsisRect(option.rect).contains(mouse->position().toPoint())) {
            if (event->type() == QEvent::MouseButtonRelease) {
                // Press, release and double click are all consumed, but only the release emits, so
                // one click signals once.
                emit ellipsisClicked(index);
            }
            return true; // the button's, not the cell's: no editor opens under it
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace shop::ui
