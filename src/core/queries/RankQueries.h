#pragma once

#include "Queries.h"

#include "data/Date.h"
#include "data/Error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace shop {

class Dataset;

// What a ranking's condition dialog asks for: the rentals dated from `from` to `to` (both
// included) select who is listed, at least `threshold` discs (members) or copies (discs) of them.
struct RankFilter {
    Date from;
    Date to;
    int64_t threshold = 0;
};

// The largest threshold a ranking accepts.
inline constexpr int64_t MaxRankThreshold = 999999;

// The threshold box's text: blank counts as 0; otherwise a whole number from 0 to
// MaxRankThreshold, anything else refused with "{title}只能输入0到999999之间的整数!".
Result<int64_t> ParseRankThreshold(std::string_view text, std::string_view title);

// "借出日期: 从{from} 到 {to}": the condition line of both rankings.
std::string RankConditionLine(const Date& from, const Date& to);

// 会员排行榜: code, Name, Sortcode, TotalQty (discs on the member's bills of the period), ThisQty,
// Rqty (the member's all-time total) and OrderId (the rank), for the members whose period total
// reaches the threshold, highest all-time total first (equal totals by code).
QueryStatement MemberRankQuery(const RankFilter& filter);
// 租借排行榜: code, Name, CodeSet, Sortcode, times (the disc's all-time rentals) and OrderId, for
// the discs whose copies on rental lines of the period reach the threshold, most rented first
// (equal counts by code). The period count selects only; it is no field of the result.
QueryStatement DiscRankQuery(const RankFilter& filter);

// Numbers the rows 1, 2, ... in their current order (after a client-side sort) in `field`.
void NumberRows(Dataset& rows, std::string_view field);

} // namespace shop
