/*
 * Backs the disc catalogue in Bookinfo: it opens, searches and filters the list, builds a filter
 * condition, loads a disc for the edit dialog, copies another disc's fields, and lists shelf
 * positions. A search matches code and name by containment and the shelf code exactly, and is
 * narrowed through the Books search index. BookRules refuses to delete a disc that is still out on
 * loan. On save it checks required fields, text widths, opening stock, prices and code uniqueness,
 * leaving out the row's own rowid so that a change keeps its code.
 */
#include "Books.h"

#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/SearchIndex.h"
#include "data/Text.h"

namespace shop {

// Column names are compared without case; a column not in BookTexts gives 0.
int BookTextWidth(std::string_view column) {
    for (const BookText& t : BookTexts) {
        if (foldCase(t.column) == foldCase(column)) {
            return t.width;
        }
    }
    return 0;
}

Dataset OpenBookList(Connection& conn) {
    // The primary key's index gives the first rows by code without reading the rest.
    return conn.query("select * from Bookinfo order by Code limit ?", {Param(int64_t(BookListOpening))});
}

Dataset SearchBooks(Connection& conn, std::string_view text) {
    const std::string t = Trim(text);
    // Blank text returns every disc, ordered by code, without using the index.
    if (t.empty()) {
        return conn.query("select * from Bookinfo order by Code");
    }
    Condition condition;
    // The code and name match by containment on the trimmed text; the shelf code matches only
    // exactly.
    condition.add(Term{{Test{"Code", Op::Contains, Param(t)}, Test{"Name", Op::Contains, Param(t)},
                        Test{"Scode", Op::Equals, Param(t)}}});
    // The shelf index number is no part of the trigram index; its own index finds it.
    Condition shelf;
    shelf.equals("Scode", t);
    WhereClause where =
        NarrowedBySearchIndex(conn, SearchIndex::Books, t, BuildWhere(conn, "Bookinfo", condition),
                              BuildWhere(conn, "Bookinfo", shelf));
    return conn.query("select * from Bookinfo" + where.where() + " order by Code", std::move(where.params));
}

Dataset FilterBooks(Connection& conn, const Condition& condition) {
    // An empty condition returns every disc without an ORDER BY, unlike the filtered path.
    if (condition.empty()) {
        return conn.query("select * from Bookinfo");
    }
    WhereClause where = BuildWhere(conn, "Bookinfo", condition);
    return conn.query("select * from Bookinfo" + where.where() + " order by Code", std::move(where.params));
}

Result<Condition> BookCondition(const BookFilter& f) {
    Condition c;
    c.contains("Code", f.code);
    c.contains("Name", f.name);
    c.equals("Scode", f.scode);
    c.contains("Publisher", f.publisher);
    c.equals("BookIsbn", f.isbn);
    c.firstOrFollowing("SortCode", Op::Contains, Op::Equals, f.sort);
    c.firstOrFollowing("SortCodes", Op::Contains, Op::Equals, f.sorts);
    c.equals("BookPosi", f.posi);
    // A blank quantity adds no term. Otherwise the text must parse, or its error is returned; for
    // example, "5" keeps discs with 5 or more in stock.
    if (!Trim(f.quantity).empty()) {
        auto n = ParseQuantity(f.quantity, "数量");
        if (!n) {
            return std::unexpected(n.error());
        }
        c.atLeast("Quantity", Param(*n));
    }
    return c;
}

Dataset OpenBookEdit(Connection& conn, const std::optional<std::string>& code) {
    if (!code) {
        // "where 0" gives the columns with no rows, for adding a disc.
        return conn.query("select rowid as RowId, * from Bookinfo where 0");
    }
    return conn.query("select rowid as RowId, * from Bookinfo where Code = ?", {Param(*code)});
}

bool CopyBookInto(Connection& conn, std::string_view code, Dataset& row) {
    // When no disc has the code, false is returned and the row is left untouched.
    const Dataset from = conn.query("select * from Bookinfo where Code = ?", {Param(std::string(code))});
    if (from.isEmpty()) {
        return false;
    }
    // Code is not in the list, so the target keeps its own code while taking the rest, stock
    // included.
    for (const char* f :
         {"Name", "SortCodes", "CodeSet", "Scode", "SortCode", "Publisher", "Actor", "Director", "InPrice",
          "OutPrice", "Quantity", "BookIsbn", "RentPrice", "Remarks", "BookPosi"}) {
        row.setField(f, Param(from.field(f).value()));
    }
    return true;
}

std::vector<std::string> BookPositions(Connection& conn) {
    std::vector<std::string> out;
    Dataset ds = conn.query("select Code from Bookposi order by Code");
    for (ds.first(); !ds.eof(); ds.next()) {
        out.push_back(ds.field("Code").asText());
    }
    return out;
}

bool BookOutOnLoan(Connection& conn, std::string_view code) {
    // A line of an open bill that has not come back; a bill returned in parts stays open, but its
    // returned lines do not hold the disc.
    return !valueIsNull(conn.scalar("select 1 from DetailBorrow d join Borrowinfo b on b.BillNo = d.Billno"
                                    " where d.Code = ? and b.State = '未还' and coalesce(d.IsBack, 0) = 0"
                                    " limit 1",
                                    {code}));
}

RuleCheck BookRules::CanDelete(Connection& conn, const Dataset& rows) {
    // Only the dataset's current row is checked.
    if (BookOutOnLoan(conn, rows.field("Code").asText())) {
        return std::unexpected(Error::refusal(std::string(OutOnLoan)));
    }
    return {};
}

RuleCheck BookRules::CheckCode(Connection& conn, std::string_view code, const Value& self) {
    const std::string c = Trim(code);
    // A blank code passes here; Validate's Required check refuses it before this is reached.
    if (!c.empty() &&
        !valueIsNull(conn.scalar("select 1 from Bookinfo where Code = ? and rowid is not ?", {c, self}))) {
        return std::unexpected(Error::refusal(std::string(CodeTaken)));
    }
    return {};
}

RuleCheck BookRules::Validate(Connection& conn, const Dataset& row, bool adding) {
    if (Trim(row.field("Code").asText()).empty() || Trim(row.field("Name").asText()).empty()) {
        return std::unexpected(Error::refusal(std::string(Required)));
    }
    for (const BookText& t : BookTexts) {
        if (CharCount(row.field(t.column).asText()) > size_t(t.width)) {
            return std::unexpected(Error::refusal(TextTooLongMessage(t.title, t.width)));
        }
    }
    // Stock is only typed for a new disc; afterwards the bills move it.
    if (adding) {
        if (auto qty = CheckWholeNumberCell(row.field("Quantity").value(), "库存数量"); !qty) {
            return qty;
        }
    }
    // Purchase, sale and rent prices are checked in that order, and the first failure is returned.
    for (const auto& [column, title] :
         {std::pair{"InPrice", "进价"}, {"OutPrice", "销价"}, {"RentPrice", "租价"}}) {
        if (auto price = CheckAmountCell(row.field(column).value(), title); !price) {
            return price;
        }
    }
    // A change must know which stored disc it is, or its own code would count as a repeat.
    const Value self = adding ? Value() : row.field("RowId").value();
    if (!adding && valueIsNull(self)) {
        // As in the register, a change without a RowId throws rather than refusing, because it is
        // not something the user typed.
        throw DbError("存盘失败！", "a disc being changed has no RowId", 0);
    }
    // The untrimmed code is passed on; CheckCode trims it itself.
    return CheckCode(conn, row.field("Code").asText(), self);
}

} // namespace shop
