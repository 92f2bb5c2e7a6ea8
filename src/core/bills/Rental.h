#pragma once

#include "Bills.h"
#include "Receipt.h"
#include "data/Session.h"

#include <optional>
#include <string>
#include <string_view>

namespace shop {

// The message for a member code that matches no member; the window clears the member's values
// with it, so nothing is ever rented under the previous member's name, deposit or discount.
inline constexpr std::string_view NoSuchMember = "无此会员!";

// Rent of one copy under the shop's rule (0 per disc, 1 per day, 2 the disc's own rent), times the
// member level's factor unless that is 0. Exact to four decimals.
Money RentPerCopy(int rentType, Money perDisc, Money perDay, Money discRent, Money rebate);
Money RentPerCopy(const Session& session, const BookInfo& disc, Money rebate);

// A new rental line for a disc: Price (the deposit value of a copy, the sale price rounded to
// cents) and RentPrice; Sums and Rentsum follow when the line has a quantity.
void FillRentalLine(Dataset& lines, const Session& session, const BookInfo& disc, Money rebate);
// The rent of every posted line again for another member's level factor, so that no line keeps
// the discount of a member who is no longer on the bill. Only the rent: a deposit price the
// operator typed stays. A line being entered is posted first; lines whose disc is gone keep their
// rent.
void RepriceRentalLines(Connection& conn, Dataset& lines, const Session& session, Money rebate);
// Sums = Quantity x Price and Rentsum = Quantity x RentPrice of the current line (after the
// quantity changed).
void UpdateRentalLineAmounts(Dataset& lines);

// The totals of a rental bill's lines: copies, deposit required (the lines' Sums), rent.
struct RentalTotals {
    int64_t quantity = 0;
    Money deposit;
    Money rent;
};
RentalTotals RentalTotalsOf(const Dataset& lines);

// What the rental window shows of a member. A walk-in customer (no code) has none of it.
struct RentalMember {
    std::string code; // as stored
    std::string name;
    std::string level;
    Money deposit;        // balance held by the shop
    Money tied;           // deposit of the member's rented copies not yet back
    Money rebate;         // rent factor of the level, 0 = none
    int64_t levelQty = 0; // threshold of the level
    int64_t totalQty = 0;
    Money available() const { return deposit - tied; }
};
// The member of a code (trimmed); an empty code is a walk-in customer. A code matching no member
// gives the error NoSuchMember.
Result<RentalMember> LookupRentalMember(Connection& conn, std::string_view code);
// The deposit still tied by a member's rentals: the Sums of his lines not yet returned.
Money TiedDeposit(Connection& conn, std::string_view memberCode);
// What the paid box proposes on a double click: the shortfall (negative when the available deposit
// is more than the rental needs).
inline Money ProposedDepositPayment(Money required, Money available) {
    return required - available;
}

// Whether a rental can be saved; the first refusal in the order the operator meets them: no
// lines; per line, no disc code (a notice, named by its line number), a quantity of 0 or below 0,
// a deposit price below 0 and (negative stock not allowed) a disc not in stock or short, each line
// against the whole stock on its own (error boxes); a member code matching no member; the
// available deposit plus the amount paid below the deposit required (notices).
Result<void> CheckRentalBill(Connection& conn, const Session& session, const Dataset& lines,
                             std::string_view memberCode, Money paid);

// What the operator put on a rental besides its lines.
struct RentalEntry {
    std::string memberCode; // empty: a walk-in customer, whose rental changes no member
    Money paid;             // deposit paid in now (negative: handed back from the available deposit)
    Date billDate;          // the date on the bill
    std::string operatorName;
};
// A rental on the business date by the session's operator.
RentalEntry RentalEntryOf(const Session& session, std::string_view memberCode, Money paid);

// The rental's own steps in the save transaction. The header's totals are taken from the lines,
// so the bill always agrees with them. Rentals are never changed or deleted.
class RentalRules : public BillRules {
public:
    explicit RentalRules(const Dataset& lines) : m_lines(&lines) {}

    RentalEntry entry;
    Date businessDate; // the due date counts from it, whatever the bill's date
    std::string level; // after the save: the member's level ("" for a walk-in)

    // Member: Deposit + paid, TotalQty and ThisQty + copies; a posting of the paid deposit when it
    // is above 0; the header with the due date of the member's level.
    void FillMaster(Connection& conn, BillHeader& header, const std::string& billNo, bool changing) override;
    // Takes the line's copies out of stock.
    void SaveLine(Connection& conn, Dataset& lines, const std::string& billNo) override;
    // The member's level upgrade, in the same transaction as the bill.
    void AfterSave(Transaction& tx, const std::string& billNo) override;
    // Refused: a rental is undone by its return, never by deleting it.
    void UndoLine(Connection& conn, Dataset& lines) override;

private:
    const Dataset* m_lines;
};

// The member moves up to the last level, in ascending threshold order, whose threshold his count
// of rentals reaches and which is above his own level's (a member without a level counts as 0);
// never down. Returns the member's level. The body runs inside the caller's transaction; the
// wrapper opens one.
std::string UpgradeMemberLevel(Transaction& tx, std::string_view memberCode);
Result<std::string> UpgradeMemberLevel(Connection& conn, std::string_view memberCode);

struct RentalSaved {
    std::string billNo;
    std::string level; // the member's level after the save ("" for a walk-in)
};
// The whole save of a new rental: the checks (a refusal comes back as the error, as
// CheckRentalBill gives it), then the bill and the member's level upgrade in one transaction.
// Anything failing after the checks writes nothing and says "存盘失败！".
Result<RentalSaved> SaveRental(Connection& conn, const Session& session, Dataset& lines,
                               const RentalEntry& entry);
// The same inside the caller's open transaction: the checks, the bill and the upgrade; throws on
// failure (a refusal as a refusal).
RentalSaved SaveRental(Transaction& tx, const Session& session, Dataset& lines, const RentalEntry& entry);
Result<RentalSaved> SaveRental(Connection& conn, const Session& session, Dataset& lines,
                               std::string_view memberCode, Money paid);

// The report's header and line data of a stored rental bill.
Dataset RentalPrintHeader(Connection& conn, std::string_view billNo);
Dataset RentalPrintLines(Connection& conn, std::string_view billNo);
// What the receipt prints of a stored rental bill.
std::optional<RentalReceipt> RentalReceiptOf(Connection& conn, std::string_view billNo);

} // namespace shop
