#pragma once

#include "Error.h"
#include "Money.h"
#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shop {

// Ranges of what an operator types, shared by core's checks and the grid cells, so both refuse the
// same values with the same words.

inline constexpr int64_t MaxLineQuantity = 99999;                   // copies on one bill line
inline constexpr Money MaxLinePrice = Money::fromCents(99'999'999); // 999,999.99 a copy
// Beyond this a REAL column no longer holds ten-thousandths exactly.
inline constexpr Money MaxMoney = Money::fromYuan(900'000'000'000);

// "{title}只能输入0到99999之间的整数!"
std::string QuantityRangeMessage(std::string_view title);
// "{title}只能输入0到{max}之间的整数!"
std::string WholeNumberRangeMessage(std::string_view title, int64_t max);
// "{title}只能输入0到999999.99之间的数!"
std::string PriceRangeMessage(std::string_view title);
// "{title}只能输入0到{max}之间的数!"
std::string AmountRangeMessage(std::string_view title, Money max);

// A whole number in [0, MaxLineQuantity] ("12", " 3 "); anything else ("1e3", "1.5", "12abc", "-1", "",
// too large) is an Error whose message is QuantityRangeMessage(title).
Result<int64_t> ParseQuantity(std::string_view text, std::string_view title);
// The same for a whole number in [0, max]; otherwise WholeNumberRangeMessage(title, max).
Result<int64_t> ParseWholeNumber(std::string_view text, std::string_view title, int64_t max);
// An amount in [0, MaxLinePrice] with at most four decimals; otherwise PriceRangeMessage(title).
Result<Money> ParseLinePrice(std::string_view text, std::string_view title);

// A number cell of a row as its caller filled it: nothing (passes), a number, or text read as the
// box reads it. A whole number in [0, max], else WholeNumberRangeMessage(title, max); an amount in
// [0, max] with at most four decimals, else AmountRangeMessage(title, max). A text that is no
// number never reaches a number column.
Result<void> CheckWholeNumberCell(const Value& v, std::string_view title, int64_t max = MaxLineQuantity);
Result<void> CheckAmountCell(const Value& v, std::string_view title, Money max = MaxLinePrice);

// Operator input echoed in a message, cut to at most `maxChars` characters (UTF-8 safe) with "…" when cut.
// "{title}最多只能输入{width}个字符!": the one wording for a text longer than its column.
std::string TextTooLongMessage(std::string_view title, size_t width);
// That refusal when `text` has more than `maxChars` characters; else nothing.
Result<void> CheckTextLength(std::string_view text, std::string_view title, size_t maxChars);

std::string Excerpt(std::string_view input, size_t maxChars = 20);

} // namespace shop
