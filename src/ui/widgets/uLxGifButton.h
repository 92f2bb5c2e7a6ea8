#pragma once

#include <QImage>
#include <QTimer>
#include <QToolButton>

#include <cstdint>
#include <vector>

class QPainter;

namespace shop::ui {

// A 24-bit picture held row by row, top row first, three bytes a pixel (blue, green, red), each row
// padded to a multiple of four bytes; it cross-fades towards another of the same size.
class TEffectBmp {
public:
    explicit TEffectBmp(const QImage& picture);

    int Width() const { return m_bits.width(); }
    int Height() const { return m_bits.height(); }
    int Stride() const { return 3 * Width() + Width() % 4; }
    int ByteSize() const { return Stride() * Height(); }

    const std::uint8_t* ScanLine(int row) const { return m_bits.constScanLine(row); }
    void GetRow(int row, std::vector<std::uint8_t>& buffer) const;
    void SetRow(int row, const std::vector<std::uint8_t>& buffer);
    void Draw(QPainter& painter, int x, int y) const;
    // Moves every channel towards the other picture's by `factor` (0 keeps this one, 1 gives the
    // other). A picture of another size leaves this one as it is.
    void Blend(const TEffectBmp& other, double factor);
    QImage Image() const { return m_bits; }

private:
    QImage m_bits;
};

// Colour arguments of the transparent draw: none (opaque), or the picture's bottom-left pixel.
inline constexpr std::uint32_t TransparentNone = 0x1FFFFFFF;
inline constexpr std::uint32_t TransparentDefault = 0x20000000;

// Draws a picture at (x, y), leaving out every pixel of the transparent colour (given as low byte
// red, then green, then blue; or one of the two values above).
void DrawTransparentBitmap(QPainter& painter, int x, int y, const QImage& picture,
                           std::uint32_t transparentColour = TransparentDefault);
// Paints what lies behind a control: its parent's own background, then the siblings below it
// that overlap it. The painter's origin is the control's top-left corner.
void CopyParentImage(const QWidget* control, QPainter& painter);

// A control that draws itself in one go on a work picture, over its parent's background when it is
// transparent, so nothing flickers between the background and the content.
class TEffectGControl : public QToolButton {
    Q_OBJECT
public:
    explicit TEffectGControl(QWidget* parent = nullptr);

    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    // Paints again without erasing first.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // The content over the background; the base draws nothing.
    virtual void PaintContent(QPainter& painter);

private:
    bool m_transparent = false;
};

// A picture button: it shows its normal picture and cross-fades to the highlighted one in ten
// steps while the mouse is over it, fading back when it leaves; a third picture shows while it is
// held down. It clicks when the left button is released over it (or by the keyboard, as any
// button). It shares its item's enabled state and handler through its default action.
class tLxGifButton : public TEffectGControl {
    Q_OBJECT
public:
    explicit tLxGifButton(QWidget* parent = nullptr);

    QImage UpGlyph() const { return m_up; }
    void SetUpGlyph(const QImage& picture);
    QImage ActiveGlyph() const { return m_active; }
    void SetActiveGlyph(const QImage& picture);
    QImage DownGlyph() const { return m_down; }
    void SetDownGlyph(const QImage& picture);
    bool GlyphsTransparent() const { return m_glyphsTransparent; }
    void SetGlyphsTransparent(bool transparent);
    int Interval() const { return m_timer.interval(); }
    void SetInterval(int milliseconds) { m_timer.setInterval(milliseconds); }

    // The fade: 0 shows the normal picture, 1 the highlighted one, in steps of a tenth.
    double Factor() const { return m_step / double(FadeSteps); }
    bool Fading() const { return m_timer.isActive(); }
    bool Pressed() const { return m_pressed; }
    bool Inside() const { return m_inside; }
    // The two steps the timer runs.
    void FadeInStep();
    void FadeOutStep();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int FadeSteps = 10;

protected:
    void PaintContent(QPainter& painter) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void mouseEnters();
    void mouseLeaves();
    void startFade(bool in);

    QImage m_up, m_active, m_down;
    bool m_glyphsTransparent = false;
    bool m_pressed = false;
    bool m_inside = false;
    bool m_fadingIn = false;
    int m_step = 0;
    QTimer m_timer;
};

} // namespace shop::ui
