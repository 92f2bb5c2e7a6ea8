#pragma once

#include "data/Bounds.h"
#include "data/Conditions.h"
#include "data/Records.h"
#include "data/Text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shop {

// The disc catalogue (table Bookinfo): one row per disc title, keyed by its code.

// A text column of a disc with the label the dialog shows and the most characters it holds.
struct BookText {
    std::string_view column;
    std::string_view title;
    int width;
};
inline constexpr BookText BookTexts[] = {
    {"Code", "光碟编号", 30},     {"Name", "光碟名称", 100},      {"CodeSet", "集号", 20},
    {"BookIsbn", "ISBN号", 20},   {"Scode", "索碟号", 20},        {"BookPosi", "架位", 30},
    {"SortCode", "光碟大类", 20}, {"SortCodes", "光碟小类", 20},  {"Actor", "主要演员", 100},
    {"Director", "导演", 30},     {"Publisher", "发行公司", 100}, {"Remarks", "简介", 200},
};
// The width of a text column of Bookinfo (0 for a column not listed above).
int BookTextWidth(std::string_view column);

// The list window opens on the first discs by code only: a shop may hold hundreds of thousands.
inline constexpr int BookListOpening = 1000;
Dataset OpenBookList(Connection& conn);
// The quick search: discs whose code or name contains the text, or whose shelf index number is
// exactly the text, by code. A blank text lists every disc. Wildcards and quotes are plain
// characters.
Dataset SearchBooks(Connection& conn, std::string_view text);
// The filter dialog's condition: by code, or every disc in table order when it is empty.
Dataset FilterBooks(Connection& conn, const Condition& condition);

// What the filter dialog holds, as typed. `quantity` is the "数量>=" box (it starts at 0, so the
// term is there unless the operator clears the box).
struct BookFilter {
    std::string code;
    std::string name;
    std::string scode;
    std::string publisher;
    std::string isbn;
    std::string sort;
    std::string sorts;
    std::string posi;
    std::string quantity;
};
// The filter's terms in the dialog's order. Code, name and issuing company are contained; the
// shelf index number, ISBN and shelf position are equal; a category is contained when it is the
// first term and equal when another term came before it. A quantity that is no whole number in
// range is refused with its message.
Result<Condition> BookCondition(const BookFilter& filter);

// The edit dialog's cursor: the disc of `code` (edit) or no row (add). Each stored row carries
// its RowId, by which a change tells its own code from another disc's.
Dataset OpenBookEdit(Connection& conn, const std::optional<std::string>& code);
// Copies the stored disc `code` into the row being added: everything but Code and Times. False
// (nothing copied) when there is no such disc.
bool CopyBookInto(Connection& conn, std::string_view code, Dataset& row);
// Every shelf position (table Bookposi), by code, for the drop-downs.
std::vector<std::string> BookPositions(Connection& conn);
// Whether a rental line of the disc is still out.
bool BookOutOnLoan(Connection& conn, std::string_view code);

// A disc needs a code and a name; the code belongs to no other disc (letters compared without
// case, as the table does); texts fit their columns, prices and a new disc's stock their ranges.
// A disc with a rental line still out cannot be deleted; its other lines stay when it goes.
class BookRules : public RecordRules {
public:
    std::string Table() const override { return "Bookinfo"; }
    std::vector<std::string> KeyFields() const override { return {"Code"}; }
    RuleCheck CanDelete(Connection& conn, const Dataset& rows) override;
    RuleCheck Validate(Connection& conn, const Dataset& row, bool adding) override;

    // The code check alone, for a code being typed: `self` is the RowId of the disc being
    // changed (null when adding).
    static RuleCheck CheckCode(Connection& conn, std::string_view code, const Value& self);

    static constexpr std::string_view CodeTaken = "该碟已有重码！请重新录入";
    static constexpr std::string_view Required = "光碟编号、名称必须填写！";
    static constexpr std::string_view OutOnLoan = "该光碟有外借,不能删除!";
};

} // namespace shop
