#pragma once

#include "data/Error.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace shop {

class Dataset;

// Excel column letters of the n-th column (1-based): "A" for n <= 0, "A".."Z", "AA".."ZZ", and
// "ZZ" for anything past 702.
std::string ColumnLetter(int n);

// How a column's values are written, as the grid shows them.
enum class ExportKind {
    Plain,  // integers and texts as they are; reals are money, shown with two decimals
    Factor, // a real that is no amount (a discount): every decimal it has, at least two
    YesNo,  // a yes/no field: a TRUE/FALSE cell (any non-zero number is true)
};

// One exported column: the dataset field it reads, the title written above it, how it is written.
struct ExportColumn {
    std::string field;
    std::string title;
    ExportKind kind = ExportKind::Plain;
};

// What a null cell becomes. The list windows write it (an empty cell is there, as the value was
// assigned); the query windows leave the cell out altogether.
enum class NullRule { WriteEmpty, SkipCell };

struct XlsxExportOptions {
    std::string sheetName; // empty: "导出数据"; characters Excel refuses become '_', cut to 31
    NullRule nulls = NullRule::WriteEmpty;
};

// The sheet name a workbook gets for `requested` (see XlsxExportOptions::sheetName).
std::string ExportSheetName(std::string_view requested);

// Writes a one-sheet workbook: the titles of `columns` in row 1 and every visible row of the
// dataset from row 2, one column per entry in the given order. Integers and reals are numbers
// (reals with two decimals, as money is shown, or every decimal for a factor column; the value
// itself is never rounded), yes/no columns are TRUE/FALSE cells, 'yyyy-mm-dd' texts are Excel
// dates, other texts are strings. Column widths follow the contents. A column whose field the
// dataset lacks keeps its title and no cells.
//
// Cells are read without moving the cursor, but as a dataset walked from first to last would: a
// pending edit or append is posted first, and the cursor is left after the last row.
// The sheet is streamed to disk row by row, so memory stays flat however many rows there are.
// Never throws; a failure leaves no file behind and carries the operator's message.
Result<void> exportXlsx(const std::filesystem::path& file, Dataset& dataset,
                        const std::vector<ExportColumn>& columns, const XlsxExportOptions& options = {});

} // namespace shop
