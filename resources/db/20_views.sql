-- Saved queries of the shop database. The program reads them like tables and filters them itself
-- (dates as 'yyyy-mm-dd' text, member and disc codes compared without regard to case).
--
-- QryBorrow, QryIn, QryOut: one row per bill line with its header, the member's and the disc's
-- name. They start from the bill header and left-join lines, member and disc, so a bill is never
-- lost because its member or disc has since been deleted (or because it has no member at all).
-- Operationer is never written by the bill windows; it shows the bill's Operator instead, so the
-- query windows always have an operator to show.
--
-- QryStatDlt: one row per money movement, income in Getsum, expense in Paysum (the other is 0), on
-- the day the money moved (a shop counts its cash per day).
--   orderid  type       side    rows
--   1        收租金     Getsum  the rent kept by each return action (BorrowReturn), on its day; for a
--                               bill with no such rows (returned before they were kept) the bill's
--                               BeRentSum on its ReturnDate
--   2        新办押金   Getsum  each member with a registration deposit: FirstDepo on RegDate
--   3        续补押金   Getsum  each ReaderAdd posting above 0: top-ups and the deposit a member pays
--                               with a rental (the two are posted alike and cannot be told apart, and
--                               both are deposit paid in after registration); plus, for a rental
--                               without member, which posts nothing, the bill's Deposit on its
--                               BorrowDate (such a customer must pay it in full)
--   4        退押金     Paysum  each negative ReaderAdd posting (settlement), as a positive amount;
--                               plus the deposit each return action released: BackDepo + RentSum of
--                               its BorrowReturn row, on its day (for a bill without rows, BackDepo +
--                               BeRentSum on its ReturnDate)
--   5        进货       Paysum  each stock-in bill: the sum of its lines' Sums on its Dates
--   6        销售       Getsum  each sales bill: the sum of its lines' Sums on its Dates
-- A return releases deposit: the part handed back (BackDepo) plus the part kept as rent, which
-- appears again as 收租金. Counting the released deposit in full keeps the deposit kinds and the
-- rent apart, and Getsum - Paysum over a period is the cash that came in: deposit in, cash back
-- out, rent once. The same holds when the rent is taken from the member's balance instead
-- (退押金 and 收租金 of the same amount, no cash). Postings of 0 move nothing and are left out.
-- BillNo is the bill number for rows taken from bills and empty for postings and registrations.
-- Rcode is the member's code (empty for walk-in customers and for stock-in, whose supplier is
-- shown as Name). Rows come out ordered by date, kind and bill. Every part filters on a plain
-- date column, so a period's rows are found through that column's index: no part groups.
--
-- QryStatTotal: the same movements with their kind's orderid; Sums is the amount on the kind's own
-- side (Getsum + Paysum), so every kind shows a positive total and its type says which way it
-- went. It is left to the summary to add them up per kind: a view that grouped them per day
-- would be summed in full before the summary's period could narrow it.

create view QryBorrow as
select b.BillNo      as BillNo,
       d.Code        as Code,
       k.Name        as BName,
       b.RCode       as RCode,
       r.Name        as RName,
       b.State       as State,
       b.BorrowDate  as BorrowDate,
       b.ReturnDate  as ReturnDate,
       b.Deposit     as Deposit,
       b.BackDepo    as BackDepo,
       b.BeRentSum   as BeRentsum,
       b.TotalQty    as TotalQty,
       d.Quantity    as Quantity,
       d.Rentsum     as RentSum,
       coalesce(nullif(b.Operationer, ''), b.Operator) as Operationer
  from Borrowinfo b
  left join DetailBorrow d on d.Billno = b.BillNo
  left join Bookinfo k     on k.Code = d.Code
  left join Readerinfo r   on r.Code = b.RCode;

create view QryIn as
select h.BillNo   as BillNo,
       h.Dates    as Dates,
       h.Supplier as Supplier,
       coalesce(nullif(h.Operationer, ''), h.Operator) as Operationer,
       d.Code     as Code,
       k.Name     as BName,
       d.Quantity as Quantity,
       d.Price    as Price,
       d.Sums     as Sums,
       d.ReMarks  as ReMarks
  from BookIn h
  left join DetailIn d on d.Billno = h.BillNo
  left join Bookinfo k on k.Code = d.Code;

create view QryOut as
select h.BillNo   as BillNo,
       h.Dates    as Dates,
       h.Rcode    as Rcode,
       r.Name     as RName,
       h.Operator as Operator,
       coalesce(nullif(h.Operationer, ''), h.Operator) as Operationer,
       d.Code     as Code,
       k.Name     as Bname,
       d.Quantity as Quantity,
       d.Price    as Price,
       d.Sums     as Sums,
       d.ReMarks  as ReMarks
  from BookOut h
  left join DetailOut d  on d.Billno = h.BillNo
  left join Bookinfo k   on k.Code = d.Code
  left join Readerinfo r on r.Code = h.Rcode;

-- Every money movement with the place of its kind (orderid), in no order: both saved queries
-- below read it, so a filter on Dates reaches each part's own date index.
create view StatMoves as
    -- rent kept by each return, on its day
    select e.Dates as Dates,
           e.BillNo collate nocase as BillNo,
           coalesce(b.RCode, '') collate nocase as Rcode,
           coalesce(r.Name, '') as Name,
           1 as orderid, '收租金' as type,
           e.RentSum as Getsum, 0.0 as Paysum
      from BorrowReturn e
      left join Borrowinfo b on b.BillNo = e.BillNo
      left join Readerinfo r on r.Code = b.RCode
     where e.RentSum <> 0
    union all
    -- rent of bills returned before return actions were kept, on the last return's day
    select b.ReturnDate, b.BillNo, coalesce(b.RCode, ''), coalesce(r.Name, ''),
           1, '收租金', b.BeRentSum, 0.0
      from Borrowinfo b
      left join Readerinfo r on r.Code = b.RCode
     where b.BeRentSum <> 0
       and not exists (select 1 from BorrowReturn e where e.BillNo = b.BillNo)
    union all
    -- deposit given at registration
    select m.RegDate, '', m.Code, coalesce(m.Name, ''),
           2, '新办押金', m.FirstDepo, 0.0
      from Readerinfo m
     where coalesce(m.FirstDepo, 0) <> 0
    union all
    -- deposit paid in later: top-ups and deposits paid with a rental
    select a.Dates, '', coalesce(a.Code, ''), coalesce(nullif(a.Name, ''), r.Name, ''),
           3, '续补押金', a.Addsum, 0.0
      from ReaderAdd a
      left join Readerinfo r on r.Code = a.Code
     where a.Addsum > 0
    union all
    -- deposit paid with a rental without member (no posting is written for it)
    select b.BorrowDate, b.BillNo, '', '',
           3, '续补押金', b.Deposit, 0.0
      from Borrowinfo b
     where coalesce(trim(b.RCode), '') = ''
       and coalesce(b.Deposit, 0) <> 0
    union all
    -- deposit paid back by a settlement
    select a.Dates, '', coalesce(a.Code, ''), coalesce(nullif(a.Name, ''), r.Name, ''),
           4, '退押金', 0.0, 0 - a.Addsum
      from ReaderAdd a
      left join Readerinfo r on r.Code = a.Code
     where a.Addsum < 0
    union all
    -- deposit released by each return: handed back plus kept as rent, on its day
    select e.Dates, e.BillNo, coalesce(b.RCode, ''), coalesce(r.Name, ''),
           4, '退押金', 0.0, e.BackDepo + e.RentSum
      from BorrowReturn e
      left join Borrowinfo b on b.BillNo = e.BillNo
      left join Readerinfo r on r.Code = b.RCode
     where e.BackDepo <> 0 or e.RentSum <> 0
    union all
    -- the same for bills returned before return actions were kept
    select b.ReturnDate, b.BillNo, coalesce(b.RCode, ''), coalesce(r.Name, ''),
           4, '退押金', 0.0, b.BackDepo + b.BeRentSum
      from Borrowinfo b
      left join Readerinfo r on r.Code = b.RCode
     where (b.BackDepo <> 0 or b.BeRentSum <> 0)
       and not exists (select 1 from BorrowReturn e where e.BillNo = b.BillNo)
    union all
    -- purchases
    select h.Dates, h.BillNo, '', coalesce(h.Supplier, ''),
           5, '进货', 0.0,
           (select coalesce(sum(d.Sums), 0.0) from DetailIn d where d.Billno = h.BillNo)
      from BookIn h
    union all
    -- sales
    select h.Dates, h.BillNo, coalesce(h.Rcode, ''), coalesce(r.Name, ''),
           6, '销售', (select coalesce(sum(d.Sums), 0.0) from DetailOut d where d.Billno = h.BillNo), 0.0
      from BookOut h
      left join Readerinfo r on r.Code = h.Rcode;

create view QryStatDlt as
select Dates, BillNo, Rcode, Name, type, Getsum, Paysum
  from StatMoves
 order by Dates, orderid, BillNo, Rcode;

create view QryStatTotal as
select Dates, orderid, type, Getsum + Paysum as Sums
  from StatMoves;
