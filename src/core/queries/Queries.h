#pragma once

#include "data/Conditions.h"
#include "data/Dataset.h"
#include "data/Value.h"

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

// The footer total of one field over every row of a result: whole numbers as a whole number,
// amounts as checked Money (an overflow throws), nulls counted as nothing. An empty result, or a
// field the result lacks, totals 0.
Value FieldTotal(const Dataset& rows, std::string_view field);

} // namespace shop
