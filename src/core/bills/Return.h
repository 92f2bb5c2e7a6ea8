#pragma once

#include "data/Dataset.h"
#include "data/Date.h"
#include "data/Error.h"
#include "data/Money.h"

#include <optional>
#include <string>
#include <string_view>

namespace shop {

class Connection;
class Transaction;

// What the operator searches open rental bills by; empty parts do not restrict.
struct ReturnSearch {
    std::string memberCode; // only this member's bills (walk-in bills have no member to match)
    std::string billNo;
    std::optional<Money> deposit; // the bill's whole deposit, as typed
};
// Open rental bills ("未还"), by number, with the member's name as RName and the deposit of the
// lines still out as OpenDeposit.
Dataset FindOpenRentals(Connection& conn, const ReturnSearch& search);
// The lines of a bill not yet returned, with rowid and the disc's name as BName. The window ticks
// IsBack on them and may change Remarks; nothing else of a line is taken from it.
Dataset OpenReturnLines(Connection& conn, std::string_view billNo);

// Whole days a rental has run on the business date (0 on the day of renting, never below 0).
int RentalDays(const Date& borrowDate, const Date& businessDate);
// Rent of the ticked lines: their Rentsum, or under the per-day rule that many days' worth.
Money ReturnRent(int rentType, const Date& borrowDate, const Date& businessDate, Money tickedRentsum);

// What the bottom boxes propose for the lines as ticked.
struct ReturnProposal {
    Money openDeposit;   // 可用押金: deposit of the bill's lines still out
    Money tickedDeposit; // deposit of the ticked lines, released by this return
    Money tickedRentsum; // their stored rent
    Money rent;          // 本次租金, rounded to cents as the box shows it
    Money refund;        // 退押金: the ticked lines' deposit less the rent
    int ticked = 0;
    bool allTicked = false;
};
ReturnProposal ProposeReturn(const Dataset& lines, int rentType, const Date& borrowDate,
                             const Date& businessDate);
// What a return with nothing to return says: "还碟退押金" with no line listed or ticked, and
// "仅还碟" with no line ticked or with the rent or deposit box empty.
inline constexpr std::string_view ChooseLinesToReturn = "请选择还碟明细资料,否则不能存盘!";
inline constexpr std::string_view ChooseDiscsToReturnOnly = "请选择要还碟片资料,否则不能存盘!";

// "仅还碟" takes the rent from the member's deposit: a bill without a member cannot be returned so.
bool CanReturnOnly(std::string_view billMemberCode);

// A bottom box's text as an amount; an empty text or one that is no number is refused with a
// message that names the box (its caption without the colon).
Result<Money> ParseAmountBox(std::string_view text, std::string_view caption);

struct ReturnDone {
    int64_t quantity = 0; // copies back
    Money released;       // deposit of the returned lines
    Money rent;
    Money refund; // 0 for a return only
    bool billClosed = false;
};

// "还碟退押金": the ticked lines come back in one transaction. Stock and times rented rise, the
// member's discs out fall and his deposit falls by the returned lines' deposit; the bill takes the
// business date, the rent and the refund (as the boxes hold them) and is "已还" once no line is out.
Result<ReturnDone> ReturnWithRefund(Connection& conn, const Date& businessDate, std::string_view billNo,
                                    const Dataset& lines, Money rent, Money refund);
// "仅还碟": as above, but the deposit stays with the shop and the rent (as the box holds it) is
// taken from the member's deposit.
Result<ReturnDone> ReturnOnly(Connection& conn, const Date& businessDate, std::string_view billNo,
                              const Dataset& lines, Money rent);
// Both inside the caller's open transaction; they throw on failure (a refusal as a refusal).
ReturnDone ReturnWithRefund(Transaction& tx, const Date& businessDate, std::string_view billNo,
                            const Dataset& lines, Money rent, Money refund);
ReturnDone ReturnOnly(Transaction& tx, const Date& businessDate, std::string_view billNo,
                      const Dataset& lines, Money rent);
// Removes the return actions (BorrowReturn rows) of rental bills that are gone; whoever deletes
// rental bills calls it in the same transaction. Nothing on a database without the table.
void RemoveStrayReturnEvents(Connection& conn);

// "还碟成功,租金…,退押金…！" or "还碟成功,租金…！".
std::string ReturnDoneMessage(const ReturnDone& done, bool withRefund);

} // namespace shop
