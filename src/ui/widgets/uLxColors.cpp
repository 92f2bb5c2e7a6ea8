/*
 * Colour helpers for the custom look, plus reading and writing the Tag dynamic property on any
 * QObject.
 */
#include "uLxColors.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace shop::ui {

QColor WinColor(std::uint32_t value) {
    // For example, 0x0000FF gives red 255, green 0 and blue 0.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor Lighten(const QColor& c, int percent) {
    const int p = std::clamp(percent, 0, 100);
    // For example, a channel of 100 at 40 % gives 100 + round(155 × 0.4) = 100 + 62 = 162.
    auto up = [p](int ch) { return ch + int(std::lround((255 - ch) * p / 100.0)); };
    return QColor(up(c.red()), up(c.green()), up(c.blue()));
}

QColor Darken(const QColor& c, int n) {
    auto down = [](int ch, int by) { return std::clamp(ch - by, 0, 255); };
    return QColor(down(c.red(), n), down(c.green(), n - 2), down(c.blue(), n));
}

QImage GrayPicture(const QImage& picture, int grayLevel) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = row[x];
            // For example, (90 + 120 + 150) / 3 + 30 = 150; the 240 cap keeps the lightened grey
            // at most 240 + round(15 × 0.4) = 246.
            const int grey = std::min((qRed(px) + qGreen(px) + qBlue(px)) / 3 + grayLevel, 240);
            const QColor light = Lighten(QColor(grey, grey, grey), 40);
            // Alpha is copied unchanged from the source pixel.
            row[x] = qRgba(light.red(), light.green(), light.blue(), qAlpha(px));
        }
    }
    return out;
}

int Tag(const QObject* object) {
    // A null object, or one without the property, gives 0.
    return object ? object->property(TagProperty).toInt() : 0;
}

void SetTag(QObject* object, int tag) {
    object->setProperty(TagProperty, tag);
}

} // namespace shop::ui
