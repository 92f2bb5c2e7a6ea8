#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QKeyEvent;

namespace shop::ui {

class TDatasetModel;

// The delegate of the dataset grids. It hands an editor's text to the model as one commit, during
// which the model holds back whatever could open a modal window, and draws the ellipsis button of
// one column (a picker's button in a cell).
class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGridDelegate(QObject* parent = nullptr);

    // The column whose cells show the ellipsis button (-1: none).
    void setEllipsisColumn(int column) { m_ellipsisColumn = column; }
    int ellipsisColumn() const { return m_ellipsisColumn; }
    // Where the button of a cell is drawn.
    static QRect EllipsisRect(const QRect& cell);

    // Sees the keys of a cell's editor before the editor and the view do; true takes the key. The
    // grid's window closes the editor itself before any key of its can open a modal window.
    void setKeyHandler(std::function<bool(QKeyEvent*)> handler) { m_keyHandler = std::move(handler); }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void ellipsisClicked(const QModelIndex& index);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    int m_ellipsisColumn = -1;
    std::function<bool(QKeyEvent*)> m_keyHandler;
};

} // namespace shop::ui
