/*
 * Checks that exporting a grid view to an .xlsx workbook writes only the visible columns in their
 * on-screen order, keeps values typed as the grid shows them, opens the file or reports its path,
 * and shows one message when the folder cannot be written. The workbook is read back without a
 * spreadsheet library: zipPart pulls one part out of the zip archive, and sheetCells and typedRow
 * scan the sheet and style XML with regular expressions. A URL opener set once for the whole run
 * records each file handed over and answers with m_openerAnswer, which init resets before each
 * test.
 */
#include "UiTestSupport.h"

#include "framework/uDatasetModel.h"
#include "framework/uLxExcelExport.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>

#include <zlib.h>

#include <map>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// A part of an .xlsx (a zip file), found through the zip's central directory.
QByteArray zipPart(const QString& file, const QByteArray& part) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        // An unreadable file yields an empty array, so the readers below see a sheet with no
        // cells.
        return {};
    }
    const QByteArray zip = f.readAll();
    // Zip header fields are little-endian, so the low byte comes first.
    auto u16 = [&](qsizetype at) { return uint32_t(uint8_t(zip.at(at)) | uint8_t(zip.at(at + 1)) << 8); };
    auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    // The end-of-central-directory record is searched from the back; its entry count is at offset
    // 10 and the directory's start at offset 16.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\5\6", 4));
    if (end < 0) {
        return {};
    }
    qsizetype at = u32(end + 16);
    // Each central directory entry has 46 fixed bytes followed by its name, so the name is
    // compared at offset 46.
    for (uint32_t n = u16(end + 10); n > 0; --n) {
        const uint32_t nameLength = u16(at + 28);
        if (zip.mid(at + 46, nameLength) == part) {
            const uint32_t method = u16(at + 10), packed = u32(at + 20), size = u32(at + 24),
                           local = u32(at + 42);
            // The data starts after the local header's 30 fixed bytes plus its own name and extra
            // lengths, which may differ from the central entry's, so they are read from the local
            // header.
            const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
            // Method 0 means the part is stored uncompressed and can be copied as it is.
            if (method == 0) {
                return zip.mid(data, size);
            }
            QByteArray out(size, '\0');
            z_stream z{};
            // Zip entries hold raw deflate data with no zlib header, hence the negative window
            // bits.
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = size;
            // The output buffer already has the uncompressed size from the directory, so one call
            // with Z_FINISH must reach the stream's end; any other result gives an empty array.
            const int rc = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            return rc == Z_STREAM_END ? out : QByteArray();
        }
        // Skips to the next entry: the 46 fixed bytes plus the name, extra field and comment
        // lengths.
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return {};
}

QByteArray sheetXml(const QString& file) {
    return zipPart(file, "xl/worksheets/sheet1.xml");
}

// Cell reference -> the text or number it holds ("" for a blank cell).
std::map<QString, QString> sheetCells(const QString& file) {
    const QString xml = QString::fromUtf8(sheetXml(file));
    // For example, <c r="B2" t="inlineStr"><is><t>D001</t></is></c> maps B2 to D001, while a
    // self-closing <c r="A3" s="1"/> maps A3 to an empty string because the content match then
    // fails.
    static const QRegularExpression cell(
        QString::fromUtf8(R"re(<c r="([A-Z]+\d+)"[^>]*?(?:/>|>(.*?)</c>))re"));
    static const QRegularExpression content(QString::fromUtf8(R"re(<(?:v|t)(?: [^>]*)?>(.*?)</(?:v|t)>)re"));
    std::map<QString, QString> cells;
    for (const auto& m : cell.globalMatch(xml)) {
        cells[m.captured(1)] = content.match(m.captured(2)).captured(1);
    }
    return cells;
}

// Cell reference -> "type:value:number format" of the cells of one row, as Excel reads them
// ("b" is a TRUE/FALSE cell, an empty type a number).
QStringList typedRow(const QString& file, int row) {
    const QString styles = QString::fromUtf8(zipPart(file, "xl/styles.xml"));
    // Built-in format ids need no numFmt entry, so 0 and 2 are preset; an id that is neither
    // preset nor declared reads as an empty format.
    std::map<int, QString> codes{{0, QStringLiteral("General")}, {2, QStringLiteral("0.00")}};
    static const QRegularExpression numFmt(
        QStringLiteral(R"re(<numFmt numFmtId="(\d+)" formatCode="([^"]*)")re"));
    for (const auto& m : numFmt.globalMatch(styles)) {
        codes[m.captured(1).toInt()] = m.captured(2);
    }
    QStringList xfFormats;
    static const QRegularExpression xfs(QStringLiteral(R"re(<cellXfs[^>]*>(.*?)</cellXfs>)re"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression xf(QStringLiteral(R"re(<xf numFmtId="(\d+)")re"));
    // An xf's position inside cellXfs is the number a cell's s attribute refers to, so the formats
    // are collected in document order.
    for (const auto& m : xf.globalMatch(xfs.match(styles).captured(1))) {
        xfFormats.append(codes[m.captured(1).toInt()]);
    }

    const QString xml = QString::fromUtf8(sheetXml(file));
    static const QRegularExpression cell(
        QStringLiteral(R"re(<c r="([A-Z]+)(\d+)"([^>]*?)(?:/>|>(.*?)</c>))re"));
    static const QRegularExpression type(QStringLiteral(R"re(\bt="([^"]*)")re"));
    static const QRegularExpression style(QStringLiteral(R"re(\bs="(\d+)")re"));
    static const QRegularExpression content(QStringLiteral(R"re(<(?:v|t)(?: [^>]*)?>(.*?)</(?:v|t)>)re"));
    QStringList cells;
    for (const auto& m : cell.globalMatch(xml)) {
        // Only cells whose row number equals the asked row are kept; the column letters stay in
        // group 1.
        if (m.captured(2).toInt() != row) {
            continue;
        }
        const QRegularExpressionMatch s = style.match(m.captured(3));
        cells.append(m.captured(1) + m.captured(2) + QLatin1Char('=') +
                     type.match(m.captured(3)).captured(1) + QLatin1Char(':') +
                     content.match(m.captured(4)).captured(1) + QLatin1Char(':') +
                     (s.hasMatch() ? xfFormats.value(s.captured(1).toInt()) : QStringLiteral("General")));
    }
    return cells;
}

// "A1=text" per cell, in reference order, so a mismatch shows where it is.
QStringList cellList(const std::map<QString, QString>& cells) {
    QStringList list;
    for (const auto& [ref, value] : cells) {
        list.append(ref + QLatin1Char('=') + value);
    }
    return list;
}

} // namespace

class ExcelExportTest : public QObject {
    Q_OBJECT

    // A disc list in a grid with the price column hidden and the date column moved to the front.
    struct Grid {
        shop::Dataset ds;
        TDatasetModel model;
        QTableView view;

        explicit Grid(shop::Connection& db) {
            ds = db.query(
                "select 'D001' as Code, '天空之城' as Name, 12.5 as Price, '2006-03-05' as InDate, 3 as Qty"
                " union all select 'D002', '龙猫', 8, null, 0");
            model.setDataset(&ds);
            model.setColumns({{QStringLiteral("Code"), QStringLiteral("编号")},
                              {QStringLiteral("Name"), QStringLiteral("名称")},
                              {QStringLiteral("Price"), QStringLiteral("价格")},
                              {QStringLiteral("InDate"), QStringLiteral("入库日期")},
                              {QStringLiteral("Qty"), QStringLiteral("数量")}});
            view.setModel(&model);
            // Column 2 is Price, and moving logical section 3 (InDate) to visual 0 puts the date
            // first, so the export must follow the header's visual order rather than the model's.
            view.setColumnHidden(2, true);
            view.horizontalHeader()->moveSection(3, 0);
        }
    };

    QTemporaryDir m_out;
    QList<QUrl> m_opened;
    bool m_openerAnswer = true;

private slots:
    void initTestCase() {
        QVERIFY(m_out.isValid());
        // The opener's return value tells the exporter whether the file was opened; a false answer
        // makes it report the path instead.
        SetUrlOpener([this](const QUrl& url) {
            m_opened.append(url);
            return m_openerAnswer;
        });
    }

    // Qt Test runs init before each test function and each data row, so every case starts with no
    // recorded openings and an opener that succeeds.
    void init() {
        m_opened.clear();
        m_openerAnswer = true;
    }

    void exportsShownColumnsInShownOrderAndOpensTheFile() {
        ProgramFolder folder;
        MessageRecorder boxes;
        Grid grid(folder.db());
        TLxExcelExport exporter;
        exporter.SetOutputFolder(m_out.path());
        exporter.SetNullCells(TLxExcelExport::nrSkipCell);

        exporter.ExportGrid(&grid.view);

        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(m_opened.size(), 1);
        const QFileInfo file(m_opened[0].toLocalFile());
        QVERIFY(file.exists());
        // The workbook goes straight into the set output folder, with no subfolder.
        QCOMPARE(file.absolutePath(), QFileInfo(m_out.path()).absoluteFilePath());
        QVERIFY2(QRegularExpression(QString::fromUtf8(R"re(^导出数据-\d{8}-\d{6}\.xlsx$)re"))
                     .match(file.fileName())
                     .hasMatch(),
                 qPrintable(file.fileName()));

        // The price is hidden; the date, moved to the front, is an Excel date; its null is skipped.
        const QStringList expected = {
            "A1=入库日期", "A2=38781", "B1=编号", "B2=D001", "B3=D002", "C1=名称",
            "C2=天空之城", "C3=龙猫",  "D1=数量", "D2=3",    "D3=0",
        };
        QCOMPARE(cellList(sheetCells(file.filePath())), expected);
        // After the export the dataset's cursor is left past its last row.
        QVERIFY(grid.ds.eof());
    }

    // The workbook shows a value as the grid does: a level discount with all its decimals (0.875,
    // not 0.88), money with two, yes/no fields (是/否 or a tick in the grid) as TRUE/FALSE cells.
    void valuesKeepWhatTheGridShows() {
        ProgramFolder folder;
        MessageRecorder boxes;
        shop::Dataset ds =
            folder.db().query("select '01' as Code, 0.875 as Rebate, 12.5 as Price, -1 as IsLimit,"
                              " 0 as IfCheck, 3 as Qty");
        TDatasetModel model;
        model.setDataset(&ds);
        using K = GridColumn::Kind;
        model.setColumns({{QStringLiteral("Code"), QStringLiteral("编号")},
                          {QStringLiteral("Rebate"), QStringLiteral("折扣"), 64, true, false, K::Factor},
                          {QStringLiteral("Price"), QStringLiteral("价格")},
                          {QStringLiteral("IsLimit"), QStringLiteral("限制"), 64, true, false, K::YesNo},
                          {QStringLiteral("IfCheck"), QStringLiteral("选中"), 64, true, false, K::CheckBox},
                          {QStringLiteral("Qty"), QStringLiteral("数量"), 64, true, false, K::Integer}});
        QTableView view;
        view.setModel(&model);
        // A Factor column shows every decimal in the grid, which the export's 0.00## format then
        // preserves.
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("0.875"));
        TLxExcelExport exporter;
        exporter.SetOutputFolder(m_out.path());

        exporter.ExportGrid(&view);

        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(m_opened.size(), 1);
        const QStringList expected = {
            "A2=inlineStr:01:General", "B2=:0.875:0.00##", "C2=:12.5:0.00",
            "D2=b:1:General",          "E2=b:0:General",   "F2=:3:General",
        };
        QCOMPARE(typedRow(m_opened[0].toLocalFile(), 2), expected);
    }

    void reportsThePathWhenTheWorkbookIsNotOpened_data() {
        QTest::addColumn<bool>("excelVisible");
        QTest::addColumn<bool>("openerAnswer");
        QTest::addColumn<int>("openCalls");
        // With the workbook to be shown but the opener answering false, the opener is called once
        // per export and the path is still reported.
        QTest::newRow("no application for it") << true << false << 1;
        // With the workbook not to be shown, the opener is never called and only the path message
        // appears.
        QTest::newRow("not to be shown") << false << true << 0;
    }

    void reportsThePathWhenTheWorkbookIsNotOpened() {
        QFETCH(bool, excelVisible);
        QFETCH(bool, openerAnswer);
        QFETCH(int, openCalls);
        ProgramFolder folder;
        MessageRecorder boxes;
        Grid grid(folder.db());
        TLxExcelExport exporter;
        exporter.SetOutputFolder(m_out.path());
        exporter.SetExcelVisible(excelVisible);
        m_openerAnswer = openerAnswer;

        // Twice in a row: the second export gets a file of its own.
        exporter.ExportGrid(&grid.view);
        exporter.ExportGrid(&grid.view);

        QCOMPARE(m_opened.size(), 2 * openCalls);
        QCOMPARE(boxes.shown.size(), 2);
        QStringList paths;
        for (const auto& shown : boxes.shown) {
            QCOMPARE(shown.kind, MessageKind::Info);
            QVERIFY2(shown.text.startsWith(QStringLiteral("已导出到：")), qPrintable(shown.text));
            // The prefix 已导出到： is five characters, so mid(5) leaves just the path.
            paths.append(QDir::fromNativeSeparators(shown.text.mid(5)));
            QVERIFY(QFileInfo::exists(paths.last()));
            QCOMPARE(sheetCells(paths.last()).at(QStringLiteral("B2")), QStringLiteral("D001"));
        }
        // Two exports in a row must not overwrite each other, even within the same second.
        QVERIFY(paths[0] != paths[1]);
    }

    void failureIsShownAndNothingHappensWithoutAnOpenDataset() {
        ProgramFolder folder;
        MessageRecorder boxes;
        Grid grid(folder.db());
        TLxExcelExport exporter;
        const QString missing = QDir(m_out.path()).filePath(QStringLiteral("没有这个文件夹"));
        exporter.SetOutputFolder(missing);

        // A missing output folder is not created; the write fails with one message naming the path
        // and nothing is opened.
        exporter.ExportGrid(&grid.view);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.startsWith(QStringLiteral("无法写入文件：") + missing),
                 qPrintable(boxes.shown[0].text));
        QVERIFY(m_opened.isEmpty());

        // A closed dataset, a view without a model and a null view are each ignored silently, so
        // the message count stays at one.
        grid.ds.close();
        exporter.ExportGrid(&grid.view);
        QTableView bare;
        exporter.ExportGrid(&bare);
        exporter.ExportGrid(nullptr);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(m_opened.isEmpty());
    }
};

QTEST_MAIN(ExcelExportTest)
#include "ExcelExportTest.moc"
