/*
 * Paints a picture button that cross-fades from a normal picture to a highlighted one while the
 * mouse is over it, and swaps to a third picture while it is held. TEffectBmp holds a picture as
 * three-byte rows, so two pictures of the same size can be mixed channel by channel.
 * DrawTransparentBitmap blanks out one keyed colour before drawing. TEffectGControl builds each
 * paint on an off-screen image: first the parent's background (through CopyParentImage) or a flat
 * button colour, then the subclass's PaintContent, and then copies it to the screen in one draw.
 * tLxGifButton moves m_step with a timer, and its mouse handlers keep m_pressed and m_inside in
 * step so that the fade, the held picture and the click agree.
 */
#include "uLxGifButton.h"

#include "uLxColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shop::ui {

// ---------------------------------------------------------------- the pixel buffer

TEffectBmp::TEffectBmp(const QImage& picture) : m_bits(picture.convertToFormat(QImage::Format_BGR888)) {}

// Sizes the buffer to exactly one row's pixel bytes, three per pixel, so a caller can pass any
// vector and reuse it across rows.
void TEffectBmp::GetRow(int row, std::vector<std::uint8_t>& buffer) const {
    buffer.resize(size_t(3 * Width()));
    std::memcpy(buffer.data(), m_bits.constScanLine(row), buffer.size());
}

void TEffectBmp::SetRow(int row, const std::vector<std::uint8_t>& buffer) {
    // Copies at most one row's pixel bytes; a shorter buffer overwrites only the first bytes of
    // the row, and the rest keep their values.
    std::memcpy(m_bits.scanLine(row), buffer.data(), std::min(buffer.size(), size_t(3 * Width())));
}

void TEffectBmp::Draw(QPainter& painter, int x, int y) const {
    painter.drawImage(x, y, m_bits);
}

// The mix walks both pictures row by row with the same byte offsets, so it needs matching
// dimensions.
void TEffectBmp::Blend(const TEffectBmp& other, double factor) {
    if (other.Width() != Width() || other.Height() != Height()) {
        return;
    }
    // A factor out of range is clamped, so 1.5 acts as 1 and -0.2 acts as 0.
    const double f = std::clamp(factor, 0.0, 1.0);
    std::vector<std::uint8_t> own;
    std::vector<std::uint8_t> theirs;
    for (int row = 0; row < Height(); ++row) {
        GetRow(row, own);
        other.GetRow(row, theirs);
        for (size_t i = 0; i < own.size(); ++i) {
            // Example: own 100, theirs 200, f 0.3 gives 0.7*100 + 0.3*200 = 130; rounding and then
            // clamping keeps the result a byte in 0..255.
            const long v = std::lround((1.0 - f) * own[i] + f * theirs[i]);
            own[i] = std::uint8_t(std::clamp(v, 0L, 255L));
        }
        SetRow(row, own);
    }
}

// ---------------------------------------------------------------- drawing helpers

void DrawTransparentBitmap(QPainter& painter, int x, int y, const QImage& picture,
                           std::uint32_t transparentColour) {
    if (picture.isNull()) {
        return;
    }
    if (transparentColour == TransparentNone) {
        painter.drawImage(x, y, picture);
        return;
    }
    // Works on an ARGB copy, so matching pixels can be made fully transparent without touching the
    // caller's picture.
    QImage shown = picture.convertToFormat(QImage::Format_ARGB32);
    // The key is forced opaque, and so is each pixel when it is compared below, so only colour
    // decides a match. TransparentDefault takes the bottom-left pixel; any other value goes
    // through WinColor.
    const QRgb key = transparentColour == TransparentDefault
                         ? shown.pixel(0, shown.height() - 1) | 0xFF000000u
                         : WinColor(transparentColour).rgb();
    for (int row = 0; row < shown.height(); ++row) {
        auto* px = reinterpret_cast<QRgb*>(shown.scanLine(row));
        for (int col = 0; col < shown.width(); ++col) {
            if ((px[col] | 0xFF000000u) == key) {
                // Zero is fully transparent, so the painter leaves whatever already lies under
                // this pixel.
                px[col] = 0;
            }
        }
    }
    painter.drawImage(x, y, shown);
}

void CopyParentImage(const QWidget* control, QPainter& painter) {
    QWidget* parent = control->parentWidget();
    if (!parent) {
        return;
    }
    // The control's geometry is in its parent's coordinates. Clipping it to the parent's rectangle
    // drops any part outside the parent, and nothing is painted when nothing is left.
    const QRect area = control->geometry() & parent->rect();
    if (area.isEmpty()) {
        return;
    }
    painter.save();
    // The offset moves the parent's point area.topLeft() into the control's coordinates. For
    // example, a control at (40, 30) with the area starting there gives (0, 0), so the parent's
    // background lands under the control's own corner.
    parent->render(&painter, area.topLeft() - control->pos(), QRegion(area), QWidget::DrawWindowBackground);
    // Siblings after this control lie above it and are not part of its background.
    for (QObject* child : parent->children()) {
        // children() lists siblings from bottom to top, so stopping at the control paints exactly
        // the siblings beneath it, each over the one before.
        if (child == control) {
            break;
        }
        auto* sibling = qobject_cast<QWidget*>(child);
        // Top-level windows, hidden widgets and siblings that do not overlap the control add
        // nothing to its background.
        if (!sibling || sibling->isWindow() || !sibling->isVisible() ||
            !sibling->geometry().intersects(control->geometry())) {
            continue;
        }
        // Each sibling is placed by its offset from the control and drawn with its own children,
        // since they also show through.
        sibling->render(&painter, sibling->pos() - control->pos(), QRegion(sibling->rect()),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    painter.restore();
}

// ---------------------------------------------------------------- the windowless control

TEffectGControl::TEffectGControl(QWidget* parent) : QToolButton(parent) {
    // Every pixel is painted by the control itself, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TEffectGControl::SetTransparent(bool transparent) {
    m_transparent = transparent;
    Refresh();
}

void TEffectGControl::Refresh() {
    update();
}

void TEffectGControl::moveEvent(QMoveEvent* event) {
    QToolButton::moveEvent(event);
    // A transparent control shows its parent's pixels, and those change under it when it moves, so
    // it repaints.
    if (m_transparent) {
        Refresh();
    }
}

void TEffectGControl::PaintContent(QPainter&) {}

void TEffectGControl::paintEvent(QPaintEvent*) {
    // Everything is painted into one off-screen image first, so the screen receives background and
    // content in a single draw.
    QImage work(width() + 1, height() + 1, QImage::Format_RGB32);
    {
        // The work painter lives in its own scope so that it has finished with the image before
        // the image is copied to the widget.
        QPainter wp(&work);
        wp.setFont(font());
        if (m_transparent) {
            const QWidget* parent = parentWidget();
            // Starts from the parent's background colour, so areas that CopyParentImage does not
            // reach still get a defined colour.
            work.fill(parent ? parent->palette().color(parent->backgroundRole())
                             : palette().color(QPalette::Window));
            CopyParentImage(this, wp);
        } else {
            work.fill(palette().color(QPalette::Button));
        }
        PaintContent(wp);
    }
    QPainter p(this);
    p.drawImage(0, 0, work);
}

// ---------------------------------------------------------------- the picture button

tLxGifButton::tLxGifButton(QWidget* parent) : TEffectGControl(parent) {
    // This is the size until SetUpGlyph supplies a picture, whose size then becomes the size hint.
    resize(100, 100);
    // With FadeSteps at 10, a 100 ms tick makes a full fade take about one second.
    m_timer.setInterval(100);
    // One timer serves both directions. m_fadingIn, set by startFade, picks the step to run, so
    // turning round continues from the current step instead of starting over.
    connect(&m_timer, &QTimer::timeout, this, [this] { m_fadingIn ? FadeInStep() : FadeOutStep(); });
}

void tLxGifButton::SetUpGlyph(const QImage& picture) {
    m_up = picture;
    // The size hint follows the normal picture, so layouts are told to ask for it again.
    updateGeometry();
    Refresh();
}

void tLxGifButton::SetActiveGlyph(const QImage& picture) {
    m_active = picture;
    Refresh();
}

void tLxGifButton::SetDownGlyph(const QImage& picture) {
    m_down = picture;
    Refresh();
}

void tLxGifButton::SetGlyphsTransparent(bool transparent) {
    m_glyphsTransparent = transparent;
    Refresh();
}

QSize tLxGifButton::sizeHint() const {
    return m_up.isNull() ? QSize(100, 100) : m_up.size();
}

void tLxGifButton::startFade(bool in) {
    m_fadingIn = in;
    // Starting a timer that is already running restarts it, so a reversal keeps m_step and only
    // changes direction.
    m_timer.start();
}

void tLxGifButton::FadeInStep() {
    // Advances one step per tick and repaints. Once the step reaches FadeSteps the timer stops, so
    // a tick arriving at full strength only stops it.
    if (m_step < FadeSteps) {
        ++m_step;
        Refresh();
    }
    if (m_step >= FadeSteps) {
        m_timer.stop();
        m_step = FadeSteps;
    }
}

void tLxGifButton::FadeOutStep() {
    // Mirrors FadeInStep down to 0, where the normal picture shows unmixed.
    if (m_step > 0) {
        --m_step;
        Refresh();
    }
    if (m_step <= 0) {
        m_timer.stop();
        m_step = 0;
    }
}

void tLxGifButton::mouseEnters() {
    m_inside = true;
    // While the button is held and has a down picture, that picture is what shows, so the
    // highlight jumps straight to full instead of fading behind it.
    if (!m_pressed || m_down.isNull()) {
        startFade(true);
    } else {
        m_step = FadeSteps;
        Refresh();
    }
}

void tLxGifButton::mouseLeaves() {
    m_inside = false;
    // Leaving while held with a down picture switches the view back to the blend, so the step is
    // first set to full and the highlight then fades out from there.
    if (m_pressed && !m_down.isNull()) {
        m_step = FadeSteps;
        Refresh();
    }
    startFade(false);
}

void tLxGifButton::enterEvent(QEnterEvent* event) {
    mouseEnters();
    TEffectGControl::enterEvent(event);
}

void tLxGifButton::leaveEvent(QEvent* event) {
    // mouseMoveEvent may already have called mouseLeaves while the button was held; this guard
    // keeps it from running twice.
    if (m_inside) {
        mouseLeaves();
    }
    TEffectGControl::leaveEvent(event);
}

void tLxGifButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        TEffectGControl::mousePressEvent(event);
        return;
    }
    // The base handler is not called for the left button, so these fields alone track the press,
    // the held picture and the click.
    if (!m_pressed) {
        m_pressed = true;
        m_inside = true;
        if (!m_down.isNull()) {
            // Stops any fade while the down picture shows; release or the next enter or leave sets
            // the step again.
            m_timer.stop();
            Refresh();
        }
    }
    event->accept();
}

void tLxGifButton::mouseMoveEvent(QMouseEvent* event) {
    // While held the button keeps the mouse, so crossing its edge is seen here.
    if (m_pressed) {
        const bool over = rect().contains(event->position().toPoint());
        if (over && !m_inside) {
            mouseEnters();
        } else if (!over && m_inside) {
            mouseLeaves();
        }
    }
    event->accept();
}

void tLxGifButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        TEffectGControl::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    // If no fade is running, the step snaps to full when released over the button and to 0 when
    // released outside; a running fade is left to finish.
    if (!m_down.isNull() && !m_timer.isActive()) {
        m_step = m_inside ? FadeSteps : 0;
        Refresh();
    }
    event->accept();
    // Only a release over the button counts as a click.
    if (m_inside) {
        click(); // the item's handler runs through the default action
    }
}

void tLxGifButton::PaintContent(QPainter& painter) {
    // Nothing is drawn until both the normal and the highlighted pictures are set, so the work
    // image keeps its background.
    if (m_up.isNull() || m_active.isNull()) {
        return;
    }
    QImage shown;
    // isDown() covers a press made through the base class, such as one from the keyboard, which
    // never sets m_pressed.
    if (((m_pressed && m_inside) || isDown()) && !m_down.isNull()) {
        shown = m_down;
    } else {
        TEffectBmp normal(m_up);
        // The highlighted picture is cropped to the normal one's size, so Blend sees matching
        // dimensions and does not skip the mix.
        const TEffectBmp highlighted(m_active.copy(QRect(QPoint(0, 0), m_up.size())));
        // At step 4 Factor is 0.4, so each channel is 60 % normal and 40 % highlighted.
        normal.Blend(highlighted, Factor());
        shown = normal.Image();
    }
    const std::uint32_t key = m_glyphsTransparent ? TransparentDefault : TransparentNone;
    if (isEnabled()) {
        DrawTransparentBitmap(painter, 0, 0, shown, key);
    } else {
        // Greyed like a disabled menu picture, after its see-through colour is taken out.
        QImage cut(shown.size(), QImage::Format_ARGB32);
        // Cleared to transparent, so keyed pixels stay see-through after greying.
        cut.fill(Qt::transparent);
        QPainter cp(&cut);
        DrawTransparentBitmap(cp, 0, 0, shown, key);
        cp.end();
        painter.drawImage(0, 0, GrayPicture(cut, 10));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame is inset 2 pixels from every edge.
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace shop::ui
