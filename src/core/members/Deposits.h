#pragma once

#include "data/Date.h"
#include "data/Error.h"
#include "data/Money.h"
#include "data/UnitOfWork.h"

#include <string_view>

namespace shop {

// A member's deposit balance moved outside the bills: a top-up (the member pays in more) and a
// settlement (deposit paid back to him). Each writes the new balance and one posting row of
// ReaderAdd, dated the business date, together or not at all.

inline constexpr std::string_view TopUpTitle = "新增押金";
inline constexpr std::string_view RefundTitle = "退押金";

// The balance and the part of it free to pay back: what his rentals not yet back do not tie up
// (as the rental bill counts it). A code matching no member gives the error "无此会员!".
struct MemberDeposit {
    Money deposit;
    Money available;
};
Result<MemberDeposit> MemberDepositOf(Connection& conn, std::string_view code);
// What the settlement proposes to pay back: the available deposit, nothing when none is free.
Money ProposedRefund(const MemberDeposit& member);

// The amount as typed, between 0 and 999,999.99 with at most four decimals; anything else (an
// empty box too) is refused with "{title}只能输入0到999999.99之间的数!".
Result<Money> ParseDepositAmount(std::string_view text, std::string_view title);

// The bodies, inside the caller's transaction. A settlement beyond the available deposit is
// refused: the deposit of discs still out is paid back by their return. Both return the new
// balance.
Money TopUpDeposit(Transaction& tx, const Date& businessDate, std::string_view code, Money amount);
Money SettleDeposit(Transaction& tx, const Date& businessDate, std::string_view code, Money amount);

// The whole action on the amount as typed, in one transaction. Bad input or a refusal writes
// nothing and says why; any other failure writes nothing and says "存盘失败！".
Result<Money> TopUpDeposit(Connection& conn, const Date& businessDate, std::string_view code,
                           std::string_view amountText);
Result<Money> SettleDeposit(Connection& conn, const Date& businessDate, std::string_view code,
                            std::string_view amountText);

} // namespace shop
