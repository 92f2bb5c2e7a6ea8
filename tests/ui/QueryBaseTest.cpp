/*
 * Tests the shared query window TMDIBaseQuery through a bare subclass whose layout lives in
 * ModuleTable and TableStructure rows, so column titles, widths, order and footer totals all come
 * from that data. Each slot builds a QueryFolder, opens a result with OpenResult and then shows
 * the window. Totals are checked only after show, and one test shows they return on a later show.
 * The slots cover which field names are totalled, empty and failing queries, title-click sorting,
 * saving and resetting the layout, paged printing and Excel export.
 */
#include "UiTestSupport.h"

#include "data/Connection.h"
#include "framework/uGridFooter.h"
#include "framework/uMDIBaseQuery.h"
#include "framework/uSetInterface.h"
#include "queries/Queries.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// A query window over a test layout "FrmQryTest": BillNo, Amount (the field under test), Name.
class TestQuery : public TMDIBaseQuery {
public:
    // The object name is the module code looked up in ModuleTable, so a name with no row there,
    // such as FrmNoLayout, opens with no layout.
    explicit TestQuery(const QString& form = QStringLiteral("FrmQryTest")) { setObjectName(form); }
};

class QueryFolder : public ProgramFolder {
public:
    // FrmQryTest maps to table code QryTest, whose three TableStructure rows setLayout writes. The
    // corporation name is what the print test looks for in the page header.
    QueryFolder() {
        dm().session().SysCorpName = "星光影碟店";
        db().exec(
            "insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmQryTest', 'QryTest', 0)");
        setLayout("Amount");
    }
    // The layout's second column shows `field`.
    void setLayout(const std::string& field) {
        // Deleting first lets a test call setLayout again to replace the default Amount layout
        // instead of adding a second set of rows. The field is bound as a parameter, and of the
        // three rows only BillNo has IsKey -1.
        db().exec("delete from TableStructure where TableCode = 'QryTest'");
        db().exec("insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey,"
                  " IsVisible, TableOrder) values ('QryTest', 'BillNo', '单据编号', 100, -1, -1, 1),"
                  " ('QryTest', ?, '金额', 80, 0, -1, 2), ('QryTest', 'Name', '名称', 120, 0, -1, 3)",
                  {field});
    }
};

// Three rows, amounts 2.50, 1.25 and 3 (the last a whole number), named out of order.
shop::QueryStatement threeRows(const std::string& field) {
    // The rows come back as B2, B1, B3, so any sorting is visible. The amounts add up to 2.5 +
    // 1.25 + 3 = 6.75, the total the footer tests expect.
    return {"select 'B2' as BillNo, 2.5 as " + field +
                ", '乙' as Name union all select 'B1', 1.25, '甲'"
                " union all select 'B3', 3, '丙'",
            {}};
}

// Flattens every drawn page into one list, so a check finds a text on any page but cannot tell
// which page it is on.
QStringList allTexts(const TPagedPrint& print) {
    QStringList texts;
    for (const auto& page : print.DrawnTexts()) {
        for (const ReportText& t : page) {
            texts << t.text;
        }
    }
    return texts;
}

QString cellText(const TMDIBaseQuery& w, int row, int column) {
    return w.DataSource1->index(row, column).data().toString();
}

} // namespace

class QueryBaseTest : public QObject {
    Q_OBJECT

private slots:
    // Only the exact spellings Quantity, RentSum, Sums and sums get a total. Case variants such as
    // Rentsum, quantity and SUMS, and other fields such as Deposit, leave the footer cell blank.
    void totalsFollowTheExactFieldName_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("total");
        QTest::newRow("Quantity") << "Quantity"
                                  << "6.75";
        QTest::newRow("RentSum") << "RentSum"
                                 << "6.75";
        QTest::newRow("sums") << "sums"
                              << "6.75";
        QTest::newRow("Sums") << "Sums"
                              << "6.75";
        QTest::newRow("Rentsum") << "Rentsum"
                                 << "";
        QTest::newRow("quantity") << "quantity"
                                  << "";
        QTest::newRow("SUMS") << "SUMS"
                              << "";
        QTest::newRow("Deposit") << "Deposit"
                                 << "";
    }
    // In every row of the table, column 0 carries the totals caption and the Name column has no
    // total, and the count label says 3 whichever field is tested.
    void totalsFollowTheExactFieldName() {
        QFETCH(QString, field);
        QFETCH(QString, total);
        QueryFolder folder;
        folder.setLayout(field.toStdString());
        TestQuery w;
        QVERIFY(w.OpenResult(threeRows(field.toStdString())));
        w.show();
        QCOMPARE(w.LbQty->text(), QStringLiteral("3"));
        QCOMPARE(w.FooterText(0), QStringLiteral("合计:"));
        QCOMPARE(w.FooterText(1), total);
        QCOMPARE(w.FooterText(2), QString());
    }

    // QueryFolder inserts no Borrowinfo rows, so the query returns none but still has a layout.
    // The caption shows, and the Quantity total reads 0 with no decimals.
    void emptyResultCountsZeroUnderTheTotalsCaption() {
        QueryFolder folder;
        folder.setLayout("Quantity");
        TestQuery w;
        QVERIFY(w.OpenResult({"select BillNo, TotalQty as Quantity, RCode as Name from Borrowinfo", {}}));
        w.show();
        QCOMPARE(w.LbQty->text(), QStringLiteral("0"));
        QCOMPARE(w.DataSource1->rowCount(), 0);
        QCOMPARE(w.FooterText(0), QStringLiteral("合计:"));
        QCOMPARE(w.FooterText(1), QStringLiteral("0"));
    }

    // Titles and widths come from the layout rows: column 1 is titled 金额 and column 2 is 120 wide.
    // The first row is still B2, so opening a result does not sort it.
    void layoutGivesColumnsTitlesAndWidths() {
        QueryFolder folder;
        TestQuery w;
        QVERIFY(w.OpenResult(threeRows("Amount")));
        w.show();
        QCOMPARE(w.TableCode, QStringLiteral("QryTest"));
        QCOMPARE(w.DataSource1->columnCount(), 3);
        QCOMPARE(w.DataSource1->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("金额"));
        QCOMPARE(w.DBGridEh1->columnWidth(2), 120);
        QCOMPARE(cellText(w, 0, 2), QStringLiteral("乙"));
    }

    // Without a layout the header shows the raw field name, and no footer text appears at all.
    // This holds even for the caption and for a Quantity field that a layout would total.
    void withoutLayoutTheFieldsShowAsTheyComeWithoutTotals() {
        QueryFolder folder;
        TestQuery w(QStringLiteral("FrmNoLayout"));
        QVERIFY(w.OpenResult(threeRows("Quantity")));
        w.show();
        QVERIFY(w.TableCode.isEmpty());
        QCOMPARE(w.DataSource1->columnCount(), 3);
        QCOMPARE(w.DataSource1->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Quantity"));
        QCOMPARE(w.FooterText(0), QString());
        QCOMPARE(w.FooterText(1), QString());
    }

    // DBGridEh1TitleClick is called directly here. Ascending by Amount gives B1, B2, B3, and
    // repeating the click does not reverse it. Sorting by BillNo afterwards also leaves B2 in the
    // middle row.
    void titleClickSortsTheFetchedRowsAscending() {
        QueryFolder folder;
        TestQuery w;
        QVERIFY(w.OpenResult(threeRows("Amount")));
        w.show();
        for (int click = 0; click < 2; ++click) { // a second click sorts ascending again
            w.DBGridEh1TitleClick(1);
            QCOMPARE(cellText(w, 0, 0), QStringLiteral("B1"));
            QCOMPARE(cellText(w, 2, 0), QStringLiteral("B3"));
        }
        w.DBGridEh1TitleClick(0);
        QCOMPARE(cellText(w, 1, 0), QStringLiteral("B2"));
    }

    // The layout is switched to Sums after the first open and before show, and the footer still
    // totals 6.75. The failing query carries a quoted bound value: OpenResult returns false,
    // reports the engine's message naming the view, and leaves the rows, the count and the footer
    // as they were.
    void engineErrorOnRequeryKeepsTheOldResult() {
        QueryFolder folder;
        MessageRecorder messages;
        TestQuery w;
        QVERIFY(w.OpenResult(threeRows("Sums")));
        folder.setLayout("Sums");
        w.show();
        QVERIFY(!w.OpenResult({"select * from NoSuchView where x = ?", {"it's"}}));
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(messages.shown[0].text.contains(QStringLiteral("NoSuchView")));
        QCOMPARE(w.LbQty->text(), QStringLiteral("3"));
        QCOMPARE(w.DataSource1->rowCount(), 3);
        QCOMPARE(w.FooterText(1), QStringLiteral("6.75"));
    }

    // moveSection changes only the visual order, while N2Click writes TableOrder from screen
    // position. Name at visual place 0 therefore becomes 1, and the others follow it.
    // setColumnWidth takes logical column 2, which is Name, so 140 is the width of the first row
    // read back.
    void saveLayoutAfterMovingAColumnFirstRenumbersInScreenOrder() {
        QueryFolder folder;
        TestQuery w;
        QVERIFY(w.OpenResult(threeRows("Amount")));
        w.show();
        QHeaderView* header = w.DBGridEh1->horizontalHeader();
        header->moveSection(header->visualIndex(2), 0); // Name to the first place
        w.DBGridEh1->setColumnWidth(2, 140);
        w.N2Click();
        shop::Dataset rows = folder.db().query(
            "select ColumnsCode, TableOrder, ColumnsLength from TableStructure where TableCode = 'QryTest'"
            " order by TableOrder");
        QStringList order;
        for (rows.first(); !rows.eof(); rows.next()) {
            order << QString::fromStdString(rows.field("ColumnsCode").asText()) +
                         QString::number(rows.field("TableOrder").asInt());
        }
        QCOMPARE(order, (QStringList{"Name1", "BillNo2", "Amount3"}));
        rows.first();
        QCOMPARE(rows.field("ColumnsLength").asInt(), 140);
    }

    // After the layout dialog is accepted with BitBtn1, the grid keeps its three columns but every
    // footer cell is blank. Hiding and showing the window fills the caption and the 6.75 total
    // back in.
    void layoutDialogDropsTheTotalsUntilShownAgain() {
        QueryFolder folder;
        folder.setLayout("RentSum");
        TestQuery w;
        QVERIFY(w.OpenResult(threeRows("RentSum")));
        w.show();
        QCOMPARE(w.FooterText(1), QStringLiteral("6.75"));
        WhenModal<TFrmSetInterface>([](TFrmSetInterface* d) { d->BitBtn1->click(); });
        w.N3Click();
        QCOMPARE(w.DataSource1->columnCount(), 3);
        QCOMPARE(w.FooterTexts(), (QStringList{"", "", ""}));
        w.hide();
        w.show();
        QCOMPARE(w.FooterText(0), QStringLiteral("合计:"));
        QCOMPARE(w.FooterText(1), QStringLiteral("6.75"));
    }

    // Amounts print as the grid shows them, 2.50 and 1.25, while the whole 3 prints as 3. Both the
    // hidden column's title 名称 and its first value 乙 must be absent from every page.
    void printedPageCarriesHeaderRowsAndFooter() {
        QueryFolder folder;
        folder.setLayout("Sums");
        MessageRecorder messages;
        TestQuery w;
        QVERIFY(w.OpenResult(threeRows("Sums")));
        w.ReportTitle = QStringLiteral("测试报表");
        w.ConditionLine = QStringLiteral("日期: 2006-03-15");
        w.show();
        w.DBGridEh1->setColumnHidden(2, true); // a hidden column is not printed
        w.N1Click();                           // no printer here: a PDF, and its path is said
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(messages.shown[0].text.contains(QStringLiteral(".pdf")));
        const QStringList texts = allTexts(w.PrintDBGridEh1);
        for (const char* expected : {"星光影碟店", "测试报表", "日期: 2006-03-15", "单据编号", "金额", "B2",
                                     "2.50", "1.25", "3", "合计:", "6.75"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        }
        QVERIFY(!texts.contains(QStringLiteral("名称")));
        QVERIFY(!texts.contains(QStringLiteral("乙")));
        QCOMPARE(w.PrintDBGridEh1.RowCount(), 3);
    }

    // The 120 rows from a recursive query must fill at least two pages. SetGrid is handed the
    // footer texts, and the caption 合计: appears only on the last page, alongside the Quantity
    // total of 120 ones, which is 120.
    void longResultPrintsOnSeveralPagesWithTheFooterOnTheLast() {
        QueryFolder folder;
        folder.setLayout("Quantity");
        TestQuery w;
        QVERIFY(w.OpenResult({"with recursive n(i) as (select 1 union all select i + 1 from n where i < 120)"
                              " select 'B' || i as BillNo, 1 as Quantity, 'x' as Name from n",
                              {}}));
        w.show();
        w.ReportTitle = QStringLiteral("测试报表");
        w.PrintDBGridEh1.SetGrid(w.DBGridEh1, w.FooterTexts());
        const auto pages = w.PrintDBGridEh1.DrawnTexts();
        QVERIFY(pages.size() >= 2);
        auto has = [](const std::vector<ReportText>& page, const QString& text) {
            return std::any_of(page.begin(), page.end(), [&](const ReportText& t) { return t.text == text; });
        };
        QVERIFY(has(pages.front(), QStringLiteral("B1")));
        QVERIFY(has(pages.back(), QStringLiteral("B120")));
        QVERIFY(has(pages.back(), QStringLiteral("120")));
        QVERIFY(!has(pages.front(), QStringLiteral("合计:")));
        QVERIFY(has(pages.back(), QStringLiteral("合计:")));
    }

    // SetUrlOpener swaps in a recorder that returns true and hands back the previous opener. That
    // opener is restored right after N7Click, before any check can fail. The workbook must be a
    // non-empty .xlsx file, and it is deleted at the end.
    void excelExportWritesTheShownColumns() {
        QStandardPaths::setTestModeEnabled(true); // the workbook goes to a test documents folder
        QueryFolder folder;
        MessageRecorder messages;
        QStringList opened;
        const UrlOpener previous = SetUrlOpener([&opened](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        TestQuery w;
        QVERIFY(w.OpenResult(threeRows("Amount")));
        w.show();
        w.N7Click();
        SetUrlOpener(previous);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].endsWith(QStringLiteral(".xlsx")));
        QVERIFY(QFileInfo(opened[0]).size() > 0);
        QFile::remove(opened[0]);
    }
};

QTEST_MAIN(QueryBaseTest)
#include "QueryBaseTest.moc"
