-- The quick search's index over the codes and names of discs and members.
-- Every three characters in a row of a code or a name are indexed, so a text of three characters or
-- more finds its candidate rows without reading the table; the search then tests each candidate
-- with the same `like` the plain search uses, so the index only has to find too many, never too
-- few. That is why it may fold the case of every letter (like folds ASCII only) and keep no
-- positions (detail none: half the size, and the search matches each trigram on its own).
-- The index holds no copy of the texts (content is the table itself) and follows every write
-- through the triggers below, inside the writing statement's own transaction.
-- Written so it can run again on a database that has all or part of it: it then adds what is
-- missing and rebuilds both indexes from their tables (after a compaction, whose rowids may change,
-- and for a database made before the index existed).

create virtual table if not exists BookSearch using fts5 (
    Code, Name, content = 'Bookinfo', tokenize = 'trigram', detail = 'none'
);
create trigger if not exists BookSearchAdd after insert on Bookinfo begin
    insert into BookSearch (rowid, Code, Name) values (new.rowid, new.Code, new.Name);
end;
create trigger if not exists BookSearchDrop after delete on Bookinfo begin
    insert into BookSearch (BookSearch, rowid, Code, Name) values ('delete', old.rowid, old.Code, old.Name);
end;
-- Only a change of the code or the name: the bills update stock and counters all day.
create trigger if not exists BookSearchChange after update of Code, Name on Bookinfo begin
    insert into BookSearch (BookSearch, rowid, Code, Name) values ('delete', old.rowid, old.Code, old.Name);
    insert into BookSearch (rowid, Code, Name) values (new.rowid, new.Code, new.Name);
end;

create virtual table if not exists ReaderSearch using fts5 (
    Code, Name, content = 'Readerinfo', tokenize = 'trigram', detail = 'none'
);
create trigger if not exists ReaderSearchAdd after insert on Readerinfo begin
    insert into ReaderSearch (rowid, Code, Name) values (new.rowid, new.Code, new.Name);
end;
create trigger if not exists ReaderSearchDrop after delete on Readerinfo begin
    insert into ReaderSearch (ReaderSearch, rowid, Code, Name) values ('delete', old.rowid, old.Code, old.Name);
end;
create trigger if not exists ReaderSearchChange after update of Code, Name on Readerinfo begin
    insert into ReaderSearch (ReaderSearch, rowid, Code, Name) values ('delete', old.rowid, old.Code, old.Name);
    insert into ReaderSearch (rowid, Code, Name) values (new.rowid, new.Code, new.Name);
end;

insert into BookSearch (BookSearch) values ('rebuild');
insert into ReaderSearch (ReaderSearch) values ('rebuild');
