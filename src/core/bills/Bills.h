#pragma once

#include "data/Dataset.h"
#include "data/Date.h"
#include "data/Error.h"
#include "data/Money.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shop {

class Connection;
class Transaction;

// The tables of one bill kind: header, lines and the header's key (also the lines' link column).
struct BillTables {
    std::string master;
    std::string detail;
    std::string keyField = "BillNo";
};

// The tables a bill window works on, from its layout rows; nothing when they are incomplete.
std::optional<BillTables> BillTablesOf(Connection& conn, std::string_view moduleCode);

// The next number of a bill kind for a business date: the two-letter prefix of the header table
// + yymmdd + a three-digit serial after the highest stored one. Refused past 999 (a refusal,
// whose message SaveBill passes on as it is).
std::string NextBillNumber(Connection& conn, std::string_view masterTable, const Date& date);

// A line (0-based `row`, in the lines' order) whose disc code is empty or blank cannot be saved:
// it would store a line and a stock row without a code (a refusal, shown as a notice).
Result<void> CheckLineCode(std::string_view code, int row);

// The header values a bill kind sets, by column name; the save writes them (a new bill with one
// insert of the columns that have a value, the others keeping their defaults; a stored bill by
// changing its row). Setting a column again replaces its value.
class BillHeader {
public:
    void setField(std::string_view name, const Param& value);
    const std::vector<std::pair<std::string, Param>>& fields() const { return m_fields; }

private:
    std::vector<std::pair<std::string, Param>> m_fields;
};

// A bill kind's own steps inside the save and delete transactions.
class BillRules {
public:
    virtual ~BillRules() = default;
    // Sets the header's own fields; when a stored bill is changed, takes back what its stored
    // lines did (stock) before the edited lines are booked.
    virtual void FillMaster(Connection& conn, BillHeader& header, const std::string& billNo,
                            bool changing) = 0;
    // The current line of `lines`, after its link column was set.
    virtual void SaveLine(Connection& conn, Dataset& lines, const std::string& billNo) = 0;
    // The current line of a bill being deleted, before it goes.
    virtual void UndoLine(Connection& conn, Dataset& lines) = 0;
    // After the header and every line were written, before the commit: what follows from the bill
    // belongs to the same transaction.
    virtual void AfterSave(Transaction& tx, const std::string& billNo) {
        (void)tx;
        (void)billNo;
    }
};

// Saves a bill in one transaction: a new one (numbered now) or a stored one (`editNo`); the
// header through FillMaster, then every line (link column, SaveLine), the lines' pending
// inserts, changes and deletions, and AfterSave. Returns the bill's number; on any failure nothing is written
// and the error says "存盘失败！", except a refusal (a rule of the kind, a refused number), which
// says why.
Result<std::string> SaveBill(Connection& conn, const BillTables& tables, BillRules& rules, Dataset& lines,
                             bool isNew, const std::string& editNo, const Date& businessDate);
// The same save inside the caller's open transaction (so an action can compose it with others):
// throws on failure, and the lines' pending changes stay pending until the caller's commit.
std::string SaveBill(Transaction& tx, const BillTables& tables, BillRules& rules, Dataset& lines, bool isNew,
                     const std::string& editNo, const Date& businessDate);
// The body of a bill's deletion inside the caller's open transaction.
void DeleteBill(Transaction& tx, const BillTables& tables, BillRules& rules, const std::string& billNo);
// Deletes a stored bill, its lines (UndoLine first for each) and its header, in one transaction.
Result<void> DeleteBill(Connection& conn, const BillTables& tables, BillRules& rules,
                        const std::string& billNo);

// The lines of a bill (with their disc's name as Name), ready for editing and write-back by rowid.
Dataset OpenBillLines(Connection& conn, const BillTables& tables, std::string_view billNo);
// One stored header.
Dataset OpenBillHeader(Connection& conn, const BillTables& tables, std::string_view billNo);
// Headers of a period, newest number first, optionally those whose number contains `numberPart`.
Dataset FindBills(Connection& conn, std::string_view masterTable, const Date& from, const Date& to,
                  std::string_view numberPart);

// What a line needs to know of a disc.
struct BookInfo {
    std::string code;
    std::string name;
    int64_t quantity = 0;
    Money inPrice;
    Money outPrice;
    Money rentPrice;
};
std::optional<BookInfo> LookupBook(Connection& conn, std::string_view code);
// The stock hint of a line's disc: "{code}库存:{stock}", 0 for a disc not in the catalogue.
std::string StockHint(Connection& conn, std::string_view code);

// A line of `quantity` copies of a disc against its stock, when negative stock is not allowed:
// an error box for a disc not in the catalogue ("{code} 没有库存数量!") or too few copies
// ("{code} 库存数量不足!" and the stock). `ownCopies` are copies the bill itself holds and puts
// back before it is booked again (a stored bill being changed).
Result<void> CheckLineStock(Connection& conn, std::string_view code, int64_t quantity, int64_t ownCopies = 0);

// Changes the stock by the copies of every stored line of a bill (kind as ChangeStock): what a
// stored bill did is undone before its edited lines are booked.
void ChangeStockByStoredLines(Connection& conn, std::string_view detailTable, const std::string& billNo,
                              int kind);

// Sums = Quantity x Price of the current line, when both are set (after either changed).
void UpdateLineSums(Dataset& lines);

// Sum of the lines' Quantity and Sums (the bill's totals).
struct BillTotals {
    int64_t quantity = 0;
    Money sums;
};
BillTotals TotalsOf(const Dataset& lines);
// The sum of one amount column over the lines (0 when the lines lack it).
Money LinesSum(const Dataset& lines, std::string_view field);

} // namespace shop
