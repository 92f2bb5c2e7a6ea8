#include "Dataset.h"

#include "Connection.h"
#include "Error.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace shop {

std::string foldCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return out;
}

namespace {

// From this many cells on, a fetch hands the engine's cached pages back once it has read them.
constexpr size_t ReleaseCacheFrom = size_t(1) << 20;

char foldChar(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Whether `text` from `at` on reads as the folded `pattern`, letters compared without case.
bool foldedAt(std::string_view text, size_t at, std::string_view pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (foldChar(text[at + i]) != pattern[i]) {
            return false;
        }
    }
    return true;
}

// The match of a text against a folded pattern, letters without case; nothing is copied, as a
// filter runs it over every row of a large list on each key.
bool matchesFolded(std::string_view text, std::string_view pattern, Match how) {
    switch (how) {
    case Match::Exact:
        return text.size() == pattern.size() && foldedAt(text, 0, pattern);
    case Match::Prefix:
        return text.size() >= pattern.size() && foldedAt(text, 0, pattern);
    case Match::Contains:
        if (pattern.empty()) {
            return true;
        }
        for (size_t at = 0; at + pattern.size() <= text.size(); ++at) {
            if (foldChar(text[at]) == pattern[0] && foldedAt(text, at, pattern)) {
                return true;
            }
        }
        return false;
    }
    return false;
}

bool matches(std::string_view text, std::string_view pattern, Match how) {
    switch (how) {
    case Match::Exact:
        return text == pattern;
    case Match::Prefix:
        return text.starts_with(pattern);
    case Match::Contains:
        return text.find(pattern) != std::string_view::npos;
    }
    return false;
}

void requireOpenTransaction(const Transaction& tx, const Connection* conn) {
    if (!tx.active() || &tx.connection() != conn) {
        throw DbError("存盘失败！", "applyUpdates needs an open transaction on the dataset's connection", 0);
    }
}

// Where applyUpdates writes: the table, the fields it really has under its own column names, and
// the key that picks one row.
struct WriteTarget {
    std::string quotedTable;
    std::vector<int> writable;
    std::vector<std::string> writableNames;
    std::vector<int> keys;
    std::vector<std::string> keyNames; // the dataset's names, for messages
    std::string where;
};

template <class RequireField>
WriteTarget writeTarget(Connection& conn, std::string_view table, const std::vector<std::string>& names,
                        const std::vector<std::string>& foldedNames,
                        const std::vector<std::string>& keyFields, RequireField requireField) {
    const std::vector<std::string> tableColumns = conn.columnsOf(table);
    if (tableColumns.empty()) {
        throw DbError("存盘失败！", "no table " + std::string(table), 0);
    }
    WriteTarget target;
    // Only fields the table really has are written; the table and column names come from the
    // schema itself, never from typed text.
    for (size_t f = 0; f < foldedNames.size(); ++f) {
        for (const std::string& c : tableColumns) {
            if (foldCase(c) == foldedNames[f]) {
                target.writable.push_back(int(f));
                target.writableNames.push_back(c);
                break;
            }
        }
    }
    for (const std::string& k : keyFields) {
        target.keys.push_back(requireField(k));
        target.keyNames.push_back(names[size_t(target.keys.back())]);
    }
    if (target.keys.empty()) {
        throw DbError("存盘失败！", "applyUpdates needs a key", 0);
    }
    target.quotedTable = "\"" + std::string(table) + "\"";
    for (size_t i = 0; i < keyFields.size(); ++i) {
        target.where += (i ? " and \"" : " where \"") + keyFields[i] + "\" = ?";
    }
    return target;
}

std::vector<Param> keyValues(const WriteTarget& target, const std::vector<Value>& base) {
    std::vector<Param> ps;
    for (size_t i = 0; i < target.keys.size(); ++i) {
        const Value& v = base[size_t(target.keys[i])];
        if (valueIsNull(v)) {
            // A row without its key cannot be told from others; writing it could hit them all.
            throw DbError("存盘失败！", "a row to change has no value in its key " + target.keyNames[i], 0);
        }
        ps.emplace_back(v);
    }
    return ps;
}

// Exactly one row must answer to a key; none means someone else changed or removed it.
void runOnOneRow(Connection& conn, const std::string& sql, const std::vector<Param>& ps) {
    if (conn.exec(sql, ps) != 1) {
        throw DbError("数据已被修改或删除，请重新查询后再保存！", "no single row matched in: " + sql, 0);
    }
}

void deleteRow(Connection& conn, const WriteTarget& target, const std::vector<Value>& base) {
    runOnOneRow(conn, "delete from " + target.quotedTable + target.where, keyValues(target, base));
}

// Writes only the fields that differ from the fetched row; nothing when none does.
void updateRow(Connection& conn, const WriteTarget& target, const std::vector<Value>& base,
               const std::vector<Value>& current) {
    std::string sets;
    std::vector<Param> ps;
    for (size_t i = 0; i < target.writable.size(); ++i) {
        const size_t f = size_t(target.writable[i]);
        if (current[f] != base[f]) {
            sets += (sets.empty() ? "\"" : ", \"") + target.writableNames[i] + "\" = ?";
            ps.emplace_back(current[f]);
        }
    }
    if (sets.empty()) {
        return;
    }
    for (Param& p : keyValues(target, base)) {
        ps.push_back(std::move(p));
    }
    runOnOneRow(conn, "update " + target.quotedTable + " set " + sets + target.where, ps);
}

// The insert of one row: the columns with a value (null leaves the column's default in place).
struct InsertStatement {
    std::string sql;
    std::vector<Param> params;
};
template <class ValueAt>
InsertStatement insertStatement(const std::string& quotedTable, const std::vector<std::string>& columns,
                                ValueAt valueAt) {
    std::string cols;
    std::string marks;
    InsertStatement out;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Value& v = valueAt(i);
        if (valueIsNull(v)) {
            continue;
        }
        cols += (cols.empty() ? "\"" : ", \"") + columns[i] + "\"";
        marks += marks.empty() ? "?" : ", ?";
        out.params.emplace_back(v);
    }
    out.sql = cols.empty() ? "insert into " + quotedTable + " default values"
                           : "insert into " + quotedTable + " (" + cols + ") values (" + marks + ")";
    return out;
}

// Inserts one row and, when asked, gives back what the table stored, by the dataset's field numbers.
std::optional<std::vector<std::pair<int, Value>>> insertRow(Connection& conn, const WriteTarget& target,
                                                            const std::vector<Value>& current,
                                                            const Dataset& ds, Dataset::ReadBack readBack) {
    InsertStatement insert =
        insertStatement(target.quotedTable, target.writableNames,
                        [&](size_t i) -> const Value& { return current[size_t(target.writable[i])]; });
    if (readBack == Dataset::ReadBack::No) {
        conn.exec(insert.sql, insert.params);
        return std::nullopt;
    }
    // The stored row comes back, so the dataset learns its generated key and defaults.
    Statement st = conn.prepare(insert.sql + " returning rowid, *");
    st.bindAll(insert.params);
    std::optional<std::vector<std::pair<int, Value>>> stored;
    if (st.step()) {
        stored.emplace();
        for (int c = 0; c < st.columnCount(); ++c) {
            const int f = ds.fieldIndex(st.columnName(c));
            if (f >= 0) {
                stored->emplace_back(f, st.column(c));
            }
        }
    }
    while (st.step()) {
    }
    return stored;
}

} // namespace

void Dataset::postPending() {
    if (m_mode != Mode::Browse) {
        post();
    }
}

Dataset::Dataset(Dataset&& o) noexcept {
    *this = std::move(o);
}

Dataset::~Dataset() {
    settleOrders();
}

Dataset& Dataset::operator=(Dataset&& o) noexcept {
    if (this != &o) {
        // A worker reads the cells through the dataset it was started for.
        settleOrders();
        o.settleOrders();
        m_conn = std::exchange(o.m_conn, nullptr);
        m_sql = std::move(o.m_sql);
        m_params = std::move(o.m_params);
        m_names = std::move(o.m_names);
        m_foldedNames = std::move(o.m_foldedNames);
        m_cells = std::move(o.m_cells);
        m_text = std::move(o.m_text);
        m_states = std::move(o.m_states);
        m_originals = std::move(o.m_originals);
        m_returned = std::move(o.m_returned);
        m_view = std::move(o.m_view);
        m_orders = std::move(o.m_orders);
        m_viewClean = std::exchange(o.m_viewClean, false);
        m_pos = std::exchange(o.m_pos, 0);
        m_mode = std::exchange(o.m_mode, Mode::Browse);
        m_editRow = o.m_editRow;
        m_buffer = std::move(o.m_buffer);
        m_sortField = std::exchange(o.m_sortField, -1);
        m_sortAscending = o.m_sortAscending;
        m_filterField = std::exchange(o.m_filterField, -1);
        m_filterText = std::move(o.m_filterText);
        m_filterMatch = o.m_filterMatch;
        o.close();
    }
    return *this;
}

void Dataset::open(Connection& conn, std::string sql, std::vector<Param> params) {
    close();
    m_conn = &conn;
    m_sql = std::move(sql);
    m_params = std::move(params);
    fetch();
}

void Dataset::close() {
    settleOrders();
    m_conn = nullptr;
    m_returned.clear();
    m_names.clear();
    m_foldedNames.clear();
    m_cells.clear();
    m_text.clear();
    m_states.clear();
    m_originals.clear();
    m_view.clear();
    m_orders.clear();
    m_viewClean = false;
    m_buffer.clear();
    m_pos = 0;
    m_mode = Mode::Browse;
    m_sortField = -1;
    m_filterField = -1;
    m_filterText.clear();
}

void Dataset::fetch() {
    settleOrders();
    Statement st = m_conn->prepare(m_sql);
    st.bindAll(m_params);
    const int n = st.columnCount();
    std::vector<std::string> names;
    std::vector<std::string> foldedNames;
    for (int i = 0; i < n; ++i) {
        names.push_back(st.columnName(i));
        foldedNames.push_back(foldCase(names.back()));
    }
    // Fetched aside and taken over only when complete: a failing statement leaves the rows as
    // they were.
    CellStore cells;
    TextStore texts;
    std::vector<RowState> states;
    sqlite3_stmt* h = st.handle();
    while (st.step()) {
        for (int i = 0; i < n; ++i) {
            cells.push_back(readCell(h, i, texts));
        }
        states.push_back(RowState::Unchanged);
    }
    if (states.size() > UINT32_MAX) {
        throw DbError("查询失败", "more rows than a list can hold in: " + m_sql, 0);
    }
    if (cells.size() >= ReleaseCacheFrom) {
        // A list this large has filled the connection's page cache with pages it read once; its
        // rows are held here now, so the pages go back rather than sit beside them.
        st.reset();
        sqlite3_db_release_memory(m_conn->handle());
#ifdef __GLIBC__
        // Freed, the pages would stay with the process as free heap; this hands them to the system.
        malloc_trim(0);
#endif
    }
    m_names = std::move(names);
    m_foldedNames = std::move(foldedNames);
    m_cells = std::move(cells);
    m_text = std::move(texts);
    m_states = std::move(states);
    m_originals.clear();
    m_returned.clear();
    m_mode = Mode::Browse;
    m_buffer.clear();
    rowsChanged();
    rebuildView();
    m_pos = 0;
}

Dataset::Cell Dataset::readCell(sqlite3_stmt* h, int i, TextStore& texts) {
    Cell c{};
    switch (sqlite3_column_type(h, i)) {
    case SQLITE_INTEGER:
        c = {uint64_t(sqlite3_column_int64(h, i)), Integer};
        break;
    case SQLITE_FLOAT:
        c = {std::bit_cast<uint64_t>(sqlite3_column_double(h, i)), Real};
        break;
    case SQLITE_NULL:
        break;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(h, i));
        c = textCell(text ? text : "", size_t(sqlite3_column_bytes(h, i)), texts);
        break;
    }
    }
    return c;
}

Dataset::Cell Dataset::textCell(const char* text, size_t length, TextStore& texts) {
    Cell c{};
    if (length <= InlineText) {
        std::memcpy(&c.bits, text, length);
    } else {
        c.bits = texts.append(text, length, length >= LongText);
    }
    c.tag = uint8_t(std::min(length, LongText) << 2 | Text);
    return c;
}

int Dataset::appendRows(const std::string& sql, const std::vector<Param>& params) {
    if (!m_conn) {
        throw DbError("数据集未打开", "appendRows on a closed dataset", 0);
    }
    postPending();
    settleOrders();
    Statement st = m_conn->prepare(sql);
    st.bindAll(params);
    const int n = st.columnCount();
    if (n != fieldCount()) {
        throw DbError("查询失败", "appendRows: the statement's columns differ from the dataset's: " + sql, 0);
    }
    // Read aside first: a statement failing half-way adds nothing (its texts are merely unused).
    std::vector<Cell> cells;
    sqlite3_stmt* h = st.handle();
    while (st.step()) {
        for (int i = 0; i < n; ++i) {
            cells.push_back(readCell(h, i, m_text));
        }
    }
    for (const Cell& c : cells) {
        m_cells.push_back(c);
    }
    const size_t added = cells.size() / size_t(std::max(n, 1));
    m_states.insert(m_states.end(), added, RowState::Unchanged);
    const int pos = m_pos;
    const bool clean = m_viewClean;
    rowsChanged();
    if (m_sortField < 0 && clean) {
        // In fetch order the new rows simply follow: no pass over the rows already held.
        for (size_t r = rowCount() - added; r < rowCount(); ++r) {
            if (passesFilter(r)) {
                m_view.push_back(r);
            }
        }
        m_viewClean = true;
    } else {
        rebuildView();
    }
    m_pos = std::min(pos, int(m_view.size()));
    return int(added);
}

void Dataset::requery() {
    if (!m_conn) {
        return;
    }
    const int pos = m_pos;
    fetch();
    moveTo(pos);
}

Value Dataset::toValue(const Cell& c) const {
    switch (c.type()) {
    case Integer:
        return Value(int64_t(c.bits));
    case Real:
        return Value(std::bit_cast<double>(c.bits));
    case Text:
        return Value(std::string(textOf(c)));
    default:
        return Value();
    }
}

std::string Dataset::cellText(const Cell& c) const {
    return c.type() == Text ? std::string(textOf(c)) : valueText(toValue(c));
}

Dataset::Cell Dataset::store(const Value& v) {
    Cell c{};
    switch (v.index()) {
    case 1:
        c = {uint64_t(std::get<int64_t>(v)), Integer};
        break;
    case 2:
        c = {std::bit_cast<uint64_t>(std::get<double>(v)), Real};
        break;
    case 3: {
        const std::string& s = std::get<std::string>(v);
        c = textCell(s.data(), s.size(), m_text);
        break;
    }
    default:
        break;
    }
    return c;
}

int Dataset::compareCells(const Cell& a, const Cell& b) const {
    if (a.type() == Text && b.type() == Text) {
        // Letters compare without case, as the keys and look-ups do.
        const std::string_view x = textOf(a);
        const std::string_view y = textOf(b);
        const size_t n = std::min(x.size(), y.size());
        for (size_t i = 0; i < n; ++i) {
            char cx = x[i];
            char cy = y[i];
            cx = (cx >= 'A' && cx <= 'Z') ? char(cx - 'A' + 'a') : cx;
            cy = (cy >= 'A' && cy <= 'Z') ? char(cy - 'A' + 'a') : cy;
            if (cx != cy) {
                return static_cast<unsigned char>(cx) < static_cast<unsigned char>(cy) ? -1 : 1;
            }
        }
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    return compareValues(toValue(a), toValue(b));
}

std::vector<Dataset::Cell> Dataset::rowCells(size_t row) const {
    std::vector<Cell> out;
    out.reserve(m_names.size());
    for (size_t f = 0; f < m_names.size(); ++f) {
        out.push_back(m_cells[cellIndex(row, int(f))]);
    }
    return out;
}

std::vector<Value> Dataset::rowValues(size_t row) const {
    std::vector<Value> out;
    out.reserve(m_names.size());
    for (size_t f = 0; f < m_names.size(); ++f) {
        out.push_back(toValue(m_cells[cellIndex(row, int(f))]));
    }
    return out;
}

void Dataset::CellStore::grow() {
    const size_t size = size_t(1) << (m_chunks.size() + FirstBits);
    // The payloads, then a byte of tag for each (a whole number of payloads, as size is a multiple of 8).
    m_chunks.push_back(std::make_unique_for_overwrite<uint64_t[]>(size + size / sizeof(uint64_t)));
    m_tail = m_chunks.back().get();
    m_tagTail = reinterpret_cast<uint8_t*>(m_tail + size);
    m_room = size;
}

void Dataset::CellStore::clear() {
    m_chunks.clear();
    m_size = 0;
    m_tail = nullptr;
    m_tagTail = nullptr;
    m_room = 0;
}

uint64_t Dataset::TextStore::append(const char* text, size_t length, bool counted) {
    const uint64_t count = length;
    const size_t bytes = length + (counted ? sizeof count : 0);
    if (m_chunks.empty() || bytes > m_capacity - m_used) {
        // A text longer than a chunk gets a chunk of its own size.
        const size_t size =
            std::max(bytes, m_chunks.empty() ? FirstChunk : std::min(m_capacity * 2, ChunkSize));
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_capacity = size;
        m_used = 0;
    }
    const uint64_t where = (uint64_t(m_chunks.size() - 1) << 32) | m_used;
    char* at = m_chunks.back().get() + m_used;
    if (counted) {
        std::memcpy(at, &count, sizeof count);
        at += sizeof count;
    }
    std::memcpy(at, text, length);
    m_used += bytes;
    return where;
}

void Dataset::TextStore::clear() {
    m_chunks.clear();
    m_capacity = 0;
    m_used = 0;
}

bool Dataset::passesFilter(size_t row) const {
    if (m_filterField < 0 || m_filterText.empty()) {
        return true;
    }
    const Cell c = m_cells[cellIndex(row, m_filterField)];
    if (c.type() == Text) {
        return matchesFolded(textOf(c), m_filterText, m_filterMatch);
    }
    return matchesFolded(cellText(c), m_filterText, m_filterMatch);
}

namespace {

// The first 16 bytes of a text, letters folded, as two big-endian numbers: comparing them compares
// those bytes as the cell comparison does.
struct TextKey {
    uint64_t hi = 0;
    uint64_t lo = 0;
    uint32_t length = 0;
    uint32_t row = 0;
};

// From this many rows on, texts are spread over buckets before they are sorted.
constexpr size_t BucketedSortFrom = size_t(1) << 16;

TextKey textKey(std::string_view text, size_t row) {
    unsigned char bytes[16] = {};
    for (size_t i = 0; i < std::min<size_t>(16, text.size()); ++i) {
        bytes[i] = static_cast<unsigned char>(foldChar(text[i]));
    }
    TextKey k;
    for (int i = 0; i < 8; ++i) {
        k.hi = k.hi << 8 | bytes[i];
        k.lo = k.lo << 8 | bytes[8 + i];
    }
    k.length = uint32_t(std::min<size_t>(text.size(), UINT32_MAX));
    k.row = uint32_t(row);
    return k;
}

} // namespace

const std::vector<Dataset::RowIndex>* Dataset::sortedOrder() {
    settleOrders();
    for (const SortOrder& o : m_orders) {
        if (o.field == m_sortField && o.ascending == m_sortAscending) {
            return o.fetchOrder ? nullptr : &o.rows;
        }
    }
    bool fetchOrder = false;
    std::vector<RowIndex> rows = buildOrder(m_sortField, m_sortAscending, fetchOrder);
    m_orders.push_back({m_sortField, m_sortAscending, fetchOrder, std::move(rows)});
    return fetchOrder ? nullptr : &m_orders.back().rows;
}

void Dataset::prepareSort(std::string_view fieldName, bool ascending) {
    const int f = requireField(fieldName);
    auto same = [&](const auto& o) { return o.field == f && o.ascending == ascending; };
    if (std::ranges::any_of(m_orders, same) || std::ranges::any_of(m_building, same)) {
        return;
    }
    m_building.push_back({f, ascending, std::async(std::launch::async, [this, f, ascending] {
                              bool fetchOrder = false;
                              std::vector<RowIndex> rows = buildOrder(f, ascending, fetchOrder);
                              return SortOrder{f, ascending, fetchOrder, std::move(rows)};
                          })});
}

void Dataset::settleOrders() {
    for (Building& b : m_building) {
        try {
            m_orders.push_back(b.order.get());
        } catch (...) {
            // Out of memory on the worker: a sort builds the order itself (and reports it there).
        }
    }
    m_building.clear();
}

std::vector<Dataset::RowIndex> Dataset::buildOrder(int f, bool asc, bool& fetchOrder) const {
    const size_t n = rowCount();
    auto compare = [&](size_t a, size_t b) {
        const int c = compareCells(m_cells[cellIndex(a, f)], m_cells[cellIndex(b, f)]);
        return asc ? c : -c;
    };
    // Rows fetched in the sort's order (a statement ordered by the same field) need no sort, and
    // no list of the rows either.
    fetchOrder = true;
    for (size_t i = 1; i < n && fetchOrder; ++i) {
        fetchOrder = compare(i - 1, i) <= 0;
    }
    if (fetchOrder) {
        return {};
    }
    std::vector<RowIndex> order(n);
    for (size_t r = 0; r < n; ++r) {
        order[r] = RowIndex(r);
    }
    bool allText = true;
    for (size_t r = 0; r < n && allText; ++r) {
        allText = m_cells[cellIndex(r, f)].type() == Text;
    }
    if (allText) {
        // Texts are sorted by keys read in one pass over the rows: most comparisons are of two
        // numbers, not of two texts somewhere in memory. Texts equal in their first 16 bytes and
        // longer than that are then put in order by the whole text.
        auto keyOf = [&](size_t r) { return textKey(textOf(m_cells[cellIndex(r, f)]), r); };
        auto byKey = [asc](const TextKey& a, const TextKey& b) {
            if (a.hi != b.hi) {
                return asc == (a.hi < b.hi);
            }
            if (a.lo != b.lo) {
                return asc == (a.lo < b.lo);
            }
            // Equal in their first 16 bytes: a text no longer than that is a prefix of the other
            // one and comes first; two longer ones are put in order below.
            if (a.length != b.length && (a.length <= 16 || b.length <= 16)) {
                return asc == (a.length < b.length);
            }
            return a.row < b.row;
        };
        std::vector<TextKey> keys(n);
        if (n < BucketedSortFrom) {
            for (size_t r = 0; r < n; ++r) {
                keys[r] = keyOf(r);
            }
            std::sort(keys.begin(), keys.end(), byKey);
        } else {
            // A large list is first spread over buckets by its texts' first two bytes (a count,
            // then each key written straight into its bucket), so that each sort after that is of
            // a few thousand keys that stay in the processor's cache.
            constexpr size_t Buckets = size_t(1) << 16;
            std::vector<size_t> next(Buckets);
            for (size_t r = 0; r < n; ++r) {
                ++next[size_t(keyOf(r).hi >> 48)];
            }
            std::vector<std::pair<size_t, size_t>> ranges;
            size_t at = 0;
            for (size_t i = 0; i < Buckets; ++i) {
                const size_t b = asc ? i : Buckets - 1 - i;
                const size_t count = next[b];
                next[b] = at;
                if (count > 1) {
                    ranges.emplace_back(at, at + count);
                }
                at += count;
            }
            for (size_t r = 0; r < n; ++r) {
                const TextKey k = keyOf(r);
                keys[next[size_t(k.hi >> 48)]++] = k;
            }
            for (const auto& [from, to] : ranges) {
                std::sort(keys.begin() + ptrdiff_t(from), keys.begin() + ptrdiff_t(to), byKey);
            }
        }
        for (size_t i = 0; i < n; ++i) {
            order[i] = keys[i].row;
        }
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && keys[i].length > 16 && keys[j].length > 16 && keys[j].hi == keys[i].hi &&
                   keys[j].lo == keys[i].lo) {
                ++j;
            }
            if (j - i > 1) {
                std::stable_sort(order.begin() + ptrdiff_t(i), order.begin() + ptrdiff_t(j),
                                 [&](size_t a, size_t b) { return compare(a, b) < 0; });
            }
            i = j;
        }
    } else {
        // Equal values keep their fetch order: the row number breaks the tie.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const int c = compare(a, b);
            return c != 0 ? c < 0 : a < b;
        });
    }
    return order;
}

std::vector<bool> Dataset::passingRows() const {
    // In fetch order, so the cells and texts are read as they lie in memory.
    std::vector<bool> pass(rowCount());
    for (size_t r = 0; r < rowCount(); ++r) {
        pass[r] = m_states[r] != RowState::Deleted && passesFilter(r);
    }
    return pass;
}

void Dataset::rebuildView() {
    m_view.clear();
    const std::vector<RowIndex>* order = m_sortField >= 0 ? sortedOrder() : nullptr;
    const std::vector<bool> pass = passingRows();
    for (size_t i = 0; i < rowCount(); ++i) {
        const size_t r = order ? (*order)[i] : i;
        if (pass[r]) {
            m_view.push_back(r, rowCount() - i);
        }
    }
    m_view.fit();
    m_viewClean = true;
}

void Dataset::first() {
    postPending();
    m_pos = 0;
}

void Dataset::next() {
    postPending();
    if (m_pos < int(m_view.size())) {
        ++m_pos;
    }
}

void Dataset::prior() {
    postPending();
    if (m_pos > 0) {
        --m_pos;
    }
}

void Dataset::last() {
    postPending();
    m_pos = m_view.empty() ? 0 : int(m_view.size()) - 1;
}

void Dataset::moveTo(int recNo) {
    postPending();
    if (m_view.empty()) {
        m_pos = 0;
        return;
    }
    m_pos = std::clamp(recNo, 0, int(m_view.size()) - 1);
}

int Dataset::fieldIndex(std::string_view name) const {
    const std::string folded = foldCase(name);
    for (size_t i = 0; i < m_foldedNames.size(); ++i) {
        if (m_foldedNames[i] == folded) {
            return int(i);
        }
    }
    return -1;
}

int Dataset::requireField(std::string_view name) const {
    const int i = fieldIndex(name);
    if (i < 0) {
        throw DbError("字段不存在: " + std::string(name), "no field " + std::string(name) + " in: " + m_sql,
                      0);
    }
    return i;
}

void Dataset::ensureCurrent() const {
    if (m_mode == Mode::Browse && eof()) {
        throw DbError("没有当前记录", "no current row in: " + m_sql, 0);
    }
}

Field Dataset::field(std::string_view name) const {
    return field(requireField(name));
}

Field Dataset::field(int index) const {
    if (index < 0 || index >= fieldCount()) {
        throw DbError("字段不存在", "field index out of range in: " + m_sql, 0);
    }
    ensureCurrent();
    if (m_mode != Mode::Browse) {
        return Field(m_buffer[size_t(index)]);
    }
    return Field(toValue(m_cells[cellIndex(m_view[size_t(m_pos)], index)]));
}

Field Dataset::fieldAt(int recNo, int index) const {
    if (index < 0 || index >= fieldCount() || recNo < 0) {
        throw DbError("字段不存在", "cell out of range in: " + m_sql, 0);
    }
    if (m_mode == Mode::Insert && recNo == int(m_view.size())) {
        return Field(m_buffer[size_t(index)]);
    }
    if (recNo >= int(m_view.size())) {
        throw DbError("没有当前记录", "row out of range in: " + m_sql, 0);
    }
    const size_t row = m_view[size_t(recNo)];
    if (m_mode == Mode::Edit && row == m_editRow) {
        return Field(m_buffer[size_t(index)]);
    }
    return Field(toValue(m_cells[cellIndex(row, index)]));
}

RowState Dataset::rowState() const {
    if (m_mode == Mode::Insert) {
        return RowState::Inserted;
    }
    ensureCurrent();
    return m_states[m_view[size_t(m_pos)]];
}

void Dataset::edit() {
    if (m_mode != Mode::Browse) {
        return;
    }
    ensureCurrent();
    const size_t row = m_view[size_t(m_pos)];
    m_buffer = rowValues(row);
    m_editRow = row;
    m_mode = Mode::Edit;
}

void Dataset::append() {
    if (m_mode != Mode::Browse) {
        post();
    }
    m_buffer.assign(m_names.size(), Value());
    m_mode = Mode::Insert;
}

void Dataset::setField(std::string_view name, const Param& value) {
    const int f = requireField(name);
    if (m_mode == Mode::Browse) {
        edit();
    }
    m_buffer[size_t(f)] = value.value();
}

void Dataset::post() {
    settleOrders();
    if (m_mode == Mode::Edit) {
        const size_t row = m_editRow;
        if (rowValues(row) == m_buffer) {
            m_mode = Mode::Browse;
            m_buffer.clear();
            return;
        }
        if (m_states[row] == RowState::Unchanged) {
            m_originals[row] = rowCells(row);
            m_states[row] = RowState::Modified;
        }
        for (size_t f = 0; f < m_names.size(); ++f) {
            m_cells.set(cellIndex(row, int(f)), store(m_buffer[f]));
        }
        rowsChanged();
    } else if (m_mode == Mode::Insert) {
        for (const Value& v : m_buffer) {
            m_cells.push_back(store(v));
        }
        m_states.push_back(RowState::Inserted);
        rowsChanged();
        m_view.push_back(rowCount() - 1);
        m_pos = int(m_view.size()) - 1;
    }
    m_mode = Mode::Browse;
    m_buffer.clear();
}

void Dataset::cancel() {
    m_mode = Mode::Browse;
    m_buffer.clear();
}

void Dataset::remove() {
    if (m_mode != Mode::Browse) {
        // Deleting the row being appended is just dropping it.
        const bool inserting = m_mode == Mode::Insert;
        cancel();
        if (inserting) {
            return;
        }
    }
    ensureCurrent();
    const size_t row = m_view[size_t(m_pos)];
    if (m_states[row] == RowState::Inserted) {
        // Never written: forget it. The cells stay in place so other row indexes hold.
        m_states[row] = RowState::Deleted;
        m_originals[row] = {}; // an empty original marks "nothing to delete in the table"
    } else {
        m_states[row] = RowState::Deleted;
    }
    m_view.erase(size_t(m_pos));
    if (m_pos >= int(m_view.size()) && !m_view.empty()) {
        m_pos = int(m_view.size()) - 1;
    }
}

bool Dataset::locate(std::string_view fieldName, std::string_view text, bool caseInsensitive, bool partial) {
    const int f = requireField(fieldName);
    postPending();
    const std::string pattern = caseInsensitive ? foldCase(text) : std::string(text);
    const Match how = partial ? Match::Prefix : Match::Exact;
    for (size_t i = 0; i < m_view.size(); ++i) {
        const Cell c = m_cells[cellIndex(m_view[i], f)];
        const std::string owned = c.type() == Text ? std::string() : cellText(c);
        const std::string_view cell = c.type() == Text ? textOf(c) : std::string_view(owned);
        if (caseInsensitive ? matchesFolded(cell, pattern, how) : matches(cell, pattern, how)) {
            m_pos = int(i);
            return true;
        }
    }
    return false;
}

void Dataset::sort(std::string_view fieldName, bool ascending) {
    postPending();
    m_sortField = requireField(fieldName);
    m_sortAscending = ascending;
    rebuildView();
    m_pos = 0;
}

void Dataset::setFilter(std::string_view fieldName, std::string_view text, Match how) {
    postPending();
    const int field = fieldName.empty() || text.empty() ? -1 : requireField(fieldName);
    std::string folded = field < 0 ? std::string() : foldCase(text);
    // A longer text on the same field and match keeps only rows the shorter one kept (a row that
    // contains or begins with "abc" does so with "ab"): typing on narrows the rows shown.
    const bool narrower = m_viewClean && field >= 0 && field == m_filterField && how == m_filterMatch &&
                          how != Match::Exact && !m_filterText.empty() && folded.starts_with(m_filterText);
    m_filterField = field;
    m_filterText = std::move(folded);
    m_filterMatch = how;
    if (narrower && m_view.size() < rowCount() / 8) {
        // Few rows left: testing them where they lie beats a pass over every row.
        m_view.eraseIf([this](size_t r) { return !passesFilter(r); });
    } else if (narrower) {
        const std::vector<bool> pass = passingRows();
        m_view.eraseIf([&pass](size_t r) { return !pass[r]; });
    } else {
        rebuildView();
    }
    m_pos = 0;
}

bool Dataset::hasPendingChanges() const {
    for (size_t r = 0; r < rowCount(); ++r) {
        if (m_states[r] == RowState::Modified || m_states[r] == RowState::Inserted) {
            return true;
        }
        if (m_states[r] == RowState::Deleted) {
            auto it = m_originals.find(r);
            if (it == m_originals.end() || !it->second.empty()) {
                return true;
            }
        }
    }
    return m_mode != Mode::Browse;
}

void Dataset::applyUpdates(Transaction& tx, std::string_view table, const std::vector<std::string>& keyFields,
                           ReadBack readBack) {
    requireOpenTransaction(tx, m_conn);
    if (m_mode != Mode::Browse) {
        post();
    }
    Connection& conn = *m_conn;
    const WriteTarget target = writeTarget(conn, table, m_names, m_foldedNames, keyFields,
                                           [this](std::string_view name) { return requireField(name); });
    auto values = [&](const std::vector<Cell>& cells) {
        std::vector<Value> out;
        out.reserve(cells.size());
        for (const Cell& c : cells) {
            out.push_back(toValue(c));
        }
        return out;
    };
    m_returned.clear();

    // Deletes first, then updates, then inserts: a key freed by one change can be taken by the next.
    for (size_t r = 0; r < rowCount(); ++r) {
        if (m_states[r] != RowState::Deleted) {
            continue;
        }
        auto it = m_originals.find(r);
        if (it != m_originals.end() && it->second.empty()) {
            continue; // appended and deleted before it was ever written
        }
        deleteRow(conn, target, it != m_originals.end() ? values(it->second) : rowValues(r));
    }
    for (size_t r = 0; r < rowCount(); ++r) {
        if (m_states[r] == RowState::Modified) {
            updateRow(conn, target, values(m_originals.at(r)), rowValues(r));
        }
    }
    for (size_t r = 0; r < rowCount(); ++r) {
        if (m_states[r] != RowState::Inserted) {
            continue;
        }
        if (auto stored = insertRow(conn, target, rowValues(r), *this, readBack)) {
            m_returned.emplace_back(r, std::move(*stored));
        }
    }
}

void Dataset::commitUpdates() {
    settleOrders();
    if (m_mode != Mode::Browse) {
        post();
    }
    for (auto& [row, stored] : m_returned) {
        for (auto& [f, v] : stored) {
            m_cells.set(cellIndex(row, f), store(v));
        }
    }
    m_returned.clear();
    CellStore cells;
    std::vector<RowState> states;
    std::vector<size_t> newIndex(rowCount(), SIZE_MAX);
    for (size_t r = 0; r < rowCount(); ++r) {
        if (m_states[r] == RowState::Deleted) {
            continue;
        }
        newIndex[r] = states.size();
        for (size_t f = 0; f < m_names.size(); ++f) {
            cells.push_back(m_cells[cellIndex(r, int(f))]);
        }
        states.push_back(RowState::Unchanged);
    }
    RowView view;
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (const size_t r = newIndex[m_view[i]]; r != SIZE_MAX) {
            view.push_back(r, m_view.size() - i);
        }
    }
    view.fit();
    m_cells = std::move(cells);
    m_states = std::move(states);
    m_originals.clear();
    rowsChanged();
    m_view = std::move(view);
    if (m_pos > int(m_view.size())) {
        m_pos = int(m_view.size());
    }
}

void Dataset::cancelUpdates() {
    settleOrders();
    cancel();
    m_returned.clear();
    for (auto& [row, original] : m_originals) {
        if (m_states[row] != RowState::Deleted || !original.empty()) {
            for (size_t f = 0; f < original.size(); ++f) {
                m_cells.set(cellIndex(row, int(f)), original[f]);
            }
        }
    }
    std::vector<size_t> gone;
    for (size_t r = 0; r < rowCount(); ++r) {
        auto it = m_originals.find(r);
        if (m_states[r] == RowState::Inserted || (it != m_originals.end() && it->second.empty())) {
            gone.push_back(r);
        }
    }
    for (size_t r = 0; r < rowCount(); ++r) {
        m_states[r] = RowState::Unchanged;
    }
    m_originals.clear();
    // Rows that were only appended leave the data; mark them deleted-and-forgotten again.
    for (size_t r : gone) {
        m_states[r] = RowState::Deleted;
        m_originals[r] = {};
    }
    rowsChanged();
    rebuildView();
    moveTo(m_pos);
}

void InsertRow(Connection& conn, std::string_view table,
               const std::vector<std::pair<std::string, Param>>& values) {
    std::vector<std::string> columns;
    for (const auto& [column, value] : values) {
        columns.push_back(column);
    }
    const InsertStatement insert =
        insertStatement("\"" + std::string(table) + "\"", columns,
                        [&](size_t i) -> const Value& { return values[i].second.value(); });
    conn.exec(insert.sql, insert.params);
}

} // namespace shop
