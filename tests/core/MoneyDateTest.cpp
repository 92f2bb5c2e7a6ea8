/*
 * Tests the value types the rest of the program builds on. Money is covered for parsing,
 * formatting, exact four-decimal arithmetic, rounding and overflow; Date for parsing and day
 * arithmetic; and a few text helpers are checked too. Money keeps an integer count of
 * ten-thousandths (raw), so "12" is raw 120000. Every arithmetic path must throw the out-of-range
 * DbError instead of wrapping. Table-driven cases pair each input with its expected raw value and
 * the text it should print.
 */
#include "data/Bounds.h"
#include "data/Date.h"
#include "data/Error.h"
#include "data/Money.h"
#include "data/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

namespace shop {
namespace {

TEST(Money, ParsesAndFormats) {
    struct Case {
        const char* text;
        bool ok;
        int64_t raw;
        const char* shown;
    };
    // Display rounds raw ten-thousandths to cents, half away from zero: raw 50 shows as 0.01 and
    // raw 49 as 0.00.
    const Case cases[] = {
        {"0", true, 0, "0.00"},
        {"12", true, 120000, "12.00"},
        {" 3.20 ", true, 32000, "3.20"},
        {"-1.6", true, -16000, "-1.60"},
        {"0.0001", true, 1, "0.00"},
        {"0.005", true, 50, "0.01"}, // half away from zero
        {"-0.005", true, -50, "-0.01"},
        {"0.0049", true, 49, "0.00"},
        {"1234567.8901", true, 12345678901, "1234567.89"},
        {".5", true, 5000, "0.50"},
        {"1.23456", false, 0, ""}, // more than four decimals is not a money value
        {"", false, 0, ""},
        {"abc", false, 0, ""},
        {"1.2.3", false, 0, ""},
        {"-", false, 0, ""},
        {"12元", false, 0, ""},
        // The largest amount a REAL column keeps to the ten-thousandth, either sign, and just past it.
        {"900000000000", true, 9000000000000000, "900000000000.00"},
        {"-900000000000.0000", true, -9000000000000000, "-900000000000.00"},
        {"900000000000.0001", false, 0, ""},
        {"-900000000000.0001", false, 0, ""},
        {"900719925474.9999", false, 0, ""},
        {"900719925475", false, 0, ""},
        {"99999999999999999999999999", false, 0, ""}, // would wrap int64 several times over
        {"-999999999999999", false, 0, ""},
        {"922337203685478", false, 0, ""},
    };
    // The bound of 900000000000 yuan is raw 9e15, below 2^53 = 9007199254740992, so every accepted
    // value becomes a double exactly. 900719925474.9999 is past 2^53 raw, and 922337203685478 is
    // past int64's maximum of 922337203685477.5807 yuan.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto m = Money::parse(c.text);
        ASSERT_EQ(m.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(m->raw(), c.raw);
            EXPECT_EQ(m->toString(), c.shown);
        }
    }
}

// Adding 0.1 three times gives exactly 0.3, which doubles do not, and ten thousand raw units make
// exactly one yuan.
TEST(Money, FourDecimalsAreExact) {
    // What double arithmetic gets wrong stays exact here.
    Money sum;
    for (int i = 0; i < 3; ++i) {
        sum += *Money::parse("0.1");
    }
    EXPECT_EQ(sum, *Money::parse("0.3"));
    Money tiny;
    for (int i = 0; i < 10000; ++i) {
        tiny += Money::fromRaw(1);
    }
    EXPECT_EQ(tiny, Money::fromYuan(1));
    // Through the storage boundary and back: the nearest ten-thousandth every time.
    for (const char* t : {"1234567.8901", "0.0001", "19.9999", "-75.0003", "1.6"}) {
        const Money m = *Money::parse(t);
        EXPECT_EQ(Money::fromDouble(m.toDouble()), m) << t;
    }
    // fromDouble rounds to the nearest ten-thousandth, so the stray digits of 1.60000000000002
    // fall away.
    EXPECT_EQ(Money::fromDouble(1.60000000000002).raw(), 16000);
    EXPECT_EQ(Money::parse("1.6")->toString4(), "1.6000");
}

// Whole yuan as a report's integer format shows an amount: half away from zero, as "0.00" rounds.
TEST(Money, RoundedToYuan) {
    // 2.4999 becomes 2, 2.5 becomes 3 and -2.5 becomes -3. The last case rounds a half up to the
    // 900000000000 bound itself.
    const std::pair<const char*, int64_t> cases[] = {
        {"2.4999", 2}, {"2.5", 3}, {"-2.5", -3}, {"-2.4999", -2}, {"0", 0}, {"899999999999.5", 900000000000},
    };
    for (const auto& [text, yuan] : cases) {
        EXPECT_EQ(Money::parse(text)->roundedToYuan(), yuan) << text;
    }
}

TEST(Money, TrimmedText) {
    struct Case {
        const char* amount;
        int minDecimals;
        const char* text;
    };
    // toTrimmedString drops trailing zeros but keeps at least minDecimals places, and any stored
    // decimal beyond them: 1.625 keeps three places, and 3 gets two.
    for (const Case& c : {Case{"10", 0, "10"}, Case{"10.5", 0, "10.5"}, Case{"0.0001", 0, "0.0001"},
                          Case{"0", 0, "0"}, Case{"-2.50", 0, "-2.5"}, Case{"1.5", 2, "1.50"},
                          Case{"1.625", 2, "1.625"}, Case{"3", 2, "3.00"}, Case{"0.8", 4, "0.8000"}}) {
        EXPECT_EQ(Money::parse(c.amount)->toTrimmedString(c.minDecimals), c.text) << c.amount;
    }
}

TEST(Money, RebateAndRounding) {
    const Money rent = Money::fromYuan(2);
    // A rent of 2 times 0.8 is 1.60, and times 0.85 is 1.70, both exact.
    EXPECT_EQ(rent.timesFactor(*Money::parse("0.8")).toString(), "1.60");
    EXPECT_EQ(rent.timesFactor(*Money::parse("0.85")).toString(), "1.70");
    EXPECT_EQ(Money::parse("3.33")->timesFactor(*Money::parse("0.3333")).toString4(),
              "1.1099"); // 1.109889 rounds up
    // roundedToCents rounds half away from zero for both signs and still prints four decimals:
    // 1.005 gives 1.0100, and 1.0049 gives 1.0000.
    EXPECT_EQ(Money::parse("1.005")->roundedToCents().toString4(), "1.0100");
    EXPECT_EQ(Money::parse("-1.005")->roundedToCents().toString4(), "-1.0100");
    EXPECT_EQ(Money::parse("1.0049")->roundedToCents().toString4(), "1.0000");
    EXPECT_EQ((Money::parse("1.60")->operator*(3)).toString(), "4.80");
}

// Checked arithmetic still folds at compile time; an overflowing constant would not compile.
static_assert(Money::fromYuan(2) * 3 - Money::fromCents(50) == Money::fromRaw(55000));
// MaxMoney is 900000000000 yuan at four decimals.
static_assert(MaxMoney == Money::fromRaw(9'000'000'000'000'000));

TEST(Money, OverflowIsAnErrorNeverAWrappedValue) {
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    constexpr int64_t Min = std::numeric_limits<int64_t>::min();
    const Money top = Money::fromRaw(Max);
    const Money bottom = Money::fromRaw(Min);
    const Money one = Money::fromRaw(1);
    struct Case {
        const char* what;
        std::function<Money()> compute;
    };
    // fromYuan(Max / Scale + 1) asks for 922337203685478 yuan. fromDouble(922337203685477.5808) is
    // exactly raw 2^63, one past int64's maximum.
    const Case overflows[] = {
        // A stock-in line of 400000000000000 copies at the highest line price.
        {"line sum", [] { return MaxLinePrice * 400'000'000'000'000; }},
        {"times -1 of the lowest", [&] { return bottom * -1; }},
        {"times max", [] { return Money::fromYuan(1) * Max; }},
        {"plus", [&] { return top + one; }},
        {"minus", [&] { return bottom - one; }},
        {"plus negative", [&] { return bottom + -one; }},
        {"+=", [&] { return Money(top) += one; }},
        {"-=", [&] { return Money(bottom) -= one; }},
        {"negation", [&] { return -bottom; }},
        {"fromYuan", [] { return Money::fromYuan(Max / Money::Scale + 1); }},
        {"fromYuan negative", [] { return Money::fromYuan(Min / Money::Scale - 1); }},
        {"fromCents", [] { return Money::fromCents(Max / 100 + 1); }},
        {"timesFactor", [] { return Money::fromYuan(900'000'000'000).timesFactor(Money::fromYuan(2000)); }},
        {"fromDouble", [] { return Money::fromDouble(1e300); }},
        {"fromDouble 2^63", [] { return Money::fromDouble(922'337'203'685'477.5808); }},
        {"fromDouble -inf", [] { return Money::fromDouble(-std::numeric_limits<double>::infinity()); }},
        {"fromDouble NaN", [] { return Money::fromDouble(std::numeric_limits<double>::quiet_NaN()); }},
    };
    // Each computation must throw DbError with the out-of-range message; returning any value at
    // all fails the case.
    for (const Case& c : overflows) {
        SCOPED_TRACE(c.what);
        try {
            const Money m = c.compute();
            ADD_FAILURE() << "no error, got " << m.raw();
        } catch (const DbError& e) {
            EXPECT_EQ(e.error().message, "金额超出范围!");
        }
    }
    // Right at the edges everything still computes.
    EXPECT_EQ((top - one + one).raw(), Max);
    EXPECT_EQ((bottom + one - one).raw(), Min);
    // Negating the top works, while negating the bottom overflows because int64's minimum has no
    // positive counterpart.
    EXPECT_EQ((-top).raw(), -Max);
    EXPECT_EQ(Money::fromYuan(Max / Money::Scale).raw(), Max / Money::Scale * Money::Scale);
    // The largest line amount, 99998999000.01, stays far below MaxMoney.
    EXPECT_EQ((MaxLinePrice * MaxLineQuantity).toString(), "99998999000.01");
    // fromDouble accepts exactly minus the bound, and timesFactor by one leaves MaxMoney
    // unchanged.
    EXPECT_EQ(Money::fromDouble(-900'000'000'000.0), -MaxMoney);
    EXPECT_EQ(MaxMoney.timesFactor(Money::fromYuan(1)), MaxMoney);
}

TEST(Date, ParsesFormatsAndCounts) {
    const auto d = Date::parse("2006-03-05");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->toString(), "2006-03-05");
    EXPECT_EQ(d->toYyMmDd(), "060305");
    EXPECT_EQ(d->toYyyyMmDd(), "20060305");
    EXPECT_EQ(d->weekday(), 0u); // a Sunday
    EXPECT_EQ(Date(2006, 3, 15).addDays(3).toString(), "2006-03-18");
    EXPECT_EQ(Date(2006, 2, 27).addDays(2).toString(), "2006-03-01");
    // daysTo is signed, so the same three-day gap is -3 when counted backwards.
    EXPECT_EQ(Date(2006, 3, 10).daysTo(Date(2006, 3, 13)), 3);
    EXPECT_EQ(Date(2006, 3, 13).daysTo(Date(2006, 3, 10)), -3);
    EXPECT_LT(Date(2005, 12, 31), Date(2006, 1, 1));
    // Parsing needs a real calendar day in zero-padded year-month-day form with hyphens; a
    // leap-year February 29 passes.
    for (const char* bad :
         {"2006-02-30", "2006-13-01", "2006-3-5", "06-03-05", "2006/03/05", "", "2006-03-0x"}) {
        EXPECT_FALSE(Date::parse(bad)) << bad;
    }
    EXPECT_TRUE(Date::parse("2004-02-29"));
}

TEST(Text, WeekdayNameSpacesAndLikePatterns) {
    // WeekdayName takes 0 to 7, with 0 and 7 both naming Sunday; anything outside that range gives
    // an empty string.
    EXPECT_EQ(WeekdayName(0), "日");
    EXPECT_EQ(WeekdayName(7), "日");
    EXPECT_EQ(WeekdayName(1), "一");
    EXPECT_EQ(WeekdayName(6), "六");
    EXPECT_EQ(WeekdayName(8), "");
    EXPECT_EQ(WeekdayName(-1), "");
    EXPECT_EQ(Spaces(3), "   ");
    EXPECT_EQ(Spaces(0), "");
    // Zero or negative widths give an empty string.
    EXPECT_EQ(Spaces(-2), "");
    EXPECT_EQ(RightStr("ZJ060315099", 3), "099");
    // RightStr returns the whole string when it is shorter than the count asked for.
    EXPECT_EQ(RightStr("ab", 3), "ab");
    EXPECT_EQ(Trim("  Admin \t"), "Admin");
    // Trim also strips the multibyte spaces around the name, not only ASCII whitespace.
    EXPECT_EQ(Trim("\xE3\x80\x80管理员\xE3\x80\x80"), "管理员");
    // LikeContains escapes %, _ and backslash with a backslash and wraps the text in %; LikePrefix
    // only appends one % at the end.
    EXPECT_EQ(LikeContains("50%_a\\b"), "%50\\%\\_a\\\\b%");
    EXPECT_EQ(LikePrefix("AB"), "AB%");
}

} // namespace
} // namespace shop
