#pragma once

#include <QStringList>
#include <QWidget>

class QTableView;

namespace shop::ui {

// A one-row strip under a grid that writes its texts under the grid's columns (the totals row).
class TGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit TGridFooter(QTableView* grid, QWidget* parent = nullptr);
    // Texts by column; columns without one stay blank.
    void setTexts(const QStringList& texts);
    QString text(int column) const {
        return column >= 0 && column < m_texts.size() ? m_texts[column] : QString();
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* m_grid;
    QStringList m_texts;
};

} // namespace shop::ui
