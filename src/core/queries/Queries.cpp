/*
 * Assembles and runs the query windows' statements. SelectWhere joins a column list, a view, the
 * where clause BuildWhere makes and an optional tail, and carries over the bound values. CountRows
 * sets walkKey, which FetchPage then reads to choose between the two page statements. FieldTotal
 * sums one footer column.
 */
#include "Queries.h"

#include "data/Connection.h"
#include "data/Money.h"

#include <variant>

namespace shop {

QueryStatement SelectWhere(Connection& conn, std::string_view columns, std::string_view view,
                           const Condition& condition, std::string_view tail) {
    const WhereClause where = BuildWhere(conn, view, condition);
    QueryStatement st;
    st.sql = "select " + std::string(columns) + " from " + std::string(view) + where.where();
    if (!tail.empty()) {
        st.sql += ' ';
        st.sql += tail;
    }
    st.params = where.params;
    return st;
}

Dataset OpenQuery(Connection& conn, const QueryStatement& statement) {
    Dataset rows;
    rows.open(conn, statement.sql, statement.params);
    return rows;
}

namespace {

// An empty count result counts as 0.
int64_t countOf(Connection& conn, const QueryStatement& count) {
    const Dataset rows = conn.query(count.sql, count.params);
    return rows.isEmpty() ? 0 : rows.fieldAt(0, 0).asInt();
}

} // namespace

int64_t CountRows(Connection& conn, PagedQuery& query) {
    const int64_t rows = countOf(conn, query.count);
    // E.g. 300 matching rows in a 5000-row table gives 6000 >= 5000, so the key's index is walked;
    // 200 rows gives 4000 < 5000, so byCondition is used.
    query.walkKey = rows * 20 >= countOf(conn, query.tableCount);
    return rows;
}

bool FetchPage(Connection& conn, const PagedQuery& query, Dataset& rows, std::string& lastKey, int pageSize) {
    const QueryStatement& page = query.walkKey ? query.byKey : query.byCondition;
    // lastKey and pageSize go after the statement's own values, matching the trailing "> ? ...
    // limit ?".
    std::vector<Param> params = page.params;
    params.emplace_back(lastKey);
    params.emplace_back(static_cast<long long>(pageSize));
    int added = 0;
    // The first page replaces `rows` only once it has opened, so a throw leaves the old result;
    // later pages are appended.
    if (lastKey.empty()) {
        Dataset first;
        first.open(conn, page.sql, params);
        rows = std::move(first);
        added = rows.recordCount();
    } else {
        added = rows.appendRows(page.sql, params);
    }
    // An empty page leaves lastKey unchanged.
    if (added > 0) {
        lastKey = rows.fieldAt(rows.recordCount() - 1, rows.fieldIndex(query.key)).asText();
    }
    // A page that is exactly full returns true even when it held the last rows; the next call then
    // adds 0 and returns false.
    return added == pageSize;
}

Value FieldTotal(const Dataset& rows, std::string_view field) {
    const int index = rows.fieldIndex(field);
    if (index < 0) {
        return int64_t(0);
    }
    int64_t whole = 0;
    Money amount;
    bool anyAmount = false;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const Field cell = rows.fieldAt(r, index);
        // Whole numbers are summed exactly with an overflow check; any other non-null cell is
        // summed as Money.
        if (std::holds_alternative<int64_t>(cell.value())) {
            if (__builtin_add_overflow(whole, cell.asInt(), &whole)) {
                ThrowMoneyOverflow("total");
            }
        } else if (!cell.isNull()) {
            amount = amount + cell.asMoney();
            anyAmount = true;
        }
    }
    if (!anyAmount) {
        return whole;
    }
    // A mixed column adds the whole-number total as yuan to the money total, and the sum comes
    // back as a double.
    return (amount + Money::fromYuan(whole)).toDouble();
}

} // namespace shop
