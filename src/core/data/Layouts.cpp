/*
 * Reads and stores grid layouts: ModuleTable names the layouts a window uses, and TableStructure
 * holds one row per column. Each read runs a prepared statement with one bound code and maps its
 * columns through valueText, valueInt and valueBool. Rows come back by TableOrder and then Id, so
 * rows with equal order keep a stable sequence. Saving edits an editable Dataset from
 * OpenLayoutRows in memory first, and SaveLayoutRows then writes it in a single transaction.
 */
#include "Layouts.h"

#include "Connection.h"
#include "Dataset.h"
#include "UnitOfWork.h"

namespace shop {

std::optional<std::string> ModuleLayoutKey(Connection& conn, std::string_view moduleCode) {
    // Ordering by rowid makes the first stored row for the module the key.
    Statement st =
        conn.prepare("select TableCode from ModuleTable where ModuleCode = ? order by rowid limit 1");
    st.bindAll({moduleCode});
    if (st.step()) {
        return valueText(st.column(0));
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, bool>> ModuleLayouts(Connection& conn, std::string_view moduleCode) {
    std::vector<std::pair<std::string, bool>> out;
    Statement st =
        conn.prepare("select TableCode, IsMaster from ModuleTable where ModuleCode = ? order by rowid");
    st.bindAll({moduleCode});
    while (st.step()) {
        out.emplace_back(valueText(st.column(0)), valueBool(st.column(1)));
    }
    return out;
}

std::optional<std::string> LayoutKeyField(Connection& conn, std::string_view tableCode) {
    // Of several key rows, the one with the lowest TableOrder, then the lowest Id, wins.
    Statement st = conn.prepare(
        "select ColumnsCode from TableStructure where TableCode = ? and IsKey order by TableOrder, Id"
        " limit 1");
    st.bindAll({tableCode});
    if (st.step()) {
        return valueText(st.column(0));
    }
    return std::nullopt;
}

std::vector<LayoutRow> LayoutRows(Connection& conn, std::string_view tableCode, bool visibleOnly) {
    std::vector<LayoutRow> rows;
    // The two texts differ only in the IsVisible filter; both select the columns in the order read
    // by index 0 to 6 below.
    Statement st = conn.prepare(
        visibleOnly ? "select Id, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible,"
                      " TableOrder from TableStructure where TableCode = ? and IsVisible"
                      " order by TableOrder, Id"
                    : "select Id, ColumnsCode, ColumnsName, ColumnsLength, IsKey, IsVisible,"
                      " TableOrder from TableStructure where TableCode = ? order by TableOrder, Id");
    st.bindAll({tableCode});
    while (st.step()) {
        LayoutRow r;
        r.id = valueInt(st.column(0));
        r.columnsCode = valueText(st.column(1));
        r.columnsName = valueText(st.column(2));
        r.columnsLength = int(valueInt(st.column(3)));
        r.isKey = valueBool(st.column(4));
        r.isVisible = valueBool(st.column(5));
        r.tableOrder = int(valueInt(st.column(6)));
        rows.push_back(std::move(r));
    }
    return rows;
}

Dataset OpenLayoutRows(Connection& conn, std::string_view tableCode) {
    return conn.query("select * from TableStructure where TableCode = ? order by TableOrder, Id",
                      {tableCode});
}

const LayoutRow* MatchLayoutRow(const std::vector<LayoutRow>& rows, std::string_view field) {
    const std::string f = foldCase(field);
    for (const LayoutRow& r : rows) {
        // A row matches when its code begins with the field: field "Qty" matches a row "QtyFree"
        // that comes before a row "Qty".
        if (foldCase(r.columnsCode).starts_with(f)) {
            return &r;
        }
    }
    return nullptr;
}

std::vector<LayoutColumn> BuildLayoutColumns(const std::vector<LayoutRow>& rows) {
    std::vector<LayoutColumn> cols;
    for (const LayoutRow& r : rows) {
        LayoutColumn c;
        c.field = r.columnsCode;
        // The match is never null, because each row's own code begins with itself. An earlier row
        // with a longer code can still win: with rows "QtyFree" then "Qty", the "Qty" column takes
        // the title and width of "QtyFree".
        const LayoutRow* match = MatchLayoutRow(rows, r.columnsCode);
        c.title = match->columnsName;
        c.width = match->columnsLength;
        cols.push_back(std::move(c));
    }
    return cols;
}

Result<void> SaveLayout(Connection& conn, std::string_view tableCode,
                        const std::vector<std::pair<std::string, int>>& screen) {
    // Declared outside the guarded body so the cursor and its posted edits outlive it and reach
    // SaveLayoutRows.
    Dataset rows;
    auto marked = guarded([&] {
        rows = OpenLayoutRows(conn, tableCode);
        // Matched against every row, hidden ones too, so each column on screen finds its row
        // whatever its visibility.
        const std::vector<LayoutRow> all = LayoutRows(conn, tableCode, false);
        for (size_t k = 0; k < screen.size(); ++k) {
            const LayoutRow* match = MatchLayoutRow(all, screen[k].first);
            // A column with no matching row, or whose Id the cursor cannot locate, is skipped
            // without error.
            if (!match || !rows.locate("Id", std::to_string(match->id))) {
                continue;
            }
            rows.setField("ColumnsLength", screen[k].second);
            // The screen index counts from 0, so the first column stores TableOrder 1.
            rows.setField("TableOrder", int(k + 1));
            rows.post();
        }
    });
    // A failure while reading or posting returns here, before any transaction is opened.
    if (!marked) {
        return marked;
    }
    return SaveLayoutRows(conn, rows);
}

Result<void> SaveLayoutRows(Connection& conn, Dataset& rows) {
    auto saved =
        InTransaction(conn, {}, [&](Transaction& tx) { rows.applyUpdates(tx, "TableStructure", {"Id"}); });
    // The cursor's pending changes are committed only after the transaction succeeded.
    if (saved) {
        rows.commitUpdates();
    }
    return saved;
}

} // namespace shop
