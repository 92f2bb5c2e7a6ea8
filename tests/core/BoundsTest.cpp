/*
 * Checks the input bounds helpers. Range messages are built from a column caption, and quantity
 * and line-price parsing yield either a value or that same message as the error. Excerpt shortens
 * UTF-8 text by whole characters. Each table-driven test runs its cases under SCOPED_TRACE, so a
 * failure names the input that caused it.
 */
#include "data/Bounds.h"

#include <gtest/gtest.h>

#include <optional>

namespace shop {
namespace {

TEST(Bounds, MessagesNameTheColumnAndTheRange) {
    EXPECT_EQ(QuantityRangeMessage("数量"), "数量只能输入0到99999之间的整数!");
    EXPECT_EQ(PriceRangeMessage("进价"), "进价只能输入0到999999.99之间的数!");
    // toString4 shows the upper price with four decimals, the same scale the line-price cases use
    // for raw values, where 12.5 reads back as 125000.
    EXPECT_EQ(MaxLinePrice.toString4(), "999999.9900");
}

TEST(Bounds, QuantityIsAWholeNumberInRange) {
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"12", 12},
        {" 3 ", 3},
        {"\t7\xE3\x80\x80", 7}, // a full-width blank typed around it
        {"0", 0},
        {"007", 7},
        {"99999", 99999},
        {"100000", std::nullopt},
        {"73786976294839", std::nullopt},
        {"9223372036854775807", std::nullopt},
        {"99999999999999999999999", std::nullopt}, // beyond int64: refused, not wrapped
        {"1e3", std::nullopt},
        {"1.5", std::nullopt},
        {"1.0", std::nullopt},
        {"12abc", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1 2", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"１２", std::nullopt}, // full-width digits
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto q = ParseQuantity(text, "数量");
        // ASSERT rather than EXPECT, because when success disagrees with the table, dereferencing
        // q or reading its error below would be meaningless.
        ASSERT_EQ(q.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(*q, *expected);
        } else {
            // Every refused input gets the one range message, whether it is out of range, not a
            // whole number, signed or blank.
            EXPECT_EQ(q.error().message, "数量只能输入0到99999之间的整数!");
        }
    }
}

TEST(Bounds, LinePriceIsAnAmountInRange) {
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"12.5", 125000},
        {" 0 ", 0},
        {"0.0001", 1},
        {"999999.99", 9999999900},
        {"999999.9900", 9999999900},
        {"999999.9901", std::nullopt},
        {"1000000", std::nullopt},
        {"900000000000", std::nullopt},
        {"-100", std::nullopt},
        {"-0.0001", std::nullopt},
        {"1.23456", std::nullopt},
        {"1e3", std::nullopt},
        {"12abc", std::nullopt},
        {"NaN", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, raw] : cases) {
        SCOPED_TRACE(text);
        const auto p = ParseLinePrice(text, "单价");
        ASSERT_EQ(p.has_value(), raw.has_value());
        if (raw) {
            // raw() counts ten-thousandths, so 999999.99 is 9999999900 and 999999.9901 is one unit
            // over the limit.
            EXPECT_EQ(p->raw(), *raw);
        } else {
            EXPECT_EQ(p.error().message, "单价只能输入0到999999.99之间的数!");
        }
    }
}

TEST(Bounds, ExcerptKeepsWholeCharacters) {
    const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
    struct Case {
        std::string input;
        size_t maxChars;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 20, "abc"},
        {"", 20, ""},
        {twenty, 20, twenty},                                          // exactly at the limit: not cut
        {twenty + "a", 20, "一二三四五六七八九十一二三四五六七八九…"}, // the ellipsis takes the last place
        {"abcdef", 3, "ab…"},
        {"中文abc", 3, "中文…"},
        {"ab", 1, "…"},
        {"ab", 0, ""},
        {std::string("a\xff\xfe") + "bcd", 4, "a\xff\xfe…"}, // broken bytes count one each, never split
        {"ab\xe4\xb8", 4, "ab\xe4\xb8"},                     // a cut-off character at the end, kept as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Excerpt(c.input, c.maxChars), c.expected);
    }
    // With no limit passed, 20 characters are kept: 19 x's plus the ellipsis.
    EXPECT_EQ(Excerpt(std::string(100, 'x')), std::string(19, 'x') + "…");
}

} // namespace
} // namespace shop
