/*
 * Provides the default RecordRules hooks and the generic save and delete that run them in one
 * transaction. A failed check throws through throwIfFailed, so InTransaction reports it as an
 * Error and nothing is written. On success the Dataset applies its pending changes to the rules'
 * table by its key fields, and the after-save hook runs inside the same transaction. Cursor
 * changes are committed only when the transaction succeeds.
 */
#include "Records.h"

namespace shop {

// By default every delete is allowed, every row passes validation, and the hooks do nothing.
RuleCheck RecordRules::CanDelete(Connection&, const Dataset&) {
    return {};
}

RuleCheck RecordRules::Validate(Connection&, const Dataset&, bool) {
    return {};
}

void RecordRules::BeforeDelete(Transaction&, const Dataset&) {}

void RecordRules::AfterSave(Transaction&, const Dataset&, bool) {}

namespace {

// A row not stored yet: being appended, or appended and posted by a save that then failed.
bool isAdding(const Dataset& row) {
    return row.rowState() == RowState::Inserted;
}

} // namespace

void SaveRecordIn(Transaction& tx, RecordRules& rules, Dataset& row) {
    const bool adding = isAdding(row);
    // Validation runs before applyUpdates, so a refusal writes nothing.
    throwIfFailed(rules.Validate(tx.connection(), row, adding));
    row.applyUpdates(tx, rules.Table(), rules.KeyFields());
    rules.AfterSave(tx, row, adding);
}

void DeleteRecordIn(Transaction& tx, RecordRules& rules, Dataset& rows) {
    // An empty cursor, or one past its last row, has nothing to delete and counts as success.
    if (rows.isEmpty() || rows.eof()) {
        return;
    }
    throwIfFailed(rules.CanDelete(tx.connection(), rows));
    rules.BeforeDelete(tx, rows);
    rows.remove();
    rows.applyUpdates(tx, rules.Table(), rules.KeyFields());
}

Result<void> SaveRecord(Connection& conn, RecordRules& rules, Dataset& row) {
    auto saved = InTransaction(conn, "存盘失败！", [&](Transaction& tx) { SaveRecordIn(tx, rules, row); });
    if (saved) {
        row.commitUpdates();
    }
    return saved;
}

Result<void> DeleteRecord(Connection& conn, RecordRules& rules, Dataset& rows) {
    // Kept before remove moves the cursor, so a failed delete can return to the same row.
    const int at = rows.recNo();
    auto deleted =
        InTransaction(conn, "删除出错！", [&](Transaction& tx) { DeleteRecordIn(tx, rules, rows); });
    if (deleted) {
        rows.commitUpdates();
    } else {
        // The row comes back where it was, and stays the current one.
        rows.cancelUpdates();
        rows.moveTo(at);
    }
    return deleted;
}

} // namespace shop
