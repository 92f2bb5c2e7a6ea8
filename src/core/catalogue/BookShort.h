#pragma once

#include "data/Bounds.h"
#include "data/Conditions.h"
#include "data/Records.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace shop {

// The missing-disc register: titles the shop wants to buy, with how many are wanted and bought.
// It touches neither the catalogue nor the stock.

// A text column of the register, the words its box is called by, and how many characters it holds.
// The remarks are a memo without a limit.
struct BookShortText {
    std::string_view column;
    std::string_view title;
    size_t maxChars;
};
inline constexpr std::array<BookShortText, 8> BookShortTexts{{
    {"Code", "登记编号", 30},
    {"Name", "光碟名称", 100},
    {"Sortcode", "光碟大类", 20},
    {"SortCodes", "光碟小类", 20},
    {"Publisher", "出版社", 100},
    {"Actor", "主要演员", 30},
    {"Director", "导演", 50},
    {"BookIsbn", "ISBN号", 20},
}};

// The register, by registration number, narrowed by `condition` (empty: every entry).
Dataset OpenBookShortList(Connection& conn, const Condition& condition = {});
// The dialog's cursor over every entry; each stored row carries its RowId, by which a change
// tells its own number from another entry's.
Dataset OpenBookShortEdit(Connection& conn);

// The quick search: the number or the name contains `text` (blank: every entry). The text is
// refused when it is longer than any name can be.
Result<Condition> BookShortQuickSearch(std::string_view text);

// What the filter dialog's boxes hold.
struct BookShortFilter {
    std::string code;
    std::string name;
    std::string sortCodes; // sub-category
    std::string publisher;
    std::string isbn;
    std::string sortCode; // main category
    std::string director;
    std::string actor;
};
// The filter's terms in the order the boxes are examined: number, name, publisher, actor and
// director by containment; sub-category and ISBN by equality; the main category by containment
// when nothing comes before it and by equality after another term. A box holding more than its
// column can is refused with its message.
Result<Condition> BookShortCondition(const BookShortFilter& filter);

// An entry needs its number (unique, letters compared without case) and its name; texts fit their
// columns, quantities lie in 0..99999 and the price in 0..999999.99. Quantities are not compared
// with each other: more may be bought than was wanted.
class BookShortRules : public RecordRules {
public:
    std::string Table() const override { return "BookShort"; }
    std::vector<std::string> KeyFields() const override { return {"Code"}; }
    RuleCheck Validate(Connection& conn, const Dataset& row, bool adding) override;

    // The number check alone, for a number being typed for a new entry.
    static RuleCheck CheckNewCode(Connection& conn, std::string_view code);

    static constexpr std::string_view CodeTaken = "该编号已有重码！请重新录入";
    static constexpr std::string_view CodeAndNameRequired = "编号和名称必须填写！";
};

// Removes, in one transaction, every entry whose bought quantity equals the wanted quantity (an
// entry bought beyond what was wanted stays); answers how many went.
Result<int> ClearBoughtShorts(Connection& conn);
int ClearBoughtShortsIn(Transaction& tx);

} // namespace shop
