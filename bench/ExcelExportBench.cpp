// Exporting 100,000 rows x 10 columns of a dataset to a workbook, against libxlsxwriter writing the
// same cells (same types, formats and streaming mode) from plain arrays.
// Run: build/bin/excelexportbench; compare BM_ExportDataset with BM_BareWorkbook of the same run.

#include "app/XlsxExport.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Schema.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Must equal the number of rows Query yields (i runs from 0 to 99999, so 100,000). The bare
// benchmark writes exactly Rows rows from bareCells' output, and both benchmarks report Rows items
// per iteration.
constexpr int Rows = 100000;

// Texts (codes, Chinese names, places), dates, counts and money, with some nulls, as a disc list has.
const char* const Query = R"(
    with recursive n(i) as (select 0 union all select i + 1 from n where i < 99999)
    select printf('D%06d', i) as Code, '天空之城第' || (i % 50) || '集' as Name, '星光音像' as Publisher,
           iif(i % 7 = 0, null, '张三') as Actor, 'A' || (i % 20) as BookPosi,
           date('2006-01-01', '+' || (i % 3000) || ' days') as InDate, i % 7 as Quantity, i % 13 as Times,
           10.5 + (i % 100) as InPrice, 15.75 as OutPrice
    from n)";

// Each entry pairs a dataset field with its header text. The order sets the column order in both
// workbooks and the layout of bareCells' output.
const std::vector<shop::ExportColumn> Columns = {
    {"Code", "编号"},     {"Name", "名称"},       {"Publisher", "出版商"}, {"Actor", "主演"},
    {"BookPosi", "位置"}, {"InDate", "入库日期"}, {"Quantity", "库存"},    {"Times", "出租次数"},
    {"InPrice", "进价"},  {"OutPrice", "售价"},
};

// Built once through data(). The database lives in a folder named after the process id, so
// simultaneous runs do not share files.
struct BenchData {
    std::filesystem::path dir;
    shop::Connection conn;
    shop::Dataset ds;

    BenchData() {
        dir = std::filesystem::temp_directory_path() / ("shopbench-xlsx-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const auto path = dir / "Database.mdb";
        shop::createDatabase(path, SHOP_SQL_DIR);
        conn.open(path.string());
        ds = conn.query(Query);
    }
    ~BenchData() {
        // Closed in reverse order of opening.
        ds.close();
        conn.close();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(dir, ec);
    }
    std::string file(const char* name) const { return (dir / name).string(); }
};

// The static is built on the first call, when the first benchmark runs, so the query is not timed.
// It is destroyed at exit.
BenchData& data() {
    static BenchData instance;
    return instance;
}

// The cells as the exporter writes them, ready for libxlsxwriter: no lookups, no type decisions.
struct BareCell {
    // A value that is neither an integer, a double nor a string (for example the null Actor of
    // every seventh row, starting at i = 0) stays None and is written as a formatted blank.
    enum Kind { None, Number, Money, Date, Text } kind = None;
    double number = 0;
    std::string text;
};

// Row-major with Columns.size() cells per record, so cell (r, c) is at r * 10 + c. Field lookups
// and type checks happen here, outside the timed loop.
std::vector<BareCell> bareCells() {
    const shop::Dataset& ds = data().ds;
    std::vector<BareCell> cells;
    cells.reserve(size_t(Rows) * Columns.size());
    for (int r = 0; r < ds.recordCount(); ++r) {
        for (const auto& c : Columns) {
            const shop::Value v = ds.fieldAt(r, ds.fieldIndex(c.field)).value();
            BareCell cell;
            if (const auto* i = std::get_if<int64_t>(&v)) {
                cell = {BareCell::Number, double(*i), {}};
            } else if (const auto* d = std::get_if<double>(&v)) {
                cell = {BareCell::Money, *d, {}};
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                // InDate arrives as text and becomes a spreadsheet serial day counted from
                // 1899-12-30, so 2006-01-01 becomes 38718 and shows through the yyyy-mm-dd format.
                if (c.field == "InDate") {
                    const auto date = shop::Date::parse(*s);
                    cell = {BareCell::Date, double(shop::Date(1899, 12, 30).daysTo(*date)), {}};
                } else {
                    cell = {BareCell::Text, 0, *s};
                }
            }
            cells.push_back(std::move(cell));
        }
    }
    return cells;
}

void BM_BareWorkbook(benchmark::State& state) {
    // The cells are made before the loop, so only the writing is timed.
    const std::vector<BareCell> cells = bareCells();
    const std::string file = data().file("bare.xlsx");
    const auto cols = lxw_col_t(Columns.size());
    for (auto _ : state) {
        lxw_workbook_options options{};
        // Streaming mode flushes each row as the next begins, so rows must be written in ascending
        // order, as the loops below do.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(file.c_str(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "导出数据");
        lxw_format* money = workbook_add_format(wb);
        format_set_num_format(money, "0.00");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        // A format with no properties, because libxlsxwriter ignores a blank cell written without
        // a format.
        lxw_format* blank = workbook_add_format(wb);
        for (lxw_col_t c = 0; c < cols; ++c) {
            worksheet_set_column(ws, c, c, 12, nullptr);
            worksheet_write_string(ws, 0, c, Columns[c].title.c_str(), nullptr);
        }
        size_t at = 0;
        // Row 0 holds the titles, so data rows run from 1 to Rows.
        for (lxw_row_t r = 1; r <= Rows; ++r) {
            for (lxw_col_t c = 0; c < cols; ++c) {
                const BareCell& cell = cells[at++];
                switch (cell.kind) {
                case BareCell::Number:
                    worksheet_write_number(ws, r, c, cell.number, nullptr);
                    break;
                case BareCell::Money:
                    worksheet_write_number(ws, r, c, cell.number, money);
                    break;
                case BareCell::Date:
                    worksheet_write_number(ws, r, c, cell.number, date);
                    break;
                case BareCell::Text:
                    worksheet_write_string(ws, r, c, cell.text.c_str(), nullptr);
                    break;
                case BareCell::None:
                    worksheet_write_blank(ws, r, c, blank);
                    break;
                }
            }
        }
        // Closing writes the file and frees the workbook and its formats. A fresh workbook is made
        // every iteration.
        if (workbook_close(wb) != LXW_NO_ERROR) {
            state.SkipWithError("the workbook was not written");
        }
    }
    // Both benchmarks count rows, so their items-per-second figures compare directly.
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_ExportDataset(benchmark::State& state) {
    shop::Dataset& ds = data().ds;
    const std::string file = data().file("export.xlsx");
    for (auto _ : state) {
        // Every iteration exports the same open dataset over the same file.
        if (!shop::exportXlsx(file, ds, Columns)) {
            state.SkipWithError("the export failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// At least three seconds of iterations each, to smooth out disk noise.
BENCHMARK(BM_BareWorkbook)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ExportDataset)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
