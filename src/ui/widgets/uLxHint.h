#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace shop::ui {

// How long the mouse rests before a hint shows, and how long a hint stays.
inline constexpr int HintPause = 500;
inline constexpr int HintHidePause = 5000;

class TFlatHintWindow;

// Makes every tool-tip of the application a flat hint window. The first one made is the one whose
// colours, font and width the hint windows use.
class TLxHint : public QObject {
    Q_OBJECT
public:
    explicit TLxHint(QObject* owner = nullptr);
    ~TLxHint() override;

    // The settings in force, or null when no component exists.
    static TLxHint* Current();
    // The hint window that shows the tool-tips; it exists while the component does.
    TFlatHintWindow* HintWindow() const { return m_window; }

    QColor ColorBackground = QColor(255, 255, 255);
    QColor ColorBorder = QColor(0, 0, 0);
    QColor ColorArrowBackground = QColor(0xFF, 0xD2, 0x53);
    QColor ColorArrow = QColor(0, 0, 0);
    int MaxHintWidth = 200;
    QFont Font;
    QColor FontColor = QColor(0, 0, 0);
    // Called before each hint is shown: it may change the text or say no.
    std::function<void(QString& text, bool& canShow, QWidget* control)> OnShowHint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tool-tip a control has at a point: its own, its menu item's, or its list cell's.
    static QString hintTextAt(QWidget* control, const QPoint& pos);

    TFlatHintWindow* m_window;
    QPointer<QWidget> m_control;
    QTimer m_hide;
};

// The hint window: a white box in a thin frame, with a coloured strip on the side nearest the
// cursor that holds an arrow pointing at it.
class TFlatHintWindow : public QWidget {
    Q_OBJECT
public:
    explicit TFlatHintWindow(QWidget* parent = nullptr);

    // Sizes and places the window next to `cursor` on the side facing the middle of `screen`.
    void ActivateHint(const QString& text, const QPoint& cursor, const QRect& screen);

    // The window's size for a text: the text wrapped at the width limit, plus the strip and frame.
    static QSize HintSize(const QString& text, const QFont& font, int maxHintWidth);
    // Where the window goes for a cursor; `arrow` receives the arrow position (0 to 3: top-right,
    // top-left, bottom-right, bottom-left quadrant of the cursor).
    static QRect Placement(const QSize& size, const QPoint& cursor, const QRect& screen, int* arrow);
    // The arrow's 17 points for an arrow position, relative to its anchor.
    static QPolygon ArrowShape(int arrow);

    int ArrowPosition() const { return m_arrow; }
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_arrow = 1;
};

} // namespace shop::ui
