/*
 * Reads, checks and saves the shop settings held in the first AcctInfo row, the one with the
 * lowest Id. Reading and saving both create that row through LoadShopSettings when it is missing.
 * Saving checks the ranges first, writes each field only where it differs from the stored value,
 * and after the transaction succeeds reloads the session from the row so it matches what is
 * stored.
 */
#include "Parameters.h"

#include "Operators.h"
#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/UnitOfWork.h"

namespace shop {

namespace {

// Shared by reading and saving so both touch the same row; the update then targets it by its own
// Id.
const char* const FirstRow = "select * from AcctInfo order by Id limit 1";

} // namespace

ShopParameters ReadShopParameters(Connection& conn) {
    ShopParameters p;
    Dataset row = conn.query(FirstRow);
    // LoadShopSettings inserts the default row here; only the name and the two rents are copied
    // from its defaults, the other fields keep ShopParameters' own starting values.
    if (row.isEmpty()) {
        Session defaults;
        LoadShopSettings(conn, defaults);
        p.corpName = defaults.SysCorpName;
        p.pianRent = defaults.SysPianRent;
        p.tianRent = defaults.SysTianRent;
        return p;
    }
    p.corpName = row.field("CorpName").asText();
    p.tel = row.field("Tel").asText();
    p.fax = row.field("Fax").asText();
    p.addr = row.field("Addr").asText();
    p.remarks = row.field("Remarks").asText();
    p.ifExcced = row.field("IfExcced").asBool();
    p.rentType = int(row.field("RentType").asInt());
    p.pianRent = row.field("PianRent").asMoney();
    p.tianRent = row.field("TianRent").asMoney();
    p.ifcheck = row.field("Ifcheck").asBool();
    p.rowQty = int(row.field("RowQty").asInt());
    p.lspcQty = int(row.field("LspcQty").asInt());
    return p;
}

Result<void> CheckShopParameters(const ShopParameters& p) {
    // The refusal names the first field out of range, in the order checked below; later fields are
    // not looked at.
    auto refused = [](std::string message) { return std::unexpected(Error::refusal(std::move(message))); };
    if (p.pianRent < Money() || p.pianRent > MaxLinePrice) {
        return refused(PriceRangeMessage(PianRentTitle));
    }
    if (p.tianRent < Money() || p.tianRent > MaxLinePrice) {
        return refused(PriceRangeMessage(TianRentTitle));
    }
    if (p.rowQty < 0 || p.rowQty > MaxReceiptGap) {
        return refused(WholeNumberRangeMessage(RowQtyTitle, MaxReceiptGap));
    }
    if (p.lspcQty < 0 || p.lspcQty > MaxReceiptIndent) {
        return refused(WholeNumberRangeMessage(LspcQtyTitle, MaxReceiptIndent));
    }
    // Only 0, 1 and 2 pass; any other rent type is refused.
    if (p.rentType < 0 || p.rentType > 2) {
        return refused("租金计算方式不正确！");
    }
    return {};
}

Result<void> SaveShopParameters(Connection& conn, const ShopParameters& p, Session& session) {
    // Checked before the transaction opens, so a refused value writes nothing and leaves the
    // session as it was.
    if (auto check = CheckShopParameters(p); !check) {
        return check;
    }
    auto saved = InTransaction(conn, "存盘失败！", [&](Transaction&) {
        Dataset row = conn.query(FirstRow);
        // The row may be gone since the dialog read it; it is recreated and read again so the
        // update has an Id to target.
        if (row.isEmpty()) {
            Session defaults;
            LoadShopSettings(conn, defaults);
            row = conn.query(FirstRow);
        }
        // Unchanged fields are written back as stored: confirming without a change leaves the
        // row exactly as it was (a missing text stays missing, a stored -1 or 1 stays so).
        auto pick = [&row](const char* column, Param typed, bool same) {
            // When the typed value reads back equal to the stored one, the stored raw value is
            // written instead: RowQty stored 3 and typed 3 writes the stored 3, typed 4 writes 4.
            return same ? Param(row.field(column).value()) : typed;
        };
        auto text = [&](const char* column, const std::string& typed) {
            return pick(column, typed, row.field(column).asText() == typed);
        };
        auto yesNo = [&](const char* column, bool typed) {
            return pick(column, typed, row.field(column).asBool() == typed);
        };
        auto whole = [&](const char* column, int typed) {
            return pick(column, typed, row.field(column).asInt() == typed);
        };
        auto money = [&](const char* column, Money typed) {
            return pick(column, typed, row.field(column).asMoney() == typed);
        };
        conn.exec(
            "update AcctInfo set CorpName = ?, Tel = ?, Fax = ?, Addr = ?, Remarks = ?, IfExcced = ?,"
            " RentType = ?, PianRent = ?, TianRent = ?, Ifcheck = ?, RowQty = ?, LspcQty = ? where Id = ?",
            {text("CorpName", p.corpName), text("Tel", p.tel), text("Fax", p.fax), text("Addr", p.addr),
             text("Remarks", p.remarks), yesNo("IfExcced", p.ifExcced), whole("RentType", p.rentType),
             money("PianRent", p.pianRent), money("TianRent", p.tianRent), yesNo("Ifcheck", p.ifcheck),
             whole("RowQty", p.rowQty), whole("LspcQty", p.lspcQty), row.field("Id").value()});
    });
    // A failed save returns before the session is reloaded, so the session keeps the settings it
    // had.
    if (!saved) {
        return saved;
    }
    // The session is reloaded from the row just written, so it holds what the table holds; the
    // Result comes from guarded.
    return guarded([&] { LoadShopSettings(conn, session); });
}

} // namespace shop
