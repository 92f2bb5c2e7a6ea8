-- Indexes for the lists that hold every row of a large table.
--
-- The disc picker reads the shown columns of every disc in code order. The catalogue's rows are
-- wide (people, publisher, ISBN, remarks), so this index holds just those columns, in that order:
-- the picker reads a third of the pages it would read from the table and sorts nothing.
create index IxBookinfoPick on Bookinfo (Code, Name, CodeSet, Quantity, SortCode, SortCodes);
