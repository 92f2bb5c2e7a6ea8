#pragma once

#include "data/Conditions.h"
#include "data/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shop {

// Scrapped copies (table BookReject). Saving a scrap takes its copies out of stock and charges its
// compensation to the member named, both in the save's transaction. A saved scrap is never
// changed (a change would take the stock and the deposit a second time); it can only be deleted,
// which gives the copies back to stock but leaves the compensation charged.

// A compensation is quantity x cost price; what is typed over it stays within this.
inline constexpr Money MaxCompensation = Money::fromCents(9'999'999'999); // 99,999,999.99
// "赔偿金额只能输入0到99999999.99之间的数!"
std::string CompensationRangeMessage();
// A typed compensation in [0, MaxCompensation] with at most four decimals; otherwise the message
// above.
Result<Money> ParseCompensation(std::string_view text);

// The scraps with the disc's name (BName) and the member's name (RName), by disc code, narrowed by
// `condition` over the scrap's own columns. Each row carries its RowId, the only thing that tells
// two scraps of one disc apart.
Dataset OpenBookRejectList(Connection& conn, const Condition& condition = {});
// The search strip: the disc code contains `bookText`; when that is blank, the member code contains
// `readerText`; both blank: every scrap. Wildcards and quotes are plain characters.
Condition BookRejectSearch(std::string_view bookText, std::string_view readerText);

// The dialog's cursor: no row (a scrap to add) or the stored scrap `rowId` (to be shown only).
Dataset OpenBookRejectEdit(Connection& conn, std::optional<int64_t> rowId = {});

// What the dialog shows beside a typed code: the disc's name and cost price, the member's name.
struct RejectedBook {
    std::string name;
    Money inPrice;
};
std::optional<RejectedBook> RejectBookInfo(Connection& conn, std::string_view code);
std::optional<std::string> RejectMemberName(Connection& conn, std::string_view code);

// The compensation proposed for the quantity and the cost price as typed: quantity x price; nothing
// when either box holds no number in its range.
std::optional<Money> ProposedCompensation(std::string_view quantity, std::string_view price);
// The disc's stock once `quantity` copies are scrapped (nothing for a code that names no disc), so
// that the window can warn before it goes below zero.
std::optional<int64_t> StockAfterScrap(Connection& conn, std::string_view code, int64_t quantity);

// A scrap names a disc of the catalogue and, when a member pays, a member; its quantity is 1 to
// 99999, its cost price 0 to 999999.99, its compensation 0 to MaxCompensation, texts fit their
// columns. Only new scraps are saved. The save takes the quantity off the disc's stock and the
// compensation (when a member is named and it is not zero) off the member's deposit; a delete
// puts the quantity back on the stock and nothing else.
class BookRejectRules : public RecordRules {
public:
    std::string Table() const override { return "BookReject"; }
    std::vector<std::string> KeyFields() const override { return {"RowId"}; }
    RuleCheck Validate(Connection& conn, const Dataset& row, bool adding) override;
    void AfterSave(Transaction& tx, const Dataset& row, bool adding) override;
    void BeforeDelete(Transaction& tx, const Dataset& rows) override;

    static constexpr std::string_view Required = "编号和数量必须填写！";
    static constexpr std::string_view NoSuchBook = "无此光碟!";
    static constexpr std::string_view NoSuchMember = "无此会员!";
    static constexpr std::string_view NotChangeable = "报废记录已生效,不能修改!";
};

} // namespace shop
