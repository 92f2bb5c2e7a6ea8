/*
 * Handles the scrap register: list and edit queries, lookups of the disc and member shown beside
 * typed codes, compensation parsing and proposal, and the record rules for a scrap. Validate
 * refuses any change to a stored scrap. It then checks presence, ranges and text widths, and
 * checks that the disc and member exist. AfterSave, in the save's transaction, subtracts the
 * quantity from stock and, for a named member and a non-zero fine, lowers that member's deposit.
 * BeforeDelete puts the quantity back on stock. The anonymous helpers turn raw cells, which may
 * hold integers, doubles or text, into numbers for these checks.
 */
#include "BookReject.h"

#include "catalogue/Books.h"
#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Text.h"

#include <cmath>

namespace shop {

namespace {

// The list's statement: the scrap's own columns are spliced as r.<column> into a condition.
constexpr std::string_view ListSelect =
    "select r.rowid as RowId, r.Code, b.Name as BName, r.RejectDate, r.Quantity, r.Price, r.Finesum,"
    " r.RCode, m.Name as RName, r.Remarks"
    " from BookReject r left join Bookinfo b on b.Code = r.Code left join Readerinfo m on m.Code = r.RCode";

// A text column of a scrap, the words its box is called by, and how many characters it holds.
struct RejectText {
    std::string_view column;
    std::string_view title;
    size_t width;
};
// Validate compares each of these columns' character counts with its width and refuses the first
// one that is too long, naming it by its title.
constexpr RejectText RejectTexts[] = {
    {"Code", "光碟编号", 30},
    {"RCode", "会员编号", 20},
    {"Remarks", "备注", 200},
};

// A whole number as the row holds it; nothing for a fraction or a text that is no whole number.
std::optional<int64_t> wholeNumberOf(const Value& v) {
    // An integer cell is returned as it is; Validate does the range check afterwards.
    if (const auto* n = std::get_if<int64_t>(&v)) {
        return *n;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        // A double such as 3.0 gives 3, while 3.5 gives nothing. The bound keeps the cast to
        // int64_t defined; larger values give nothing, which Validate also reports with the range
        // message.
        if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) <= double(MaxLineQuantity) * 10) {
            return int64_t(*d);
        }
        return std::nullopt;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Text goes through ParseQuantity; a failed parse falls through to nothing.
        if (const auto n = ParseQuantity(*s, ""); n) {
            return *n;
        }
    }
    return std::nullopt;
}

// An amount as the row holds it; nothing for what is no amount.
std::optional<Money> amountOf(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        return Money::parse(*s);
    }
    // A non-finite or huge double gives nothing before valueMoney sees it; integers and other
    // values go to valueMoney.
    if (const auto* d = std::get_if<double>(&v); d && !(std::isfinite(*d) && std::fabs(*d) < 1e15)) {
        return std::nullopt;
    }
    return valueMoney(v);
}

// A null cell passes, so price and compensation may be left empty. Otherwise the amount must parse
// and lie in [0, max], or the given message is returned.
RuleCheck inRange(const Value& v, Money max, const std::string& message) {
    if (valueIsNull(v)) {
        return {};
    }
    const std::optional<Money> m = amountOf(v);
    if (!m || *m < Money() || *m > max) {
        return std::unexpected(Error::refusal(message));
    }
    return {};
}

bool bookExists(Connection& conn, std::string_view code) {
    // The scalar is null when no row matches.
    return !valueIsNull(conn.scalar("select 1 from Bookinfo where Code = ?", {code}));
}

} // namespace

std::string CompensationRangeMessage() {
    return "赔偿金额只能输入0到" + MaxCompensation.toString() + "之间的数!";
}

Result<Money> ParseCompensation(std::string_view text) {
    // The text is trimmed before parsing; the error carries only the message, with an empty detail
    // and a code of 0.
    const auto m = Money::parse(Trim(text));
    if (!m || *m < Money() || *m > MaxCompensation) {
        return std::unexpected(Error{CompensationRangeMessage(), {}, 0});
    }
    return *m;
}

Dataset OpenBookRejectList(Connection& conn, const Condition& condition) {
    const WhereClause w = BuildWhere(condition, {"r.Code", "r.RCode"});
    // The list is ordered only by r.Code, so scraps of one disc have no set order among
    // themselves.
    return conn.query(std::string(ListSelect) + w.where() + " order by r.Code", w.params);
}

Condition BookRejectSearch(std::string_view bookText, std::string_view readerText) {
    Condition c;
    // A non-blank disc text wins, and the member text is then ignored. Blankness is judged after
    // trimming, but the untrimmed text is what gets passed on.
    if (!Trim(bookText).empty()) {
        c.contains("r.Code", bookText);
    } else {
        c.contains("r.RCode", readerText);
    }
    return c;
}

Dataset OpenBookRejectEdit(Connection& conn, std::optional<int64_t> rowId) {
    if (!rowId) {
        // "where 0" returns the table's columns with no rows, which gives the dialog an empty
        // cursor to add a scrap to.
        return conn.query("select rowid as RowId, * from BookReject where 0");
    }
    return conn.query("select rowid as RowId, * from BookReject where rowid = ?", {Param(*rowId)});
}

std::optional<RejectedBook> RejectBookInfo(Connection& conn, std::string_view code) {
    // The code is trimmed, so spaces left in the box still match the stored code.
    Dataset ds = conn.query("select Name, InPrice from Bookinfo where Code = ?", {Param(Trim(code))});
    if (ds.isEmpty()) {
        return std::nullopt;
    }
    return RejectedBook{ds.field("Name").asText(), ds.field("InPrice").asMoney()};
}

std::optional<std::string> RejectMemberName(Connection& conn, std::string_view code) {
    const Value name = conn.scalar("select Name from Readerinfo where Code = ?", {Trim(code)});
    if (valueIsNull(name)) {
        return std::nullopt;
    }
    return valueText(name);
}

std::optional<Money> ProposedCompensation(std::string_view quantity, std::string_view price) {
    const auto n = ParseQuantity(quantity, "");
    const auto p = ParseLinePrice(price, "");
    if (!n || !p) {
        return std::nullopt;
    }
    // For example, quantity "3" and price "12.50" give 37.50.
    return *p * *n; // at most 99999 x 999999.99: far inside Money
}

std::optional<int64_t> StockAfterScrap(Connection& conn, std::string_view code, int64_t quantity) {
    const Value stock = conn.scalar("select Quantity from Bookinfo where Code = ?", {Trim(code)});
    if (valueIsNull(stock)) {
        return std::nullopt;
    }
    // For example, a stock of 2 and a scrap of 5 give -3, which the caller uses to warn.
    return valueInt(stock) - quantity;
}

RuleCheck BookRejectRules::Validate(Connection& conn, const Dataset& row, bool adding) {
    // Any change is refused before the fields are looked at, because saving a change would take
    // stock and deposit a second time.
    if (!adding) {
        return std::unexpected(Error::refusal(std::string(NotChangeable)));
    }
    const std::string code = Trim(row.field("Code").asText());
    const Value qty = row.field("Quantity").value();
    const std::optional<int64_t> n = wholeNumberOf(qty);
    // n == 0 is true only when n holds 0, so a zero quantity counts as missing. A quantity that
    // cannot be read (nullopt) skips this test and gets the range message below; for example,
    // "abc" gives the range message and "0" gives Required.
    if (code.empty() || valueIsNull(qty) || n == 0) {
        return std::unexpected(Error::refusal(std::string(Required)));
    }
    if (!n || *n < 0 || *n > MaxLineQuantity) {
        return std::unexpected(Error::refusal(QuantityRangeMessage("报废数量")));
    }
    for (const RejectText& t : RejectTexts) {
        if (CharCount(row.field(t.column).asText()) > t.width) {
            return std::unexpected(Error::refusal(TextTooLongMessage(t.title, int(t.width))));
        }
    }
    // The price is checked before the compensation, and the first failure is returned.
    for (const RuleCheck& check :
         {inRange(row.field("Price").value(), MaxLinePrice, PriceRangeMessage("成本价")),
          inRange(row.field("Finesum").value(), MaxCompensation, CompensationRangeMessage())}) {
        if (!check) {
            return check;
        }
    }
    // A scrap of a disc the shop does not hold, or a compensation charged to nobody, is a typing slip.
    if (!bookExists(conn, code)) {
        return std::unexpected(Error::refusal(std::string(NoSuchBook)));
    }
    const std::string member = Trim(row.field("RCode").asText());
    // A blank member code skips the lookup; a non-blank one must name a member.
    if (!member.empty() && !RejectMemberName(conn, member)) {
        return std::unexpected(Error::refusal(std::string(NoSuchMember)));
    }
    return {};
}

void BookRejectRules::AfterSave(Transaction& tx, const Dataset& row, bool adding) {
    if (!adding) {
        throw RefusalError(std::string(NotChangeable));
    }
    Connection& conn = tx.connection();
    const std::string code = Trim(row.field("Code").asText());
    // Validate has already checked that the code exists; nothing here stops the stock from going
    // below zero.
    conn.exec("update Bookinfo set Quantity = Quantity - ? where Code = ?",
              {row.field("Quantity").asInt(), code});
    const std::string member = Trim(row.field("RCode").asText());
    const Money fine = row.field("Finesum").asMoney();
    // With no member or a zero fine, the deposit is left as it is.
    if (member.empty() || fine.isZero()) {
        return;
    }
    // The deposit is worked out in Money, not in the engine's floating point.
    const Money deposit = valueMoney(conn.scalar("select Deposit from Readerinfo where Code = ?", {member}));
    // For example, a deposit of 100.00 and a fine of 30.00 store 70.00; nothing stops the deposit
    // from going negative. An update count other than one means the member row is not there, and
    // that is refused with NoSuchMember.
    if (conn.exec("update Readerinfo set Deposit = ? where Code = ?", {deposit - fine, member}) != 1) {
        throw RefusalError(std::string(NoSuchMember));
    }
}

void BookRejectRules::BeforeDelete(Transaction& tx, const Dataset& rows) {
    // The copies come back; a compensation once charged is the member's loss, not refunded here.
    tx.connection().exec("update Bookinfo set Quantity = Quantity + ? where Code = ?",
                         {rows.field("Quantity").asInt(), Trim(rows.field("Code").asText())});
}

} // namespace shop
