#pragma once

#include <QColor>
#include <QImage>
#include <QObject>

#include <cstdint>

namespace shop::ui {

// A colour as the configuration stores it: low byte red, then green, then blue.
QColor WinColor(std::uint32_t value);

// Each channel moved towards white by `percent` % (rounded, at most 100).
QColor Lighten(const QColor& c, int percent);
// Red and blue lowered by n, green by n - 2, each kept within 0..255; a negative n brightens.
QColor Darken(const QColor& c, int n);

// Grey of a disabled picture: each pixel the mean of its channels plus `grayLevel` (at most 240),
// then lightened by 40 %; fully see-through pixels stay so.
QImage GrayPicture(const QImage& picture, int grayLevel);

// The `Tag` of a menu, menu item or control, held as a dynamic property; 0 when none is set.
// 999 keeps the standard look; 1234567890 takes the control over without the button colours.
inline constexpr const char* TagProperty = "Tag";
inline constexpr int TagStandardLook = 999;
inline constexpr int TagPlainColours = 1234567890;
int Tag(const QObject* object);
void SetTag(QObject* object, int tag);

} // namespace shop::ui
