/*
 * Parses the threshold box, writes the rankings' condition line and builds the member and disc
 * ranking statements. Each statement binds from, to and threshold in that order. NumberRows
 * rewrites the rank field after the rows are re-sorted on the client.
 */
#include "RankQueries.h"

#include "data/Bounds.h"
#include "data/Dataset.h"
#include "data/Text.h"

namespace shop {

Result<int64_t> ParseRankThreshold(std::string_view text, std::string_view title) {
    const std::string t = Trim(text);
    // A blank box gives 0, which every period total reaches, so everyone with a rental in the
    // period is listed.
    if (t.empty()) {
        return int64_t(0);
    }
    auto n = ParseWholeNumber(t, title, MaxRankThreshold);
    if (!n) {
        // The refusal keeps the parser's message and adds an excerpt of the trimmed text.
        return std::unexpected(Error::refusal(n.error().message, "threshold: " + Excerpt(t)));
    }
    return n;
}

std::string RankConditionLine(const Date& from, const Date& to) {
    return "借出日期: 从" + from.toString() + " 到 " + to.toString();
}

// The subquery sums each member's bill TotalQty within the dates, and the join keeps only codes
// present in Readerinfo. The threshold tests the period sum, while the order and rank use the
// member's all-time a.TotalQty.
QueryStatement MemberRankQuery(const RankFilter& filter) {
    // The rank is the row's place in the order the statement gives (ties broken by code, so the
    // numbering is the same from run to run).
    return {"select a.Code as code, a.Name as Name, a.SortCode as Sortcode, b.TotalQty as TotalQty,"
            " a.ThisQty as ThisQty, a.TotalQty as Rqty,"
            " row_number() over (order by a.TotalQty desc, a.Code) as OrderId"
            " from (select RCode, sum(TotalQty) as TotalQty from Borrowinfo"
            " where BorrowDate >= ? and BorrowDate <= ? group by RCode) b"
            " join Readerinfo a on a.Code = b.RCode"
            " where b.TotalQty >= ?"
            " order by a.TotalQty desc, a.Code",
            {Param(filter.from), Param(filter.to), Param(filter.threshold)}};
}

// Period copies come from the lines of bills joined by bill number, whereas rank and order use the
// disc's all-time Times.
QueryStatement DiscRankQuery(const RankFilter& filter) {
    return {"select a.Code as code, a.Name as Name, a.CodeSet as CodeSet, a.SortCode as Sortcode,"
            " a.Times as times,"
            " row_number() over (order by a.Times desc, a.Code) as OrderId"
            " from (select d.Code as Code, sum(d.Quantity) as TotalQty"
            " from Borrowinfo h join DetailBorrow d on d.Billno = h.BillNo"
            " where h.BorrowDate >= ? and h.BorrowDate <= ? group by d.Code) b"
            " join Bookinfo a on a.Code = b.Code"
            " where b.TotalQty >= ?"
            " order by a.Times desc, a.Code",
            {Param(filter.from), Param(filter.to), Param(filter.threshold)}};
}

void NumberRows(Dataset& rows, std::string_view field) {
    // A closed result, or one without the field, is left untouched.
    if (!rows.isOpen() || !rows.hasField(field)) {
        return;
    }
    // The current row is remembered and restored after the loop; each row is posted as soon as it
    // is numbered.
    const int keep = rows.recNo();
    int64_t n = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        rows.setField(field, ++n);
        rows.post();
    }
    rows.moveTo(keep);
}

} // namespace shop
