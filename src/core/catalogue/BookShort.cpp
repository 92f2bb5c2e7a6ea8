/*
 * Serves the missing-disc register: list and edit queries, the quick search and filter conditions,
 * validation of an entry, and the bulk removal of fully bought entries. Length limits come from
 * the shared BookShortTexts table, looked up by column through textOf. The duplicate-number test
 * leaves out the row's own rowid, so a changed entry does not clash with itself. Validate checks
 * presence, text widths and numeric cells, and then uniqueness; CheckNewCode runs the uniqueness
 * test alone.
 */
#include "BookShort.h"

#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Text.h"

#include <algorithm>

namespace shop {

namespace {

// The quick search box's words, and what it can hold: the wider of number and name.
constexpr std::string_view QuickSearchTitle = "登记编号/名称";
constexpr size_t QuickSearchMaxChars = 100;

// The result of find_if is dereferenced without an end check, so the column must be listed in
// BookShortTexts; every column BookShortCondition passes is listed there.
const BookShortText& textOf(std::string_view column) {
    return *std::find_if(BookShortTexts.begin(), BookShortTexts.end(),
                         [column](const BookShortText& t) { return t.column == column; });
}

RuleCheck checkBox(std::string_view column, std::string_view text) {
    const BookShortText& t = textOf(column);
    return CheckTextLength(Trim(text), t.title, t.maxChars);
}

bool codeTaken(Connection& conn, std::string_view code, const Value& self) {
    // With a null self, "rowid is not null" holds for every row, so a new number is compared
    // against all entries.
    return !valueIsNull(
        conn.scalar("select 1 from BookShort where Code = ? and rowid is not ?", {code, self}));
}

RuleCheck codeCheck(Connection& conn, std::string_view code, const Value& self) {
    if (codeTaken(conn, code, self)) {
        return std::unexpected(Error::refusal(std::string(BookShortRules::CodeTaken)));
    }
    return {};
}

} // namespace

Dataset OpenBookShortList(Connection& conn, const Condition& condition) {
    const WhereClause w = BuildWhere(conn, "BookShort", condition);
    return conn.query("select * from BookShort" + w.where() + " order by Code", w.params);
}

Dataset OpenBookShortEdit(Connection& conn) {
    return conn.query("select rowid as RowId, * from BookShort");
}

Result<Condition> BookShortQuickSearch(std::string_view text) {
    // The length is checked on the trimmed text, but the untrimmed text goes into the condition.
    if (auto fits = CheckTextLength(Trim(text), QuickSearchTitle, QuickSearchMaxChars); !fits) {
        return std::unexpected(fits.error());
    }
    Condition c;
    c.anyContains({"Code", "Name"}, text);
    return c;
}

Result<Condition> BookShortCondition(const BookShortFilter& f) {
    // Each box is paired with its column name so that checkBox can look up that column's limit;
    // the pairs refer to the filter's strings and copy nothing.
    const std::pair<std::string_view, const std::string&> boxes[] = {
        {"Code", f.code},           {"Name", f.name},     {"SortCodes", f.sortCodes},
        {"Publisher", f.publisher}, {"BookIsbn", f.isbn}, {"Sortcode", f.sortCode},
        {"Director", f.director},   {"Actor", f.actor},
    };
    // The first box that is too long is refused, and no condition is built.
    for (const auto& [column, text] : boxes) {
        if (auto fits = checkBox(column, text); !fits) {
            return std::unexpected(fits.error());
        }
    }
    Condition c;
    c.contains("Code", f.code);
    c.contains("Name", f.name);
    c.equals("SortCodes", f.sortCodes);
    c.contains("Publisher", f.publisher);
    c.equals("BookIsbn", f.isbn);
    // The main category matches by containment when it is the first term and by equality after
    // another term.
    c.firstOrFollowing("Sortcode", Op::Contains, Op::Equals, f.sortCode);
    c.contains("Director", f.director);
    c.contains("Actor", f.actor);
    return c;
}

RuleCheck BookShortRules::Validate(Connection& conn, const Dataset& row, bool adding) {
    // A change must know which stored row it is, or its own number would count as a repeat.
    const Value self = adding ? Value() : row.field("RowId").value();
    if (!adding && valueIsNull(self)) {
        // A missing RowId on a change is not a typing error, so it throws instead of returning a
        // refusal.
        throw DbError("存盘失败！", "an entry being changed has no RowId", 0);
    }
    const std::string code = Trim(row.field("Code").asText());
    if (code.empty() || Trim(row.field("Name").asText()).empty()) {
        return std::unexpected(Error::refusal(std::string(CodeAndNameRequired)));
    }
    for (const BookShortText& t : BookShortTexts) {
        // Here the stored text is measured untrimmed, unlike checkBox, which trims it.
        if (auto fits = CheckTextLength(row.field(t.column).asText(), t.title, t.maxChars); !fits) {
            return fits;
        }
    }
    for (const RuleCheck& check : {CheckWholeNumberCell(row.field("RegQty").value(), "登记数量"),
                                   CheckWholeNumberCell(row.field("BeBuy").value(), "已购数量"),
                                   CheckAmountCell(row.field("BookPrice").value(), "光碟价格")}) {
        if (!check) {
            return check;
        }
    }
    // Uniqueness is checked last, so the query runs only for an entry that passes every field
    // check.
    return codeCheck(conn, code, self);
}

RuleCheck BookShortRules::CheckNewCode(Connection& conn, std::string_view code) {
    return codeCheck(conn, Trim(code), Value());
}

int ClearBoughtShortsIn(Transaction& tx) {
    // Null quantities are never equal: an entry with a quantity missing is not known to be bought.
    return tx.connection().exec("delete from BookShort where BeBuy = RegQty");
}

Result<int> ClearBoughtShorts(Connection& conn) {
    // The delete runs inside InTransaction, and its message is what a failure reports; the result
    // is the number of rows removed.
    return InTransaction(conn, "删除出错！", [](Transaction& tx) { return ClearBoughtShortsIn(tx); });
}

} // namespace shop
