#pragma once

#include <Qt>

namespace shop::ui {

// Model roles every grid of the program answers, so exporters and printers can find the field
// behind a column and the value as stored.
inline constexpr int FieldNameRole = Qt::UserRole + 1; // headerData(section, Horizontal): the field name
inline constexpr int RawValueRole =
    Qt::UserRole + 2; // data(index): the stored value (qint64, double, QString or null)

} // namespace shop::ui
