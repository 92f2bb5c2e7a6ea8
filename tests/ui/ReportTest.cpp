/*
 * Exercises TReport on the delivered layouts and on hand-written files. It covers how cells are
 * formatted, whether each layout names only fields that the bill windows' queries return, what PDF
 * export draws page by page, the refusals for bad files and closed data, printing to a PDF when
 * there is no printer, the preview, and the design window. Drawn text is read back from DrawnTexts
 * and grouped into rows by drawnRows. The PDF's page count is checked with pdfinfo when that tool
 * is installed, and that check is skipped otherwise. insertStockInBill writes bills that the query
 * constants then read back.
 */
#include "UiTestSupport.h"

#include "app/uStartup.h"
#include "data/Connection.h"
#include "framework/uReport.h"
#include "framework/uReportDesign.h"

#include <QComboBox>
#include <QFile>
#include <QMap>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// Passed to Prepare as the shop name, which the tests expect to find as a row on each page.
const QString CorpName = QStringLiteral("星光影碟出租店");

// The delivered layouts, straight from the source tree.
QString deliveredReport(const QString& name) {
    // The path is taken relative to SHOP_SQL_DIR, so the tests read the layouts that ship with the
    // source rather than copies.
    return QDir::cleanPath(QStringLiteral(SHOP_SQL_DIR "/../report/") + name);
}

// The data the bill windows hand to their reports, one bill number bound.
const char* const BookInHeader =
    "select a.BillNo,a.Dates,a.Supplier,Sum(b.Quantity) as TotalQuantity, Sum(b.Sums) as TotalSum,a.Operator "
    "from BookIn a inner join DetailIn b on a.BillNo=b.BillNo where a.BillNo=? "
    "group by a.BillNo,a.Dates,a.Supplier,a.Operator";
// An inner join on Bookinfo, so a line whose disc has no Bookinfo row is not returned. The borrow
// and sales line queries use a left join instead.
const char* const BookInLines = "select a.Code,b.Name as BookName,a.Quantity,a.Price,a.Sums,a.Remarks "
                                "from DetailIn a,bookinfo b where a.code=b.code and BillNo=?";
// A left join on Readerinfo keeps the bill even when its member row is missing; RName is then
// null.
const char* const BorrowHeader =
    "select a.BillNo,a.BorrowDate,a.Rcode,c.Name as RName, Sum(b.Quantity) as TotalQuantity, Sum(b.Sums) as "
    "TotalSum,sum(b.Rentsum) as Rentsum,a.Operator from (Borrowinfo a inner join DetailBorrow b on "
    "a.BillNo=b.BillNo) left join Readerinfo c on a.Rcode=c.code where a.BillNo=? "
    "group by a.BillNo,a.BorrowDate,a.Rcode,a.Operator,c.Name";
const char* const BorrowLines = "select a.Code,b.Name as BName,a.Quantity,a.Sums,a.Rentsum,a.Remarks "
                                "from DetailBorrow a left join Bookinfo b on a.code=b.code where a.BillNo=?";
const char* const OutHeader =
    "select a.BillNo,a.Dates,a.Rcode,c.Name as RName,Sum(b.Quantity) as TotalQuantity, Sum(b.Sums) as "
    "TotalSum,"
    "a.Operator from (BookOut a inner join DetailOut b on a.BillNo=b.BillNo) left join Readerinfo c on "
    "a.Rcode=c.code where a.BillNo=? group by a.BillNo,a.Dates,a.Rcode,a.Operator,c.Name";
const char* const OutLines = "select a.Code,b.Name as BookName,a.Quantity,a.Price,a.Sums,a.Remarks "
                             "from DetailOut a left join Bookinfo b on a.code=b.code where a.BillNo=?";
// Takes no parameter; levels come out in CeQty order.
const char* const ReaderTypeList = "select * from Readertype order by CeQty";

// One disc of a stock-in bill: its code, name, quantity and unit price.
struct Line {
    QString code;
    QString name;
    int quantity;
    double price;
};

// A stock-in bill with its discs, written as the bill window saves one.
void insertStockInBill(shop::Connection& db, const QString& billNo, const std::vector<Line>& lines) {
    // The transaction makes the bill and all its lines land together at commit.
    shop::Transaction tx(db);
    db.exec(
        "insert into BookIn (BillNo, Dates, Supplier, Operator) values (?, '2006-03-05', '华星音像', '张三')",
        {billNo.toStdString()});
    for (const Line& l : lines) {
        // Each line also adds its disc to Bookinfo, so the codes passed in are new discs, which
        // BookInLines needs for its join.
        db.exec("insert into Bookinfo (Code, Name) values (?, ?)",
                {l.code.toStdString(), l.name.toStdString()});
        // Sums is price times quantity, so 12.5 × 2 gives 25.00.
        const shop::Money price = shop::Money::fromDouble(l.price);
        db.exec("insert into DetailIn (Billno, Code, Quantity, Price, Sums) values (?, ?, ?, ?, ?)",
                {billNo.toStdString(), l.code.toStdString(), l.quantity, price, price * l.quantity});
    }
    tx.commit();
}

// True when the tool is found on the executable search path.
bool hasTool(const char* tool) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

// Pages of a PDF as its reader counts them; -1 when it cannot be read.
int pdfPageCount(const QString& pdf) {
    QProcess run;
    run.start(QStringLiteral("pdfinfo"), {pdf});
    // A run that does not finish within 30 seconds, or exits non-zero, counts as unreadable.
    if (!run.waitForFinished(30000) || run.exitCode() != 0) {
        return -1;
    }
    // pdfinfo prints one Pages line; the number is taken from it.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(run.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// What a report draws, page by page, each page as its rows of text from the top: texts whose
// baselines lie within half a millimetre make a row, read left to right and joined by a tab.
// A PDF reader's text extraction drops glyphs, so the words are read back from the painting.
QList<QStringList> drawnRows(const TReport& report) {
    QList<QStringList> pages;
    // Each page's texts are taken by value, so sorting them leaves the report's own list
    // untouched.
    for (std::vector<ReportText> texts : report.DrawnTexts()) {
        std::sort(texts.begin(), texts.end(),
                  [](const ReportText& a, const ReportText& b) { return a.pos.y() < b.pos.y(); });
        QStringList rows;
        // A row starts at the first unplaced text and takes every following text whose y lies less
        // than 0.5 below it. Texts at 10.0, 10.3 and 10.6 give one row of two, because 10.6 is 0.6
        // away, and the third text starts the next row.
        for (size_t first = 0; first < texts.size();) {
            size_t end = first + 1;
            while (end < texts.size() && texts[end].pos.y() - texts[first].pos.y() < 0.5) {
                ++end;
            }
            // The row's texts are copied out and put in left-to-right order before being joined.
            std::vector<ReportText> sameRow(texts.begin() + qsizetype(first), texts.begin() + qsizetype(end));
            std::sort(sameRow.begin(), sameRow.end(),
                      [](const ReportText& a, const ReportText& b) { return a.pos.x() < b.pos.x(); });
            QStringList cells;
            for (const ReportText& t : sameRow) {
                cells << t.text;
            }
            rows << cells.join(QLatin1Char('\t'));
            first = end;
        }
        pages << rows;
    }
    return pages;
}

// One drawn row as drawnRows() gives it.
QString row(const QStringList& cells) {
    return cells.join(QLatin1Char('\t'));
}

// With SHOP_REPORT_TEST_OUT set, the PDFs are kept there for a look.
void keep(const QString& pdf) {
    const QString out = qEnvironmentVariable("SHOP_REPORT_TEST_OUT");
    if (!out.isEmpty()) {
        QDir().mkpath(out);
        const QString target = QDir(out).filePath(QFileInfo(pdf).fileName());
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(target);
        QFile::copy(pdf, target);
    }
}

} // namespace

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }

    // Each row gives a value, a format name and the exact text printed. Money rounds half away
    // from zero: 2.345 gives 2.35 and −2.5 gives −3. The empty format prints a real with two
    // decimals and an integer as it is. Text that reads as a number is formatted, other text is
    // left alone, and a null prints as nothing. With 是/否, −1 prints the first word and 0 the
    // second.
    void cellsPrintInTheirFormat_data() {
        QTest::addColumn<shop::Value>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("printed");
        using V = shop::Value;
        QTest::newRow("money real") << V(12.5) << "0.00"
                                    << "12.50";
        QTest::newRow("money rounds half away") << V(2.345) << "0.00"
                                                << "2.35";
        QTest::newRow("integer as money") << V(int64_t(3)) << "0.00"
                                          << "3.00";
        QTest::newRow("real as integer") << V(-2.5) << "0"
                                         << "-3";
        QTest::newRow("integer") << V(int64_t(7)) << "0"
                                 << "7";
        QTest::newRow("general real") << V(0.9) << ""
                                      << "0.90";
        QTest::newRow("general integer") << V(int64_t(42)) << ""
                                         << "42";
        QTest::newRow("general text") << V(std::string("2006-03-05")) << ""
                                      << "2006-03-05";
        QTest::newRow("numeric text as money") << V(std::string("8.8")) << "0.00"
                                               << "8.80";
        QTest::newRow("other text stays") << V(std::string("无")) << "0.00"
                                          << "无";
        QTest::newRow("null") << V() << "0.00"
                              << "";
        QTest::newRow("yes") << V(int64_t(-1)) << "是/否"
                             << "是";
        QTest::newRow("no") << V(int64_t(0)) << "是/否"
                            << "否";
    }
    void cellsPrintInTheirFormat() {
        QFETCH(shop::Value, value);
        QFETCH(QString, format);
        QFETCH(QString, printed);
        // The format name must be known; a null result fails the test before formatting.
        const auto f = ReportFormatFromName(format);
        QVERIFY(f);
        QCOMPARE(FormatReportValue(value, *f), printed);
    }

    // Every delivered layout prints exactly the fields its data carries, and renders its title.
    void deliveredLayoutsFitTheirData_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("headerSql"); // empty: a list report
        QTest::addColumn<QString>("linesSql");
        QTest::addColumn<QString>("title");
        QTest::newRow("stock-in") << "BookIn.rmf" << BookInHeader << BookInLines << "进货单";
        QTest::newRow("rental") << "BookBorrow.rmf" << BorrowHeader << BorrowLines << "租借单";
        QTest::newRow("sales") << "BookOut.rmf" << OutHeader << OutLines << "销售单";
        QTest::newRow("member levels") << "ReadertypeData.rmf" << QString() << ReaderTypeList << "会员级别";
    }
    void deliveredLayoutsFitTheirData() {
        QFETCH(QString, file);
        QFETCH(QString, headerSql);
        QFETCH(QString, linesSql);
        QFETCH(QString, title);
        ProgramFolder folder;
        MessageRecorder boxes;
        std::vector<shop::Param> bill;
        // No bill with this number exists, so the datasets are empty. The layouts are checked
        // against the queries' column names alone.
        if (!headerSql.isEmpty()) {
            bill.push_back("XX000000001");
        }
        shop::Dataset header;
        if (!headerSql.isEmpty()) {
            header = folder.db().query(headerSql.toStdString(), bill);
        }
        shop::Dataset lines = folder.db().query(linesSql.toStdString(), bill);

        TReport report;
        QVERIFY(report.LoadFromFile(deliveredReport(file)));
        QVERIFY(report.Prepare(headerSql.isEmpty() ? nullptr : &header, &lines, CorpName));
        QCOMPARE(report.MissingFields(), QStringList());
        // Each field the report binds to the header, and each it binds to the lines, must be one
        // the layout names, compared without regard to case. The failing name is printed.
        for (const QString& f : report.HeaderFieldNames()) {
            QVERIFY2(report.Layout().headerFieldNames().contains(f, Qt::CaseInsensitive), qPrintable(f));
        }
        for (const QString& f : report.LineFieldNames()) {
            QVERIFY2(report.Layout().lineFieldNames().contains(f, Qt::CaseInsensitive), qPrintable(f));
        }
        // The member-level layout must name exactly these columns, in this order.
        if (file == QLatin1String("ReadertypeData.rmf")) {
            QCOMPARE(report.Layout().lineFieldNames(),
                     QStringList({"Code", "CeQty", "Rebate", "DayQty", "IsLimit"}));
        }

        QTemporaryDir out;
        const QString pdf = out.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
        QVERIFY(report.ExportPdf(pdf));
        QVERIFY(boxes.shown.isEmpty());
        const QList<QStringList> pages = drawnRows(report);
        QCOMPARE(pages.size(), 1);
        // Even with no rows, the single page draws the title and the shop name, each as a row of
        // its own.
        QVERIFY(pages[0].contains(title));
        QVERIFY(pages[0].contains(CorpName));
        // QSKIP ends the test here, so only the page-count check is skipped; everything above has
        // already passed.
        if (!hasTool("pdfinfo")) {
            QSKIP("pdfinfo is not installed");
        }
        QCOMPARE(pdfPageCount(pdf), 1);
    }

    void stockInBillToPdf() {
        ProgramFolder folder;
        MessageRecorder boxes;
        const QString billNo = QStringLiteral("JH060305001");
        insertStockInBill(
            folder.db(), billNo,
            {{"D001", "大话西游", 2, 12.5}, {"D002", "无间道", 1, 8.8}, {"D003", "英雄", 3, 20}});
        shop::Dataset header = folder.db().query(BookInHeader, {billNo.toStdString()});
        shop::Dataset lines = folder.db().query(BookInLines, {billNo.toStdString()});
        // The lines' cursor is moved to record 1 before Prepare, so the check after it shows the
        // cursor was left there.
        lines.moveTo(1);

        TReport report;
        QVERIFY(report.LoadFromFile(deliveredReport(QStringLiteral("BookIn.rmf"))));
        QVERIFY(report.Prepare(&header, &lines, CorpName));
        QCOMPARE(lines.recNo(), 1); // read without moving
        QCOMPARE(report.LineCount(), 3);
        QCOMPARE(report.PageCount(), 1);

        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("BookIn-small.pdf"));
        QVERIFY(report.ExportPdf(pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);
        keep(pdf);
        QVERIFY(boxes.shown.isEmpty());

        const QList<QStringList> pages = drawnRows(report);
        QCOMPARE(pages.size(), 1);
        // The page is joined into one text, so any string can be found whatever row it landed in.
        const QString text = pages[0].join(QLatin1Char('\n'));
        for (const QString& expected :
             {QStringLiteral("单号：") + billNo, QStringLiteral("进货单"), CorpName,
              QStringLiteral("华星音像"), QStringLiteral("大话西游"), QStringLiteral("12.50"),
              QStringLiteral("8.80"), QStringLiteral("20.00"), QStringLiteral("93.80"),
              QStringLiteral("2006-03-05"), QStringLiteral("第 1 页 / 共 1 页")}) {
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
        }
        // A line prints its cells in column order; quantities are whole numbers and the totals row
        // sums them.
        QVERIFY2(pages[0].contains(row({"D001", "大话西游", "2", "12.50", "25.00"})), qPrintable(text));
        QVERIFY2(pages[0].contains(row({"合计", "6", "93.80"})), qPrintable(text));

        if (!hasTool("pdfinfo")) {
            QSKIP("pdfinfo is not installed");
        }
        QCOMPARE(pdfPageCount(pdf), 1);
    }

    void longBillRepeatsTitlesOnEveryPage() {
        ProgramFolder folder;
        MessageRecorder boxes;
        const QString billNo = QStringLiteral("JH060305002");
        std::vector<Line> many;
        // 200 discs, each numbered in four digits so that every code and every name is unique.
        // Each is 1 disc at 1.50, which totals 200 and 300.00.
        for (int i = 1; i <= 200; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            many.push_back({QStringLiteral("D") + n, QStringLiteral("测试光碟") + n, 1, 1.5});
        }
        insertStockInBill(folder.db(), billNo, many);
        shop::Dataset header = folder.db().query(BookInHeader, {billNo.toStdString()});
        shop::Dataset lines = folder.db().query(BookInLines, {billNo.toStdString()});

        TReport report;
        QVERIFY(report.LoadFromFile(deliveredReport(QStringLiteral("BookIn.rmf"))));
        QVERIFY(report.Prepare(&header, &lines, CorpName));
        // 200 lines must need more than one page for the page-break checks below to mean anything.
        QVERIFY(report.PageCount() > 1);

        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("BookIn-long.pdf"));
        QVERIFY(report.ExportPdf(pdf));
        keep(pdf);
        QVERIFY(boxes.shown.isEmpty());

        const QList<QStringList> pages = drawnRows(report);
        QCOMPARE(pages.size(), report.PageCount());
        QMap<QString, int> printed; // how often each line's disc name was drawn
        for (int i = 0; i < pages.size(); ++i) {
            const QString page = pages[i].join(QLatin1Char('\n'));
            // The column titles are drawn as one row on every page.
            QVERIFY(pages[i].contains(row({"光碟编号", "光碟名称", "数量", "单价", "金额", "备注"})));
            for (const QString& expected :
                 {QStringLiteral("单号：") + billNo,
                  QStringLiteral("第 %1 页 / 共 %2 页").arg(i + 1).arg(pages.size())}) {
                QVERIFY2(page.contains(expected),
                         qPrintable(QStringLiteral("page %1 lacks %2").arg(i + 1).arg(expected)));
            }
            // Every drawn cell on every page is counted, so each disc name's count says how often
            // its line was printed.
            for (const QString& r : pages[i]) {
                for (const QString& cell : r.split(QLatin1Char('\t'))) {
                    ++printed[cell];
                }
            }
        }
        // Every line exactly once: none lost or doubled at a page break.
        for (const Line& l : many) {
            QCOMPARE(printed.value(l.name), 1);
        }
        // The totals row is on the last page, and the loop below checks that the first page has
        // none.
        QVERIFY(pages.back().contains(row({"合计", "200", "300.00"})));
        for (const QString& r : pages.front()) {
            QVERIFY2(!r.startsWith(QStringLiteral("合计")), qPrintable(r));
        }

        if (!hasTool("pdfinfo")) {
            QSKIP("pdfinfo is not installed");
        }
        // pdfinfo must count as many pages as the report laid out.
        QCOMPARE(pdfPageCount(pdf), report.PageCount());
    }

    void listReportFromOneDataset() {
        ProgramFolder folder;
        MessageRecorder boxes;
        // Rebate 1 must print as 1.00 and 0.85 as is. IsLimit 0 and −1 print the two 是/否 words,
        // and CeQty 0 sorts the first level ahead.
        folder.db().exec("insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values "
                         "('普通会员', 0, 1, 3, 0), ('金卡会员', 50, 0.85, 7, -1)");
        shop::Dataset levels = folder.db().query(ReaderTypeList);
        TReport report;
        QVERIFY(report.LoadFromFile(deliveredReport(QStringLiteral("ReadertypeData.rmf"))));
        QVERIFY(report.Prepare(nullptr, &levels, CorpName));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("ReadertypeData.pdf"));
        QVERIFY(report.ExportPdf(pdf));
        keep(pdf);
        QVERIFY(boxes.shown.isEmpty());

        const QList<QStringList> pages = drawnRows(report);
        QCOMPARE(pages.size(), 1);
        const QStringList& rows = pages[0];
        const QString text = rows.join(QLatin1Char('\n'));
        QVERIFY2(rows.contains(row({"普通会员", "0", "1.00", "3", "否"})), qPrintable(text));
        QVERIFY2(rows.contains(row({"金卡会员", "50", "0.85", "7", "是"})), qPrintable(text));
        // The footer counts the two levels.
        QVERIFY2(rows.contains(QStringLiteral("共 2 个级别")), qPrintable(text));

        if (!hasTool("pdfinfo")) {
            QSKIP("pdfinfo is not installed");
        }
        QCOMPARE(pdfPageCount(pdf), 1);
    }

    // Six ways a file can be unusable: no file, cut-off JSON, another format tag, an unknown
    // alignment, a column with no field, and an unknown paper size. The message must start with
    // the given text.
    void unusableFilesSaySo_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << false << QByteArray() << "报表文件不存在";
        QTest::newRow("not json") << true << QByteArray("{ \"format\": ") << "报表文件格式错误";
        QTest::newRow("another format")
            << true << QByteArray("{\"format\": \"other\", \"version\": 1}") << "报表文件格式错误";
        QTest::newRow("unknown alignment")
            << true
            << QByteArray(
                   R"({"format":"shop-report","version":1,"table":{"columns":[{"field":"Code","align":"up"}]}})")
            << "报表文件格式错误";
        QTest::newRow("column without field")
            << true
            << QByteArray(R"({"format":"shop-report","version":1,"table":{"columns":[{"title":"x"}]}})")
            << "报表文件格式错误";
        QTest::newRow("unknown paper")
            << true << QByteArray(R"({"format":"shop-report","version":1,"page":{"size":"A9"}})")
            << "报表文件格式错误";
    }
    void unusableFilesSaySo() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        MessageRecorder boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BookIn.rmf"));
        // For the missing case nothing is written, so the path does not exist.
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TReport report;
        QVERIFY(!report.LoadFromFile(path));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].title, QStringLiteral("信息"));
        // Exactly one box, with the title 信息, whose text starts with the expected message and
        // names the file.
        QVERIFY2(boxes.shown[0].text.startsWith(message), qPrintable(boxes.shown[0].text));
        QVERIFY(boxes.shown[0].text.contains(QStringLiteral("BookIn.rmf")));
        // Nothing loaded: preparing refuses too.
        shop::Dataset none;
        // A report whose load failed refuses Prepare with its own message, a second box.
        QVERIFY(!report.Prepare(nullptr, &none, CorpName));
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown[1].text, QStringLiteral("报表文件未载入！"));
    }

    void preparingNeedsOpenData() {
        MessageRecorder boxes;
        TReport report;
        QVERIFY(report.LoadFromFile(deliveredReport(QStringLiteral("BookIn.rmf"))));
        shop::Dataset closed;
        // Null data and a default-constructed dataset, which is not open, are both refused with
        // the same message.
        QVERIFY(!report.Prepare(nullptr, nullptr, CorpName));
        QVERIFY(!report.Prepare(&closed, &closed, CorpName));
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("报表数据未打开，不能打印！"));
        QVERIFY(!report.IsPrepared());
        // A report left unprepared will not print.
        QVERIFY(!report.Print());
    }

    // Runs only where no default printer exists, because it relies on Print falling back to a PDF.
    void printWithoutPrinterWritesPdfAndSaysWhere() {
        if (!QPrinterInfo::defaultPrinter().isNull()) {
            QSKIP("this machine has a default printer");
        }
        ProgramFolder folder;
        MessageRecorder boxes;
        insertStockInBill(folder.db(), QStringLiteral("JH060305003"), {{"D001", "大话西游", 1, 10}});
        shop::Dataset header = folder.db().query(BookInHeader, {"JH060305003"});
        shop::Dataset lines = folder.db().query(BookInLines, {"JH060305003"});
        TReport report;
        QVERIFY(report.LoadFromFile(deliveredReport(QStringLiteral("BookIn.rmf"))));
        QVERIFY(report.Prepare(&header, &lines, CorpName));
        // Print reports success even though it wrote a PDF, and it says where in a single box.
        QVERIFY(report.Print());
        QCOMPARE(boxes.shown.size(), 1);
        const QString text = boxes.shown[0].text;
        QVERIFY(text.startsWith(QStringLiteral("没有找到打印机，报表已存为 PDF 文件：")));
        // The file path is the message's second line, after the newline.
        const QString path = QDir::fromNativeSeparators(text.section(QLatin1Char('\n'), 1));
        // The PDF is written under report/output in the program folder, and its name starts with
        // the layout's base name.
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QDir(folder.path()).filePath(QStringLiteral("report/output")));
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("BookIn-")));
        QVERIFY(QFileInfo(path).size() > 0);
    }

    void previewOpensAndIsRejected() {
        ProgramFolder folder;
        MessageRecorder boxes;
        insertStockInBill(folder.db(), QStringLiteral("JH060305004"), {{"D001", "大话西游", 1, 10}});
        shop::Dataset header = folder.db().query(BookInHeader, {"JH060305004"});
        shop::Dataset lines = folder.db().query(BookInLines, {"JH060305004"});
        TReport report;
        QVERIFY(report.LoadFromFile(deliveredReport(QStringLiteral("BookIn.rmf"))));
        QVERIFY(report.Prepare(&header, &lines, CorpName));
        int previewPages = -1;
        // The handler records the page count shown and rejects the dialog, which ShowPreview then
        // reports as false.
        WhenModal<QPrintPreviewDialog>([&previewPages](QPrintPreviewDialog* dlg) {
            if (auto* view = dlg->findChild<QPrintPreviewWidget*>()) {
                previewPages = view->pageCount();
            }
            dlg->reject();
        });
        QVERIFY(!report.ShowPreview());
        QCOMPARE(previewPages, 1);
        QVERIFY(boxes.shown.isEmpty());
    }

    void designWindowEditsSavesAndReloads() {
        ProgramFolder folder;
        MessageRecorder boxes;
        insertStockInBill(folder.db(), QStringLiteral("JH060305005"), {{"D001", "大话西游", 2, 12.5}});
        shop::Dataset header = folder.db().query(BookInHeader, {"JH060305005"});
        shop::Dataset lines = folder.db().query(BookInLines, {"JH060305005"});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BookIn.rmf"));
        // The design window saves to a copy, so the delivered layout is never written.
        QVERIFY(QFile::copy(deliveredReport(QStringLiteral("BookIn.rmf")), path));

        TReport report;
        QVERIFY(report.LoadFromFile(path));
        // SetData gives the window data to preview without preparing the report.
        report.SetData(&header, &lines, CorpName);
        TFrmReportDesign design(report, path);
        QCOMPARE(design.objectName(), QStringLiteral("FrmReportDesign"));
        QCOMPARE(design.windowTitle(), QStringLiteral("报表设计"));
        design.show();
        QVERIFY(QTest::qWaitForWindowExposed(&design));
        QVERIFY(!design.IsModified());
        // One grid row per layout column.
        QCOMPARE(design.GridColumns->rowCount(), int(report.Layout().columns.size()));

        // The disc name column moves to the front and gets a new title; the price gets a total.
        QSignalSpy repainted(design.Preview, &QPrintPreviewWidget::paintRequested);
        // Row 1 moves up to row 0, and the current row follows it.
        design.GridColumns->setCurrentCell(1, 0);
        design.findChild<QPushButton*>(QStringLiteral("BtColumnUp"))->click();
        QCOMPARE(design.GridColumns->currentRow(), 0);
        design.GridColumns->item(0, TFrmReportDesign::LineTitle)->setText(QStringLiteral("片名"));
        // After the move, row 3 is the price column; the reloaded layout below confirms this.
        design.GridColumns->item(3, TFrmReportDesign::LineTotal)->setCheckState(Qt::Checked);
        QVERIFY(design.IsModified());
        // Waits up to 3 seconds for a repaint caused by the edits.
        QVERIFY(repainted.wait(3000)); // the preview follows the edits
        QCOMPARE(design.Preview->pageCount(), 1);

        design.BtSave->click();
        QVERIFY(!design.IsModified());
        design.BtClose->click();
        QVERIFY(!design.isVisible());
        // Once the changes are saved, closing asks nothing.
        QVERIFY(boxes.shown.isEmpty()); // saved: no question on closing

        TReport reloaded;
        QVERIFY(reloaded.LoadFromFile(path));
        const auto& columns = reloaded.Layout().columns;
        // The moved column is first with its new title, the column it passed is second, and the
        // total sits on the price column.
        QCOMPARE(columns[0].field, QStringLiteral("BookName"));
        QCOMPARE(columns[0].title, QStringLiteral("片名"));
        QCOMPARE(columns[1].field, QStringLiteral("Code"));
        QVERIFY(columns[3].total);
        QCOMPARE(columns[3].field, QStringLiteral("Price"));
        // Everything else came back as it was.
        QCOMPARE(reloaded.Layout().headerFields.size(), report.Layout().headerFields.size());
        QCOMPARE(reloaded.Layout().title[1].text, QStringLiteral("进货单"));
    }

    // Answering No keeps the window open; answering Yes closes it.
    void designWindowAsksBeforeDroppingChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("stay") << int(QMessageBox::No) << true;
        QTest::newRow("leave") << int(QMessageBox::Yes) << false;
    }
    void designWindowAsksBeforeDroppingChanges() {
        QFETCH(int, answer);
        QFETCH(bool, staysOpen);
        MessageRecorder boxes;
        TReport report;
        QVERIFY(report.LoadFromFile(deliveredReport(QStringLiteral("BookOut.rmf"))));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BookOut.rmf"));
        // No data is set, so the window works from the layout alone.
        TFrmReportDesign design(report, path);
        design.show();
        // With no data, the fields offered are the layout's own.
        auto* field =
            qobject_cast<QComboBox*>(design.GridColumns->cellWidget(0, TFrmReportDesign::LineField));
        QVERIFY(field);
        QVERIFY(field->findText(QStringLiteral("BookName")) >= 0);
        // Editing the title marks the layout as modified, which is why closing asks.
        design.GridTitle->item(1, TFrmReportDesign::TitleText)->setText(QStringLiteral("销 售 单"));
        // The recorder gives this answer to the question that closing raises.
        boxes.answers.append(QMessageBox::StandardButton(answer));
        design.BtClose->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("数据未存盘，是否退出？"));
        QCOMPARE(design.isVisible(), staysOpen);
        // The target path was never saved, so whether the window closes or stays, no file exists.
        QVERIFY(!QFile::exists(path)); // nothing written either way
    }
};

QTEST_MAIN(ReportTest)
#include "ReportTest.moc"
