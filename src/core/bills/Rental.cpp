/*
 * Prices, checks and saves rental bills, and reads them back for printing. The line helpers
 * (RentPerCopy, FillRentalLine, RepriceRentalLines, UpdateRentalLineAmounts) fill a bill's lines
 * in the window. CheckRentalBill then compares those lines against stock and the member's
 * available deposit. SaveRental runs the checks, then hands RentalRules to SaveBill, which calls
 * FillMaster, SaveLine for each line and AfterSave, so the member's balance, the stock and the
 * level upgrade all go into the bill's transaction. RentalRules reads its totals from the same
 * lines it saves, so it must not outlive them.
 */
#include "Rental.h"

#include "Stock.h"
#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Text.h"

namespace shop {

namespace {

// The member fields FillMaster needs: the code as stored, the name, and whether the member's level
// limits the rental period and by how many days.
struct MemberRow {
    std::string code;
    std::string name;
    bool isLimit = false;
    int64_t dayQty = 0;
};

// The level's columns come from a left join, so a member whose SortCode matches no level still
// gives a row. Only an unknown code gives nullopt.
std::optional<MemberRow> memberRow(Connection& conn, const std::string& code) {
    Statement st = conn.prepare("select a.Code, a.Name, b.IsLimit, b.DayQty from Readerinfo a"
                                " left join ReaderType b on a.SortCode = b.Code where a.Code = ?");
    st.bindAll({code});
    if (!st.step()) {
        return std::nullopt;
    }
    return MemberRow{valueText(st.column(0)), valueText(st.column(1)), valueBool(st.column(2)),
                     valueInt(st.column(3))};
}

} // namespace

// Any rentType other than 1 or 2 charges per disc. Example: type 1 with 2.00 per day and rebate
// 0.8 gives 2.00 x 0.8 = 1.60; with rebate 0 it stays 2.00.
Money RentPerCopy(int rentType, Money perDisc, Money perDay, Money discRent, Money rebate) {
    const Money rent = rentType == 1 ? perDay : rentType == 2 ? discRent : perDisc;
    return rebate.isZero() ? rent : rent.timesFactor(rebate);
}

Money RentPerCopy(const Session& session, const BookInfo& disc, Money rebate) {
    return RentPerCopy(session.SysRentType, session.SysPianRent, session.SysTianRent, disc.rentPrice, rebate);
}

// Amounts follow only when the line already has a quantity, because UpdateRentalLineAmounts
// returns at once otherwise.
void FillRentalLine(Dataset& lines, const Session& session, const BookInfo& disc, Money rebate) {
    lines.setField("Price", disc.outPrice.roundedToCents());
    lines.setField("RentPrice", RentPerCopy(session, disc, rebate));
    UpdateRentalLineAmounts(lines);
}

// The pending edit is posted before the walk so it is repriced with the rest. The cursor goes back
// to the row it started on.
void RepriceRentalLines(Connection& conn, Dataset& lines, const Session& session, Money rebate) {
    if (!lines.isOpen() || lines.isEmpty()) {
        return;
    }
    lines.post();
    const int current = lines.recNo();
    for (int r = 0; r < lines.recordCount(); ++r) {
        lines.moveTo(r);
        if (const auto disc = LookupBook(conn, lines.field("Code").asText())) {
            // The deposit price may have been typed over: only the rent follows the member.
            lines.setField("RentPrice", RentPerCopy(session, *disc, rebate));
            UpdateRentalLineAmounts(lines);
            lines.post();
        }
    }
    lines.moveTo(current);
}

// With no quantity, neither amount is touched. Example: quantity 3 at 1.60 rent gives Rentsum
// 4.80; a line without a RentPrice keeps its old Rentsum.
void UpdateRentalLineAmounts(Dataset& lines) {
    const Field qty = lines.field("Quantity");
    if (qty.isNull()) {
        return;
    }
    if (const Field rent = lines.field("RentPrice"); !rent.isNull()) {
        lines.setField("Rentsum", rent.asMoney() * qty.asInt());
    }
    UpdateLineSums(lines);
}

// Copies and deposit come from the shared bill totals; the rent is the sum of the lines' Rentsum
// column.
RentalTotals RentalTotalsOf(const Dataset& lines) {
    const BillTotals bill = TotalsOf(lines);
    return {bill.quantity, bill.sums, LinesSum(lines, "Rentsum")};
}

// Gives 0, not null, for a member with nothing out, so available() stays a plain subtraction.
Money TiedDeposit(Connection& conn, std::string_view memberCode) {
    // Lines, not bill headers: a bill returned in part still holds only the deposit of what is out.
    return valueMoney(conn.scalar("select coalesce(sum(d.Sums), 0) from Borrowinfo b"
                                  " join DetailBorrow d on d.Billno = b.BillNo"
                                  " where b.RCode = ? and b.State = '未还' and not d.IsBack",
                                  {Trim(memberCode)}));
}

// Exceptions raised inside the lambda come back as the Result's error.
Result<RentalMember> LookupRentalMember(Connection& conn, std::string_view code) {
    return guarded([&] {
        const std::string c = Trim(code);
        RentalMember m;
        if (c.empty()) {
            // A walk-in gets a default member, whose deposit and tied amount are both empty, so
            // CheckRentalBill asks a walk-in to pay the whole deposit.
            return m;
        }
        Statement st =
            conn.prepare("select a.Code, a.Name, a.Deposit, a.TotalQty, a.SortCode, b.Rebate, b.CeQty"
                         " from Readerinfo a left join ReaderType b on a.SortCode = b.Code where a.Code = ?");
        st.bindAll({c});
        if (!st.step()) {
            throw DbError(std::string(NoSuchMember), "no member " + c, 0);
        }
        m.code = valueText(st.column(0));
        m.name = valueText(st.column(1));
        m.deposit = valueMoney(st.column(2));
        m.totalQty = valueInt(st.column(3));
        m.level = valueText(st.column(4));
        m.rebate = valueMoney(st.column(5));
        m.levelQty = valueInt(st.column(6));
        m.tied = TiedDeposit(conn, c);
        return m;
    });
}

// Each check returns at its first failure, so the operator sees one message at a time.
Result<void> CheckRentalBill(Connection& conn, const Session& session, const Dataset& lines,
                             std::string_view memberCode, Money paid) {
    const int rows = lines.isOpen() ? lines.recordCount() : 0;
    if (rows == 0) {
        return std::unexpected(Error::refusal("请输入业务明细数据,否则不能保存!"));
    }
    // The column positions are looked up once for all rows.
    const int code = lines.fieldIndex("Code");
    const int qty = lines.fieldIndex("Quantity");
    const int price = lines.fieldIndex("Price");
    for (int r = 0; r < rows; ++r) {
        const std::string stored = lines.fieldAt(r, code).asText();
        if (auto named = CheckLineCode(stored, r); !named) {
            return named;
        }
        const std::string c = Excerpt(stored); // a message names the disc, never a whole paste
        const int64_t q = lines.fieldAt(r, qty).asInt();
        if (q == 0) {
            return std::unexpected(Error::refusalError(c + "数量为零,不能存盘!"));
        }
        // A rental line below zero would put copies back into stock without a return.
        if (q < 0) {
            return std::unexpected(Error::refusalError(c + "数量不能为负数,不能存盘!"));
        }
        // A deposit below zero would lower the deposit required and be paid out again by the return.
        if (lines.fieldAt(r, price).asMoney() < Money()) {
            return std::unexpected(Error::refusalError(c + "押金单价不能为负数,不能存盘!"));
        }
        // Each line is checked against the stock as it stands. Two lines of the same disc are not
        // added together, so together they can ask for more copies than are in stock.
        if (!session.SysIfcheck) {
            if (auto inStock = CheckLineStock(conn, stored, q); !inStock) {
                return inStock;
            }
        }
    }
    auto member = LookupRentalMember(conn, memberCode);
    if (!member) {
        // A lookup failure becomes a refusal with the same message and detail, so the window can
        // show it as a notice.
        return std::unexpected(Error::refusal(member.error().message, member.error().detail));
    }
    // What one box takes in or hands back; beyond it a slip of the keyboard would book millions.
    if (paid > MaxLinePrice || paid < -MaxLinePrice) {
        return std::unexpected(Error::refusal("付押金只能输入" + (-MaxLinePrice).toString() + "到" +
                                              MaxLinePrice.toString() + "之间的数!"));
    }
    // Example: required 50, available 30, paid 15. Then 45 < 50, and the message says 5 is still
    // missing. With paid 20 the check passes.
    const Money required = RentalTotalsOf(lines).deposit;
    if (member->available() + paid < required) {
        // The shortfall with as few digits as it needs, never rounded away to "0" while something
        // is still missing.
        const Money missing = required - member->available() - paid;
        return std::unexpected(
            Error::refusal("应付押金" + required.toString() + "元,还差" + missing.toTrimmedString() + "元!"));
    }
    return {};
}

RentalEntry RentalEntryOf(const Session& session, std::string_view memberCode, Money paid) {
    return RentalEntry{Trim(memberCode), paid, session.SysDate, session.SysUserName};
}

// The third parameter, the bill number, is unused here. A walk-in (empty code) changes no member
// and leaves RCode empty.
void RentalRules::FillMaster(Connection& conn, BillHeader& header, const std::string&, bool changing) {
    if (changing) {
        throw DbError("出租单存盘后不能修改", "a stored rental bill was to be changed", 0);
    }
    const RentalTotals totals = RentalTotalsOf(*m_lines);
    const std::string code = Trim(entry.memberCode);
    std::optional<MemberRow> member;
    if (!code.empty()) {
        member = memberRow(conn, code);
        if (!member) {
            throw RefusalError(std::string(NoSuchMember), "no member " + code);
        }
        // A negative paid amount lowers the balance. The row's own code is used for the writes,
        // not the trimmed input.
        conn.exec(
            "update Readerinfo set Deposit = Deposit + ?, TotalQty = TotalQty + ?, ThisQty = ThisQty + ?"
            " where Code = ?",
            {entry.paid, totals.quantity, totals.quantity, member->code});
        // Only money paid in is posted to ReaderAdd; a refund leaves no posting.
        if (entry.paid > Money()) {
            conn.exec("insert into ReaderAdd (Code, Name, Dates, Addsum) values (?, ?, ?, ?)",
                      {member->code, member->name, entry.billDate, entry.paid});
        }
    }
    header.setField("RCode", member ? member->code : std::string());
    header.setField("BorrowDate", entry.billDate);
    header.setField("Operator", entry.operatorName);
    header.setField("Deposit", totals.deposit);
    header.setField("TotalQty", totals.quantity);
    header.setField("State", "未还");
    // Without a limiting level, ReturnDate is left unset.
    if (member && member->isLimit) {
        // Due after the level's days from the business date, not from the date the bill shows.
        header.setField("ReturnDate", businessDate.addDays(int(member->dayQty)));
    }
}

void RentalRules::SaveLine(Connection& conn, Dataset& lines, const std::string&) {
    // Quantities were checked above zero before the save, so this only ever takes copies out.
    ChangeStock(conn, StockSubtract, lines.field("Code").asText(), lines.field("Quantity").asInt());
}

void RentalRules::AfterSave(Transaction& tx, const std::string&) {
    // Cleared first so a walk-in save reports "" rather than a level left from earlier.
    level.clear();
    if (!Trim(entry.memberCode).empty()) {
        // Inside the bill's transaction: a saved rental never leaves its member below his level.
        level = UpgradeMemberLevel(tx, entry.memberCode);
    }
}

void RentalRules::UndoLine(Connection&, Dataset&) {
    throw DbError("出租单不能删除", "rental bills are closed by returns, not deleted", 0);
}

// Throws if the member is gone. Writes SortCode only when the level changes.
std::string UpgradeMemberLevel(Transaction& tx, std::string_view memberCode) {
    Connection& conn = tx.connection();
    const std::string code = Trim(memberCode);
    std::string stored;
    int64_t total = 0;
    std::string level;
    int64_t own = 0;
    {
        Statement st = conn.prepare("select a.Code, a.TotalQty, a.SortCode, b.CeQty from Readerinfo a"
                                    " left join ReaderType b on a.SortCode = b.Code where a.Code = ?");
        st.bindAll({code});
        if (!st.step()) {
            throw RefusalError(std::string(NoSuchMember), "no member " + code);
        }
        stored = valueText(st.column(0));
        total = valueInt(st.column(1));
        level = valueText(st.column(2));
        own = valueInt(st.column(3)); // a member without a (known) level counts as threshold 0
    }
    // Every level reached and above his own replaces the one before, in ascending threshold order
    // (ties in the order the levels were made): the last one met wins.
    Statement levels = conn.prepare("select Code, CeQty from ReaderType order by CeQty, rowid");
    std::string candidate = level;
    while (levels.step()) {
        const int64_t threshold = valueInt(levels.column(1));
        if (threshold <= total && threshold > own) {
            candidate = valueText(levels.column(0));
        }
    }
    if (candidate != level) {
        conn.exec("update Readerinfo set SortCode = ? where Code = ?", {candidate, stored});
    }
    return candidate;
}

Result<std::string> UpgradeMemberLevel(Connection& conn, std::string_view memberCode) {
    return guarded([&] {
        // If anything throws, the commit is skipped and the error comes back in the Result.
        Transaction tx(conn); // the level read and the level written belong together
        std::string level = UpgradeMemberLevel(tx, memberCode);
        tx.commit();
        return level;
    });
}

namespace {

// The header table, the line table and the header's bill-number column of a rental.
const BillTables RentalTables{"Borrowinfo", "DetailBorrow", "BillNo"};

// The due date counts from the session's business date; the date on the bill comes from the entry.
RentalRules rentalRules(const Dataset& lines, const Session& session, const RentalEntry& entry) {
    RentalRules rules(lines);
    rules.entry = entry;
    rules.entry.memberCode = Trim(entry.memberCode);
    rules.businessDate = session.SysDate;
    return rules;
}

} // namespace

RentalSaved SaveRental(Transaction& tx, const Session& session, Dataset& lines, const RentalEntry& entry) {
    throwIfFailed(CheckRentalBill(tx.connection(), session, lines, entry.memberCode, entry.paid));
    RentalRules rules = rentalRules(lines, session, entry);
    std::string billNo = SaveBill(tx, RentalTables, rules, lines, true, "", session.SysDate);
    // rules.level was set by AfterSave during SaveBill.
    return RentalSaved{std::move(billNo), rules.level};
}

Result<RentalSaved> SaveRental(Connection& conn, const Session& session, Dataset& lines,
                               const RentalEntry& entry) {
    auto checked = guarded([&] {
        // All checks see one state of the file, and take its lock once rather than per statement.
        Transaction snapshot(conn);
        throwIfFailed(CheckRentalBill(conn, session, lines, entry.memberCode, entry.paid));
    });
    if (!checked) {
        return std::unexpected(checked.error());
    }
    RentalRules rules = rentalRules(lines, session, entry);
    auto no = SaveBill(conn, RentalTables, rules, lines, true, "", session.SysDate);
    if (!no) {
        return std::unexpected(no.error());
    }
    return RentalSaved{*no, rules.level};
}

Result<RentalSaved> SaveRental(Connection& conn, const Session& session, Dataset& lines,
                               std::string_view memberCode, Money paid) {
    // The entry is dated on the business date, with the session's operator.
    return SaveRental(conn, session, lines, RentalEntryOf(session, memberCode, paid));
}

Dataset RentalPrintHeader(Connection& conn, std::string_view billNo) {
    // The inner join leaves out a bill with no lines, so such a bill gives an empty result. A
    // walk-in's RName is null.
    return conn.query(
        "select a.BillNo, a.BorrowDate, a.RCode, c.Name as RName, sum(b.Quantity) as TotalQuantity,"
        " sum(b.Sums) as TotalSum, sum(b.Rentsum) as Rentsum, a.Operator"
        " from Borrowinfo a inner join DetailBorrow b on a.BillNo = b.Billno"
        " left join Readerinfo c on a.RCode = c.Code where a.BillNo = ?"
        " group by a.BillNo, a.BorrowDate, a.RCode, a.Operator, c.Name",
        {billNo});
}

Dataset RentalPrintLines(Connection& conn, std::string_view billNo) {
    // Lines come in the order they were stored. A disc since removed keeps its line, with a null
    // name.
    return conn.query(
        "select a.Code, b.Name as BName, a.Quantity, a.Sums, a.Rentsum, a.Remarks"
        " from DetailBorrow a left join Bookinfo b on a.Code = b.Code where a.Billno = ? order by a.rowid",
        {billNo});
}

// Nothing comes back for an unknown bill number, or for a bill without lines. The deposit printed
// is the total of the lines' Sums.
std::optional<RentalReceipt> RentalReceiptOf(Connection& conn, std::string_view billNo) {
    Dataset h = RentalPrintHeader(conn, billNo);
    if (h.isEmpty()) {
        return std::nullopt;
    }
    return RentalReceipt{h.field("RName").asText(), h.field("BillNo").asText(), h.field("TotalSum").asMoney(),
                         h.field("TotalQuantity").asInt(), h.field("Rentsum").asMoney()};
}

} // namespace shop
