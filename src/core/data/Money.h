#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shop {

// Throws the DbError "金额超出范围!": an amount that no longer fits is an error, never a wrapped
// value. Out of line so this header stays light.
[[noreturn]] void ThrowMoneyOverflow(const char* what);

// Currency with four decimals held exactly as ten-thousandths. Money is never computed in double;
// doubles appear only at the storage boundary (REAL columns), rounded on the way in and out.
// Arithmetic is checked: a result beyond int64 throws (ThrowMoneyOverflow) instead of wrapping, and
// in a constant expression it does not compile.
class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromYuan(int64_t yuan) { return Money(checkedMul(yuan, Scale, "fromYuan")); }
    static constexpr Money fromCents(int64_t cents) { return Money(checkedMul(cents, 100, "fromCents")); }
    // A stored REAL: the nearest ten-thousandth. Throws for infinity, NaN or a value beyond int64.
    static Money fromDouble(double value);
    // "12", "12.5", "-0.0001", " 3.20 " (blanks around are ignored). More than four decimals,
    // stray characters, an empty text or an amount beyond MaxMoney (either sign) give nothing.
    static std::optional<Money> parse(std::string_view text);

    constexpr int64_t raw() const { return m_value; }
    double toDouble() const { return static_cast<double>(m_value) / Scale; }
    constexpr bool isZero() const { return m_value == 0; }

    // Two decimals, rounded half away from zero: "0.00", "-1.60".
    std::string toString() const;
    // All four decimals, trailing zeros kept: "1.6000".
    std::string toString4() const;
    // Four decimals without the trailing zeros past `minDecimals` (and without a bare point):
    // "10", "10.5", "0.0001"; with two: "1.50", "1.625".
    std::string toTrimmedString(int minDecimals = 0) const;

    // Rounded to whole cents, half away from zero (prices proposed on bill lines).
    Money roundedToCents() const;
    // Whole yuan, rounded half away from zero (as the two-decimal text rounds).
    int64_t roundedToYuan() const;
    // Multiplied by a factor that itself has four decimals (a level's rebate, stored as Money),
    // rounded half away from zero to four decimals.
    Money timesFactor(Money factor) const;

    constexpr Money operator-() const { return Money(checkedSub(0, m_value, "negation")); }
    constexpr Money operator+(Money o) const { return Money(checkedAdd(m_value, o.m_value, "addition")); }
    constexpr Money operator-(Money o) const { return Money(checkedSub(m_value, o.m_value, "subtraction")); }
    constexpr Money operator*(int64_t n) const { return Money(checkedMul(m_value, n, "multiplication")); }
    constexpr Money& operator+=(Money o) { return *this = *this + o; }
    constexpr Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(int64_t v) : m_value(v) {}

    static constexpr int64_t checkedAdd(int64_t a, int64_t b, const char* what) {
        int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) {
            ThrowMoneyOverflow(what);
        }
        return r;
    }
    static constexpr int64_t checkedSub(int64_t a, int64_t b, const char* what) {
        int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) {
            ThrowMoneyOverflow(what);
        }
        return r;
    }
    static constexpr int64_t checkedMul(int64_t a, int64_t b, const char* what) {
        int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) {
            ThrowMoneyOverflow(what);
        }
        return r;
    }

    int64_t m_value = 0;
};

} // namespace shop
