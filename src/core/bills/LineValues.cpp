/*
 * Checks every line of a bill, the one being appended included, before anything is booked, and
 * returns the first bad value found. For each row the remark length is checked first, then the
 * quantity and price columns in table order. A failure carries a user message naming the 1-based
 * row, plus a log text with the field and an excerpt of the value.
 */
#include "LineValues.h"

#include "data/Bounds.h"

#include <cmath>
#include <string>
#include <variant>

namespace shop {

namespace {

bool quantityInRange(const Value& v) {
    // Only an integer cell passes: a real quantity such as 3.0, a text or a null fails.
    const auto* n = std::get_if<int64_t>(&v);
    return n && *n >= 0 && *n <= MaxLineQuantity;
}

bool priceInRange(const Value& v) {
    // A whole-number price is compared in whole units, which is the raw maximum divided by
    // Money::Scale.
    if (const auto* n = std::get_if<int64_t>(&v)) {
        return *n >= 0 && *n <= MaxLinePrice.raw() / Money::Scale;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        // Compared as Money, the way the line is booked; NaN and infinities fail the first test.
        return std::isfinite(*d) && *d >= 0 && *d < MaxLinePrice.toDouble() + 1 &&
               Money::fromDouble(*d) <= MaxLinePrice;
    }
    return false; // null or text
}

} // namespace

Result<void> CheckLineValues(const Dataset& lines) {
    if (!lines.isOpen()) {
        return {};
    }
    struct Column {
        const char* field;
        const char* title;
        bool isQuantity;
    };
    static constexpr Column columns[] = {
        {"Quantity", "数量", true},  {"Price", "单价", false},   {"RentPrice", "租价", false},
        {"OutPrice", "售价", false}, {"InPrice", "进价", false},
    };
    // In insert mode the appended row is not counted by recordCount, so one is added and fieldAt
    // reaches it at index recordCount.
    const int rows = lines.recordCount() + (lines.mode() == Dataset::Mode::Insert ? 1 : 0);
    const int remarks = lines.fieldIndex("ReMarks");
    for (int r = 0; r < rows; ++r) {
        // The remark column holds 200 characters; a longer paste is said, never stored whole.
        if (remarks >= 0) {
            const std::string where = "第" + std::to_string(r + 1) + "行";
            if (auto fits =
                    CheckTextLength(lines.fieldAt(r, remarks).asText(), where + "备注", LineRemarkWidth);
                !fits) {
                return fits;
            }
        }
        for (const Column& c : columns) {
            const int f = lines.fieldIndex(c.field);
            // A price column the lines lack is skipped, so detail tables without sale or purchase
            // prices still pass.
            if (f < 0) {
                continue;
            }
            const Field cell = lines.fieldAt(r, f);
            const Value& v = cell.value();
            if (c.isQuantity ? quantityInRange(v) : priceInRange(v)) {
                continue;
            }
            const std::string where = "第" + std::to_string(r + 1) + "行";
            return std::unexpected(
                Error{where + (c.isQuantity ? QuantityRangeMessage(c.title) : PriceRangeMessage(c.title)),
                      "line " + std::to_string(r + 1) + " " + c.field + " = " + Excerpt(valueText(v)), 0});
        }
    }
    return {};
}

} // namespace shop
