#include "XlsxExport.h"

#include "data/Dataset.h"
#include "data/Date.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

namespace shop {

std::string ColumnLetter(int n) {
    n = std::clamp(n, 1, 702);
    if (n <= 26) {
        return std::string(1, char('A' + n - 1));
    }
    const int k = n - 27; // "AA" is 0
    return {char('A' + k / 26), char('A' + k % 26)};
}

namespace {

constexpr std::string_view DefaultSheetName = "导出数据";
constexpr size_t MaxSheetNameChars = 31;
constexpr size_t MaxCellChars = 32767; // Excel keeps no more in a cell
// Column widths in Excel's units (the width of a digit); a wide character takes two.
constexpr int WidthPadding = 2;
constexpr int MinWidth = 6;
constexpr int MaxWidth = 60;

bool isLead(unsigned char b) {
    return (b & 0xC0) != 0x80;
}

// Characters drawn two digits wide: Hangul jamo, the CJK blocks with their punctuation and kana,
// Hangul syllables, compatibility ideographs, vertical and full-width forms, the supplementary
// ideographs.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Display width of UTF-8 text; counting stops once it is past `limit`.
int displayUnits(std::string_view s, int limit = MaxWidth) {
    int units = 0;
    size_t i = 0;
    while (i < s.size() && units <= limit) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++units;
            ++i;
            continue;
        }
        size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (i + len > s.size()) {
            len = 1;
        }
        char32_t c = len == 4 ? b & 0x07u : len == 3 ? b & 0x0Fu : b & 0x1Fu;
        for (size_t j = 1; j < len; ++j) {
            c = (c << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3Fu);
        }
        units += len > 1 && isWide(c) ? 2 : 1;
        i += len;
    }
    return units;
}

// The first `n` characters of UTF-8 text.
std::string_view firstChars(std::string_view s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (isLead(static_cast<unsigned char>(s[i])) && chars++ == n) {
            return s.substr(0, i);
        }
    }
    return s;
}

// Excel's serial number of a 'yyyy-mm-dd' text, or nothing for other texts and for dates Excel
// cannot show (before 1900). Excel counts a 29 February 1900 that never was, so earlier dates are
// one lower than the plain day count.
std::optional<double> excelDate(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') {
        return std::nullopt;
    }
    const auto d = Date::parse(s);
    if (!d) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const int days = int((sys_days(d->ymd()) - sys_days(year(1899) / December / 30)).count());
    if (days < 2) {
        return std::nullopt;
    }
    return days < 61 ? days - 1 : days;
}

// Number formats: money with two decimals; a factor with two to four (the decimals a stored real
// keeps), as its grid column shows it.
constexpr const char* MoneyFormat = "0.00";
constexpr const char* FactorFormat = "0.00##";
constexpr int FactorDecimals = 4;

template <typename T> int printedLength(T value, int decimals = 2, bool trimZeros = false) {
    char buf[400];
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>) {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, value);
    }
    if (r.ec != std::errc()) {
        return MaxWidth;
    }
    int length = int(r.ptr - buf);
    // Trailing zeros past the second decimal are not shown.
    for (int shown = decimals; trimZeros && shown > 2 && buf[length - 1] == '0'; --shown) {
        --length;
    }
    return length;
}

bool isNumber(const Value& v) {
    return v.index() == 1 || v.index() == 2;
}

// A yes/no field as stored: any non-zero number is true.
bool yesNo(const Value& v) {
    return v.index() == 1 ? std::get<int64_t>(v) != 0 : std::get<double>(v) != 0;
}

// Width a cell needs as Excel shows it with the formats written here.
int cellUnits(const Value& v, ExportKind kind) {
    if (kind == ExportKind::YesNo && isNumber(v)) {
        return yesNo(v) ? 4 : 5; // TRUE, FALSE
    }
    switch (v.index()) {
    case 1:
        return printedLength(std::get<int64_t>(v));
    case 2:
        return kind == ExportKind::Factor ? printedLength(std::get<double>(v), FactorDecimals, true)
                                          : printedLength(std::get<double>(v));
    case 3: {
        const auto& s = std::get<std::string>(v);
        return excelDate(s) ? 10 : displayUnits(s);
    }
    default:
        return 0;
    }
}

// Failure path: drops the workbook without writing anything. Success closes it explicitly.
struct WorkbookFree {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

void check(lxw_error err) {
    if (err != LXW_NO_ERROR) {
        throw DbError("导出Excel文件出错", lxw_strerror(err), int(err));
    }
}

lxw_format* numberFormat(lxw_workbook* wb, const char* code) {
    lxw_format* f = workbook_add_format(wb);
    if (!f) {
        throw DbError("导出Excel文件出错", "workbook_add_format failed", 0);
    }
    if (code) {
        format_set_num_format(f, code);
    }
    return f;
}

void writeText(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const std::string& text, lxw_format* blank) {
    if (text.empty()) {
        // An empty text is a value that was written: the cell is there, with nothing in it.
        check(worksheet_write_blank(ws, row, col, blank));
    } else if (text.size() > MaxCellChars) {
        check(worksheet_write_string(ws, row, col, std::string(firstChars(text, MaxCellChars)).c_str(),
                                     nullptr));
    } else {
        check(worksheet_write_string(ws, row, col, text.c_str(), nullptr));
    }
}

void exportRows(const std::filesystem::path& file, Dataset& dataset, const std::vector<ExportColumn>& columns,
                const XlsxExportOptions& options) {
    // Posts a pending edit or append, so the rows read below are the rows the grid shows.
    dataset.first();
    const int rows = dataset.recordCount();
    const int cols = int(columns.size());
    if (rows + 1 > LXW_ROW_MAX || cols > LXW_COL_MAX) {
        throw DbError("数据超出Excel工作表的行数或列数上限，无法导出", "", 0);
    }

    std::vector<int> fields(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        fields[k] = dataset.fieldIndex(columns[k].field);
    }

    // Streamed sheets take their column widths before the first row, so one pass over the data
    // measures and a second one writes.
    std::vector<int> units(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        units[k] = displayUnits(columns[k].title);
    }
    for (int r = 0; r < rows; ++r) {
        for (size_t k = 0; k < columns.size(); ++k) {
            if (fields[k] >= 0 && units[k] < MaxWidth) {
                units[k] =
                    std::max(units[k], cellUnits(dataset.fieldAt(r, fields[k]).value(), columns[k].kind));
            }
        }
    }

    lxw_workbook_options wbOptions{};
    wbOptions.constant_memory = LXW_TRUE;
    const std::string fileName = file.string();
    WorkbookPtr wb(workbook_new_opt(fileName.c_str(), &wbOptions));
    if (!wb) {
        throw DbError("导出Excel文件出错", "workbook_new_opt failed", 0);
    }
    const std::string sheetName = ExportSheetName(options.sheetName);
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), sheetName.c_str());
    if (!ws) {
        throw DbError("导出Excel文件出错", "workbook_add_worksheet failed for " + sheetName, 0);
    }
    lxw_format* money = numberFormat(wb.get(), MoneyFormat);
    lxw_format* factor = numberFormat(wb.get(), FactorFormat);
    lxw_format* date = numberFormat(wb.get(), "yyyy-mm-dd");
    lxw_format* blank = numberFormat(wb.get(), nullptr); // a blank cell without a format is left out

    for (int k = 0; k < cols; ++k) {
        const double width = std::clamp(units[size_t(k)] + WidthPadding, MinWidth, MaxWidth);
        check(worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), width, nullptr));
        if (!columns[size_t(k)].title.empty()) {
            writeText(ws, 0, lxw_col_t(k), columns[size_t(k)].title, blank);
        }
    }

    for (int r = 0; r < rows; ++r) {
        const auto row = lxw_row_t(r + 1);
        for (int k = 0; k < cols; ++k) {
            const int f = fields[size_t(k)];
            if (f < 0) {
                continue;
            }
            const auto col = lxw_col_t(k);
            const Field cell = dataset.fieldAt(r, f);
            const Value& v = cell.value();
            const ExportKind kind = columns[size_t(k)].kind;
            if (kind == ExportKind::YesNo && isNumber(v)) {
                check(worksheet_write_boolean(ws, row, col, yesNo(v) ? 1 : 0, nullptr));
                continue;
            }
            switch (v.index()) {
            case 1:
                check(worksheet_write_number(ws, row, col, double(std::get<int64_t>(v)), nullptr));
                break;
            case 2:
                check(worksheet_write_number(ws, row, col, std::get<double>(v),
                                             kind == ExportKind::Factor ? factor : money));
                break;
            case 3: {
                const auto& s = std::get<std::string>(v);
                if (const auto serial = excelDate(s)) {
                    check(worksheet_write_number(ws, row, col, *serial, date));
                } else {
                    writeText(ws, row, col, s, blank);
                }
                break;
            }
            default:
                if (options.nulls == NullRule::WriteEmpty) {
                    check(worksheet_write_blank(ws, row, col, blank));
                }
                break;
            }
        }
    }

    const lxw_error err = workbook_close(wb.release());
    if (err != LXW_NO_ERROR) {
        throw DbError("无法写入文件：" + fileName, lxw_strerror(err), int(err));
    }
    // As a dataset walked to its end would be.
    dataset.last();
    dataset.next();
}

} // namespace

std::string ExportSheetName(std::string_view requested) {
    std::string name;
    size_t chars = 0;
    for (size_t i = 0; i < requested.size(); ++i) {
        const char c = requested[i];
        if (isLead(static_cast<unsigned char>(c)) && chars++ == MaxSheetNameChars) {
            break;
        }
        name += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '_';
    }
    // Excel refuses a name that begins or ends with an apostrophe.
    while (!name.empty() && name.front() == '\'') {
        name.erase(0, 1);
    }
    while (!name.empty() && name.back() == '\'') {
        name.pop_back();
    }
    return name.empty() ? std::string(DefaultSheetName) : name;
}

Result<void> exportXlsx(const std::filesystem::path& file, Dataset& dataset,
                        const std::vector<ExportColumn>& columns, const XlsxExportOptions& options) {
    if (!dataset.isOpen()) {
        return std::unexpected(Error{"数据未打开，无法导出", "", 0});
    }
    // Finding out that the file cannot be written before the whole list is read, not after.
    if (FILE* probe = std::fopen(file.c_str(), "wb")) {
        std::fclose(probe);
    } else {
        return std::unexpected(
            Error{"无法写入文件：" + file.string(), std::generic_category().message(errno), errno});
    }
    Error failure;
    try {
        exportRows(file, dataset, columns, options);
        return {};
    } catch (const DbError& e) {
        failure = e.error();
    } catch (const std::exception& e) {
        failure = Error{"导出Excel文件出错", e.what(), 0};
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return std::unexpected(std::move(failure));
}

} // namespace shop
