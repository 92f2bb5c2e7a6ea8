#pragma once

#include "data/Dataset.h"
#include "data/Date.h"

namespace shop {

class Connection;

// The rented copies still out on open bills whose due date lies before the business date, one row
// per line, most overdue first: BillNo, Code, BName, RCode, RName, State, BorrowDate, ReturnDate,
// Deposit, Quantity. A bill due on the business date is not late yet; a bill without a due date
// (a level without a rental period) is never listed.
Dataset OpenOverdueList(Connection& conn, const Date& businessDate);

} // namespace shop
