-- Grid layouts delivered with the database.
-- ModuleTable maps a window's form name to its layout key (bill windows: a header row with
-- IsMaster -1 and a line row with IsMaster 0); TableStructure holds one row per grid column.
-- ColumnsCode is the field name of the window's result; a grid column takes the title and width
-- of the first row whose ColumnsCode begins with its field name, so within a layout a name that
-- starts another (Code/CodeSet, Sortcode/SortCodes) always comes first in TableOrder.
-- Each layout has exactly one key row; yes/no is -1/0.

-- Window -> layout key ------------------------------------------------------------------------

insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmBookData',        'Bookinfo',           0),
    ('FrmReaderData',      'Readerinfo',         0),
    ('FrmReaderTypeData',  'ReaderType',         0),
    ('FrmBookRejectData',  'BookReject',         0),
    ('FrmBookShortData',   'BookShort',          0),
    ('FrmBillBorrow',      'Borrowinfo',        -1),
    ('FrmBillBorrow',      'DetailBorrow',       0),
    ('FrmBillOut',         'BookOut',           -1),
    ('FrmBillOut',         'DetailOut',          0),
    ('FrmBillIn',          'BookIn',            -1),
    ('FrmBillIn',          'DetailIn',           0),
    ('FrmQryBorrow',       'FrmQryBorrow',       0),
    ('FrmQryBorrowDlt',    'FrmQryBorrowDlt',    0),
    ('FrmQryDayBorrow',    'FrmQryDayBorrow',    0),
    ('FrmQryDayLent',      'FrmQryDayLent',      0),
    ('FrmQryIn',           'FrmQryIn',           0),
    ('FrmQryInDlt',        'FrmQryInDlt',        0),
    ('FrmQryOut',          'FrmQryOut',          0),
    ('FrmQryOutDlt',       'FrmQryOutDlt',       0),
    ('FrmQryDayIn',        'FrmQryDayIn',        0),
    ('FrmQryDayOut',       'FrmQryDayOut',       0),
    ('FrmQryBorrowOrder',  'FrmQryBorrowOrder',  0),
    ('FrmQryBorrowOrder1', 'FrmQryBorrowOrder1', 0),
    ('FrmQryStatDlt',      'FrmQryStatDlt',      0),
    ('FrmQryStatTotal',    'FrmQryStatTotal',    0),
    ('FrmReturnBill',      'FrmReturnBill',     -1),
    ('FrmReturnBill',      'FrmReturnBillDlt',   0),
    ('FrmBookExceedList',  'FrmBookExceedList',  0);

-- 光碟资料 FrmBookData ---------------------------------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('Bookinfo', 'Code',      '光碟编号', 100, -1, -1,  1),
    ('Bookinfo', 'Name',      '光碟名称', 200,  0, -1,  2),
    ('Bookinfo', 'CodeSet',   '集号',      50,  0, -1,  3),
    ('Bookinfo', 'Scode',     '索碟号',    70,  0, -1,  4),
    ('Bookinfo', 'SortCode',  '光碟大类',  80,  0, -1,  5),
    ('Bookinfo', 'SortCodes', '光碟小类',  80,  0, -1,  6),
    ('Bookinfo', 'BookPosi',  '架位',      60,  0, -1,  7),
    ('Bookinfo', 'Quantity',  '库存数量',  70,  0, -1,  8),
    ('Bookinfo', 'Times',     '借阅次数',  70,  0, -1,  9),
    ('Bookinfo', 'InPrice',   '进价',      70,  0, -1, 10),
    ('Bookinfo', 'OutPrice',  '销价',      70,  0, -1, 11),
    ('Bookinfo', 'RentPrice', '租价',      70,  0, -1, 12),
    ('Bookinfo', 'Publisher', '发行公司', 140,  0, -1, 13),
    ('Bookinfo', 'Actor',     '主要演员', 140,  0, -1, 14),
    ('Bookinfo', 'Director',  '导演',      80,  0, -1, 15),
    ('Bookinfo', 'BookIsbn',  'ISBN号',   110,  0,  0, 16),
    ('Bookinfo', 'Remarks',   '简介',     200,  0,  0, 17);

-- 会员资料 FrmReaderData -------------------------------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('Readerinfo', 'Code',       '会员编号', 90, -1, -1,  1),
    ('Readerinfo', 'Name',       '会员姓名', 90,  0, -1,  2),
    ('Readerinfo', 'Sax',        '性别',     40,  0, -1,  3),
    ('Readerinfo', 'SortCode',   '会员级别', 80,  0, -1,  4),
    ('Readerinfo', 'Deposit',    '押金',     75,  0, -1,  5),
    ('Readerinfo', 'ThisQty',    '现借数量', 70,  0, -1,  6),
    ('Readerinfo', 'TotalQty',   '累计数量', 70,  0, -1,  7),
    ('Readerinfo', 'TelDay',     '电话(日)', 100, 0, -1,  8),
    ('Readerinfo', 'TelNight',   '电话(夜)', 100, 0, -1,  9),
    ('Readerinfo', 'HandTel',    '手机',    100,  0, -1, 10),
    ('Readerinfo', 'RegDate',    '登记日期', 80,  0, -1, 11),
    ('Readerinfo', 'BorrowDate', '最后借出', 80,  0, -1, 12),
    ('Readerinfo', 'Addr',       '地址',    180,  0, -1, 13),
    ('Readerinfo', 'Remarks',    '备注',    160,  0, -1, 14),
    ('Readerinfo', 'CardId',     '身份证号', 150, 0,  0, 15),
    ('Readerinfo', 'BornDate',   '出生年月', 70,  0,  0, 16),
    ('Readerinfo', 'E_mail',     'E_mail',  140,  0,  0, 17),
    ('Readerinfo', 'FirstDepo',  '新办押金', 75,  0,  0, 18);

-- 会员级别 FrmReaderTypeData ---------------------------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('ReaderType', 'Code',    '级别名称', 120, -1, -1, 1),
    ('ReaderType', 'CeQty',   '租数超过',  80,  0, -1, 2),
    ('ReaderType', 'Rebate',  '租价折扣',  80,  0, -1, 3),
    ('ReaderType', 'DayQty',  '租期天数',  80,  0, -1, 4),
    ('ReaderType', 'IsLimit', '限制天数',  70,  0, -1, 5);

-- 光碟报废 FrmBookRejectData (BName, RName: disc and member names looked up by code) ------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('BookReject', 'Code',       '光碟编号', 100, -1, -1, 1),
    ('BookReject', 'BName',      '光碟名称', 180,  0, -1, 2),
    ('BookReject', 'RejectDate', '报废日期',  80,  0, -1, 3),
    ('BookReject', 'Quantity',   '报废数量',  70,  0, -1, 4),
    ('BookReject', 'Price',      '成本价',    70,  0, -1, 5),
    ('BookReject', 'Finesum',    '赔偿金额',  75,  0, -1, 6),
    ('BookReject', 'RCode',      '会员编号',  90,  0, -1, 7),
    ('BookReject', 'RName',      '会员姓名',  90,  0, -1, 8),
    ('BookReject', 'Remarks',    '备注',     160,  0, -1, 9);

-- 缺碟登记 FrmBookShortData ----------------------------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('BookShort', 'Code',      '登记编号',  90, -1, -1,  1),
    ('BookShort', 'Name',      '光碟名称', 200,  0, -1,  2),
    ('BookShort', 'Sortcode',  '光碟大类',  80,  0, -1,  3),
    ('BookShort', 'SortCodes', '光碟小类',  80,  0, -1,  4),
    ('BookShort', 'RegDate',   '登记日期',  80,  0, -1,  5),
    ('BookShort', 'RegQty',    '登记数量',  70,  0, -1,  6),
    ('BookShort', 'BeBuy',     '已购数量',  70,  0, -1,  7),
    ('BookShort', 'BookPrice', '光碟价格',  75,  0, -1,  8),
    ('BookShort', 'Publisher', '出版社',   140,  0, -1,  9),
    ('BookShort', 'Actor',     '主要演员', 140,  0, -1, 10),
    ('BookShort', 'Director',  '导演',      80,  0, -1, 11),
    ('BookShort', 'BookIsbn',  'ISBN号',   110,  0, -1, 12),
    ('BookShort', 'Remarks',   '备注',     200,  0,  0, 13);

-- 光碟词库 FrmFirstData: one layout per vocabulary table, keyed by the table's name ---------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('Bookpub',      'Code', '出版社',   260, -1, -1, 1),
    ('Booksupplier', 'Code', '供应商',   260, -1, -1, 1),
    ('Bookposi',     'Code', '架位',     200, -1, -1, 1),
    ('Type',         'Code', '光碟大类', 200, -1, -1, 1),
    ('Types',        'Code', '光碟小类', 200, -1, -1, 1);

-- 租借单 FrmBillBorrow: header Borrowinfo, lines DetailBorrow (Name: disc name looked up by code) -

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('Borrowinfo', 'BillNo',      '单据编号', 100, -1, -1,  1),
    ('Borrowinfo', 'RCode',       '会员编号',  90,  0, -1,  2),
    ('Borrowinfo', 'BorrowDate',  '借出日期',  80,  0, -1,  3),
    ('Borrowinfo', 'ReturnDate',  '还碟日期',  80,  0, -1,  4),
    ('Borrowinfo', 'State',       '状态',      50,  0, -1,  5),
    ('Borrowinfo', 'TotalQty',    '数量',      50,  0, -1,  6),
    ('Borrowinfo', 'Deposit',     '押金',      75,  0, -1,  7),
    ('Borrowinfo', 'BackDepo',    '退还押金',  75,  0, -1,  8),
    ('Borrowinfo', 'BeRentSum',   '已收租金',  75,  0, -1,  9),
    ('Borrowinfo', 'Operator',    '操作员',    70,  0, -1, 10),
    ('Borrowinfo', 'Operationer', '经手人',    70,  0,  0, 11);

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('DetailBorrow', 'Code',      '光碟编号', 100,  0, -1, 1),
    ('DetailBorrow', 'Name',      '光碟名称', 200,  0, -1, 2),
    ('DetailBorrow', 'Quantity',  '数量',      50,  0, -1, 3),
    ('DetailBorrow', 'Price',     '押金单价',  70,  0, -1, 4),
    ('DetailBorrow', 'Sums',      '押金',      75,  0, -1, 5),
    ('DetailBorrow', 'RentPrice', '租价',      64,  0, -1, 6),
    ('DetailBorrow', 'Rentsum',   '租金',      70,  0, -1, 7),
    ('DetailBorrow', 'Remarks',   '备注',     150,  0, -1, 8),
    ('DetailBorrow', 'Billno',    '单据编号', 100, -1,  0, 9),
    ('DetailBorrow', 'IsBack',    '已还',      40,  0,  0, 10);

-- 销售单 FrmBillOut: header BookOut, lines DetailOut (Name: disc name looked up by code) ---------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('BookOut', 'BillNo',      '单据编号', 100, -1, -1, 1),
    ('BookOut', 'Dates',       '日期',      80,  0, -1, 2),
    ('BookOut', 'Rcode',       '会员编号',  90,  0, -1, 3),
    ('BookOut', 'Operator',    '操作员',    70,  0, -1, 4),
    ('BookOut', 'Operationer', '经手人',    70,  0,  0, 5);

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('DetailOut', 'Code',     '光碟编号', 100,  0, -1, 1),
    ('DetailOut', 'Name',     '光碟名称', 200,  0, -1, 2),
    ('DetailOut', 'Quantity', '数量',      50,  0, -1, 3),
    ('DetailOut', 'Price',    '单价',      70,  0, -1, 4),
    ('DetailOut', 'Sums',     '金额',      80,  0, -1, 5),
    ('DetailOut', 'ReMarks',  '备注',     150,  0, -1, 6),
    ('DetailOut', 'Billno',   '单据编号', 100, -1,  0, 7);

-- 进货单 FrmBillIn: header BookIn, lines DetailIn (Name: disc name looked up by code) ------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('BookIn', 'BillNo',      '单据编号', 100, -1, -1, 1),
    ('BookIn', 'Dates',       '日期',      80,  0, -1, 2),
    ('BookIn', 'Supplier',    '供应商',   140,  0, -1, 3),
    ('BookIn', 'Operator',    '操作员',    70,  0, -1, 4),
    ('BookIn', 'Operationer', '经手人',    70,  0,  0, 5);

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('DetailIn', 'Code',     '光碟编号', 100,  0, -1, 1),
    ('DetailIn', 'Name',     '光碟名称', 200,  0, -1, 2),
    ('DetailIn', 'Quantity', '数量',      50,  0, -1, 3),
    ('DetailIn', 'Price',    '进价',      70,  0, -1, 4),
    ('DetailIn', 'Sums',     '金额',      80,  0, -1, 5),
    ('DetailIn', 'ReMarks',  '备注',     150,  0, -1, 6),
    ('DetailIn', 'Billno',   '单据编号', 100, -1,  0, 7);

-- 借还查询 FrmQryBorrow: one row per rental bill ----------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryBorrow', 'BillNo',      '单据编号', 100, -1, -1,  1),
    ('FrmQryBorrow', 'RCode',       '会员编号',  90,  0, -1,  2),
    ('FrmQryBorrow', 'RName',       '会员姓名',  90,  0, -1,  3),
    ('FrmQryBorrow', 'BorrowDate',  '借出日期',  80,  0, -1,  4),
    ('FrmQryBorrow', 'ReturnDate',  '还碟日期',  80,  0, -1,  5),
    ('FrmQryBorrow', 'State',       '状态',      50,  0, -1,  6),
    ('FrmQryBorrow', 'TotalQty',    '数量',      50,  0, -1,  7),
    ('FrmQryBorrow', 'Deposit',     '押金',      75,  0, -1,  8),
    ('FrmQryBorrow', 'BackDepo',    '退还押金',  75,  0, -1,  9),
    ('FrmQryBorrow', 'BeRentsum',   '已收租金',  75,  0, -1, 10),
    ('FrmQryBorrow', 'RentSum',     '租金',      75,  0, -1, 11),
    ('FrmQryBorrow', 'Operationer', '操作员',    70,  0, -1, 12);

-- 借还明细 FrmQryBorrowDlt: the lines of one rental bill ------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryBorrowDlt', 'Billno',    '单据编号', 100, -1, -1, 1),
    ('FrmQryBorrowDlt', 'Code',      '光碟编号', 100,  0, -1, 2),
    ('FrmQryBorrowDlt', 'Name',      '光碟名称', 200,  0, -1, 3),
    ('FrmQryBorrowDlt', 'Quantity',  '数量',      50,  0, -1, 4),
    ('FrmQryBorrowDlt', 'RentPrice', '租价',      64,  0, -1, 5),
    ('FrmQryBorrowDlt', 'Rentsum',   '租金',      70,  0, -1, 6),
    ('FrmQryBorrowDlt', 'IsBack',    '已还',      40,  0, -1, 7),
    ('FrmQryBorrowDlt', 'Remarks',   '备注',     150,  0, -1, 8);

-- 每日借阅 FrmQryDayBorrow: rental lines of one day still out -------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryDayBorrow', 'BillNo',      '单据编号', 100, -1, -1,  1),
    ('FrmQryDayBorrow', 'RCode',       '会员编号',  90,  0, -1,  2),
    ('FrmQryDayBorrow', 'RName',       '会员姓名',  90,  0, -1,  3),
    ('FrmQryDayBorrow', 'Code',        '光碟编号', 100,  0, -1,  4),
    ('FrmQryDayBorrow', 'BName',       '光碟名称', 180,  0, -1,  5),
    ('FrmQryDayBorrow', 'Quantity',    '数量',      50,  0, -1,  6),
    ('FrmQryDayBorrow', 'RentSum',     '租金',      70,  0, -1,  7),
    ('FrmQryDayBorrow', 'BorrowDate',  '借出日期',  80,  0, -1,  8),
    ('FrmQryDayBorrow', 'ReturnDate',  '应还日期',  80,  0, -1,  9),
    ('FrmQryDayBorrow', 'State',       '状态',      50,  0, -1, 10),
    ('FrmQryDayBorrow', 'Deposit',     '押金',      75,  0, -1, 11),
    ('FrmQryDayBorrow', 'Operationer', '操作员',    70,  0, -1, 12),
    ('FrmQryDayBorrow', 'TotalQty',    '单据数量',  70,  0,  0, 13),
    ('FrmQryDayBorrow', 'BackDepo',    '退还押金',  75,  0,  0, 14),
    ('FrmQryDayBorrow', 'BeRentsum',   '已收租金',  75,  0,  0, 15);

-- 每日归还 FrmQryDayLent: rental lines of the bills returned on one day ---------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryDayLent', 'BillNo',      '单据编号', 100, -1, -1,  1),
    ('FrmQryDayLent', 'RCode',       '会员编号',  90,  0, -1,  2),
    ('FrmQryDayLent', 'RName',       '会员姓名',  90,  0, -1,  3),
    ('FrmQryDayLent', 'Code',        '光碟编号', 100,  0, -1,  4),
    ('FrmQryDayLent', 'BName',       '光碟名称', 180,  0, -1,  5),
    ('FrmQryDayLent', 'Quantity',    '数量',      50,  0, -1,  6),
    ('FrmQryDayLent', 'RentSum',     '租金',      70,  0, -1,  7),
    ('FrmQryDayLent', 'BorrowDate',  '借出日期',  80,  0, -1,  8),
    ('FrmQryDayLent', 'ReturnDate',  '归还日期',  80,  0, -1,  9),
    ('FrmQryDayLent', 'State',       '状态',      50,  0, -1, 10),
    ('FrmQryDayLent', 'Deposit',     '押金',      75,  0, -1, 11),
    ('FrmQryDayLent', 'BackDepo',    '退还押金',  75,  0, -1, 12),
    ('FrmQryDayLent', 'BeRentsum',   '已收租金',  75,  0, -1, 13),
    ('FrmQryDayLent', 'Operationer', '操作员',    70,  0, -1, 14),
    ('FrmQryDayLent', 'TotalQty',    '单据数量',  70,  0,  0, 15);

-- 进货查询 FrmQryIn: one row per stock-in bill -----------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryIn', 'BillNo',   '单据编号', 100, -1, -1, 1),
    ('FrmQryIn', 'Dates',    '日期',      80,  0, -1, 2),
    ('FrmQryIn', 'Supplier', '供应商',   160,  0, -1, 3),
    ('FrmQryIn', 'TotalQty', '数量',      60,  0, -1, 4),
    ('FrmQryIn', 'Sums',     '金额',      80,  0, -1, 5);

-- 进货明细 FrmQryInDlt: the lines of one stock-in bill --------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryInDlt', 'Billno',   '单据编号', 100, -1, -1, 1),
    ('FrmQryInDlt', 'Code',     '光碟编号', 100,  0, -1, 2),
    ('FrmQryInDlt', 'Name',     '光碟名称', 200,  0, -1, 3),
    ('FrmQryInDlt', 'Quantity', '数量',      50,  0, -1, 4),
    ('FrmQryInDlt', 'Price',    '进价',      70,  0, -1, 5),
    ('FrmQryInDlt', 'Sums',     '金额',      80,  0, -1, 6),
    ('FrmQryInDlt', 'ReMarks',  '备注',     150,  0, -1, 7);

-- 销售查询 FrmQryOut: one row per sales bill -------------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryOut', 'BillNo',   '单据编号', 100, -1, -1, 1),
    ('FrmQryOut', 'Dates',    '日期',      80,  0, -1, 2),
    ('FrmQryOut', 'Rcode',    '会员编号',  90,  0, -1, 3),
    ('FrmQryOut', 'RName',    '会员姓名',  90,  0, -1, 4),
    ('FrmQryOut', 'TotalQty', '数量',      60,  0, -1, 5),
    ('FrmQryOut', 'Sums',     '金额',      80,  0, -1, 6);

-- 销售明细 FrmQryOutDlt: the lines of one sales bill ----------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryOutDlt', 'Billno',   '单据编号', 100, -1, -1, 1),
    ('FrmQryOutDlt', 'Code',     '光碟编号', 100,  0, -1, 2),
    ('FrmQryOutDlt', 'Name',     '光碟名称', 200,  0, -1, 3),
    ('FrmQryOutDlt', 'Quantity', '数量',      50,  0, -1, 4),
    ('FrmQryOutDlt', 'Price',    '单价',      70,  0, -1, 5),
    ('FrmQryOutDlt', 'Sums',     '金额',      80,  0, -1, 6),
    ('FrmQryOutDlt', 'ReMarks',  '备注',     150,  0, -1, 7);

-- 每日进碟 FrmQryDayIn: stock-in lines of one day -------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryDayIn', 'BillNo',      '单据编号', 100, -1, -1,  1),
    ('FrmQryDayIn', 'Dates',       '日期',      80,  0, -1,  2),
    ('FrmQryDayIn', 'Supplier',    '供应商',   140,  0, -1,  3),
    ('FrmQryDayIn', 'Code',        '光碟编号', 100,  0, -1,  4),
    ('FrmQryDayIn', 'BName',       '光碟名称', 180,  0, -1,  5),
    ('FrmQryDayIn', 'Quantity',    '数量',      50,  0, -1,  6),
    ('FrmQryDayIn', 'Price',       '进价',      70,  0, -1,  7),
    ('FrmQryDayIn', 'Sums',        '金额',      80,  0, -1,  8),
    ('FrmQryDayIn', 'ReMarks',     '备注',     150,  0, -1,  9),
    ('FrmQryDayIn', 'Operationer', '操作员',    70,  0, -1, 10);

-- 每日销售 FrmQryDayOut: sales lines of one day ---------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryDayOut', 'BillNo',      '单据编号', 100, -1, -1,  1),
    ('FrmQryDayOut', 'Dates',       '日期',      80,  0, -1,  2),
    ('FrmQryDayOut', 'Rcode',       '会员编号',  90,  0, -1,  3),
    ('FrmQryDayOut', 'RName',       '会员姓名',  90,  0, -1,  4),
    ('FrmQryDayOut', 'Code',        '光碟编号', 100,  0, -1,  5),
    ('FrmQryDayOut', 'Bname',       '光碟名称', 180,  0, -1,  6),
    ('FrmQryDayOut', 'Quantity',    '数量',      50,  0, -1,  7),
    ('FrmQryDayOut', 'Price',       '单价',      70,  0, -1,  8),
    ('FrmQryDayOut', 'Sums',        '金额',      80,  0, -1,  9),
    ('FrmQryDayOut', 'ReMarks',     '备注',     150,  0, -1, 10),
    ('FrmQryDayOut', 'Operator',    '操作员',    70,  0, -1, 11),
    ('FrmQryDayOut', 'Operationer', '经手人',    70,  0,  0, 12);

-- 会员排行榜 FrmQryBorrowOrder (OrderId: rank computed by the window) -----------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryBorrowOrder', 'OrderId',  '名次',      50,  0, -1, 1),
    ('FrmQryBorrowOrder', 'Code',     '会员编号',  90, -1, -1, 2),
    ('FrmQryBorrowOrder', 'Name',     '会员姓名',  90,  0, -1, 3),
    ('FrmQryBorrowOrder', 'SortCode', '会员级别',  80,  0, -1, 4),
    ('FrmQryBorrowOrder', 'TotalQty', '期间租碟数', 80, 0, -1, 5),
    ('FrmQryBorrowOrder', 'ThisQty',  '现借数量',  70,  0, -1, 6),
    ('FrmQryBorrowOrder', 'Rqty',     '累计数量',  70,  0, -1, 7);

-- 租借排行榜 FrmQryBorrowOrder1 (OrderId: rank computed by the window) ----------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryBorrowOrder1', 'OrderId',  '名次',      50,  0, -1, 1),
    ('FrmQryBorrowOrder1', 'Code',     '光碟编号', 100, -1, -1, 2),
    ('FrmQryBorrowOrder1', 'Name',     '光碟名称', 200,  0, -1, 3),
    ('FrmQryBorrowOrder1', 'CodeSet',  '集号',      50,  0, -1, 4),
    ('FrmQryBorrowOrder1', 'SortCode', '光碟大类',  80,  0, -1, 5),
    ('FrmQryBorrowOrder1', 'Times',    '租借次数',  70,  0, -1, 6);

-- 收支明细查询 FrmQryStatDlt ---------------------------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryStatDlt', 'Dates',  '日期',      80,  0, -1, 1),
    ('FrmQryStatDlt', 'BillNo', '单据编号', 100, -1, -1, 2),
    ('FrmQryStatDlt', 'Rcode',  '会员编号',  90,  0, -1, 3),
    ('FrmQryStatDlt', 'Name',   '名称',     120,  0, -1, 4),
    ('FrmQryStatDlt', 'type',   '类别',      80,  0, -1, 5),
    ('FrmQryStatDlt', 'Getsum', '收入',      80,  0, -1, 6),
    ('FrmQryStatDlt', 'Paysum', '支出',      80,  0, -1, 7);

-- 收支汇总查询 FrmQryStatTotal -------------------------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmQryStatTotal', 'orderid', '序号',  50, -1, -1, 1),
    ('FrmQryStatTotal', 'type',    '类别', 120,  0, -1, 2),
    ('FrmQryStatTotal', 'Sums',    '金额', 100,  0, -1, 3);

-- 归还光碟 FrmReturnBill: the open rental bills (RName: member name) and the lines still out of the
-- current one (BName: disc name) ---------------------------------------------------------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmReturnBill', 'BillNo',     '出租单号', 100, -1, -1, 1),
    ('FrmReturnBill', 'RName',      '会员',      90,  0, -1, 2),
    ('FrmReturnBill', 'TotalQty',   '碟数',      50,  0, -1, 3),
    ('FrmReturnBill', 'Deposit',    '押金',      75,  0, -1, 4),
    ('FrmReturnBill', 'BorrowDate', '出租日',    80,  0, -1, 5);

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmReturnBillDlt', 'IsBack',   '归还否',  56,  0, -1, 1),
    ('FrmReturnBillDlt', 'Code',     '编号',   100, -1, -1, 2),
    ('FrmReturnBillDlt', 'BName',    '名称',   200,  0, -1, 3),
    ('FrmReturnBillDlt', 'Quantity', '数量',    50,  0, -1, 4),
    ('FrmReturnBillDlt', 'Rentsum',  '租金',    70,  0, -1, 5),
    ('FrmReturnBillDlt', 'Remarks',  '备注',   160,  0, -1, 6);

-- 逾期未还 FrmBookExceedList: one row per rental line still out past its due date -----------------

insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible, TableOrder) values
    ('FrmBookExceedList', 'RName',      '会员姓名',  80,  0, -1, 1),
    ('FrmBookExceedList', 'ReturnDate', '应还日期',  80,  0, -1, 2),
    ('FrmBookExceedList', 'BillNo',     '单据编号', 100, -1, -1, 3),
    ('FrmBookExceedList', 'BorrowDate', '借出日期',  80,  0, -1, 4),
    ('FrmBookExceedList', 'Deposit',    '押金',      70,  0, -1, 5),
    ('FrmBookExceedList', 'BName',      '光碟名称', 140,  0, -1, 6);
