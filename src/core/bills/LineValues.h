#pragma once

#include "data/Dataset.h"
#include "data/Error.h"

#include <cstddef>

namespace shop {

// Characters a line's remark holds.
inline constexpr size_t LineRemarkWidth = 200;

// Every line of a bill holds values core can book: `Quantity` a whole number (an integer cell, not
// text, a real or null) in [0, MaxLineQuantity]; `Price`, and where the lines have them `RentPrice`,
// `OutPrice` and `InPrice`, numbers in [0, MaxLinePrice]. The first line that does not says which
// line and which value, e.g. "第2行数量只能输入0到99999之间的整数!"; a remark holds at most
// LineRemarkWidth characters ("第1行备注最多只能输入200个字符!"). The line being appended counts.
Result<void> CheckLineValues(const Dataset& lines);

} // namespace shop
