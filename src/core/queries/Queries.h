#pragma once

#include "data/Conditions.h"
#include "data/Dataset.h"
#include "data/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shop {

class Connection;

// A query window's statement: read-only SQL over the saved queries with one `?` for each bound
// value, in order. Nothing the operator typed is ever part of `sql`.
struct QueryStatement {
    std::string sql;
    std::vector<Param> params;
};

// "select <columns> from <view> where <condition> <tail>": the condition's columns are checked
// against the view's own (a column the view lacks is a fault of the calling code and throws),
// its values are bound. An empty condition selects every row.
QueryStatement SelectWhere(Connection& conn, std::string_view columns, std::string_view view,
                           const Condition& condition, std::string_view tail = {});

// Runs a statement into a fresh result. An engine error throws DbError, so the caller's previous
// result stays as it was.
Dataset OpenQuery(Connection& conn, const QueryStatement& statement);

// A long result read page by page in the order of its key column (one row per key), so a window
// shows its first rows at once and no statement reads more than a page. Its row count comes from a
// statement of its own.
struct PagedQuery {
    QueryStatement count;      // one row, one column: the number of rows of the whole result
    QueryStatement tableCount; // one row, one column: the rows of the table whose key is walked
    // Both end in "<key> > ? ... limit ?" and list the page in key order; the last key read ("" before
    // the first page) and the page size are bound after their own values. `byKey` walks the key's
    // own index, `byCondition` leaves the way to the engine (the condition's own index).
    QueryStatement byKey;
    QueryStatement byCondition;
    std::string key;     // the key's field in the rows
    bool walkKey = true; // which of the two reads the pages; chosen by CountRows
};

// Counts the result's rows and chooses how its pages are read: a result of at least a twentieth
// of the table walks the key's index (a page then passes at most twenty times its own rows); a
// smaller one is found through the condition's own index.
int64_t CountRows(Connection& conn, PagedQuery& query);
// Reads the page after `lastKey` into `rows` (a fresh result for the first page, "" as lastKey;
// added to it after that) and moves `lastKey` on. The rows must stay in the order they were read
// (no sort or filter) until the last page is in. False once a page came back short: every row has
// been read. An engine error throws DbError and leaves `rows` and `lastKey` as they were.
bool FetchPage(Connection& conn, const PagedQuery& query, Dataset& rows, std::string& lastKey, int pageSize);

// The footer total of one field over every row of a result: whole numbers as a whole number,
// amounts as checked Money (an overflow throws), nulls counted as nothing. An empty result, or a
// field the result lacks, totals 0.
Value FieldTotal(const Dataset& rows, std::string_view field);

} // namespace shop
