#pragma once

#include "Bills.h"

#include <cstddef>
#include <optional>
#include <string>

namespace shop {

// Characters a stock-in's supplier holds; a longer one is refused ("供应商最多只能输入100个字符!").
inline constexpr size_t SupplierWidth = 100;

// The stock-in bill's own steps: the header's supplier, date and operator; every line booked
// into stock and its price remembered for the supplier; a change takes the stored delivery out
// of stock first; a deletion takes it out for good.
class StockInRules : public BillRules {
public:
    std::string supplier;
    Date date;
    std::string operatorName;

    void FillMaster(Connection& conn, BillHeader& header, const std::string& billNo, bool changing) override;
    void SaveLine(Connection& conn, Dataset& lines, const std::string& billNo) override;
    void UndoLine(Connection& conn, Dataset& lines) override;
};

// The price proposed for a disc from a supplier: the last price paid to that supplier, else the
// disc's purchase price, rounded to cents.
Money ProposedInPrice(Connection& conn, std::string_view code, std::string_view supplier);
// Whether the lines can be saved; refused for no lines (a notice) and per line, in order, for no
// disc code (a notice, named by its line number) or quantity 0 (an error box, named by its code).
Result<void> CheckStockInLines(const Dataset& lines);

// The report's header and line data of a stored stock-in bill.
Dataset StockInPrintHeader(Connection& conn, std::string_view billNo);
Dataset StockInPrintLines(Connection& conn, std::string_view billNo);

} // namespace shop
