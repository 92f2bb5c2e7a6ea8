#include "Bills.h"

#include "LineValues.h"
#include "Stock.h"
#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Layouts.h"
#include "data/Text.h"
#include "data/UnitOfWork.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace shop {

namespace {

// Table names reach SQL only after they were found in the schema: they come from layout rows.
std::string checkedTable(Connection& conn, std::string_view name) {
    if (name.empty() || !conn.hasTable(name)) {
        throw DbError("单据表不存在", "no table " + std::string(name), 0);
    }
    return "\"" + std::string(name) + "\"";
}

} // namespace

std::optional<BillTables> BillTablesOf(Connection& conn, std::string_view moduleCode) {
    BillTables t;
    for (const auto& [code, isMaster] : ModuleLayouts(conn, moduleCode)) {
        (isMaster ? t.master : t.detail) = code;
    }
    if (t.master.empty() || t.detail.empty()) {
        return std::nullopt;
    }
    if (auto key = LayoutKeyField(conn, t.master)) {
        t.keyField = *key;
    }
    return t;
}

std::string NextBillNumber(Connection& conn, std::string_view masterTable, const Date& date) {
    const std::string prefix =
        valueText(conn.scalar("select BillType from BillType where BillCode = ?", {masterTable}));
    if (prefix.size() != 2) {
        throw DbError("单据类型设置有误，不能编号", "no two-letter prefix for " + std::string(masterTable),
                      0);
    }
    const std::string head = prefix + date.toYyMmDd();
    const std::string table = checkedTable(conn, masterTable);
    // A range on the key rather than a cut of it: the key's index is walked down from the day's
    // highest possible number, so the cost does not grow with the bills stored. Keys of another
    // length or without a three-digit serial sort inside the range too (ZJ0603159 lies between
    // ZJ060315000 and ZJ060315999) but are no number of the day; they are stepped over.
    const std::string last = valueText(
        conn.scalar("select BillNo from " + table +
                        " where BillNo >= ? and BillNo <= ? and length(BillNo) = 11"
                        " and substr(BillNo, 9) glob '[0-9][0-9][0-9]' order by BillNo desc limit 1",
                    {head + "000", head + "999"}));
    int serial = 1;
    if (!last.empty()) {
        serial = int(valueInt(Value(RightStr(last, 3)))) + 1;
        serial = std::max(serial, 1);
    }
    if (serial > 999) {
        // The serial has three digits; going on would run into the next day's numbers.
        // A refusal the operator must see as it is, not as a general save failure.
        throw RefusalError("本日该类单据已满999张，不能再保存！", "serial above 999 for " + head, 0);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", serial);
    return head + buf;
}

Result<void> CheckLineCode(std::string_view code, int row) {
    if (!Trim(code).empty()) {
        return {};
    }
    return std::unexpected(Error::refusal("第" + std::to_string(row + 1) + "行没有光碟编号,不能存盘!"));
}

void BillHeader::setField(std::string_view name, const Param& value) {
    for (auto& [field, stored] : m_fields) {
        if (field == name) {
            stored = value;
            return;
        }
    }
    m_fields.emplace_back(std::string(name), value);
}

std::string SaveBill(Transaction& tx, const BillTables& tables, BillRules& rules, Dataset& lines, bool isNew,
                     const std::string& editNo, const Date& businessDate) {
    Connection& conn = tx.connection();
    // Whatever the caller passes, no line value out of range is booked (said as a quantity error).
    if (auto values = CheckLineValues(lines); !values) {
        throw RefusalError(Error::refusalError(values.error().message));
    }
    std::string billNo;
    BillHeader header;
    Dataset stored;
    const std::string master = checkedTable(conn, tables.master);
    checkedTable(conn, tables.detail);
    if (isNew) {
        billNo = NextBillNumber(conn, tables.master, businessDate);
        header.setField(tables.keyField, billNo);
    } else {
        stored = conn.query("select * from " + master + " where \"" + tables.keyField + "\" = ?", {editNo});
        if (stored.isEmpty()) {
            throw DbError("存盘失败！", "bill " + editNo + " is no longer stored", 0);
        }
        billNo = editNo;
    }
    rules.FillMaster(conn, header, billNo, !isNew);
    if (isNew) {
        // One insert of the values the kind set, without a dataset opened only to write it.
        InsertRow(conn, tables.master, header.fields());
    } else {
        stored.edit();
        for (const auto& [field, value] : header.fields()) {
            stored.setField(field, value);
        }
        stored.applyUpdates(tx, tables.master, {tables.keyField});
    }
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.setField(tables.keyField, billNo);
        rules.SaveLine(conn, lines, billNo);
    }
    // Nobody reads a new bill's lines back from this dataset: the window loads the stored bill.
    lines.applyUpdates(tx, tables.detail, {"rowid"}, isNew ? Dataset::ReadBack::No : Dataset::ReadBack::Yes);
    rules.AfterSave(tx, billNo);
    return billNo;
}

Result<std::string> SaveBill(Connection& conn, const BillTables& tables, BillRules& rules, Dataset& lines,
                             bool isNew, const std::string& editNo, const Date& businessDate) {
    const int current = lines.recNo();
    auto saved = InTransaction(conn, "存盘失败！", [&](Transaction& tx) {
        return SaveBill(tx, tables, rules, lines, isNew, editNo, businessDate);
    });
    if (!saved) {
        // The bill stays on screen for another try: back on the line the operator was on, not
        // past the last one where the save's walk over the lines stopped.
        if (current >= 0 && current < lines.recordCount()) {
            lines.moveTo(current);
        }
        return std::unexpected(saved.error());
    }
    lines.commitUpdates();
    return *saved;
}

void DeleteBill(Transaction& tx, const BillTables& tables, BillRules& rules, const std::string& billNo) {
    Connection& conn = tx.connection();
    const std::string master = checkedTable(conn, tables.master);
    Dataset lines = OpenBillLines(conn, tables, billNo);
    while (!lines.isEmpty()) {
        lines.first();
        rules.UndoLine(conn, lines);
        lines.remove();
    }
    lines.applyUpdates(tx, tables.detail, {"rowid"});
    conn.exec("delete from " + master + " where \"" + tables.keyField + "\" = ?", {billNo});
}

Result<void> DeleteBill(Connection& conn, const BillTables& tables, BillRules& rules,
                        const std::string& billNo) {
    return InTransaction(conn, "删除出错！", [&](Transaction& tx) { DeleteBill(tx, tables, rules, billNo); });
}

Dataset OpenBillLines(Connection& conn, const BillTables& tables, std::string_view billNo) {
    const std::string detail = checkedTable(conn, tables.detail);
    return conn.query("select d.rowid as rowid, d.*, b.Name as Name from " + detail +
                          " d left join Bookinfo b on b.Code = d.Code where d.Billno = ? order by d.rowid",
                      {billNo});
}

Dataset OpenBillHeader(Connection& conn, const BillTables& tables, std::string_view billNo) {
    const std::string master = checkedTable(conn, tables.master);
    return conn.query("select * from " + master + " where \"" + tables.keyField + "\" = ?", {billNo});
}

Dataset FindBills(Connection& conn, std::string_view masterTable, const Date& from, const Date& to,
                  std::string_view numberPart) {
    const std::string master = checkedTable(conn, masterTable);
    if (numberPart.empty()) {
        return conn.query("select * from " + master + " where Dates >= ? and Dates <= ? order by BillNo desc",
                          {from, to});
    }
    return conn.query(
        "select * from " + master +
            " where Dates >= ? and Dates <= ? and BillNo like ? escape '\\' order by BillNo desc",
        {from, to, LikeContains(numberPart)});
}

std::optional<BookInfo> LookupBook(Connection& conn, std::string_view code) {
    Statement st = conn.prepare(
        "select Code, Name, Quantity, InPrice, OutPrice, RentPrice from Bookinfo where Code = ?");
    st.bindAll({code});
    if (!st.step()) {
        return std::nullopt;
    }
    BookInfo b;
    b.code = valueText(st.column(0));
    b.name = valueText(st.column(1));
    b.quantity = valueInt(st.column(2));
    b.inPrice = valueMoney(st.column(3));
    b.outPrice = valueMoney(st.column(4));
    b.rentPrice = valueMoney(st.column(5));
    return b;
}

std::string StockHint(Connection& conn, std::string_view code) {
    const auto disc = LookupBook(conn, code);
    return std::string(code) + "库存:" + std::to_string(disc ? disc->quantity : 0);
}

Result<void> CheckLineStock(Connection& conn, std::string_view code, int64_t quantity, int64_t ownCopies) {
    const std::string c = Excerpt(code); // a message names the disc, never a whole paste
    const auto disc = LookupBook(conn, code);
    if (!disc) {
        return std::unexpected(Error::refusalError(c + " 没有库存数量!"));
    }
    const int64_t available = disc->quantity + ownCopies;
    if (available < quantity) {
        return std::unexpected(
            Error::refusalError(c + " 库存数量不足!\n库存为:" + std::to_string(available)));
    }
    return {};
}

void ChangeStockByStoredLines(Connection& conn, std::string_view detailTable, const std::string& billNo,
                              int kind) {
    const std::string detail = checkedTable(conn, detailTable);
    Statement st = conn.prepare("select Code, Quantity from " + detail + " where Billno = ?");
    st.bindAll({billNo});
    std::vector<std::pair<std::string, int64_t>> stored;
    while (st.step()) {
        stored.emplace_back(valueText(st.column(0)), valueInt(st.column(1)));
    }
    // Read first: the statement is done before the stock rows change.
    for (const auto& [code, qty] : stored) {
        ChangeStock(conn, kind, code, qty);
    }
}

namespace {

// One column summed over the lines, the line being appended included: the totals follow what the
// operator sees. Nothing when the lines lack the column.
template <class T, class Read> T sumColumn(const Dataset& lines, std::string_view field, Read read) {
    T sum{};
    const int f = lines.isOpen() ? lines.fieldIndex(field) : -1;
    if (f < 0) {
        return sum;
    }
    const int rows = lines.recordCount() + (lines.mode() == Dataset::Mode::Insert ? 1 : 0);
    for (int r = 0; r < rows; ++r) {
        if constexpr (std::is_integral_v<T>) {
            if (__builtin_add_overflow(sum, read(lines.fieldAt(r, f)), &sum)) {
                throw DbError("数量超出范围!", "quantity total overflows");
            }
        } else {
            sum += read(lines.fieldAt(r, f)); // Money checks its own sums
        }
    }
    return sum;
}

} // namespace

void UpdateLineSums(Dataset& lines) {
    const Field qty = lines.field("Quantity");
    const Field price = lines.field("Price");
    if (!qty.isNull() && !price.isNull()) {
        lines.setField("Sums", price.asMoney() * qty.asInt());
    }
}

Money LinesSum(const Dataset& lines, std::string_view field) {
    return sumColumn<Money>(lines, field, [](const Field& v) { return v.asMoney(); });
}

BillTotals TotalsOf(const Dataset& lines) {
    return {sumColumn<int64_t>(lines, "Quantity", [](const Field& v) { return v.asInt(); }),
            LinesSum(lines, "Sums")};
}

} // namespace shop
