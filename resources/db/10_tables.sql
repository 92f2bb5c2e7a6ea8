-- Tables of the shop database.
-- Types: codes and names are text (keys declared collate nocase so look-ups ignore case as the
-- shop expects); money is REAL rounded to four decimals by the program; dates are 'yyyy-mm-dd'
-- text; yes/no is INTEGER with true stored as -1. Columns the program only ever adds to default
-- to 0, and every yes/no column defaults to false, so an insert that leaves them out still works.

-- Disc catalogue -------------------------------------------------------------------------------

create table Bookinfo (
    Code      text not null collate nocase primary key,
    Name      text not null default '',
    CodeSet   text collate nocase,
    Scode     text collate nocase,
    SortCode  text collate nocase,
    SortCodes text collate nocase,
    Publisher text,
    Actor     text,
    Director  text,
    BookIsbn  text,
    BookPosi  text,
    Quantity  integer not null default 0,
    Times     integer not null default 0,
    InPrice   real default 0,
    OutPrice  real default 0,
    RentPrice real default 0,
    Remarks   text
);
create index IxBookinfoName on Bookinfo (Name);
create index IxBookinfoScode on Bookinfo (Scode);

create table Type         (Code text not null collate nocase primary key);
create table Types        (Code text not null collate nocase primary key);
create table Bookpub      (Code text not null collate nocase primary key);
create table Booksupplier (Code text not null collate nocase primary key);
create table Bookposi     (Code text not null collate nocase primary key);

create table BookReject (
    Code       text collate nocase,
    RCode      text collate nocase,
    RejectDate text,
    Quantity   integer default 0,
    Price      real default 0,
    Finesum    real default 0,
    Remarks    text
);
create index IxBookRejectCode on BookReject (Code);
create index IxBookRejectDate on BookReject (RejectDate);

create table BookShort (
    Code      text not null collate nocase primary key,
    Name      text,
    Sortcode  text collate nocase,
    SortCodes text collate nocase,
    Publisher text,
    Actor     text,
    Director  text,
    BookIsbn  text,
    BookPrice real default 0,
    RegDate   text,
    RegQty    integer default 0,
    BeBuy     integer default 0,
    Remarks   text
);

create table BookRemark (
    Code    text collate nocase,
    Remarks text
);

-- Members --------------------------------------------------------------------------------------

create table Readerinfo (
    Code       text not null collate nocase primary key,
    Name       text not null default '',
    SortCode   text collate nocase,
    Sax        text,
    BornDate   text,
    CardId     text,
    TelDay     text,
    TelNight   text,
    HandTel    text,
    E_mail     text,
    Addr       text,
    Remarks    text,
    RegDate    text,
    BorrowDate text,
    Deposit    real not null default 0,
    FirstDepo  real default 0,
    ThisQty    integer not null default 0,
    TotalQty   integer not null default 0
);
create index IxReaderinfoName on Readerinfo (Name);
create index IxReaderinfoSort on Readerinfo (SortCode);

create table ReaderType (
    Code    text not null collate nocase primary key,
    CeQty   integer default 0,
    Rebate  real default 0,
    DayQty  integer default 0,
    IsLimit integer not null default 0
);

create table ReaderAdd (
    Code   text collate nocase,
    Name   text,
    Dates  text,
    Addsum real default 0
);
create index IxReaderAddCode on ReaderAdd (Code);
create index IxReaderAddDates on ReaderAdd (Dates);

create table ReaderAddr (
    Code text collate nocase,
    Addr text
);

create table ReaderRemark (
    Code    text collate nocase,
    Remarks text
);

-- Business bills -------------------------------------------------------------------------------

create table Borrowinfo (
    BillNo      text not null collate nocase primary key,
    RCode       text collate nocase,
    BorrowDate  text,
    ReturnDate  text,
    State       text,
    Deposit     real default 0,
    BackDepo    real not null default 0,
    BeRentSum   real not null default 0,
    TotalQty    integer default 0,
    Operator    text,
    Operationer text
);
create index IxBorrowinfoRCode on Borrowinfo (RCode);
create index IxBorrowinfoDate on Borrowinfo (BorrowDate);
create index IxBorrowinfoState on Borrowinfo (State, ReturnDate);
create index IxBorrowinfoReturn on Borrowinfo (ReturnDate);

-- One row per return action: the day it happened, the deposit handed back (BackDepo) and the rent
-- kept (RentSum). The bill's header keeps the running sums, so for every bill that has rows here
--   sum(BackDepo) = Borrowinfo.BackDepo, sum(RentSum) = Borrowinfo.BeRentSum,
--   and the Dates of its last row (by rowid) = Borrowinfo.ReturnDate.
-- A bill returned in part before this table was kept gets a first row with the header's sums on
-- its ReturnDate when it is next returned against; a bill without rows takes its money on its
-- ReturnDate, as before. Clearing removes a bill's rows with the bill.
create table BorrowReturn (
    BillNo   text not null collate nocase,
    Dates    text not null,
    BackDepo real not null default 0,
    RentSum  real not null default 0
);
create index IxBorrowReturnBill on BorrowReturn (BillNo);
create index IxBorrowReturnDates on BorrowReturn (Dates);

create table DetailBorrow (
    Billno    text not null collate nocase,
    Code      text collate nocase,
    Quantity  integer default 0,
    Price     real default 0,
    Sums      real default 0,
    RentPrice real default 0,
    Rentsum   real default 0,
    IsBack    integer not null default 0,
    Remarks   text
);
create index IxDetailBorrowBill on DetailBorrow (Billno);
create index IxDetailBorrowCode on DetailBorrow (Code);

create table BookIn (
    BillNo      text not null collate nocase primary key,
    Dates       text,
    Supplier    text collate nocase,
    Operator    text,
    Operationer text
);
create index IxBookInDates on BookIn (Dates);

create table DetailIn (
    Billno   text not null collate nocase,
    Code     text collate nocase,
    Quantity integer default 0,
    Price    real default 0,
    Sums     real default 0,
    ReMarks  text
);
create index IxDetailInBill on DetailIn (Billno);
create index IxDetailInCode on DetailIn (Code);

create table BookOut (
    BillNo      text not null collate nocase primary key,
    Dates       text,
    Rcode       text collate nocase,
    Operator    text,
    Operationer text
);
create index IxBookOutDates on BookOut (Dates);
create index IxBookOutRcode on BookOut (Rcode);

create table DetailOut (
    Billno   text not null collate nocase,
    Code     text collate nocase,
    Quantity integer default 0,
    Price    real default 0,
    Sums     real default 0,
    ReMarks  text
);
create index IxDetailOutBill on DetailOut (Billno);
create index IxDetailOutCode on DetailOut (Code);

create table ReaderPrice (
    code  text not null collate nocase,
    Rcode text not null collate nocase default '',
    Price real default 0,
    primary key (code, Rcode)
);

create table SupplierPrice (
    code     text not null collate nocase,
    Supplier text not null collate nocase default '',
    Price    real default 0,
    primary key (code, Supplier)
);

create table BillType (
    BillCode text not null collate nocase primary key,
    BillType text not null
);

-- System ---------------------------------------------------------------------------------------

create table SystemUser (
    UseCode   text not null collate nocase primary key,
    UseName   text,
    Duty      text,
    -- argon2id hash (libsodium crypto_pwhash_str); empty means no password
    Passwords text
);

create table UserModule (
    Usecode  text not null collate nocase,
    ModuleId integer not null,
    Ifcheck  integer not null default 0,
    primary key (Usecode, ModuleId)
);

create table ModuleTable (
    ModuleCode text not null collate nocase,
    TableCode  text not null collate nocase,
    IsMaster   integer not null default 0
);
create index IxModuleTableModule on ModuleTable (ModuleCode);

create table TableStructure (
    Id            integer primary key autoincrement,
    TableCode     text not null collate nocase,
    ColumnsCode   text not null collate nocase,
    ColumnsName   text,
    ColumnsLength integer default 64,
    IsKey         integer not null default 0,
    IsVisible     integer not null default 0,
    TableOrder    integer default 0
);
create index IxTableStructureTable on TableStructure (TableCode, TableOrder);

create table AcctInfo (
    Id        integer primary key autoincrement,
    CorpName  text,
    Tel       text,
    Fax       text,
    Addr      text,
    Remarks   text,
    RentType  integer default 0,
    PianRent  real default 0,
    TianRent  real default 0,
    IfExcced  integer not null default 0,
    Ifcheck   integer not null default 0,
    RowQty    integer default 0,
    LspcQty   integer default 0,
    TianQty   integer default 0,
    LowRent   real default 0,
    HighRent  real default 0,
    IfFine    integer not null default 0,
    Ifrepeat  integer not null default 0,
    PerFine   real default 0
);
