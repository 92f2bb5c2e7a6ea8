/*
 * Handles sales bills of discs: it proposes prices, checks a bill, plugs the sale's own steps into
 * the shared bill save and delete, and reads a stored sale back for printing. SaveSale builds a
 * SalesRules carrying the SalesEntry and hands it to SaveBill. In that transaction FillMaster
 * checks the bill again, writes the header and, on a change, puts the stored lines' copies back
 * into stock. SaveLine then runs once per line, taking copies out and remembering the price.
 * DeleteBill calls UndoLine per line to put copies back. ReaderPrice rows written by SaveLine feed
 * ProposedOutPrice on later sales.
 */
#include "Sales.h"

#include "Rental.h"
#include "Stock.h"
#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Text.h"
#include "data/UnitOfWork.h"

#include <string>

namespace shop {

// A function-local static, built on the first call, so every caller gets a reference to the same
// names for the whole run.
const BillTables& SalesTables() {
    static const BillTables tables{"BookOut", "DetailOut", "BillNo"};
    return tables;
}

// The member code is trimmed here just as SaveLine trims it when writing, so a padded code finds
// the same remembered row; a walk-in sale looks up the row stored under an empty code.
Money ProposedOutPrice(Connection& conn, std::string_view code, std::string_view memberCode) {
    const Value remembered =
        conn.scalar("select Price from ReaderPrice where code = ? and Rcode = ?", {code, Trim(memberCode)});
    // No ReaderPrice row and a stored null both read as null and fall through to the catalogue's
    // OutPrice.
    if (!valueIsNull(remembered)) {
        return valueMoney(remembered).roundedToCents();
    }
    return valueMoney(conn.scalar("select OutPrice from Bookinfo where Code = ?", {code})).roundedToCents();
}

std::optional<std::string> MemberName(Connection& conn, std::string_view code) {
    const std::string c = Trim(code);
    if (c.empty()) {
        return std::nullopt;
    }
    Statement st = conn.prepare("select Name from Readerinfo where Code = ?");
    st.bindAll({c});
    if (!st.step()) {
        return std::nullopt;
    }
    return valueText(st.column(0));
}

// Returns at the first failure, so later lines and the member are only checked once every earlier
// line passes.
Result<void> CheckSalesBill(Connection& conn, bool negativeStockAllowed, const Dataset& lines,
                            std::string_view memberCode, std::string_view storedBillNo) {
    const int rows = lines.isOpen() ? lines.recordCount() : 0;
    if (rows == 0) {
        return std::unexpected(Error::refusal("请输入业务明细数据,否则不能保存!"));
    }
    const int code = lines.fieldIndex("Code");
    const int qty = lines.fieldIndex("Quantity");
    for (int r = 0; r < rows; ++r) {
        const std::string stored = lines.fieldAt(r, code).asText();
        if (auto named = CheckLineCode(stored, r); !named) {
            return named;
        }
        const std::string c = Excerpt(stored); // a message names the disc, never a whole paste
        const int64_t q = lines.fieldAt(r, qty).asInt();
        // Only zero is refused here; a negative quantity goes on to the stock check.
        if (q == 0) {
            return std::unexpected(Error::refusalError(c + "数量为零,不能存盘!"));
        }
        if (negativeStockAllowed) {
            continue;
        }
        // The stored bill's copies of this disc go back before its lines are booked again.
        const int64_t own =
            storedBillNo.empty()
                ? 0
                : valueInt(conn.scalar(
                      "select coalesce(sum(Quantity), 0) from DetailOut where Billno = ? and Code = ?",
                      {storedBillNo, stored}));
        // The copies the stored bill already took are passed along, because FillMaster returns
        // them to stock before the lines are booked again.
        if (auto inStock = CheckLineStock(conn, stored, q, own); !inStock) {
            return inStock;
        }
    }
    // An empty code is a walk-in customer and passes; a code only counts when a member row has it.
    if (!Trim(memberCode).empty() && !MemberName(conn, memberCode)) {
        return std::unexpected(Error::refusal(std::string(NoSuchMember), "no member " + Trim(memberCode)));
    }
    return {};
}

SalesEntry SalesEntryOf(const Session& session, std::string_view memberCode) {
    return SalesEntry{Trim(memberCode), session.SysDate, session.SysUserName, session.SysIfcheck};
}

// The stored bill number is passed to the check only when changing, so a new bill is never
// credited with another bill's copies. Stock is restored only after the check passes, and before
// SaveLine subtracts for the new lines.
void SalesRules::FillMaster(Connection& conn, BillHeader& header, const std::string& billNo, bool changing) {
    const std::string member = Trim(entry.memberCode);
    throwIfFailed(CheckSalesBill(conn, entry.negativeStockAllowed, *m_lines, member,
                                 changing ? billNo : std::string()));
    header.setField("Rcode", member);
    header.setField("Dates", entry.billDate);
    header.setField("Operator", entry.operatorName);
    if (changing) {
        ChangeStockByStoredLines(conn, SalesTables().detail, billNo, StockAdd);
    }
}

void SalesRules::SaveLine(Connection& conn, Dataset& lines, const std::string&) {
    const std::string code = lines.field("Code").asText();
    // Two lines of one disc: the later one's price is the one remembered.
    conn.exec("insert into ReaderPrice (code, Rcode, Price) values (?, ?, ?)"
              " on conflict (code, Rcode) do update set Price = excluded.Price",
              {code, Trim(entry.memberCode), lines.field("Price").asMoney()});
    ChangeStock(conn, StockSubtract, code, lines.field("Quantity").asInt());
}

// Reverses only the stock part of SaveLine; the remembered ReaderPrice rows stay.
void SalesRules::UndoLine(Connection& conn, Dataset& lines) {
    ChangeStock(conn, StockAdd, lines.field("Code").asText(), lines.field("Quantity").asInt());
}

std::string SaveSale(Transaction& tx, Dataset& lines, const SalesEntry& entry, const Date& businessDate,
                     const std::string& storedBillNo) {
    SalesRules rules(lines);
    rules.entry = entry;
    // An empty stored number is what selects a new bill in SaveBill's flag.
    return SaveBill(tx, SalesTables(), rules, lines, storedBillNo.empty(), storedBillNo, businessDate);
}

Result<std::string> SaveSale(Connection& conn, Dataset& lines, const SalesEntry& entry,
                             const Date& businessDate, const std::string& storedBillNo) {
    SalesRules rules(lines);
    rules.entry = entry;
    return SaveBill(conn, SalesTables(), rules, lines, storedBillNo.empty(), storedBillNo, businessDate);
}

Result<void> DeleteSale(Connection& conn, const std::string& billNo) {
    // The rules get an empty dataset because m_lines is read only by FillMaster's check.
    const Dataset none;
    SalesRules rules(none);
    return DeleteBill(conn, SalesTables(), rules, billNo);
}

Dataset SalesPrintHeader(Connection& conn, std::string_view billNo) {
    // The inner join means a bill with no lines yields no header row; quantity and sum are totals
    // over its lines.
    return conn.query("select a.BillNo, a.Dates, a.Rcode, c.Name as RName, sum(b.Quantity) as TotalQuantity,"
                      " sum(b.Sums) as TotalSum, a.Operator"
                      " from BookOut a inner join DetailOut b on a.BillNo = b.Billno"
                      " left join Readerinfo c on a.Rcode = c.Code where a.BillNo = ?"
                      " group by a.BillNo, a.Dates, a.Rcode, a.Operator, c.Name",
                      {billNo});
}

Dataset SalesPrintLines(Connection& conn, std::string_view billNo) {
    return conn.query("select a.Code, b.Name as BookName, a.Quantity, a.Price, a.Sums, a.ReMarks as Remarks"
                      " from DetailOut a left join Bookinfo b on a.Code = b.Code where a.Billno = ?"
                      " order by a.rowid",
                      {billNo});
}

std::optional<SalesReceipt> SalesReceiptOf(Connection& conn, std::string_view billNo,
                                           std::string memberName) {
    Dataset lines = SalesPrintLines(conn, billNo);
    // With no lines (or no such bill) there is nothing to print, so no receipt is made; otherwise
    // the total is the sum of the lines' Sums.
    if (lines.isEmpty()) {
        return std::nullopt;
    }
    SalesReceipt r;
    r.memberName = std::move(memberName);
    r.billNo = std::string(billNo);
    for (lines.first(); !lines.eof(); lines.next()) {
        const Money sums = lines.field("Sums").asMoney();
        r.lines.push_back({lines.field("BookName").asText(), lines.field("Quantity").asInt(), sums});
        r.total += sums;
    }
    return r;
}

} // namespace shop
