#pragma once

#include "Dataset.h"
#include "UnitOfWork.h"

#include <string>
#include <vector>

namespace shop {

// A master-data table's own rules around saving and deleting one of its rows. The row is the
// current row (or the row being edited or appended) of a cursor over the table.
class RecordRules {
public:
    virtual ~RecordRules() = default;

    // The table the rows are written to, and the fields that find one stored row.
    virtual std::string Table() const = 0;
    virtual std::vector<std::string> KeyFields() const = 0;

    // Whether the current row may be deleted.
    virtual RuleCheck CanDelete(Connection& conn, const Dataset& rows);
    // Whether the row as typed may be saved: added (`adding`) or changed.
    virtual RuleCheck Validate(Connection& conn, const Dataset& row, bool adding);
    // Inside the delete transaction, just before the row goes.
    virtual void BeforeDelete(Transaction& tx, const Dataset& rows);
    // Inside the save transaction, once the row is written.
    virtual void AfterSave(Transaction& tx, const Dataset& row, bool adding);
};

// The bodies of the two actions, inside the caller's open transaction (so that they compose).
// After the caller's commit, `row.commitUpdates()` makes the cursor hold what was stored.
void SaveRecordIn(Transaction& tx, RecordRules& rules, Dataset& row);
void DeleteRecordIn(Transaction& tx, RecordRules& rules, Dataset& rows);

// Saves the row being added or changed in one transaction: Validate, the row's write, AfterSave.
// A refusal says its own message; any other failure writes nothing and says "存盘失败！". The
// cursor keeps what was typed when the save fails.
Result<void> SaveRecord(Connection& conn, RecordRules& rules, Dataset& row);
// Deletes the current row in one transaction: CanDelete, BeforeDelete, the delete. A refusal says
// its own message; any other failure deletes nothing, says "删除出错！" and the row stays listed.
// An empty cursor deletes nothing.
Result<void> DeleteRecord(Connection& conn, RecordRules& rules, Dataset& rows);

} // namespace shop
