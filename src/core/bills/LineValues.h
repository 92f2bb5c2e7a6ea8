#pragma once

#include "data/Dataset.h"
#include "data/Error.h"

namespace shop {

// Every line of a bill holds values core can book: `Quantity` a whole number (an integer cell, not
// text, a real or null) in [0, MaxLineQuantity]; `Price`, and where the lines have them `RentPrice`,
// `OutPrice` and `InPrice`, numbers in [0, MaxLinePrice]. The first line that does not says which
// line and which value, e.g. "第2行数量只能输入0到99999之间的整数!". The line being appended counts.
Result<void> CheckLineValues(const Dataset& lines);

} // namespace shop
