#pragma once

#include "Error.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shop {

class Connection;
class Dataset;

// One row of a grid layout: the field a column shows, its title, width, order and flags.
struct LayoutRow {
    int64_t id = 0;
    std::string columnsCode;
    std::string columnsName;
    int columnsLength = 64;
    bool isKey = false;
    bool isVisible = false;
    int tableOrder = 0;
};

// A grid column built from a layout.
struct LayoutColumn {
    std::string field;
    std::string title;
    int width = 64;
};

// The layout key of a window (its first ModuleTable row), or nothing when it has none.
std::optional<std::string> ModuleLayoutKey(Connection& conn, std::string_view moduleCode);
// A bill window's two layouts: (table code, is the header).
std::vector<std::pair<std::string, bool>> ModuleLayouts(Connection& conn, std::string_view moduleCode);
// The layout's key column, or nothing.
std::optional<std::string> LayoutKeyField(Connection& conn, std::string_view tableCode);
// The layout's rows by TableOrder; only the shown ones when `visibleOnly`.
std::vector<LayoutRow> LayoutRows(Connection& conn, std::string_view tableCode, bool visibleOnly);
// The editable cursor over one layout's rows, by TableOrder (the layout dialog edits it).
Dataset OpenLayoutRows(Connection& conn, std::string_view tableCode);

// The row a column of `field` takes its title and width from: the first, in the order given,
// whose ColumnsCode begins with the field's name (letters compared without case).
const LayoutRow* MatchLayoutRow(const std::vector<LayoutRow>& rows, std::string_view field);
// The grid columns of a layout: one per row given, bound to its ColumnsCode, titled and sized by
// the first-prefix-match rule.
std::vector<LayoutColumn> BuildLayoutColumns(const std::vector<LayoutRow>& rows);

// Stores the on-screen columns (field, width) in screen order: the matching row of each gets the
// width and the column's position (from 1). Rows of columns not on screen keep their order. One
// transaction; a failure stores nothing and keeps the engine's message.
Result<void> SaveLayout(Connection& conn, std::string_view tableCode,
                        const std::vector<std::pair<std::string, int>>& screen);
// Writes every change made to a cursor from OpenLayoutRows (the layout dialog's grid) in one
// transaction. A failure stores nothing, keeps the engine's message and leaves the changes pending.
Result<void> SaveLayoutRows(Connection& conn, Dataset& rows);

} // namespace shop
