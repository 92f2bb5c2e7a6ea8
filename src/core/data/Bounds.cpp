/*
 * Parses and checks what an operator types against the shared quantity, price and text-width
 * bounds, and builds the refusal message each check returns. The Parse functions turn box text
 * into a number or fail with the range message. The Check...Cell functions test a row's cell,
 * which may be null, an integer, a real or text, and pass text to the same parsing the boxes use.
 * Text length is measured in characters by CharCount, and Excerpt walks UTF-8 characters itself,
 * so neither cuts or counts a character in the middle.
 */
#include "Bounds.h"

#include "Text.h"

#include <cmath>

namespace shop {

std::string QuantityRangeMessage(std::string_view title) {
    return WholeNumberRangeMessage(title, MaxLineQuantity);
}

std::string WholeNumberRangeMessage(std::string_view title, int64_t max) {
    return std::string(title) + "只能输入0到" + std::to_string(max) + "之间的整数!";
}

std::string PriceRangeMessage(std::string_view title) {
    return AmountRangeMessage(title, MaxLinePrice);
}

std::string AmountRangeMessage(std::string_view title, Money max) {
    return std::string(title) + "只能输入0到" + max.toString() + "之间的数!";
}

Result<int64_t> ParseQuantity(std::string_view text, std::string_view title) {
    return ParseWholeNumber(text, title, MaxLineQuantity);
}

Result<int64_t> ParseWholeNumber(std::string_view text, std::string_view title, int64_t max) {
    const std::string digits = Trim(text);
    // Digits only: no sign, no exponent, no decimals. Stops as soon as the bound is passed, so a
    // long run of digits never overflows.
    int64_t n = 0;
    // An empty or all-blank text starts as failed, so "" and "   " are refused rather than read as
    // 0.
    bool ok = !digits.empty();
    for (char c : digits) {
        if (c < '0' || c > '9') {
            ok = false;
            break;
        }
        n = n * 10 + (c - '0');
        // The check runs after each digit, so n never exceeds max*10+9 before the loop stops; with
        // max 99999, "123456" stops on its sixth digit at 123456.
        if (n > max) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        return std::unexpected(Error{WholeNumberRangeMessage(title, max), {}, 0});
    }
    return n;
}

Result<Money> ParseLinePrice(std::string_view text, std::string_view title) {
    const auto m = Money::parse(Trim(text));
    // A failed parse, a negative amount and anything above MaxLinePrice all give the one price
    // message.
    if (!m || *m < Money() || *m > MaxLinePrice) {
        return std::unexpected(Error{PriceRangeMessage(title), {}, 0});
    }
    return *m;
}

Result<void> CheckWholeNumberCell(const Value& v, std::string_view title, int64_t max) {
    // A null cell passes, since nothing was filled in.
    if (valueIsNull(v)) {
        return {};
    }
    bool ok = false;
    if (const auto* n = std::get_if<int64_t>(&v)) {
        ok = *n >= 0 && *n <= max;
    } else if (const auto* d = std::get_if<double>(&v)) {
        // A real cell must also be whole: 3.0 passes, while 3.5 and -1.0 are refused.
        ok = *d >= 0 && *d <= double(max) && std::trunc(*d) == *d;
    } else if (const auto* s = std::get_if<std::string>(&v)) {
        // Text in a cell is read exactly as a box reads it, so a cell and a box agree on " 12 "
        // (accepted) and "1e3" (refused).
        ok = ParseWholeNumber(*s, title, max).has_value();
    }
    if (!ok) {
        return std::unexpected(Error::refusal(WholeNumberRangeMessage(title, max)));
    }
    return {};
}

Result<void> CheckAmountCell(const Value& v, std::string_view title, Money max) {
    if (valueIsNull(v)) {
        return {};
    }
    bool ok = false;
    if (const auto* s = std::get_if<std::string>(&v)) {
        const auto m = Money::parse(Trim(*s));
        ok = m && *m >= Money() && *m <= max;
    } else if (const auto* d = std::get_if<double>(&v)) {
        ok = std::isfinite(*d) && *d >= 0 && *d <= max.toDouble();
    } else {
        // The remaining case, an integer cell, is converted by valueMoney before the range check.
        const Money m = valueMoney(v);
        ok = m >= Money() && m <= max;
    }
    if (!ok) {
        return std::unexpected(Error::refusal(AmountRangeMessage(title, max)));
    }
    return {};
}

namespace {

// Bytes of the UTF-8 character at `at`; a stray or broken byte counts as a character of its own.
size_t characterLength(std::string_view s, size_t at) {
    const auto c = static_cast<unsigned char>(s[at]);
    size_t len = 1;
    // By the lead byte, F0–F4 starts four bytes, E0–EF three and C2–DF two; any other byte,
    // continuation bytes included, counts as a character of one byte.
    if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    }
    // If a sequence is cut off by the end of the text, or a following byte is not of the form
    // 10xxxxxx, it counts as one byte. The walk therefore always advances and never reads past the
    // end.
    if (at + len > s.size()) {
        return 1;
    }
    for (size_t i = 1; i < len; ++i) {
        if ((static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return len;
}

} // namespace

std::string TextTooLongMessage(std::string_view title, size_t width) {
    return std::string(title) + "最多只能输入" + std::to_string(width) + "个字符!";
}

Result<void> CheckTextLength(std::string_view text, std::string_view title, size_t maxChars) {
    if (CharCount(text) > maxChars) {
        return std::unexpected(Error::refusal(TextTooLongMessage(title, maxChars)));
    }
    return {};
}

std::string Excerpt(std::string_view input, size_t maxChars) {
    static constexpr std::string_view Ellipsis = "…";
    // Where each of the first maxChars characters ends; the cut keeps whole characters only.
    size_t chars = 0;
    size_t end = 0;
    size_t endBeforeLast = 0; // where the text stops if the last kept place goes to the ellipsis
    while (end < input.size() && chars < maxChars) {
        endBeforeLast = end;
        end += characterLength(input, end);
        ++chars;
    }
    // The whole text fits, so it is returned unchanged: "abc" with maxChars 3 ends at 3, which is
    // its size. Cut case: "abcdef" with maxChars 4 ends at 4 with endBeforeLast 3, giving "abc…",
    // which is four places counting the ellipsis.
    if (end >= input.size()) {
        return std::string(input);
    }
    // With maxChars 0 and a non-empty input the loop never runs, so the result is empty, without
    // an ellipsis.
    if (maxChars == 0) {
        return {};
    }
    // Cut: the ellipsis takes the last of the maxChars places.
    return std::string(input.substr(0, endBeforeLast)) + std::string(Ellipsis);
}

} // namespace shop
