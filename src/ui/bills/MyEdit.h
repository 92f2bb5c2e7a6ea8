#pragma once

#include <QLineEdit>
#include <QRect>

namespace shop::ui {

// A single-line box with a drawn border: an underline or a thin silver frame.
class TMyEdit : public QLineEdit {
    Q_OBJECT
public:
    enum TBorderType { btNone, btUnder, btSingle };

    explicit TMyEdit(QWidget* parent = nullptr);
    void setBorderType(TBorderType type);
    TBorderType BorderType() const { return m_border; }
    // Where the border is drawn (empty for btNone): the underline at the bottom row, or the frame.
    QRect Shape1() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBorderType m_border = btNone;
};

} // namespace shop::ui
