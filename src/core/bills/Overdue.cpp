#include "Overdue.h"

#include "data/Connection.h"

namespace shop {

Dataset OpenOverdueList(Connection& conn, const Date& businessDate) {
    // Lines already back of a bill returned in part are on the shelf, not overdue.
    return conn.query(
        "select b.BillNo, d.Code, k.Name as BName, b.RCode, r.Name as RName, b.State, b.BorrowDate,"
        " b.ReturnDate, b.Deposit, d.Quantity"
        " from Borrowinfo b join DetailBorrow d on d.Billno = b.BillNo"
        " left join Bookinfo k on k.Code = d.Code left join Readerinfo r on r.Code = b.RCode"
        " where b.State = '未还' and b.ReturnDate <> '' and b.ReturnDate < ? and not d.IsBack"
        " order by b.ReturnDate, b.BillNo, d.rowid",
        {businessDate});
}

} // namespace shop
