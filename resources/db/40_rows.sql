-- Configuration rows delivered with every new database.

-- Bill number prefixes: rental, sales, stock-in.
insert into BillType (BillCode, BillType) values ('Borrowinfo', 'ZJ');
insert into BillType (BillCode, BillType) values ('BookOut', 'XS');
insert into BillType (BillCode, BillType) values ('BookIn', 'JH');

-- The first operator: no password, every module granted.
insert into SystemUser (UseCode, UseName, Duty, Passwords) values ('Admin', '管理员', '超级用户', '');
with recursive m(id) as (select 0 union all select id + 1 from m where id < 20)
insert into UserModule (Usecode, ModuleId, Ifcheck) select 'Admin', id, -1 from m;
