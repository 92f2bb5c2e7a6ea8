/*
 * Implements the parts of Money that live outside the header: the overflow throw, parsing, text
 * output, rounding and multiplication by a factor. Values stay int64 ten-thousandths throughout.
 * divRound gives the half-away-from-zero rounding for cents and yuan, formatScaled writes a scaled
 * integer with a fixed number of decimals, and timesFactor widens to 128 bits for its
 * eight-decimal product. Bad text gives an empty optional, while an amount that does not fit
 * throws a DbError.
 */
#include "Money.h"

#include "Bounds.h"
#include "Error.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace shop {

void ThrowMoneyOverflow(const char* what) {
    throw DbError("金额超出范围!", std::string("money overflow in ") + what, 0);
}

namespace {

// __int128 is a GCC and Clang extension; __extension__ keeps pedantic builds quiet about it.
__extension__ typedef __int128 Int128; // exact product of two four-decimal values

// Divides by a power of ten, rounding half away from zero.
int64_t divRound(int64_t value, int64_t divisor) {
    const int64_t q = value / divisor;
    const int64_t r = value % divisor;
    // Division truncates toward zero, so the remainder carries the sign: divRound(-12350, 100)
    // gives q -123 and r -50, and |r|*2 = 100 reaches the divisor, giving -124. A positive divisor
    // is assumed.
    if (std::llabs(r) * 2 >= divisor) {
        return value < 0 ? q - 1 : q + 1;
    }
    return q;
}

std::string formatScaled(int64_t value, int decimals) {
    int64_t unit = 1;
    for (int i = 0; i < decimals; ++i) {
        unit *= 10;
    }
    const bool negative = value < 0;
    // Negating in uint64 keeps INT64_MIN from overflowing.
    const uint64_t abs = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string frac = std::to_string(abs % unit);
    // Pads the fraction to the full width: with four decimals, 5 becomes "0005", so a raw 5 prints
    // "0.0005".
    frac.insert(0, size_t(decimals) - frac.size(), '0');
    std::string out = negative ? "-" : "";
    out += std::to_string(abs / unit);
    out += '.';
    out += frac;
    return out;
}

} // namespace

Money Money::fromDouble(double value) {
    // std::round rounds halves away from zero, like divRound.
    const double scaled = std::round(value * Scale);
    // 2^63 is exact as a double; anything at or beyond it (and NaN) has no int64 to round to.
    constexpr double Limit = 9223372036854775808.0;
    // Written negated so that NaN, which fails every comparison, also throws.
    if (!(scaled >= -Limit && scaled < Limit)) {
        ThrowMoneyOverflow("fromDouble");
    }
    return Money(static_cast<int64_t>(scaled));
}

std::optional<Money> Money::parse(std::string_view text) {
    constexpr int64_t MaxWhole = MaxMoney.raw() / Scale;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    bool negative = false;
    // One sign at most: "-" alone ends up empty and is refused, and "--1" fails in the loop.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (char c : text) {
        if (c == '.') {
            if (seenPoint) {
                return std::nullopt;
            }
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            seenDigit = true;
            if (seenPoint) {
                if (++fracDigits > 4) {
                    return std::nullopt;
                }
                frac = frac * 10 + (c - '0');
            } else {
                whole = whole * 10 + (c - '0');
                // Beyond this the value no longer survives a REAL column to the ten-thousandth;
                // stopping here also keeps the digits from overflowing.
                if (whole > MaxWhole) {
                    return std::nullopt;
                }
            }
        } else {
            return std::nullopt;
        }
    }
    // Refuses "." on its own; "5." and ".5" are both accepted.
    if (!seenDigit) {
        return std::nullopt;
    }
    // Scales the digits to four places: ".5" gives frac 5, then 5000.
    for (int i = fracDigits; i < 4; ++i) {
        frac *= 10;
    }
    const int64_t raw = whole * Scale + frac;
    // The whole part can be within MaxWhole while the fraction still takes the amount past
    // MaxMoney.
    if (raw > MaxMoney.raw()) {
        return std::nullopt;
    }
    return Money(negative ? -raw : raw);
}

std::string Money::toString() const {
    // A raw 16000 gives 160 cents, "1.60"; a raw 50 rounds up to "0.01".
    return formatScaled(divRound(m_value, 100), 2);
}

std::string Money::toString4() const {
    return formatScaled(m_value, 4);
}

std::string Money::toTrimmedString(int minDecimals) const {
    std::string s = formatScaled(m_value, 4);
    // last is the index of the last decimal always kept. For "1.5000" with minDecimals 2, the
    // point is at 1, so trimming stops at index 3 and gives "1.50".
    const size_t last = s.find('.') + size_t(std::clamp(minDecimals, 0, 4));
    while (s.size() - 1 > last && s.back() == '0') {
        s.pop_back();
    }
    // A bare point remains only when minDecimals is 0 and every decimal was zero, as in "10.0000",
    // which becomes "10".
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

Money Money::roundedToCents() const {
    return Money(divRound(m_value, 100) * 100);
}

int64_t Money::roundedToYuan() const {
    return divRound(m_value, Scale);
}

Money Money::timesFactor(Money factor) const {
    // Both sides carry four decimals; the product carries eight. Int128 keeps it exact.
    const Int128 product = static_cast<Int128>(m_value) * factor.m_value;
    // Dividing the eight-decimal product by Scale brings it back to four decimals.
    const Int128 q = product / Scale;
    const Int128 r = product % Scale;
    Int128 result = q;
    // 1.2345 × 0.5 gives a product of 61725000, q 6172 and r 5000; 5000*2 reaches Scale, so the
    // result is 6173, that is 0.6173.
    if ((r < 0 ? -r : r) * 2 >= Scale) {
        result += product < 0 ? -1 : 1;
    }
    // The range is checked after rounding, since the rounded value is the one that must fit in
    // int64.
    if (result > INT64_MAX || result < INT64_MIN) {
        ThrowMoneyOverflow("timesFactor");
    }
    return Money(static_cast<int64_t>(result));
}

} // namespace shop
