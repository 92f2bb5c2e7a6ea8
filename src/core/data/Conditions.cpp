/*
 * Collects a dialog's terms and turns them into a SQL where clause whose values are bound
 * parameters. A Condition keeps its Terms in the order they were added: a text term is trimmed and
 * dropped when blank, a value term is always kept, and each Term's tests are joined by or.
 * BuildWhere walks the terms, joins them with and, and checks each column against the allowed
 * names. It appends exactly one parameter for each ? it writes, so text and params stay aligned.
 * The connection overload takes the allowed names from the table's own columns.
 */
#include "Conditions.h"

#include "Connection.h"
#include "Error.h"
#include "Text.h"

#include <algorithm>
#include <cctype>

namespace shop {

Condition& Condition::addText(std::string column, Op op, std::string_view text) {
    // The text is trimmed once here, so the stored value has no surrounding blanks and a box
    // holding only spaces adds no term.
    std::string t = Trim(text);
    if (t.empty()) {
        return *this;
    }
    m_terms.push_back(Term{{Test{std::move(column), op, Param(std::move(t))}}});
    return *this;
}

Condition& Condition::contains(std::string column, std::string_view text) {
    return addText(std::move(column), Op::Contains, text);
}

Condition& Condition::startsWith(std::string column, std::string_view text) {
    return addText(std::move(column), Op::StartsWith, text);
}

Condition& Condition::equals(std::string column, std::string_view text) {
    return addText(std::move(column), Op::Equals, text);
}

Condition& Condition::anyContains(const std::vector<std::string>& columns, std::string_view text) {
    const std::string t = Trim(text);
    // With no columns the term would hold no tests, so it is skipped, as add also does.
    if (t.empty() || columns.empty()) {
        return *this;
    }
    Term term;
    for (const std::string& column : columns) {
        term.anyOf.push_back(Test{column, Op::Contains, Param(t)});
    }
    m_terms.push_back(std::move(term));
    return *this;
}

Condition& Condition::firstOrFollowing(std::string column, Op whenFirst, Op whenFollowing,
                                       std::string_view text) {
    // The choice is made at the time of the call: a category typed alone is whenFirst, and one
    // added after a code term is whenFollowing. A blank earlier box added no term, so it does not
    // count as coming before.
    return addText(std::move(column), m_terms.empty() ? whenFirst : whenFollowing, text);
}

Condition& Condition::equalsNumber(std::string column, Param value) {
    return add(Term{{Test{std::move(column), Op::Equals, std::move(value)}}});
}

Condition& Condition::atLeast(std::string column, Param value) {
    return add(Term{{Test{std::move(column), Op::AtLeast, std::move(value)}}});
}

Condition& Condition::atMost(std::string column, Param value) {
    return add(Term{{Test{std::move(column), Op::AtMost, std::move(value)}}});
}

// These are two separate terms joined by and, so both ends are included.
Condition& Condition::between(std::string column, const Date& from, const Date& to) {
    atLeast(column, from);
    return atMost(std::move(column), to);
}

Condition& Condition::yesNo(std::string column, bool yes) {
    // IsTrue and IsFalse carry an empty Param; appendTest writes no ? and binds nothing for them.
    return add(Term{{Test{std::move(column), yes ? Op::IsTrue : Op::IsFalse, Param()}}});
}

Condition& Condition::add(Term term) {
    // A term with no tests would leave a dangling " and " in the built text, so it is dropped.
    if (!term.anyOf.empty()) {
        m_terms.push_back(std::move(term));
    }
    return *this;
}

std::string WhereClause::where() const {
    return text.empty() ? std::string() : " where " + text;
}

std::string WhereClause::andAlso() const {
    // The parentheses keep an or inside this text from combining with the statement's own where.
    return text.empty() ? std::string() : " and (" + text + ")";
}

namespace {

bool isName(std::string_view s) {
    // A name starts with a letter or underscore and holds only letters, digits and underscores, so
    // "1a", "a b" and "a;--" are refused.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s.front())) || s.front() == '_')) {
        return false;
    }
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A plain column name or alias.name: nothing else can ride along into the statement.
bool isColumnName(std::string_view s) {
    const size_t dot = s.find('.');
    if (dot == std::string_view::npos) {
        return isName(s);
    }
    return isName(s.substr(0, dot)) && isName(s.substr(dot + 1));
}

bool sameName(std::string_view a, std::string_view b) {
    // The four-iterator std::equal also compares lengths, so "Code" matches "code" but not
    // "Codes".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

const std::string& checkedColumn(const std::string& column, const std::vector<std::string>& allowed) {
    const bool known = std::any_of(allowed.begin(), allowed.end(),
                                   [&](const std::string& a) { return sameName(a, column); });
    // A column must be a plain name and also in the allowed list; failing either throws, so no
    // partial clause is returned.
    if (!isColumnName(column) || !known) {
        throw DbError("查询条件有误", "column not allowed in a condition: " + column, 0);
    }
    return column;
}

void appendTest(const Test& test, const std::vector<std::string>& allowed, WhereClause& out) {
    const std::string& column = checkedColumn(test.column, allowed);
    switch (test.op) {
    case Op::Contains:
        out.text += column + " like ? escape '\\'";
        out.params.emplace_back(LikeContains(valueText(test.value.value())));
        break;
    case Op::StartsWith:
        out.text += column + " like ? escape '\\'";
        out.params.emplace_back(LikePrefix(valueText(test.value.value())));
        break;
    case Op::Equals:
        // The column's own collation decides about case, so an index on it still serves.
        out.text += column + " = ?";
        out.params.push_back(test.value);
        break;
    case Op::AtLeast:
        out.text += column + " >= ?";
        out.params.push_back(test.value);
        break;
    case Op::AtMost:
        out.text += column + " <= ?";
        out.params.push_back(test.value);
        break;
    case Op::IsTrue:
        // coalesce makes a null count as not set, so IsFalse matches null and 0, and IsTrue
        // matches any other value.
        out.text += "coalesce(" + column + ", 0) <> 0";
        break;
    case Op::IsFalse:
        out.text += "coalesce(" + column + ", 0) = 0";
        break;
    }
}

} // namespace

WhereClause BuildWhere(const Condition& condition, const std::vector<std::string>& allowedColumns) {
    WhereClause out;
    for (const Term& term : condition.terms()) {
        if (!out.text.empty()) {
            out.text += " and ";
        }
        // Only a term with several tests is wrapped, as in "a = ? and (b like ? or c like ?)", so
        // its or stays inside the term.
        const bool group = term.anyOf.size() > 1;
        if (group) {
            out.text += '(';
        }
        for (size_t i = 0; i < term.anyOf.size(); ++i) {
            if (i > 0) {
                out.text += " or ";
            }
            appendTest(term.anyOf[i], allowedColumns, out);
        }
        if (group) {
            out.text += ')';
        }
    }
    return out;
}

WhereClause BuildWhere(Connection& conn, std::string_view table, const Condition& condition) {
    // An empty condition returns at once, without asking the database for the table's columns.
    if (condition.empty()) {
        return {};
    }
    return BuildWhere(condition, conn.columnsOf(table));
}

} // namespace shop
