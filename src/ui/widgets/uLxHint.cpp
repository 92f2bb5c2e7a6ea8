/*
 * Replaces the application's tool-tips with a flat hint window. Every TLxHint joins a process-wide
 * list and filters every application event, but only the first one in the list acts, and its
 * fields supply the window's colours, font and width. On a tool-tip event it finds the text for
 * the control under the mouse, lets OnShowHint edit or refuse it, then has TFlatHintWindow size
 * itself, pick the side facing the middle of the screen, and show. A single-shot timer, leaving
 * the control, or any press, key, wheel turn or deactivation hides the window again. A proxy style
 * stretches the tool-tip wake-up delay to HintPause.
 */
#include "uLxHint.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>

#include <vector>

namespace shop::ui {

namespace {

// A function-local static, so the list exists before the first component registers and keeps
// construction order.
std::vector<TLxHint*>& components() {
    static std::vector<TLxHint*> list;
    return list;
}

// The application's own style, only slower to wake up: hints come after the hint pause.
class THintDelayStyle : public QProxyStyle {
public:
    explicit THintDelayStyle(const QString& key) : QProxyStyle(key) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return HintPause;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The space the strip and frame take beside the text, across and down.
constexpr int HintExtraWidth = 22;
constexpr int HintExtraHeight = 6;
constexpr int StripWidth = 14;

} // namespace

// ---------------------------------------------------------------- the component

TLxHint::TLxHint(QObject* owner) : QObject(owner), m_window(new TFlatHintWindow()) {
    // Registering here makes the earliest component the one that Current returns.
    components().push_back(this);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->installEventFilter(this);
        // The style is swapped only once, since later components find the delay style already in
        // place. One proxy level is unwrapped so the new proxy is built from the base style's
        // name.
        if (!dynamic_cast<THintDelayStyle*>(QApplication::style())) {
            QStyle* current = QApplication::style();
            if (auto* proxy = qobject_cast<QProxyStyle*>(current)) {
                current = proxy->baseStyle();
            }
            QApplication::setStyle(new THintDelayStyle(current->name()));
        }
    }
    // Each shown hint restarts this timer, so a hint disappears HintHidePause ms after it last
    // appeared unless something hides it sooner.
    m_hide.setSingleShot(true);
    m_hide.setInterval(HintHidePause);
    connect(&m_hide, &QTimer::timeout, m_window, &QWidget::hide);
}

TLxHint::~TLxHint() {
    auto& list = components();
    // After removal, the next component in the list, if any, becomes Current.
    std::erase(list, this);
    // The window is created without a parent, so the component deletes it itself.
    delete m_window;
}

TLxHint* TLxHint::Current() {
    return components().empty() ? nullptr : components().front();
}

QString TLxHint::hintTextAt(QWidget* control, const QPoint& pos) {
    if (auto* menu = qobject_cast<QMenu*>(control)) {
        QAction* a = menu->actionAt(pos);
        // A menu item's tip counts only when the menu shows tool-tips; otherwise the empty string
        // lets the event go on.
        return a && menu->toolTipsVisible() ? a->toolTip() : QString();
    }
    // Item views receive mouse events on their viewport, so a viewport's tip is the tool-tip data
    // of the cell under the point.
    if (auto* view = qobject_cast<QAbstractItemView*>(control->parentWidget());
        view && view->viewport() == control) {
        return view->indexAt(pos).data(Qt::ToolTipRole).toString();
    }
    return control->toolTip();
}

bool TLxHint::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    // Every component filters events, but only Current answers them, so a hint appears once even
    // when several components are alive.
    if (!control || this != Current()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        QString text = hintTextAt(control, help->pos());
        if (text.isEmpty()) {
            return false; // nothing of ours to show; the control may have a way of its own
        }
        bool canShow = true;
        if (OnShowHint) {
            OnShowHint(text, canShow, control);
        }
        // The text is checked again because OnShowHint may have emptied it.
        if (canShow && !text.isEmpty()) {
            const QScreen* screen = control->screen();
            // Without a screen, the placement uses a fixed 1024 x 768 area.
            const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
            m_window->ActivateHint(text, help->globalPos(), area);
            // Remembered so that a Leave from this control, and only from it, hides the hint.
            m_control = control;
            m_hide.start();
        } else {
            m_window->hide();
        }
        // Returning true consumes the event, so the standard tool-tip does not appear, even when
        // the hint was refused.
        return true;
    }
    case QEvent::Leave:
        if (control == m_control) {
            m_window->hide();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
        // A click, key, wheel turn or window deactivation on any widget hides a visible hint.
        if (m_window->isVisible()) {
            m_window->hide();
        }
        break;
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------- the window

TFlatHintWindow::TFlatHintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FlatHintWindow"));
    // The hint never takes focus and lets mouse events pass through to whatever is under it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize TFlatHintWindow::HintSize(const QString& text, const QFont& font, int maxHintWidth) {
    const QFontMetrics fm(font);
    // Wraps within the width limit less the strip and frame. For example, a limit of 200 wraps at
    // 178, and a measured 150 x 30 gives a 172 x 36 window.
    const QRect measured = fm.boundingRect(QRect(0, 0, maxHintWidth - HintExtraWidth, 0),
                                           Qt::AlignLeft | Qt::TextWordWrap, text);
    return QSize(measured.width() + HintExtraWidth, measured.height() + HintExtraHeight);
}

QRect TFlatHintWindow::Placement(const QSize& size, const QPoint& cursor, const QRect& screen, int* arrow) {
    const int midX = screen.left() + screen.width() / 2;
    const int midY = screen.top() + screen.height() / 2;
    const int x = cursor.x();
    const int y = cursor.y();
    const int w = size.width();
    const int h = size.height();
    // The half of the screen the cursor is in picks the quadrant, and the window goes on the side
    // toward the middle.
    const bool left = x < midX;
    const bool top = y < midY;
    // Farther away in the top-left quarter, where the cursor's own picture hangs down and right.
    const int g = left && top ? 12 : 5;
    // Example on a 0, 0, 1920 x 1080 screen with a 172 x 36 window: cursor (300, 200) gives arrow
    // 1 at (312, 212); cursor (1500, 900) keeps this default 2 and gives (1323, 859).
    int position = 2;
    QRect r;
    if (left && top) {
        position = 1;
        r = QRect(x + g, y + g, w, h);
    } else if (top) {
        position = 0;
        r = QRect(x - w - g, y + g, w, h);
    } else if (left) {
        position = 3;
        r = QRect(x + g, y - h - g, w, h);
    } else {
        r = QRect(x - w - g, y - h - g, w, h);
    }
    if (arrow) {
        *arrow = position;
    }
    return r;
}

QPolygon TFlatHintWindow::ArrowShape(int arrow) {
    static const int offsets[17][2] = {{0, 0},  {0, 6},  {-1, 6}, {-1, 0}, {-6, 0}, {-6, 1},
                                       {-2, 1}, {-2, 4}, {-5, 7}, {-6, 7}, {-3, 4}, {-3, 3},
                                       {-6, 6}, {-7, 6}, {-3, 2}, {-4, 2}, {-7, 5}};
    // The offsets draw the arrow of the top-right position; the others mirror it.
    const int sx = arrow == 1 || arrow == 3 ? -1 : 1;
    const int sy = arrow == 2 || arrow == 3 ? -1 : 1;
    QPolygon shape;
    // Arrows 1 and 3 flip x and arrows 2 and 3 flip y, so the offset (-6, 1) becomes (6, 1), (-6,
    // -1) and (6, -1) for arrows 1, 2 and 3.
    for (const auto& o : offsets) {
        shape << QPoint(o[0] * sx, o[1] * sy);
    }
    return shape;
}

void TFlatHintWindow::ActivateHint(const QString& text, const QPoint& cursor, const QRect& screen) {
    const TLxHint* settings = TLxHint::Current();
    // Settings are read from Current at each show, with fixed fallbacks when no component exists.
    const QFont font = settings ? settings->Font : QApplication::font();
    const int maxWidth = settings ? settings->MaxHintWidth : 200;
    m_text = text;
    setFont(font);
    // Placement writes m_arrow, which paintEvent reads to choose the strip's side and the arrow.
    setGeometry(Placement(HintSize(text, font, maxWidth), cursor, screen, &m_arrow));
    show(); // a tool-tip window stays on top without being raised
    update();
}

void TFlatHintWindow::paintEvent(QPaintEvent*) {
    const TLxHint* settings = TLxHint::Current();
    const QColor background = settings ? settings->ColorBackground : QColor(Qt::white);
    const QColor border = settings ? settings->ColorBorder : QColor(Qt::black);
    const QColor stripColour = settings ? settings->ColorArrowBackground : QColor(0xFF, 0xD2, 0x53);
    const QColor arrowColour = settings ? settings->ColorArrow : QColor(Qt::black);

    const int w = width();
    const int h = height();
    // Arrows 1 and 3 place the window to the right of the cursor, so the strip goes on its left
    // edge.
    const bool stripLeft = m_arrow == 1 || m_arrow == 3;
    const QRect strip =
        stripLeft ? QRect(1, 1, StripWidth, h - 2) : QRect(w - 1 - StripWidth, 1, StripWidth, h - 2);
    const QRect textArea = stripLeft ? QRect(1 + StripWidth, 1, w - 2 - StripWidth, h - 2)
                                     : QRect(1, 1, w - 2 - StripWidth, h - 2);
    QPainter p(this);
    p.fillRect(strip, stripColour);
    p.fillRect(textArea, background);
    p.setPen(border);
    // The fills are inset by one pixel, and this frame covers the outermost ring they leave.
    p.drawRect(QRect(0, 0, w - 1, h - 1));

    // The anchor in the strip's corner nearest the cursor (the strip's right and bottom edges
    // counted one past its last pixel).
    const int sl = strip.left();
    const int st = strip.top();
    const int sr = strip.right() + 1;
    const int sb = strip.bottom() + 1;
    // Indexed by m_arrow, which must be 0 to 3. Example: a 172 x 36 window with arrow 0 has the
    // strip (157, 1, 14, 34), so sr is 171 and the anchor is (168, 3).
    const QPoint anchors[] = {{sr - 3, st + 2}, {sl + 2, st + 2}, {sr - 3, sb - 3}, {sl + 2, sb - 3}};
    // Width 0 makes a cosmetic pen, one pixel wide whatever the transform.
    p.setPen(QPen(arrowColour, 0));
    p.drawPolyline(ArrowShape(m_arrow).translated(anchors[m_arrow]));

    // "&" is shown as it stands: no mnemonic flag.
    p.setPen(settings ? settings->FontColor : QColor(Qt::black));
    p.setFont(font());
    // The text is inset 3 pixels across and 1 pixel down from the text area.
    p.drawText(textArea.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

} // namespace shop::ui
