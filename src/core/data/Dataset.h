#pragma once

#include "Value.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace shop {

class Connection;
class Transaction;

// One cell of the current row, read as the type the caller needs.
class Field {
public:
    explicit Field(Value v) : m_value(std::move(v)) {}
    bool isNull() const { return valueIsNull(m_value); }
    std::string asText() const { return valueText(m_value); }
    int64_t asInt() const { return valueInt(m_value); }
    Money asMoney() const { return valueMoney(m_value); }
    std::optional<Date> asDate() const { return valueDate(m_value); }
    bool asBool() const { return valueBool(m_value); }
    const Value& value() const { return m_value; }

private:
    Value m_value;
};

enum class RowState : uint8_t { Unchanged, Modified, Inserted, Deleted };
enum class Match { Exact, Prefix, Contains };

// An editable client-side cursor over a query's rows: all rows are fetched into memory, read by
// field name, navigated, located, sorted and filtered there, edited row by row, and written back
// in one go inside the caller's transaction.
class Dataset {
public:
    enum class Mode { Browse, Edit, Insert };

    Dataset() = default;
    Dataset(Dataset&& o) noexcept;
    Dataset& operator=(Dataset&& o) noexcept;
    ~Dataset();

    void open(Connection& conn, std::string sql, std::vector<Param> params = {});
    void close();
    bool isOpen() const { return m_conn != nullptr; }
    // Runs the statement again; pending changes are dropped, sort and filter stay, and the
    // position stays on the same row number where there still is one.
    void requery();
    // Runs a further statement of the same columns (the next page of a long result) and adds its
    // rows after those fetched; sort, filter and position stay. Returns the number of rows added;
    // a failing statement throws DbError and adds nothing.
    int appendRows(const std::string& sql, const std::vector<Param>& params);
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
    int recNo() const { return m_pos; } // 0-based; == recordCount() at eof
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
    // A cell of any visible row, without moving the cursor (grids read through this). The row
    // being edited or appended shows its pending values.
    Field fieldAt(int recNo, int index) const;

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

    // Navigating, sorting, filtering and locating post a pending edit or append first.

    // Moves to the first visible row whose field matches; false (position unchanged) if none.
    bool locate(std::string_view field, std::string_view text, bool caseInsensitive = true,
                bool partial = false);
    // Stable client-side sort of the visible rows by one field.
    void sort(std::string_view field, bool ascending = true);
    // Builds the order of a later sort by the field on a worker thread, so that the sort itself
    // waits only for what is left of it. Rows changed meanwhile wait for the worker first and
    // then drop what it built. Nothing else changes: the view, sort and filter stay as they are.
    void prepareSort(std::string_view field, bool ascending = true);
    // Keeps only rows whose field matches the text (case-insensitive); an empty text clears it.
    void setFilter(std::string_view field, std::string_view text, Match how);
    void clearFilter() { setFilter({}, {}, Match::Exact); }

    bool hasPendingChanges() const;
    // Writes every pending delete, update and insert (in that order) to `table`, rows identified
    // by `keyFields` (their values as fetched), inside the caller's open transaction. Fields the
    // table does not have (joined columns) are left out. A changed or deleted row must match
    // exactly one row by a key that has a value. Throws DbError on the first failure; the
    // caller's transaction then rolls everything back and the pending changes stay pending.
    // Each inserted row is read back as stored unless `readBack` is No (rows nobody reads from this
    // dataset again, such as a new bill's lines: half the cost of each insert).
    enum class ReadBack { Yes, No };
    void applyUpdates(Transaction& tx, std::string_view table, const std::vector<std::string>& keyFields,
                      ReadBack readBack = ReadBack::Yes);
    // After the caller's commit: the pending changes become the fetched state, and inserted rows
    // take the values the table stored (generated keys, defaults) when they were read back.
    void commitUpdates();
    // Drops every pending change.
    void cancelUpdates();

private:
    // Fetched cells are kept compact: 8 bytes of payload and a tag byte, the two kept apart (9 bytes a
    // cell). The payload is an integer, a double's bits, a text of up to 8 bytes itself (codes, category
    // codes), or where a longer text lies in the dataset's own text chunks. The tag holds the type in its
    // low two bits and a text's length above them; a text of LongText bytes or more has its length
    // stored before it instead. Storage grows by chunks, each twice the last, and never moves what it
    // holds: opening a large result stays close to the cost of stepping through it, and a small one pays
    // for little. A fresh chunk is left as the allocator gives it (a cell is always written whole), so its
    // pages cost nothing until used.
    struct Cell {
        uint64_t bits = 0;
        uint8_t tag = 0;                           // 0 is the null cell
        unsigned type() const { return tag & 3u; } // 0 null, 1 integer, 2 real, 3 text
        size_t length() const { return tag >> 2; } // a text's, LongText when stored with the text
    };
    static constexpr unsigned Null = 0, Integer = 1, Real = 2, Text = 3;
    static constexpr size_t LongText = 63;
    class CellStore {
    public:
        CellStore() = default;
        CellStore(CellStore&& o) noexcept { *this = std::move(o); }
        CellStore& operator=(CellStore&& o) noexcept {
            m_chunks = std::move(o.m_chunks);
            m_size = std::exchange(o.m_size, 0);
            m_tail = std::exchange(o.m_tail, nullptr);
            m_tagTail = std::exchange(o.m_tagTail, nullptr);
            m_room = std::exchange(o.m_room, 0);
            o.m_chunks.clear();
            return *this;
        }
        static constexpr unsigned FirstBits = 8; // the first chunk holds 256 cells
        Cell operator[](size_t i) const {
            const Slot s = slot(i);
            return {*s.bits, *s.tag};
        }
        void set(size_t i, const Cell& c) {
            const Slot s = slot(i);
            *s.bits = c.bits;
            *s.tag = c.tag;
        }
        void push_back(const Cell& c) {
            if (m_room == 0) {
                grow();
            }
            *m_tail++ = c.bits;
            *m_tagTail++ = c.tag;
            --m_room;
            ++m_size;
        }
        size_t size() const { return m_size; }
        void clear();

    private:
        struct Slot {
            uint64_t* bits;
            uint8_t* tag;
        };
        // Chunk k holds 256 << k cells, their payloads and then their tags, and starts at cell
        // 256 * (2^k - 1).
        Slot slot(size_t i) const {
            const size_t j = i + (size_t(1) << FirstBits);
            const unsigned k = unsigned(std::bit_width(j)) - 1 - FirstBits;
            const size_t cells = size_t(1) << (k + FirstBits);
            uint64_t* chunk = m_chunks[k].get();
            return {chunk + (j - cells), reinterpret_cast<uint8_t*>(chunk + cells) + (j - cells)};
        }
        void grow();
        std::vector<std::unique_ptr<uint64_t[]>> m_chunks;
        size_t m_size = 0;
        uint64_t* m_tail = nullptr;
        uint8_t* m_tagTail = nullptr;
        size_t m_room = 0;
    };
    class TextStore {
    public:
        static constexpr size_t FirstChunk = size_t(1) << 12;
        static constexpr size_t ChunkSize = size_t(1) << 18; // chunks double up to this size
        // Where the text now lies; a counted text has its length stored before it.
        uint64_t append(const char* text, size_t length, bool counted);
        std::string_view view(uint64_t where, size_t length) const {
            return {m_chunks[where >> 32].get() + (where & 0xffffffffu), length};
        }
        std::string_view counted(uint64_t where) const {
            uint64_t length = 0;
            std::memcpy(&length, m_chunks[where >> 32].get() + (where & 0xffffffffu), sizeof length);
            return view(where + sizeof length, size_t(length));
        }
        void clear();

    private:
        std::vector<std::unique_ptr<char[]>> m_chunks;
        size_t m_capacity = 0; // of the last chunk
        size_t m_used = 0;     // of the last chunk
    };

    // Rows are numbered in 32 bits: the orders and the view are half the size, and a list that
    // held 4G rows would not fit in memory anyway.
    using RowIndex = uint32_t;
    static constexpr size_t InlineText = 8;

    // The visible rows in order. While they are simply the rows in fetch order (a list shown as it
    // was fetched, or sorted in that order, and nothing filtered or deleted) no list of them is kept:
    // the first row that breaks the run writes the list out.
    class RowView {
    public:
        size_t size() const { return m_listed ? m_rows.size() : m_count; }
        bool empty() const { return size() == 0; }
        RowIndex operator[](size_t i) const { return m_listed ? m_rows[i] : RowIndex(i); }
        void clear() {
            m_rows = {};
            m_count = 0;
            m_listed = false;
        }
        // `expected`: the rows that may yet follow, room kept should the list have to be written out.
        void push_back(size_t row, size_t expected = 0) {
            if (!m_listed) {
                if (row == m_count) {
                    ++m_count;
                    return;
                }
                writeOut(expected);
            }
            m_rows.push_back(RowIndex(row));
        }
        void erase(size_t at) {
            writeOut(0);
            m_rows.erase(m_rows.begin() + ptrdiff_t(at));
        }
        template <class Drop> void eraseIf(Drop drop) {
            if (!m_listed) {
                size_t kept = 0;
                while (kept < m_count && !drop(RowIndex(kept))) {
                    ++kept;
                }
                if (kept == m_count) {
                    return;
                }
                const size_t count = std::exchange(m_count, kept);
                writeOut(count - kept);
                for (size_t r = kept + 1; r < count; ++r) {
                    if (!drop(RowIndex(r))) {
                        m_rows.push_back(RowIndex(r));
                    }
                }
            } else {
                std::erase_if(m_rows, drop);
            }
            fit();
        }
        // Hands back the room of a list filtered down to a small part of it.
        void fit() {
            if (m_listed && m_rows.capacity() / 2 > m_rows.size()) {
                m_rows.shrink_to_fit();
            }
        }

    private:
        void writeOut(size_t expected) {
            if (m_listed) {
                return;
            }
            m_rows.reserve(m_count + std::max<size_t>(expected, 1));
            for (size_t r = 0; r < m_count; ++r) {
                m_rows.push_back(RowIndex(r));
            }
            m_listed = true;
        }
        std::vector<RowIndex> m_rows;
        size_t m_count = 0; // the rows while not listed
        bool m_listed = false;
    };

    size_t cellIndex(size_t row, int field) const { return row * m_names.size() + size_t(field); }
    // A text cell's bytes; an inline text lies in the cell itself, so `c` must outlive the view.
    std::string_view textOf(const Cell& c) const {
        const size_t length = c.length();
        if (length <= InlineText) {
            return {reinterpret_cast<const char*>(&c.bits), length};
        }
        return length < LongText ? m_text.view(c.bits, length) : m_text.counted(c.bits);
    }
    static Cell textCell(const char* text, size_t length, TextStore& texts);
    std::vector<Cell> rowCells(size_t row) const;
    Value toValue(const Cell& c) const;
    std::string cellText(const Cell& c) const;
    Cell store(const Value& v);
    int compareCells(const Cell& a, const Cell& b) const;
    std::vector<Value> rowValues(size_t row) const;
    int requireField(std::string_view name) const;
    size_t rowCount() const { return m_states.size(); }
    void fetch();
    // One cell of a statement's current row; a text goes to `texts`.
    static Cell readCell(sqlite3_stmt* st, int column, TextStore& texts);
    void rebuildView();
    // The rows in the current sort's order; null when that is the fetch order.
    const std::vector<RowIndex>* sortedOrder();
    // Every row in the order of a sort by the field (fetch order among equals), built from the
    // cells as they are; only reads them, so a worker thread may run it while nothing changes them.
    std::vector<RowIndex> buildOrder(int field, bool ascending, bool& fetchOrder) const;
    // Waits for the orders being built on worker threads and keeps them. Everything that changes
    // the cells or their texts calls this first.
    void settleOrders();
    // The data changed: sorted orders must be built again, and the view no longer follows them.
    void rowsChanged() {
        settleOrders();
        m_orders.clear();
        m_viewClean = false;
    }
    bool passesFilter(size_t row) const;
    // Whether each row (by fetch position) is shown under the filter.
    std::vector<bool> passingRows() const;
    void ensureCurrent() const;
    void postPending();

    Connection* m_conn = nullptr;
    std::string m_sql;
    std::vector<Param> m_params;

    std::vector<std::string> m_names;
    std::vector<std::string> m_foldedNames;
    CellStore m_cells; // row-major, fieldCount() cells a row
    TextStore m_text;  // the texts of m_cells, appended to, never rewritten
    std::vector<RowState> m_states;
    std::unordered_map<size_t, std::vector<Cell>> m_originals; // fetched cells of modified rows
    // What inserts stored, taken over by commitUpdates: (row, (field, value)).
    std::vector<std::pair<size_t, std::vector<std::pair<int, Value>>>> m_returned;

    RowView m_view;
    // Every row in a sort's order (fetch order among equals), built once per sort and data, so
    // that filtering is one pass over it rather than a sort, and switching back to an order
    // already built costs no sort.
    struct SortOrder {
        int field;
        bool ascending;
        bool fetchOrder; // the rows were fetched in this order: no list of them is kept
        std::vector<RowIndex> rows;
    };
    std::vector<SortOrder> m_orders;
    struct Building {
        int field;
        bool ascending;
        std::future<SortOrder> order;
    };
    std::vector<Building> m_building; // orders being built on worker threads (prepareSort)
    // m_view is exactly the filter's pass over the order (so a narrower filter may pass over it).
    bool m_viewClean = false;
    int m_pos = 0;

    Mode m_mode = Mode::Browse;
    size_t m_editRow = 0;        // the row being edited
    std::vector<Value> m_buffer; // the row being edited or appended

    int m_sortField = -1;
    bool m_sortAscending = true;
    int m_filterField = -1;
    std::string m_filterText; // folded
    Match m_filterMatch = Match::Exact;
};

// One row inserted into `table` (a name from the code or the schema, never typed text): the
// columns given a value, the others keeping their defaults.
void InsertRow(Connection& conn, std::string_view table,
               const std::vector<std::pair<std::string, Param>>& values);

// ASCII case folding, as the engine's nocase collation does; other characters stay as they are.
std::string foldCase(std::string_view s);

} // namespace shop
