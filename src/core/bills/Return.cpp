#include "Return.h"

#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Text.h"

#include <algorithm>
#include <vector>

namespace shop {

Dataset FindOpenRentals(Connection& conn, const ReturnSearch& search) {
    std::string sql =
        "select b.*, r.Name as RName,"
        " (select coalesce(sum(d.Sums), 0) from DetailBorrow d where d.Billno = b.BillNo and not d.IsBack)"
        " as OpenDeposit"
        " from Borrowinfo b left join Readerinfo r on r.Code = b.RCode where b.State = '未还'";
    std::vector<Param> params;
    if (const std::string member = Trim(search.memberCode); !member.empty()) {
        sql += " and b.RCode = ?";
        params.emplace_back(member);
    }
    if (const std::string no = Trim(search.billNo); !no.empty()) {
        sql += " and b.BillNo = ?";
        params.emplace_back(no);
    }
    if (search.deposit) {
        // Compared in ten-thousandths, as money is everywhere else, not as two doubles.
        sql += " and cast(round(b.Deposit * 10000) as integer) = ?";
        params.emplace_back(search.deposit->raw());
    }
    sql += " order by b.BillNo";
    return conn.query(std::move(sql), std::move(params));
}

Dataset OpenReturnLines(Connection& conn, std::string_view billNo) {
    return conn.query(
        "select d.rowid as rowid, d.*, b.Name as BName from DetailBorrow d"
        " left join Bookinfo b on b.Code = d.Code where d.Billno = ? and not d.IsBack order by d.rowid",
        {billNo});
}

int RentalDays(const Date& borrowDate, const Date& businessDate) {
    return std::max(borrowDate.daysTo(businessDate), 0);
}

Money ReturnRent(int rentType, const Date& borrowDate, const Date& businessDate, Money tickedRentsum) {
    return rentType == 1 ? tickedRentsum * RentalDays(borrowDate, businessDate) : tickedRentsum;
}

ReturnProposal ProposeReturn(const Dataset& lines, int rentType, const Date& borrowDate,
                             const Date& businessDate) {
    ReturnProposal p;
    const int rows = lines.isOpen() ? lines.recordCount() : 0;
    if (rows == 0) {
        return p;
    }
    const int back = lines.fieldIndex("IsBack");
    const int sums = lines.fieldIndex("Sums");
    const int rentsum = lines.fieldIndex("Rentsum");
    for (int r = 0; r < rows; ++r) {
        const Money deposit = lines.fieldAt(r, sums).asMoney();
        p.openDeposit += deposit;
        if (lines.fieldAt(r, back).asBool()) {
            ++p.ticked;
            p.tickedDeposit += deposit;
            p.tickedRentsum += lines.fieldAt(r, rentsum).asMoney();
        }
    }
    p.allTicked = p.ticked == rows;
    // The boxes show cents and the return books what they show: the rent is rounded first and the
    // refund is what is left of the released deposit, so the two always add up to it.
    p.rent = ReturnRent(rentType, borrowDate, businessDate, p.tickedRentsum).roundedToCents();
    p.refund = p.tickedDeposit - p.rent;
    return p;
}

bool CanReturnOnly(std::string_view billMemberCode) {
    return !Trim(billMemberCode).empty();
}

Result<Money> ParseAmountBox(std::string_view text, std::string_view caption) {
    const std::string t = Trim(text);
    if (t.empty()) {
        return std::unexpected(Error::refusal(std::string(caption) + "不能为空!", "empty amount"));
    }
    if (auto m = Money::parse(t)) {
        return *m;
    }
    return std::unexpected(Error::refusal(std::string(caption) + "只能输入数字!", "not a number: " + t));
}

namespace {

struct Ticked {
    int64_t rowid;
    Value remarks;
};

// The lines the operator ticked (and the others, whose remarks are kept); refused when there is
// nothing to return.
struct Chosen {
    std::vector<Ticked> ticked;
    std::vector<Ticked> others;
};

Chosen chosenLines(const Dataset& lines, bool withRefund) {
    const std::string nothingChosen(withRefund ? ChooseLinesToReturn : ChooseDiscsToReturnOnly);
    const int rows = lines.isOpen() ? lines.recordCount() : 0;
    const int rowidField = lines.isOpen() ? lines.fieldIndex("rowid") : -1;
    const int backField = lines.isOpen() ? lines.fieldIndex("IsBack") : -1;
    const int remarksField = lines.isOpen() ? lines.fieldIndex("Remarks") : -1;
    if (rows == 0 || rowidField < 0 || backField < 0) {
        throw RefusalError(nothingChosen, "no lines listed");
    }
    Chosen chosen;
    for (int r = 0; r < rows; ++r) {
        Ticked t{lines.fieldAt(r, rowidField).asInt(),
                 remarksField >= 0 ? lines.fieldAt(r, remarksField).value() : Value()};
        (lines.fieldAt(r, backField).asBool() ? chosen.ticked : chosen.others).push_back(std::move(t));
    }
    // A return without a disc coming back would only move the due date and book money.
    if (chosen.ticked.empty()) {
        throw RefusalError(nothingChosen, "no line ticked");
    }
    return chosen;
}

// The open bill being returned against: its number as stored, its member (empty for none) and
// whether its header booked money of earlier returns (read here once for the return's record).
struct OpenBill {
    std::string billNo;
    std::string member;
    bool bookedBefore = false;
};

OpenBill openBill(Connection& conn, std::string_view billNo) {
    Statement st = conn.prepare("select BillNo, RCode, State, BackDepo <> 0 or BeRentSum <> 0"
                                " from Borrowinfo where BillNo = ?");
    st.bindAll({billNo});
    if (!st.step() || valueText(st.column(2)) != "未还") {
        throw RefusalError("此单已还或不存在,请重新查询!", "bill not open: " + std::string(billNo));
    }
    return {valueText(st.column(0)), Trim(valueText(st.column(1))), valueInt(st.column(3)) != 0};
}

// Marks one ticked line back, puts its discs into stock and adds it to what the return released.
void returnLine(Connection& conn, const std::string& bill, const Ticked& t, ReturnDone& done) {
    // The line as stored decides what comes back, not what the screen may still show; a
    // line already back (a second press on a stale screen) stops the whole return.
    Statement line =
        conn.prepare("update DetailBorrow set IsBack = -1, Remarks = ?"
                     " where rowid = ? and Billno = ? and not IsBack returning Code, Quantity, Sums");
    line.bindAll({t.remarks, t.rowid, bill});
    if (!line.step()) {
        throw DbError("存盘失败！", "数据已被修改或删除，请重新查询后再保存！", 0);
    }
    const std::string code = valueText(line.column(0));
    const int64_t qty = valueInt(line.column(1));
    done.released += valueMoney(line.column(2));
    done.quantity += qty;
    while (line.step()) {
    }
    if (conn.exec("update Bookinfo set Quantity = Quantity + ?, Times = Times + ? where Code = ?",
                  {qty, qty, code}) == 0) {
        // A disc deleted while out comes back as a bare row, as stock changes do.
        conn.exec("insert into Bookinfo (Code, Quantity, Times) values (?, ?, ?)", {code, qty, qty});
    }
}

void chargeMember(Connection& conn, const std::string& member, bool withRefund, Money rent,
                  const ReturnDone& done) {
    // With refund the returned lines' deposit leaves the balance (the refund is paid out of
    // it, the rest is the rent); return only keeps the deposit and takes the rent.
    conn.exec("update Readerinfo set Deposit = Deposit - ?, ThisQty = ThisQty - ? where Code = ?",
              {withRefund ? done.released : rent, done.quantity, member});
}

// Keeps the return action as one BorrowReturn row, so its money is counted on its own day (the
// header's ReturnDate moves on with the next return). A bill returned in part before the table was
// kept first gets one row with what its header booked until then, on that return's date, so its
// rows always add up to the header (the relation is written beside the table). A database from
// before the table keeps no rows: its saved queries date the money on ReturnDate as they did.
void keepReturnEvent(Connection& conn, const Date& businessDate, const OpenBill& open, Money rent,
                     Money refund) {
    if (!conn.hasTable("BorrowReturn")) {
        return;
    }
    const std::string& bill = open.billNo;
    // A header with nothing booked yet (a bill's first return) has nothing to carry over.
    if (open.bookedBefore) {
        conn.exec("insert into BorrowReturn (BillNo, Dates, BackDepo, RentSum)"
                  " select BillNo, ReturnDate, BackDepo, BeRentSum from Borrowinfo b where BillNo = ?1"
                  " and (BackDepo <> 0 or BeRentSum <> 0)"
                  " and not exists (select 1 from BorrowReturn e where e.BillNo = b.BillNo)",
                  {bill});
    }
    conn.exec("insert into BorrowReturn (BillNo, Dates, BackDepo, RentSum) values (?, ?, ?, ?)",
              {bill, businessDate, refund, rent});
}

// Books the rent and refund on the bill, which closes once no line is left out.
void bookOnBill(Connection& conn, const Date& businessDate, const OpenBill& open, Money rent,
                ReturnDone& done) {
    keepReturnEvent(conn, businessDate, open, rent, done.refund);
    const std::string& bill = open.billNo;
    Statement upd = conn.prepare(
        "update Borrowinfo set ReturnDate = ?1, BeRentSum = BeRentSum + ?2, BackDepo = BackDepo + ?3,"
        " State = iif(exists (select 1 from DetailBorrow where Billno = ?4 and not IsBack),"
        " State, '已还') where BillNo = ?4 returning State");
    upd.bindAll({businessDate, rent, done.refund, bill});
    if (upd.step()) {
        done.billClosed = valueText(upd.column(0)) == "已还";
        while (upd.step()) {
        }
    }
}

ReturnDone returnLines(Transaction& tx, const Date& businessDate, std::string_view billNo,
                       const Dataset& lines, Money rent, std::optional<Money> refund) {
    Connection& conn = tx.connection();
    const bool withRefund = refund.has_value();
    const Chosen chosen = chosenLines(lines, withRefund);

    ReturnDone done;
    done.rent = rent;
    done.refund = refund.value_or(Money());
    const OpenBill bill = openBill(conn, billNo);
    if (!withRefund && !CanReturnOnly(bill.member)) {
        throw RefusalError("该单没有会员,不能仅还碟!", "return only needs a member");
    }
    for (const Ticked& t : chosen.ticked) {
        returnLine(conn, bill.billNo, t, done);
    }
    // The boxes may be typed over, but no typing pays out more deposit than came back.
    if (rent < Money() || rent > MaxLinePrice) {
        throw RefusalError(PriceRangeMessage("本次租金"));
    }
    if (done.refund > done.released) {
        throw RefusalError("退押金不能超过还碟押金" + done.released.toString() + "元!");
    }
    for (const Ticked& t : chosen.others) {
        conn.exec("update DetailBorrow set Remarks = ? where rowid = ? and Billno = ? and Remarks is not ?",
                  {t.remarks, t.rowid, bill.billNo, t.remarks});
    }
    if (!bill.member.empty()) {
        chargeMember(conn, bill.member, withRefund, rent, done);
    }
    bookOnBill(conn, businessDate, bill, rent, done);
    return done;
}

Result<ReturnDone> returnLines(Connection& conn, const Date& businessDate, std::string_view billNo,
                               const Dataset& lines, Money rent, std::optional<Money> refund) {
    return guarded(
        [&] {
            Transaction tx(conn);
            ReturnDone done = returnLines(tx, businessDate, billNo, lines, rent, refund);
            tx.commit();
            return done;
        },
        "存盘失败！");
}

} // namespace

Result<ReturnDone> ReturnWithRefund(Connection& conn, const Date& businessDate, std::string_view billNo,
                                    const Dataset& lines, Money rent, Money refund) {
    return returnLines(conn, businessDate, billNo, lines, rent, refund);
}

Result<ReturnDone> ReturnOnly(Connection& conn, const Date& businessDate, std::string_view billNo,
                              const Dataset& lines, Money rent) {
    return returnLines(conn, businessDate, billNo, lines, rent, std::nullopt);
}

ReturnDone ReturnWithRefund(Transaction& tx, const Date& businessDate, std::string_view billNo,
                            const Dataset& lines, Money rent, Money refund) {
    return returnLines(tx, businessDate, billNo, lines, rent, refund);
}

ReturnDone ReturnOnly(Transaction& tx, const Date& businessDate, std::string_view billNo,
                      const Dataset& lines, Money rent) {
    return returnLines(tx, businessDate, billNo, lines, rent, std::nullopt);
}

void RemoveStrayReturnEvents(Connection& conn) {
    if (conn.hasTable("BorrowReturn")) {
        conn.exec("delete from BorrowReturn where BillNo not in (select BillNo from Borrowinfo)");
    }
}

std::string ReturnDoneMessage(const ReturnDone& done, bool withRefund) {
    if (withRefund) {
        return "还碟成功,租金" + done.rent.toString() + ",退押金" + done.refund.toString() + "！";
    }
    return "还碟成功,租金" + done.rent.toString() + "！";
}

} // namespace shop
