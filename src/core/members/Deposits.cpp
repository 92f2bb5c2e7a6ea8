/*
 * Moves a member's deposit balance outside the bills. The member is looked up by code, and a
 * missing member is thrown as a refusal. A private helper writes the new balance and one signed
 * ReaderAdd row inside the caller's transaction. The overloads taking a Connection parse the typed
 * amount first and open a transaction only once it parses. Settlement checks the amount against
 * the available deposit before posting its negation.
 */
#include "Deposits.h"

#include "bills/Rental.h"
#include "data/Bounds.h"
#include "data/Connection.h"

namespace shop {

namespace {

// A lookup that finds nothing, or finds a row with an empty code, counts as no member. The throw
// unwinds out of the caller's body before anything is written.
RentalMember memberOrRefuse(Connection& conn, std::string_view code) {
    auto member = LookupRentalMember(conn, code);
    if (!member || member->code.empty()) {
        throw RefusalError(std::string(NoSuchMember), "no member " + std::string(code));
    }
    return *member;
}

// The balance moved by `change` and the posting of it, in the caller's transaction.
Money post(Transaction& tx, const Date& businessDate, const RentalMember& member, Money change) {
    Connection& conn = tx.connection();
    const Money balance = member.deposit + change; // checked: an overflow is an error, never a wrap
    // The balance is written as an absolute value computed from the deposit read at lookup, not as
    // an increment.
    conn.exec("update Readerinfo set Deposit = ? where Code = ?", {balance, member.code});
    // The change keeps its sign: a top-up posts a positive amount and a settlement a negative one.
    conn.exec("insert into ReaderAdd (Code, Name, Dates, Addsum) values (?, ?, ?, ?)",
              {member.code, member.name, businessDate, change});
    return balance;
}

// The parse runs before InTransaction, so a bad amount returns its refusal without opening a
// transaction. The body receives the parsed Money.
template <typename Body>
Result<Money> typedAction(Connection& conn, std::string_view amountText, std::string_view title,
                          Body&& body) {
    const auto amount = ParseDepositAmount(amountText, title);
    if (!amount) {
        return std::unexpected(amount.error());
    }
    return InTransaction(conn, "存盘失败！", [&](Transaction& tx) { return body(tx, *amount); });
}

} // namespace

Result<MemberDeposit> MemberDepositOf(Connection& conn, std::string_view code) {
    return guarded([&] {
        const RentalMember member = memberOrRefuse(conn, code);
        // available() is the member's own count of the deposit not tied up by rentals still out.
        return MemberDeposit{member.deposit, member.available()};
    });
}

Money ProposedRefund(const MemberDeposit& member) {
    // Worked example: available 30 proposes 30, while available 0 or -5 proposes 0.
    return member.available > Money() ? member.available : Money();
}

Result<Money> ParseDepositAmount(std::string_view text, std::string_view title) {
    // Only the message of the line-price parse is kept, and whatever error it was becomes a
    // refusal.
    auto amount = ParseLinePrice(text, title);
    if (!amount) {
        return std::unexpected(Error::refusal(amount.error().message));
    }
    return amount;
}

Money TopUpDeposit(Transaction& tx, const Date& businessDate, std::string_view code, Money amount) {
    return post(tx, businessDate, memberOrRefuse(tx.connection(), code), amount);
}

Money SettleDeposit(Transaction& tx, const Date& businessDate, std::string_view code, Money amount) {
    const RentalMember member = memberOrRefuse(tx.connection(), code);
    // An amount equal to the available deposit passes. With available 50 and amount 60, the second
    // refusal names 50. With available 0 and amount 10, the first refusal applies, and so it does
    // for amount 0 when available is negative.
    if (amount > member.available()) {
        if (member.available() <= Money()) {
            throw RefusalError("该会员没有可退的押金!", "nothing available to pay back");
        }
        throw RefusalError(std::string(RefundTitle) + "不能超过可用押金" + member.available().toString() +
                               "元!",
                           "refund beyond the available deposit");
    }
    return post(tx, businessDate, member, -amount);
}

Result<Money> TopUpDeposit(Connection& conn, const Date& businessDate, std::string_view code,
                           std::string_view amountText) {
    return typedAction(conn, amountText, TopUpTitle, [&](Transaction& tx, Money amount) {
        return TopUpDeposit(tx, businessDate, code, amount);
    });
}

Result<Money> SettleDeposit(Connection& conn, const Date& businessDate, std::string_view code,
                            std::string_view amountText) {
    return typedAction(conn, amountText, RefundTitle, [&](Transaction& tx, Money amount) {
        return SettleDeposit(tx, businessDate, code, amount);
    });
}

} // namespace shop
