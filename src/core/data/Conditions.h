#pragma once

#include "Date.h"
#include "Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace shop {

class Connection;

// How one column is compared with a value.
enum class Op {
    Contains,   // the text anywhere in the column; %, _ and \ in the text are plain characters
    StartsWith, // the column begins with the text
    Equals,     // equal; a text column declared collate nocase ignores case, others do not
    AtLeast,    // >= : numbers, amounts, and dates (compared as 'yyyy-mm-dd' text)
    AtMost,     // <=
    IsTrue,     // a yes/no column that is set (any non-zero)
    IsFalse,    // a yes/no column that is not set (zero or empty)
};

// One column compared with one value (no value for IsTrue and IsFalse).
struct Test {
    std::string column;
    Op op = Op::Equals;
    Param value;
};

// A term holds when any of its tests holds; most terms have one test, the one telephone box
// searched in three columns has three.
struct Term {
    std::vector<Test> anyOf;
};

// What a condition dialog hands back: terms that must all hold, in the order they were added.
// An empty condition restricts nothing. Columns are names the calling code owns; the values are
// what the operator typed, and they only ever reach the database as bound parameters.
class Condition {
public:
    // Text terms. A blank text adds nothing (a blank box means "all"); otherwise the text is
    // compared without its leading and trailing blanks.
    Condition& contains(std::string column, std::string_view text);
    Condition& startsWith(std::string column, std::string_view text);
    Condition& equals(std::string column, std::string_view text);
    // The text contained in at least one of the columns.
    Condition& anyContains(const std::vector<std::string>& columns, std::string_view text);
    // A text term whose comparison depends on its place: `whenFirst` while the condition holds no
    // term yet, `whenFollowing` once another term came before it (a category searched by
    // containment when it is the only thing typed, exactly when it narrows other terms).
    Condition& firstOrFollowing(std::string column, Op whenFirst, Op whenFollowing, std::string_view text);

    // Value terms, always added: a number, an amount or a date.
    Condition& equalsNumber(std::string column, Param value);
    Condition& atLeast(std::string column, Param value);
    Condition& atMost(std::string column, Param value);
    // Both ends included.
    Condition& between(std::string column, const Date& from, const Date& to);
    Condition& yesNo(std::string column, bool yes);

    // Any term as it is given (one without tests adds nothing).
    Condition& add(Term term);

    bool empty() const { return m_terms.empty(); }
    const std::vector<Term>& terms() const { return m_terms; }

private:
    Condition& addText(std::string column, Op op, std::string_view text);

    std::vector<Term> m_terms;
};

// A condition in SQL: `text` holds one `?` for each of `params`, in order (bind them with
// bindAll or pass them to Connection::query). Empty text: no restriction.
struct WhereClause {
    std::string text;
    std::vector<Param> params;

    bool empty() const { return text.empty(); }
    // " where <text>", or nothing when there is no restriction.
    std::string where() const;
    // " and (<text>)" to narrow a statement's own where, or nothing.
    std::string andAlso() const;
};

// The condition as SQL. A column reaches the statement only when it is a plain name (or
// "alias.name") found in `allowedColumns` (case ignored); anything else throws DbError, since
// it is a fault of the calling code, not of the operator.
WhereClause BuildWhere(const Condition& condition, const std::vector<std::string>& allowedColumns);
// The same, with the columns of a table or view of the database as the allowed ones.
WhereClause BuildWhere(Connection& conn, std::string_view table, const Condition& condition);

} // namespace shop
