-- The open rental bills of a member, for the deposit his rentals still tie up (checked at every
-- rental and shown by the rental window). Only open bills are in it, so the look-up visits a
-- member's few open bills, not every bill he ever had, and stays as fast as the history grows;
-- a bill leaves it when its last disc comes back.
-- Written so it can run again: a compaction runs it on a database made before it (with the quick
-- search's script).
create index if not exists IxBorrowinfoOpen on Borrowinfo (RCode) where State = '未还';
