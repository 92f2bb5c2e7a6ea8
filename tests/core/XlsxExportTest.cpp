/*
 * Tests the xlsx exporter by reading back each file it writes. readZip walks the zip's central
 * directory and inflates each part with zlib. Sheet then uses regular expressions to pull out the
 * first sheet's name, the number format behind each cell style, the column widths and every cell
 * of sheet1.xml. The tests compare cells by reference against the expected type, text and format,
 * and cover column letters, sheet names, value types, column kinds, null handling, widths, pending
 * edits and failures. Each fixture test writes into its own temporary folder.
 */
#include "TestDb.h"

#include "app/XlsxExport.h"
#include "data/Dataset.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace shop::test {
namespace {

// The parts of an .xlsx (a zip file) by name, inflated.
std::map<std::string, std::string> readZip(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Zip integers are little-endian: u16 joins two bytes and u32 joins two u16 halves. zip.at
    // throws on a truncated file instead of reading past its end.
    auto u16 = [&](size_t at) { return uint32_t(uint8_t(zip.at(at)) | uint8_t(zip.at(at + 1)) << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The end-of-central-directory record is searched for from the back, so the last signature in
    // the file is the one used.
    const size_t end = zip.rfind(std::string("PK\5\6", 4));
    if (end == std::string::npos) {
        ADD_FAILURE() << file << " is no zip file";
        return {};
    }
    std::map<std::string, std::string> parts;
    // Offset 16 of that record gives where the central directory starts, and offset 10 gives how
    // many entries it holds.
    size_t at = u32(end + 16);
    for (uint32_t n = u16(end + 10); n > 0; --n) {
        // Central header fields: method at 10, compressed size at 20, uncompressed size at 24,
        // name length at 28, local header offset at 42, and the name itself at 46.
        const uint32_t method = u16(at + 10), packed = u32(at + 20), size = u32(at + 24);
        const uint32_t nameLength = u16(at + 28), local = u32(at + 42);
        const std::string name = zip.substr(at + 46, nameLength);
        // Steps past the name, extra field and comment to reach the next central entry.
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
        // The data starts after the local header's 30 fixed bytes plus that header's own name and
        // extra lengths, which need not match the central copy's.
        const size_t data = local + 30 + u16(local + 26) + u16(local + 28);
        std::string& out = parts[name];
        // Method 0 means the entry is stored uncompressed. Any other method is treated as deflate.
        if (method == 0) {
            out = zip.substr(data, size);
            continue;
        }
        // The buffer is sized from the directory's uncompressed size, and one inflate call with
        // Z_FINISH must end the stream exactly there.
        out.resize(size);
        z_stream z{};
        // Negative window bits select raw deflate with no zlib header, which is what zip entries
        // hold.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
        z.avail_in = packed;
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = size;
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << name;
        inflateEnd(&z);
    }
    return parts;
}

std::string unescapeXml(std::string s) {
    static const std::pair<std::string, std::string> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        // The search resumes after the inserted text, so a replacement is never scanned again.
        // Because &amp; comes last, "&amp;lt;" becomes the literal "&lt;" rather than "<".
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
            s.replace(at, from.size(), to);
        }
    }
    return s;
}

// One cell of sheet1.xml, kept as strings so tests can compare it directly with their
// expectations.
struct XCell {
    std::string type;   // the t attribute: "inlineStr" for texts, empty for numbers and blanks
    std::string value;  // the number or the text; empty for a blank cell
    std::string format; // the number format's code ("General" when none)
};

// The first sheet of a workbook as the cells it holds, by reference ("B2").
struct Sheet {
    std::string name;
    std::map<std::string, XCell> cells;
    std::map<int, double> widths; // 1-based column -> width
    std::string sharedStrings;

    // Styles are read before cells because a cell's s attribute is an index into the cellXfs list
    // built from them.
    explicit Sheet(const std::string& file) {
        auto parts = readZip(file);
        std::smatch m;
        const std::string& workbook = parts["xl/workbook.xml"];
        // Only the first sheet element's name is taken.
        if (std::regex_search(workbook, m, std::regex(R"(<sheet name="([^"]*)\")"))) {
            name = unescapeXml(m[1]);
        }
        // Kept raw so a test can check that texts were not put in shared strings. The part is
        // empty when the file has none.
        sharedStrings = parts["xl/sharedStrings.xml"];

        // Style index -> number format code.
        std::map<int, std::string> codes{{0, "General"}, {2, "0.00"}, {14, "m/d/yyyy"}};
        const std::string& styles = parts["xl/styles.xml"];
        const std::regex numFmt(R"re(<numFmt numFmtId="(\d+)" formatCode="([^"]*)")re");
        for (std::sregex_iterator i(styles.begin(), styles.end(), numFmt), e; i != e; ++i) {
            codes[std::stoi((*i)[1])] = unescapeXml((*i)[2]);
        }
        std::vector<std::string> xfFormats;
        // The n-th xf in cellXfs is style n. Its numFmtId maps through codes, and an unknown id
        // maps to an empty string.
        if (std::regex_search(styles, m, std::regex(R"(<cellXfs[^>]*>([\s\S]*?)</cellXfs>)"))) {
            const std::string xfs = m[1];
            // Only xf elements whose first attribute is numFmtId are matched.
            const std::regex xf(R"re(<xf numFmtId="(\d+)")re");
            for (std::sregex_iterator i(xfs.begin(), xfs.end(), xf), e; i != e; ++i) {
                xfFormats.push_back(codes[std::stoi((*i)[1])]);
            }
        }

        const std::string& xml = parts["xl/worksheets/sheet1.xml"];
        // Each col element covers a range of columns. For example, min 2, max 4, width 8 gives
        // columns 2, 3 and 4 a width of 8.
        const std::regex col(R"re(<col min="(\d+)" max="(\d+)" width="([\d.]+)")re");
        for (std::sregex_iterator i(xml.begin(), xml.end(), col), e; i != e; ++i) {
            for (int c = std::stoi((*i)[1]); c <= std::stoi((*i)[2]); ++c) {
                widths[c] = std::stod((*i)[3]);
            }
        }
        // Matches both self-closing cells and cells with content. Group 4 holds the content only
        // in the second form.
        const std::regex cell(R"re(<c r="([A-Z]+\d+)"([^>]*?)(/>|>([\s\S]*?)</c>))re");
        const std::regex attr(R"re(\b(t|s)="([^"]*)")re");
        // Takes the first v or t element, which covers numbers, booleans and inline strings nested
        // in is.
        const std::regex content(R"re(<(?:v|t)(?: [^>]*)?>([\s\S]*?)</(?:v|t)>)re");
        for (std::sregex_iterator i(xml.begin(), xml.end(), cell), e; i != e; ++i) {
            XCell c;
            c.format = "General";
            const std::string attrs = (*i)[2];
            for (std::sregex_iterator a(attrs.begin(), attrs.end(), attr); a != e; ++a) {
                if ((*a)[1] == "t") {
                    c.type = (*a)[2];
                } else {
                    // at throws for a style index that cellXfs did not list.
                    c.format = xfFormats.at(size_t(std::stoi((*a)[2])));
                }
            }
            const std::string inner = (*i)[4];
            if (std::regex_search(inner, m, content)) {
                c.value = unescapeXml(m[1]);
            }
            // If a reference appears twice, the later cell overwrites the earlier one.
            cells[(*i)[1]] = c;
        }
    }

    bool has(const std::string& ref) const { return cells.contains(ref); }
    // A missing cell comes back with "(none)" in every field, so expectations of empty text fail
    // visibly instead of matching.
    const XCell& at(const std::string& ref) const {
        static const XCell none{"(none)", "(none)", "(none)"};
        const auto it = cells.find(ref);
        return it == cells.end() ? none : it->second;
    }
};

class XlsxExportTest : public DbTest {
protected:
    std::string out(const std::string& name = "out.xlsx") const { return m_dir.file(name); }
};

TEST(ColumnLetterTest, ExcelOrderWithinAToZZ) {
    // Numbers below 1 give A and numbers above 702 give ZZ, so the letters stay within A..ZZ.
    const std::pair<int, const char*> cases[] = {{-5, "A"},   {0, "A"},     {1, "A"},   {26, "Z"},
                                                 {27, "AA"},  {52, "AZ"},   {53, "BA"}, {702, "ZZ"},
                                                 {703, "ZZ"}, {99999, "ZZ"}};
    for (const auto& [n, letters] : cases) {
        EXPECT_EQ(ColumnLetter(n), letters) << n;
    }
    // Every column in between has letters of its own, in Excel's order: shorter first, then A..Z.
    std::string previous = ColumnLetter(1);
    for (int n = 2; n <= 702; ++n) {
        const std::string letters = ColumnLetter(n);
        // For letters of equal length, string order is Excel's order. For example, AZ (52) comes
        // before BA (53).
        EXPECT_TRUE(letters.size() > previous.size() ||
                    (letters.size() == previous.size() && letters > previous))
            << n << ": " << previous << " then " << letters;
        previous = letters;
    }
}

TEST(ExportSheetNameTest, NamesExcelAccepts) {
    const std::string thirtyFiveChinese = [] {
        std::string s;
        for (int i = 0; i < 35; ++i) {
            s += "表";
        }
        return s;
    }();
    // Characters Excel forbids become underscores. Surrounding apostrophes are dropped, and an
    // empty result falls back to 导出数据. Names are cut to 31 characters, each of these Chinese
    // characters being 3 bytes in UTF-8.
    const std::pair<std::string, std::string> cases[] = {
        {"", "导出数据"},
        {"会员列表", "会员列表"},
        {"a/b:c*d?[e]\\f", "a_b_c_d__e__f"},
        {"'单引号'", "单引号"},
        {"''", "导出数据"},
        {thirtyFiveChinese, thirtyFiveChinese.substr(0, 31 * 3)},
    };
    for (const auto& [requested, expected] : cases) {
        EXPECT_EQ(ExportSheetName(requested), expected) << requested;
    }
}

// Thirty of thirty-one fields, in an order of their own: the titles fill A1..AD1 without a gap and
// each column's data sits under its title.
TEST_F(XlsxExportTest, ColumnsInGivenOrderWithoutGaps) {
    // Builds "select 10 as F1, 20 as F2, ..., 310 as F31".
    std::string sql = "select ";
    for (int f = 1; f <= 31; ++f) {
        sql += (f > 1 ? ", " : "") + std::to_string(f * 10) + " as F" + std::to_string(f);
    }
    Dataset ds = db.query(sql);
    std::vector<ExportColumn> columns;
    // Columns run from F31 down to F1 and skip F5, so the column order differs from the query's.
    for (int f = 31; f >= 1; --f) {
        if (f != 5) {
            columns.push_back({"f" + std::to_string(f), "列" + std::to_string(f)}); // field names fold case
        }
    }
    ASSERT_EQ(columns.size(), 30u);
    ASSERT_TRUE(exportXlsx(out(), ds, columns));

    const Sheet sheet(out());
    EXPECT_EQ(sheet.name, "导出数据");
    for (int k = 1; k <= 30; ++k) {
        // Tracing the formula: k=1 gives field 31, and k=26 gives 6. At k=27, 32-k is 5, which is
        // at most 5, so the field is 4, stepping over the skipped F5. At k=30 the field is 1.
        const int field = 32 - k - (32 - k <= 5 ? 1 : 0);
        EXPECT_EQ(sheet.at(ColumnLetter(k) + "1").value, "列" + std::to_string(field)) << k;
        EXPECT_EQ(sheet.at(ColumnLetter(k) + "2").value, std::to_string(field * 10)) << k;
    }
    EXPECT_EQ(sheet.at("Z1").value, "列6"); // the 26th
    EXPECT_EQ(sheet.at("AD1").value, "列1");
    EXPECT_FALSE(sheet.has("AE1"));
    EXPECT_FALSE(sheet.has("AE2"));
    // The sheet holds 30 titles plus 30 values.
    EXPECT_EQ(sheet.cells.size(), 60u);
}

TEST_F(XlsxExportTest, EmptyDatasetGivesTheTitleRowOnly) {
    Dataset ds = db.query("select Code, Name from Bookinfo where 0");
    ASSERT_TRUE(ds.isOpen());
    ASSERT_TRUE(exportXlsx(out(), ds, {{"Code", "编号"}, {"Name", "名称"}}));

    const Sheet sheet(out());
    EXPECT_EQ(sheet.at("A1").value, "编号");
    EXPECT_EQ(sheet.at("B1").value, "名称");
    EXPECT_EQ(sheet.cells.size(), 2u);
    // Exporting leaves the cursor at eof even when there are no rows.
    EXPECT_TRUE(ds.eof());
}

// Each value in its own row, with what the cell must hold.
TEST_F(XlsxExportTest, CellsKeepTheirTypes) {
    struct Case {
        Param value;
        std::string type, cell, format;
    };
    // A date becomes a serial number only when it is a valid YYYY-MM-DD on or after 1900-01-01.
    // Serials from March 1900 on are one higher because Excel counts a 29 February 1900. Anything
    // else stays inline text, as does "007", which keeps its leading zeros. An empty text and a
    // null both give a blank cell.
    const std::vector<Case> cases = {
        {42, "", "42", "General"},
        {-7, "", "-7", "General"},
        {Money::fromCents(1250), "", "12.5", "0.00"},
        {0.1, "", "0.1", "0.00"},
        {"2006-03-05", "", "38781", "yyyy-mm-dd"},
        {"2024-02-29", "", "45351", "yyyy-mm-dd"},
        {"1900-03-01", "", "61", "yyyy-mm-dd"}, // Excel's day after its 29 February 1900
        {"1900-02-28", "", "59", "yyyy-mm-dd"},
        {"1900-01-01", "", "1", "yyyy-mm-dd"},
        {"1899-12-31", "inlineStr", "1899-12-31", "General"}, // no Excel date
        {"2006-02-30", "inlineStr", "2006-02-30", "General"},
        {"2006-3-5", "inlineStr", "2006-3-5", "General"},
        {" 2006-03-05", "inlineStr", " 2006-03-05", "General"},
        {"007", "inlineStr", "007", "General"}, // a code, not a number
        {"天空之城", "inlineStr", "天空之城", "General"},
        {"a<b & \"c\"", "inlineStr", "a<b & \"c\"", "General"},
        {"", "", "", "General"},
        {nullptr, "", "", "General"},
    };
    // One VALUES row per case, in case order, so case i lands in sheet row i+2 below the title.
    std::string sql = "select column1 as V from (values ";
    std::vector<Param> params;
    for (size_t i = 0; i < cases.size(); ++i) {
        sql += i ? ", (?)" : "(?)";
        params.push_back(cases[i].value);
    }
    Dataset ds = db.query(sql + ")", params);
    ASSERT_EQ(ds.recordCount(), int(cases.size()));
    ASSERT_TRUE(exportXlsx(out(), ds, {{"V", "值"}}, {"会员列表", NullRule::WriteEmpty}));

    const Sheet sheet(out());
    EXPECT_EQ(sheet.name, "会员列表");
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string ref = "A" + std::to_string(i + 2);
        const XCell& c = sheet.at(ref);
        EXPECT_EQ(c.type, cases[i].type) << ref;
        EXPECT_EQ(c.value, cases[i].cell) << ref;
        EXPECT_EQ(c.format, cases[i].format) << ref;
    }
    // Streamed sheets carry their texts inline.
    EXPECT_EQ(sheet.sharedStrings.find("天空之城"), std::string::npos);
}

// Each value under three columns that show it as money, as a factor and as yes/no: a factor keeps
// every decimal it has (a level discount of 0.875 does not read 0.88), money shows two, and a
// yes/no field is a TRUE/FALSE cell. The number itself is never rounded.
TEST_F(XlsxExportTest, ColumnKindsWriteValuesAsTheGridShowsThem) {
    struct Expect {
        std::string type, cell, format;
    };
    struct Case {
        Param value;
        Expect money, factor, yesNo;
    };
    const Expect blank{"", "", "General"};
    // Whole numbers keep General in every number column, while fractional doubles and 0.0 take
    // 0.00 or 0.00##. The yes/no column writes a boolean cell: 0 for zero, and 1 for any other
    // number, including -1. Text stays inline in all three columns.
    const std::vector<Case> cases = {
        {0.875, {"", "0.875", "0.00"}, {"", "0.875", "0.00##"}, {"b", "1", "General"}},
        {0.9, {"", "0.9", "0.00"}, {"", "0.9", "0.00##"}, {"b", "1", "General"}},
        {0.0, {"", "0", "0.00"}, {"", "0", "0.00##"}, {"b", "0", "General"}},
        {-1, {"", "-1", "General"}, {"", "-1", "General"}, {"b", "1", "General"}},
        {0, {"", "0", "General"}, {"", "0", "General"}, {"b", "0", "General"}},
        {1, {"", "1", "General"}, {"", "1", "General"}, {"b", "1", "General"}},
        {nullptr, blank, blank, blank},
        {"否",
         {"inlineStr", "否", "General"},
         {"inlineStr", "否", "General"},
         {"inlineStr", "否", "General"}},
    };
    std::string sql = "select column1 as V from (values ";
    std::vector<Param> params;
    for (size_t i = 0; i < cases.size(); ++i) {
        sql += i ? ", (?)" : "(?)";
        params.push_back(cases[i].value);
    }
    Dataset ds = db.query(sql + ")", params);
    ASSERT_TRUE(exportXlsx(
        out(), ds, {{"V", "金额"}, {"V", "折扣", ExportKind::Factor}, {"V", "限制", ExportKind::YesNo}}));

    const Sheet sheet(out());
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string row = std::to_string(i + 2);
        const std::pair<std::string, const Expect&> columns[] = {
            {"A", cases[i].money}, {"B", cases[i].factor}, {"C", cases[i].yesNo}};
        for (const auto& [column, expected] : columns) {
            const XCell& c = sheet.at(column + row);
            EXPECT_EQ(c.type, expected.type) << column + row;
            EXPECT_EQ(c.value, expected.cell) << column + row;
            EXPECT_EQ(c.format, expected.format) << column + row;
        }
    }
}

TEST_F(XlsxExportTest, NullRules) {
    struct Case {
        NullRule rule;
        bool nullCellWritten;
    };
    // WriteEmpty writes an empty element for each null, while SkipCell leaves the null's reference
    // out of the sheet entirely.
    const Case cases[] = {{NullRule::WriteEmpty, true}, {NullRule::SkipCell, false}};
    for (const auto& [rule, written] : cases) {
        SCOPED_TRACE(written ? "write empty" : "skip cell");
        Dataset ds = db.query("select 'x' as A, null as B, 1 as C union all select null, 'y', null");
        std::filesystem::remove(out());
        ASSERT_TRUE(exportXlsx(out(), ds, {{"A", "甲"}, {"B", "乙"}, {"C", "丙"}}, {"", rule}));
        const Sheet sheet(out());
        EXPECT_EQ(sheet.at("A2").value, "x");
        EXPECT_EQ(sheet.has("B2"), written);
        EXPECT_EQ(sheet.at("C2").value, "1");
        EXPECT_EQ(sheet.has("A3"), written);
        EXPECT_EQ(sheet.at("B3").value, "y");
        EXPECT_EQ(sheet.has("C3"), written);
        if (written) {
            EXPECT_EQ(sheet.at("B2").value, "");
        }
    }
}

// Widths follow the widest entry: a wide (CJK) character counts two, capped for long texts.
TEST_F(XlsxExportTest, ColumnWidthsFollowContents) {
    Dataset ds = db.query("select '天空之城' as Cjk, 'abcd' as Ascii, ? as Long, 1234567.5 as Price, "
                          "'2006-03-05' as Day, 'x' as Short union all select '天空', 'ab', 'x', 1, '', 'y'",
                          {std::string(200, 'w')});
    ASSERT_TRUE(exportXlsx(out(), ds,
                           {{"Cjk", "名"},
                            {"Ascii", "A"},
                            {"Long", "L"},
                            {"Price", "P"},
                            {"Day", "D"},
                            {"Short", "很长的一个标题"}}));
    const Sheet sheet(out());
    // Units of the widest entry, plus two of padding.
    const std::pair<int, double> expected[] = {{1, 10}, {2, 6}, {3, 60}, {4, 12}, {5, 12}, {6, 16}};
    for (const auto& [column, width] : expected) {
        ASSERT_TRUE(sheet.widths.contains(column)) << column;
        EXPECT_NEAR(sheet.widths.at(column), width, 0.75) << column; // Excel rounds to whole pixels
    }
}

// The rows are those the grid shows: a pending edit and a pending append are posted first; the
// cursor ends after the last row.
TEST_F(XlsxExportTest, PendingChangesAreExportedAndCursorEndsAfterLastRow) {
    Dataset ds = db.query("select 'a' as V union all select 'b' union all select 'c'");
    // Row 1 here is 'b', the second row, which the sheet puts in row 3 below the titles.
    ds.moveTo(1);
    ds.setField("V", "改过");
    ASSERT_TRUE(exportXlsx(out(), ds, {{"V", "值"}}));
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(Sheet(out()).at("A3").value, "改过");

    // The appended row is the fourth data row, so it goes to A5, with nothing after it.
    ds.append();
    ds.setField("V", "新的");
    ASSERT_TRUE(exportXlsx(out("appended.xlsx"), ds, {{"V", "值"}}));
    const Sheet sheet(out("appended.xlsx"));
    EXPECT_EQ(sheet.at("A5").value, "新的");
    EXPECT_FALSE(sheet.has("A6"));
}

TEST_F(XlsxExportTest, FailuresAreReportedAndLeaveNoFile) {
    Dataset ds = db.query("select 1 as V");
    Dataset closed;
    struct Case {
        std::string file;
        Dataset* dataset;
        std::string message;
    };
    // The cases are a file in a folder that does not exist, a path that names the temporary folder
    // itself, and a dataset that was never opened.
    const Case cases[] = {
        {m_dir.file("没有的文件夹/out.xlsx"), &ds, "无法写入文件：" + m_dir.file("没有的文件夹/out.xlsx")},
        {m_dir.path().string(), &ds, "无法写入文件：" + m_dir.path().string()},
        {out(), &closed, "数据未打开，无法导出"},
    };
    for (const auto& c : cases) {
        const Result<void> r = exportXlsx(c.file, *c.dataset, {{"V", "值"}});
        ASSERT_FALSE(r) << c.file;
        EXPECT_EQ(r.error().message, c.message);
    }
    // No failed export leaves out.xlsx behind, and the folder given as a file path is still a
    // folder afterwards.
    EXPECT_FALSE(std::filesystem::exists(out()));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.path()));
}

} // namespace
} // namespace shop::test
