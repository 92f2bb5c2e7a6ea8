#pragma once

#include "Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shop {

class Connection;
class Transaction;

// Read access to one cell of the current row.
class Field {
public:
    explicit Field(const Value& v) : m_value(&v) {}
    bool isNull() const { return valueIsNull(*m_value); }
    std::string asText() const { return valueText(*m_value); }
    int64_t asInt() const { return valueInt(*m_value); }
    double asFloat() const { return valueFloat(*m_value); }
    Money asMoney() const { return valueMoney(*m_value); }
    std::optional<Date> asDate() const { return valueDate(*m_value); }
    bool asBool() const { return valueBool(*m_value); }
    const Value& value() const { return *m_value; }

private:
    const Value* m_value;
};

enum class RowState { Unchanged, Modified, Inserted, Deleted };
enum class Match { Exact, Prefix, Contains };

// An editable client-side cursor over a query's rows: all rows are fetched into memory, read by
// field name, navigated, located, sorted and filtered there, edited row by row, and written back
// in one go inside the caller's transaction.
class Dataset {
public:
    enum class Mode { Browse, Edit, Insert };

    Dataset() = default;
    Dataset(Dataset&&) = default;
    Dataset& operator=(Dataset&&) = default;

    void open(Connection& conn, std::string sql, std::vector<Param> params = {});
    void close();
    bool isOpen() const { return m_conn != nullptr; }
    // Runs the statement again; pending changes are dropped, sort and filter stay, and the
    // position stays on the same row number where there still is one.
    void requery();
    const std::string& sql() const { return m_sql; }

    // Navigation over the visible rows (not deleted, passing the filter, in sort order).
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_pos >= int(m_view.size()); }
    bool bof() const { return m_pos <= 0; }
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty() && m_mode != Mode::Insert; }
    int recNo() const { return m_pos; }   // 0-based; == recordCount() at eof
    void moveTo(int recNo);

    int fieldCount() const { return int(m_names.size()); }
    const std::string& fieldName(int i) const { return m_names[size_t(i)]; }
    // Case-insensitive; -1 when there is no such field.
    int fieldIndex(std::string_view name) const;
    bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }
    // The current row's (or the edit buffer's) cell. Throws DbError for an unknown field or when
    // there is no current row.
    Field field(std::string_view name) const;
    Field field(int index) const;

    // Writing a field outside edit or insert starts an edit of the current row.
    void setField(std::string_view name, const Param& value);
    void edit();
    void append();
    void post();
    void cancel();
    // Deletes the current row; the row after it (or the new last row) becomes current.
    void remove();
    Mode mode() const { return m_mode; }
    RowState rowState() const;

    // Moves to the first visible row whose field matches; false (position unchanged) if none.
    bool locate(std::string_view field, std::string_view text, bool caseInsensitive = true, bool partial = false);
    // Stable client-side sort of the visible rows by one field.
    void sort(std::string_view field, bool ascending = true);
    // Keeps only rows whose field matches the text (case-insensitive); an empty text clears it.
    void setFilter(std::string_view field, std::string_view text, Match how);
    void clearFilter() { setFilter({}, {}, Match::Exact); }

    bool hasPendingChanges() const;
    // Writes every pending insert, update and delete to `table`, rows identified by `keyFields`
    // (their values as fetched), inside the caller's open transaction. Fields the table does not
    // have (joined columns) are left out. Throws DbError on the first failure; the caller's
    // transaction then rolls everything back and the pending changes stay pending.
    void applyUpdates(Transaction& tx, std::string_view table, const std::vector<std::string>& keyFields);
    // After the caller's commit: the pending changes become the fetched state.
    void commitUpdates();
    // Drops every pending change.
    void cancelUpdates();

private:
    size_t cellIndex(size_t row, int field) const { return row * m_names.size() + size_t(field); }
    int requireField(std::string_view name) const;
    size_t rowCount() const { return m_states.size(); }
    void fetch();
    void rebuildView();
    bool passesFilter(size_t row) const;
    void ensureCurrent() const;

    Connection* m_conn = nullptr;
    std::string m_sql;
    std::vector<Param> m_params;

    std::vector<std::string> m_names;
    std::vector<std::string> m_foldedNames;
    std::vector<Value> m_cells; // row-major, fieldCount() cells a row
    std::vector<RowState> m_states;
    std::unordered_map<size_t, std::vector<Value>> m_originals; // fetched values of modified rows

    std::vector<size_t> m_view; // visible rows in order
    int m_pos = 0;

    Mode m_mode = Mode::Browse;
    std::vector<Value> m_buffer; // the row being edited or appended

    int m_sortField = -1;
    bool m_sortAscending = true;
    int m_filterField = -1;
    std::string m_filterText; // folded
    Match m_filterMatch = Match::Exact;
};

// ASCII case folding, as the engine's nocase collation does; other characters stay as they are.
std::string foldCase(std::string_view s);

} // namespace shop
