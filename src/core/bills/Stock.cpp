/*
 * Adds or subtracts a quantity on one disc's Bookinfo row, creating the row when none exists; an
 * unknown kind throws before any statement runs.
 */
#include "Stock.h"

#include "data/Connection.h"
#include "data/Error.h"

namespace shop {

void ChangeStock(Connection& conn, int kind, std::string_view code, int64_t quantity) {
    if (kind != StockAdd && kind != StockSubtract) {
        throw DbError("库存变动类型错误", "ChangeStock kind must be 1 or 2", 0);
    }
    const int64_t signedQty = kind == StockAdd ? quantity : -quantity;
    // An update count of zero means no row holds this code, so the signed quantity becomes the new
    // row's stock.
    if (conn.exec("update Bookinfo set Quantity = Quantity + ? where Code = ?", {signedQty, code}) == 0) {
        conn.exec("insert into Bookinfo (Code, Quantity) values (?, ?)", {code, signedQty});
    }
}

} // namespace shop
