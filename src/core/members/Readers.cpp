/*
 * Queries over the members table and the rules the record editor applies to it. The list, search
 * and filter cursors are ordered by code, except an empty filter. The edit cursor carries rowid as
 * RowId, so the checks can exclude the member's own row. Validate returns the first failure among
 * required fields, text widths, deposit range, level and code, in that order. AfterSave copies the
 * deposit into FirstDepo, only when adding.
 */
#include "Readers.h"

#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/SearchIndex.h"
#include "data/Text.h"

namespace shop {

// Column names are compared with case folded, and an unknown column gives width 0.
int ReaderTextWidth(std::string_view column) {
    for (const ReaderText& t : ReaderTexts) {
        if (foldCase(t.column) == foldCase(column)) {
            return t.width;
        }
    }
    return 0;
}

Dataset OpenReaderList(Connection& conn) {
    // The primary key's index gives the first rows by code without reading the rest.
    return conn.query("select * from Readerinfo order by Code limit ?", {Param(int64_t(ReaderListOpening))});
}

Dataset SearchReaders(Connection& conn, std::string_view text) {
    const std::string t = Trim(text);
    // Blank or whitespace-only text returns every member by code, without the opening list's
    // limit.
    if (t.empty()) {
        return conn.query("select * from Readerinfo order by Code");
    }
    Condition condition;
    // One term holding two tests, on Code and on Name, which the search index then narrows.
    condition.add(Term{{Test{"Code", Op::Contains, Param(t)}, Test{"Name", Op::Contains, Param(t)}}});
    WhereClause where =
        NarrowedBySearchIndex(conn, SearchIndex::Readers, t, BuildWhere(conn, "Readerinfo", condition));
    return conn.query("select * from Readerinfo" + where.where() + " order by Code", std::move(where.params));
}

Dataset FilterReaders(Connection& conn, const Condition& condition) {
    // An empty condition returns all members unordered, unlike the filtered path.
    if (condition.empty()) {
        return conn.query("select * from Readerinfo");
    }
    WhereClause where = BuildWhere(conn, "Readerinfo", condition);
    return conn.query("select * from Readerinfo" + where.where() + " order by Code", std::move(where.params));
}

Condition ReaderCondition(const ReaderFilter& f) {
    Condition c;
    c.contains("Code", f.code);
    c.contains("Name", f.name);
    c.equals("SortCode", f.sort);
    // A phone number is looked for in all three phone columns.
    c.anyContains({"TelDay", "TelNight", "HandTel"}, f.tel);
    c.contains("Addr", f.addr);
    return c;
}

Dataset OpenReaderEdit(Connection& conn, const std::optional<std::string>& code) {
    if (!code) {
        // "where 0" gives an empty cursor with the table's columns, ready for a new member.
        return conn.query("select rowid as RowId, * from Readerinfo where 0");
    }
    return conn.query("select rowid as RowId, * from Readerinfo where Code = ?", {Param(*code)});
}

void NewReaderDefaults(Dataset& row, const Date& businessDate) {
    row.setField("RegDate", businessDate);
    row.setField("Deposit", Money());
}

bool ReaderHasDiscsOut(Connection& conn, std::string_view code) {
    // As for a disc: a line of an open bill that has not come back. A bill returned in parts stays
    // open, but its returned lines hold nothing.
    return !valueIsNull(conn.scalar("select 1 from Borrowinfo b join DetailBorrow d on d.Billno = b.BillNo"
                                    " where b.RCode = ? and b.State = '未还' and coalesce(d.IsBack, 0) = 0"
                                    " limit 1",
                                    {code}));
}

RuleCheck ReaderRules::CanDelete(Connection& conn, const Dataset& rows) {
    if (ReaderHasDiscsOut(conn, rows.field("Code").asText())) {
        return std::unexpected(Error::refusal(std::string(DiscsOut)));
    }
    return {};
}

RuleCheck ReaderRules::CheckCode(Connection& conn, std::string_view code, const Value& self) {
    const std::string c = Trim(code);
    // A blank code passes here, since Validate refuses it as a required field. When self is null
    // (adding), "rowid is not null" holds for every row, so any member with the code counts as
    // taken.
    if (!c.empty() &&
        !valueIsNull(conn.scalar("select 1 from Readerinfo where Code = ? and rowid is not ?", {c, self}))) {
        return std::unexpected(Error::refusal(std::string(CodeTaken)));
    }
    return {};
}

RuleCheck ReaderRules::CheckLevel(Connection& conn, std::string_view level) {
    const std::string l = Trim(level);
    // A blank level is refused with the same message as an unknown one.
    if (l.empty() || valueIsNull(conn.scalar("select 1 from ReaderType where Code = ?", {l}))) {
        return std::unexpected(Error::refusal(std::string(NoSuchLevel)));
    }
    return {};
}

RuleCheck ReaderRules::Validate(Connection& conn, const Dataset& row, bool adding) {
    if (Trim(row.field("Code").asText()).empty() || Trim(row.field("Name").asText()).empty() ||
        Trim(row.field("SortCode").asText()).empty()) {
        return std::unexpected(Error::refusal(std::string(Required)));
    }
    for (const ReaderText& t : ReaderTexts) {
        if (CharCount(row.field(t.column).asText()) > size_t(t.width)) {
            return std::unexpected(Error::refusal(TextTooLongMessage(t.title, t.width)));
        }
    }
    // A change must know which stored member it is, or its own code would count as a repeat.
    const Value self = adding ? Value() : row.field("RowId").value();
    if (!adding && valueIsNull(self)) {
        throw DbError("存盘失败！", "a member being changed has no RowId", 0);
    }
    // A balance the bills or scrapping left outside the range stays as it is until it is typed over.
    const Money deposit = row.field("Deposit").asMoney();
    // Adding short-circuits before the lookup. Worked example: a stored 1,200,000 left unchanged
    // skips the range check, while typing 5 over it runs the check.
    const bool typed =
        adding ||
        deposit != valueMoney(conn.scalar("select Deposit from Readerinfo where rowid = ?", {self}));
    // The range is computed every time but refuses only a typed balance.
    if (auto inRange = CheckAmountCell(row.field("Deposit").value(), DepositTitle); typed && !inRange) {
        return inRange;
    }
    if (auto level = CheckLevel(conn, row.field("SortCode").asText()); !level) {
        return level;
    }
    return CheckCode(conn, row.field("Code").asText(), self);
}

void ReaderRules::AfterSave(Transaction& tx, const Dataset& row, bool adding) {
    // The deposit given at registration, kept apart from the balance that moves afterwards.
    if (adding) {
        // The update finds the row by the trimmed code. Later changes to the member never touch
        // FirstDepo.
        tx.connection().exec("update Readerinfo set FirstDepo = Deposit where Code = ?",
                             {Trim(row.field("Code").asText())});
    }
}

} // namespace shop
