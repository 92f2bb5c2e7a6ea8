#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shop {

// Currency with four decimals held exactly as ten-thousandths. Money is never computed in double;
// doubles appear only at the storage boundary (REAL columns), rounded on the way in and out.
class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromYuan(int64_t yuan) { return Money(yuan * Scale); }
    static constexpr Money fromCents(int64_t cents) { return Money(cents * 100); }
    // A stored REAL: the nearest ten-thousandth.
    static Money fromDouble(double value);
    // "12", "12.5", "-0.0001", " 3.20 " (blanks around are ignored). More than four decimals,
    // stray characters or an empty text give nothing.
    static std::optional<Money> parse(std::string_view text);

    constexpr int64_t raw() const { return m_value; }
    double toDouble() const { return static_cast<double>(m_value) / Scale; }
    constexpr bool isZero() const { return m_value == 0; }

    // Two decimals, rounded half away from zero: "0.00", "-1.60".
    std::string toString() const;
    // All four decimals, trailing zeros kept: "1.6000".
    std::string toString4() const;

    // Rounded to whole cents, half away from zero (prices proposed on bill lines).
    Money roundedToCents() const;
    // Multiplied by a factor that itself has four decimals (a level's rebate, stored as Money),
    // rounded half away from zero to four decimals.
    Money timesFactor(Money factor) const;

    constexpr Money operator-() const { return Money(-m_value); }
    constexpr Money operator+(Money o) const { return Money(m_value + o.m_value); }
    constexpr Money operator-(Money o) const { return Money(m_value - o.m_value); }
    constexpr Money operator*(int64_t n) const { return Money(m_value * n); }
    constexpr Money& operator+=(Money o) {
        m_value += o.m_value;
        return *this;
    }
    constexpr Money& operator-=(Money o) {
        m_value -= o.m_value;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(int64_t v) : m_value(v) {}
    int64_t m_value = 0;
};

} // namespace shop
