/*
 * Implements the stock-in bill's rules, its price proposal, its line checks and its report
 * queries. FillMaster writes the supplier, date and operator into the header; for a change, it
 * first takes the stored DetailIn lines out of stock. SaveLine books each line it is given into
 * stock and records its price for the supplier. UndoLine reverses one line's stock. All of this
 * runs on the caller's connection.
 */
#include "StockIn.h"

#include "Stock.h"
#include "data/Bounds.h"
#include "data/Connection.h"

namespace shop {

void StockInRules::FillMaster(Connection& conn, BillHeader& header, const std::string& billNo,
                              bool changing) {
    // The supplier's length is checked before any header field is set, so a refused supplier
    // leaves the header unchanged.
    if (auto fits = CheckTextLength(supplier, "供应商", SupplierWidth); !fits) {
        throw RefusalError(fits.error());
    }
    header.setField("Supplier", supplier);
    header.setField("Dates", date);
    header.setField("Operator", operatorName);
    if (changing) {
        ChangeStockByStoredLines(conn, "DetailIn", billNo, StockSubtract);
    }
}

void StockInRules::SaveLine(Connection& conn, Dataset& lines, const std::string&) {
    const std::string code = lines.field("Code").asText();
    // The upsert is keyed on disc and supplier, so two lines of one disc from one supplier leave
    // the price of whichever line is saved last.
    conn.exec("insert into SupplierPrice (code, Supplier, Price) values (?, ?, ?)"
              " on conflict (code, Supplier) do update set Price = excluded.Price",
              {code, supplier, lines.field("Price").asMoney()});
    ChangeStock(conn, StockAdd, code, lines.field("Quantity").asInt());
}

void StockInRules::UndoLine(Connection& conn, Dataset& lines) {
    ChangeStock(conn, StockSubtract, lines.field("Code").asText(), lines.field("Quantity").asInt());
}

Money ProposedInPrice(Connection& conn, std::string_view code, std::string_view supplier) {
    const Value remembered =
        conn.scalar("select Price from SupplierPrice where code = ? and Supplier = ?", {code, supplier});
    // A remembered price of zero is still a value and is used; only a missing row falls back to
    // Bookinfo's InPrice.
    if (!valueIsNull(remembered)) {
        return valueMoney(remembered).roundedToCents();
    }
    return valueMoney(conn.scalar("select InPrice from Bookinfo where Code = ?", {code})).roundedToCents();
}

Result<void> CheckStockInLines(const Dataset& lines) {
    // A dataset that is not open counts as having no lines.
    const int rows = lines.isOpen() ? lines.recordCount() : 0;
    if (rows == 0) {
        return std::unexpected(Error::refusal("请输入业务明细数据,否则不能保存!"));
    }
    const int code = lines.fieldIndex("Code");
    const int qty = lines.fieldIndex("Quantity");
    for (int r = 0; r < rows; ++r) {
        if (auto named = CheckLineCode(lines.fieldAt(r, code).asText(), r); !named) {
            return named;
        }
        // Only a quantity of exactly zero is refused here; a negative quantity passes.
        if (lines.fieldAt(r, qty).asInt() == 0) {
            return std::unexpected(
                Error::refusalError(Excerpt(lines.fieldAt(r, code).asText()) + "数量为零,不能存盘!"));
        }
    }
    return {};
}

Dataset StockInPrintHeader(Connection& conn, std::string_view billNo) {
    // The inner join means a bill with no DetailIn lines yields no header row at all.
    return conn.query(
        "select a.BillNo, a.Dates, a.Supplier, sum(b.Quantity) as TotalQuantity, sum(b.Sums) as TotalSum,"
        " a.Operator from BookIn a inner join DetailIn b on a.BillNo = b.Billno where a.BillNo = ?"
        " group by a.BillNo, a.Dates, a.Supplier, a.Operator",
        {billNo});
}

Dataset StockInPrintLines(Connection& conn, std::string_view billNo) {
    // The join drops lines whose code has no Bookinfo row; ordering by rowid keeps lines in their
    // stored row order.
    return conn.query("select a.Code, b.Name as BookName, a.Quantity, a.Price, a.Sums, a.ReMarks as Remarks"
                      " from DetailIn a, Bookinfo b where a.Code = b.Code and a.Billno = ? order by a.rowid",
                      {billNo});
}

} // namespace shop
