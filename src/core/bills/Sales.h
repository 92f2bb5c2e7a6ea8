#pragma once

#include "Bills.h"
#include "Receipt.h"
#include "data/Session.h"

#include <optional>
#include <string>
#include <string_view>

namespace shop {

// The tables of the sales bill.
const BillTables& SalesTables();

// The price proposed for a disc sold to a member (an empty code: a walk-in customer): the last
// price this member paid for it, else the disc's sale price, rounded to cents.
Money ProposedOutPrice(Connection& conn, std::string_view code, std::string_view memberCode);

// The stored name of the member with this code (trimmed); nothing when no member has it.
std::optional<std::string> MemberName(Connection& conn, std::string_view code);

// Whether a sale can be saved; the first refusal in the order the operator meets them: no lines
// (a notice); per line, no disc code (a notice, named by its line number), quantity 0 and, when
// negative stock is not allowed, a disc not in the catalogue or short of copies (error boxes);
// a member code that matches no member (a notice). Each line is compared on its own with the
// disc's stock; when a stored bill is being changed (`storedBillNo`), with the stock plus the
// copies of that disc the stored bill took, since those go back before the bill is booked again.
Result<void> CheckSalesBill(Connection& conn, bool negativeStockAllowed, const Dataset& lines,
                            std::string_view memberCode, std::string_view storedBillNo = {});

// What the operator put on a sale besides its lines.
struct SalesEntry {
    std::string memberCode; // empty: a walk-in customer, whose prices are remembered under ""
    Date billDate;
    std::string operatorName;
    bool negativeStockAllowed = false;
};
// A sale on the business date by the session's operator, under the shop's stock rule.
SalesEntry SalesEntryOf(const Session& session, std::string_view memberCode);

// The sales bill's own steps in the save and delete transactions. FillMaster checks the bill
// again inside the transaction (CheckSalesBill), so no caller can book a sale the rules refuse;
// a change puts the stored copies back first. Each line takes its copies out of stock and
// remembers its price for the member; a deletion puts the copies back and keeps the prices.
class SalesRules : public BillRules {
public:
    explicit SalesRules(const Dataset& lines) : m_lines(&lines) {}

    SalesEntry entry;

    void FillMaster(Connection& conn, BillHeader& header, const std::string& billNo, bool changing) override;
    void SaveLine(Connection& conn, Dataset& lines, const std::string& billNo) override;
    void UndoLine(Connection& conn, Dataset& lines) override;

private:
    const Dataset* m_lines;
};

// Saves a new sale (`storedBillNo` empty) or changes a stored one, in one transaction: checks,
// stock, remembered prices, header and lines. Returns the bill's number; a refusal says why, any
// other failure "存盘失败！", and nothing is written.
Result<std::string> SaveSale(Connection& conn, Dataset& lines, const SalesEntry& entry,
                             const Date& businessDate, const std::string& storedBillNo = {});
// The same inside the caller's open transaction; throws on failure (a refusal as a refusal).
std::string SaveSale(Transaction& tx, Dataset& lines, const SalesEntry& entry, const Date& businessDate,
                     const std::string& storedBillNo = {});
// Deletes a stored sale in one transaction: every line's copies back to stock, lines and header go.
Result<void> DeleteSale(Connection& conn, const std::string& billNo);

// The report's header and line data of a stored sale.
Dataset SalesPrintHeader(Connection& conn, std::string_view billNo);
Dataset SalesPrintLines(Connection& conn, std::string_view billNo);
// What the receipt prints of a stored sale, its lines in the bill's order; the name printed is
// the one the window shows (a walk-in customer's may be typed).
std::optional<SalesReceipt> SalesReceiptOf(Connection& conn, std::string_view billNo, std::string memberName);

} // namespace shop
