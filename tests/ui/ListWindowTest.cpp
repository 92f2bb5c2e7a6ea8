/*
 * Drives the level list window and its edit dialog through their buttons against a fresh program
 * folder, then checks the database rows, the grid and the recorded message boxes. Each test builds
 * a ProgramFolder and a MessageRecorder first, so the windows use that folder's database and every
 * box lands in the recorder instead of on screen. Modal dialogs are answered by queuing a
 * WhenModal handler before the click that opens them. The helpers read the grid titles in
 * on-screen order, read the level codes in list order, and fill the edit dialog's five fields in
 * one call.
 */
#include "UiTestSupport.h"

#include "app/uMain.h"
#include "app/uStartup.h"
#include "framework/uFunction.h"
#include "framework/uSetInterface.h"
#include "members/uReaderTypeData.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

#include <stdexcept>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// A level list whose delete step fails with something other than an engine error.
class FailingDeleteRules : public shop::ReaderTypeRules {
public:
    // Throwing a plain std::runtime_error here lets the delete test check that a non-engine
    // exception is still caught, reported and rolled back.
    void BeforeDelete(shop::Transaction&, const shop::Dataset&) override {
        throw std::runtime_error("not an engine error");
    }
};
class FailingDelete : public TFrmReaderTypeData {
public:
    // Handing out the failing rules instead of the window's own sends the window's delete path
    // into the throw above.
    shop::RecordRules& Rules() override { return m_failing; }

private:
    FailingDeleteRules m_failing;
};

// Walks sections in visual order and maps each one to its logical column, so titles come out as
// the operator sees them after moves, with hidden columns skipped; for logical columns A, B, C
// with B hidden and C moved first, it returns C, A.
QStringList gridTitles(const QTableView* grid) {
    QStringList titles;
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical)) {
            titles << grid->model()->headerData(logical, Qt::Horizontal).toString();
        }
    }
    return titles;
}

QStringList codes(shop::Connection& db) {
    QStringList out;
    // Ordering by CeQty and then rowid gives threshold order with ties in insertion order, the
    // order the tests expect the list to keep.
    shop::Dataset ds = db.query("select Code from ReaderType order by CeQty, rowid");
    for (ds.first(); !ds.eof(); ds.next()) {
        out << QString::fromStdString(ds.field("Code").asText());
    }
    return out;
}

// EditName carries the threshold, which the edit test later saves as CeQty; the rebate and the day
// count go into the two number edits.
void fillLevel(TFrmReaderTypeDataEdit* d, const QString& code, const QString& threshold,
               const QString& rebate, bool limit, const QString& days) {
    d->EditCode->setText(code);
    d->EditName->setText(threshold);
    d->DBNumberEditEh1->setText(rebate);
    d->Chklimit->setChecked(limit);
    d->DBNumberEditEh2->setText(days);
}

} // namespace

class ListWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, on the application that QTEST_MAIN creates.
    void initTestCase() { SetupApplication(*qApp); }

    void levelsAreAddedEditedAndListedByThreshold() {
        ProgramFolder folder;
        MessageRecorder boxes;
        TFrmMain main(folder.dm());
        main.show();
        // With an empty folder the list opens with a saved or default layout but no rows.
        auto* list = main.OpenChildForm<TFrmReaderTypeData>();
        QCOMPARE(list->objectName(), QStringLiteral("FrmReaderTypeData"));
        QVERIFY(list->LayoutFound());
        QVERIFY(!gridTitles(list->DBGrid1).isEmpty());
        QCOMPARE(list->DataModel->rowCount(), 0);

        // 保存增加 twice makes two rows; each new record starts with the day limit off.
        WhenModal<TFrmReaderTypeDataEdit>([&boxes](TFrmReaderTypeDataEdit* d) {
            QVERIFY(!d->Chklimit->isChecked());
            fillLevel(d, QStringLiteral("银卡"), QStringLiteral("30"), QStringLiteral("0.9"), true,
                      QStringLiteral("5"));
            d->BtSaveAdd->click();
            QVERIFY(!d->Chklimit->isChecked());
            // After 保存增加 the dialog clears itself for the next record, so the code box is empty
            // again.
            QVERIFY(d->EditCode->text().isEmpty());
            fillLevel(d, QStringLiteral("普通"), QStringLiteral("0"), QStringLiteral("0"), false, QString());
            d->BtSaveAdd->click();
            // A name already used: told, the box emptied; an empty name is refused at saving.
            d->EditCode->setText(QStringLiteral("银卡"));
            // Calling the leave handler directly runs the duplicate check without moving focus.
            d->EditCodeExit();
            QCOMPARE(boxes.shown.last().text, QStringLiteral("该类别已有重码！请重新录入"));
            QVERIFY(d->EditCode->text().isEmpty());
            // The duplicate check emptied the code box, so this save meets the empty-name check.
            d->BtSaveExit->click();
            QCOMPARE(boxes.shown.last().text, QStringLiteral("类别名称必须填写！"));
            // A rebate with too many decimals is refused with a message, not saved.
            fillLevel(d, QStringLiteral("金卡"), QStringLiteral("80"), QStringLiteral("0.12345"), false,
                      QString());
            d->BtSaveExit->click();
            QVERIFY(boxes.shown.last().text.startsWith(QStringLiteral("请输入正确的数字")));
            // Cancel closes the dialog; the two rows saved by 保存增加 stay, and 金卡 was never written.
            d->BtCancelExit->click();
        });
        list->BtAdd->click();
        shop::Connection& db = folder.db();
        // 普通 (threshold 0) comes before 银卡 (30) even though it was saved second, which shows the
        // threshold order.
        QCOMPARE(codes(db), (QStringList{QStringLiteral("普通"), QStringLiteral("银卡")}));
        QVERIFY(shop::valueBool(db.scalar("select IsLimit from ReaderType where Code = '银卡'")));
        QCOMPARE(shop::valueInt(db.scalar("select IsLimit from ReaderType where Code = '普通'")), 0);
        // The 0.9 typed in reads back as money with two decimals, 0.90.
        QCOMPARE(
            QString::fromStdString(
                shop::valueMoney(db.scalar("select Rebate from ReaderType where Code = '银卡'")).toString()),
            QStringLiteral("0.90"));
        QCOMPARE(list->DataModel->rowCount(), 2);
        QCOMPARE(list->CurrentCode(), QStringLiteral("普通")); // the last saved level is current

        // The yes/no column reads 是 / 否.
        bool sawYes = false;
        // Scans the model's columns for IsLimit; in threshold order row 1 is 银卡, whose limit was
        // ticked, so its cell must read 是.
        for (int c = 0; c < list->DataModel->columnCount(); ++c) {
            if (list->DataModel->columns()[size_t(c)].field == QStringLiteral("IsLimit")) {
                sawYes = list->DataModel->index(1, c).data().toString() == QStringLiteral("是");
            }
        }
        QVERIFY(sawYes);

        // Editing: the name stays fixed, the rest changes.
        list->LocateCode(QStringLiteral("银卡"));
        WhenModal<TFrmReaderTypeDataEdit>([](TFrmReaderTypeDataEdit* d) {
            QVERIFY(d->EditCode->isReadOnly());
            QCOMPARE(d->EditCode->text(), QStringLiteral("银卡"));
            // The stored 0.90 comes back into the edit box as 0.9.
            QCOMPARE(d->DBNumberEditEh1->text(), QStringLiteral("0.9"));
            d->EditName->setText(QStringLiteral("40"));
            d->BtSaveExit->click();
        });
        list->BtEdit->click();
        // Only the threshold changed, from 30 to 40.
        QCOMPARE(shop::valueInt(db.scalar("select CeQty from ReaderType where Code = '银卡'")), 40);
        QCOMPARE(list->CurrentCode(), QStringLiteral("银卡"));

        // Two levels with the same threshold keep the table's order.
        db.exec("insert into ReaderType (Code, CeQty) values ('乙', 40), ('甲', 40)");
        // Rows written straight to the database reach the model only after a requery.
        list->RequeryData();
        QCOMPARE(codes(db), (QStringList{QStringLiteral("普通"), QStringLiteral("银卡"), QStringLiteral("乙"),
                                         QStringLiteral("甲")}));
    }

    void deletesAreCheckedConfirmedAndAllOrNothing() {
        ProgramFolder folder;
        MessageRecorder boxes;
        shop::Connection& db = folder.db();
        // A has a member (M1, SortCode A), so it is the one level that must refuse deletion; B and
        // C have none.
        db.exec("insert into ReaderType (Code, CeQty) values ('A', 0), ('B', 10), ('C', 30)");
        db.exec("insert into Readerinfo (Code, Name, SortCode) values ('M1', '张三', 'A')");
        TFrmMain main(folder.dm());
        main.show();
        auto* list = main.OpenChildForm<TFrmReaderTypeData>();

        list->LocateCode(QStringLiteral("A"));
        list->BtDelete->click();
        QCOMPARE(boxes.shown.last().text, QStringLiteral("该级别还有会员数据,不能删除!"));
        // The refused delete leaves all three rows.
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from ReaderType")), 3);

        // The question: anything but OK keeps the row.
        list->LocateCode(QStringLiteral("C"));
        // The queued Cancel answers the delete question, so C must survive.
        boxes.answers = {QMessageBox::Cancel};
        list->BtDelete->click();
        QCOMPARE(boxes.shown.last().title, QStringLiteral("询问"));
        QCOMPARE(boxes.shown.last().text, QStringLiteral("是否删除此记录？"));
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from ReaderType")), 3);

        // Deleting the last row leaves the new last row current.
        list->BtDelete->click();
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from ReaderType")), 2);
        QCOMPARE(list->CurrentCode(), QStringLiteral("B"));
        // B is row 1 of A, B, so the grid's current row moves with the model.
        QCOMPARE(list->DBGrid1->currentIndex().row(), 1);
        list->CloseWindow();

        // A failure that is no engine error still rolls back and leaves no transaction open.
        auto* failing = new FailingDelete();
        // Added to the MDI area by hand so it runs inside the main window like the list did.
        main.MDIArea->addSubWindow(failing);
        failing->show();
        failing->LocateCode(QStringLiteral("B"));
        failing->BtDelete->click();
        QCOMPARE(boxes.shown.last().text, QStringLiteral("删除出错！"));
        QVERIFY(!db.inTransaction());
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from ReaderType")), 2);
        // The failed delete leaves B in the table, and the model still holds two rows.
        QCOMPARE(failing->DataModel->rowCount(), 2);
    }

    // A repeated level name is said when the operator leaves the box for the next field, not when
    // he clicks a button (the click would be lost; the saves check the name themselves).
    void repeatedNameIsSaidOnLeavingTheBoxOnly() {
        ProgramFolder folder;
        MessageRecorder boxes;
        folder.db().exec("insert into ReaderType (Code, CeQty) values ('银卡', 30)");
        QStringList seen;
        WhenModal<TFrmReaderTypeDataEdit>([&](TFrmReaderTypeDataEdit* d) {
            // Making the dialog the active window lets setFocus really move focus, which the leave
            // check depends on.
            QApplication::setActiveWindow(d);
            d->EditCode->setFocus();
            d->EditCode->setText(QStringLiteral("银卡"));
            d->BtCancelExit->setFocus(Qt::MouseFocusReason);
            // Focus went to a button by mouse, so no box yet: "0".
            seen << QString::number(boxes.shown.size());
            d->EditCode->setFocus();
            d->EditName->setFocus(Qt::TabFocusReason);
            // Tabbing on to the next field triggers the check: one box, and the code box emptied.
            seen << QString::number(boxes.shown.size()) << d->EditCode->text();
            d->BtCancelExit->click();
        });
        // The cancelled dialog returns an empty string.
        QVERIFY(RunReaderTypeEdit(nullptr, 1).isEmpty());
        QCOMPARE(seen, (QStringList{"0", "1", ""}));
        QCOMPARE(boxes.shown[0].text, QStringLiteral("该类别已有重码！请重新录入"));
    }

    void editingARowThatIsGoneIsRefused() {
        ProgramFolder folder;
        MessageRecorder boxes;
        folder.db().exec("insert into ReaderType (Code, CeQty) values ('A', 0), ('B', 10)");
        // Asks for an edit of Code Gone, which no row has: nothing is saved, one box mentions 不存在,
        // and A alone keeps threshold 0.
        const QString saved = RunReaderTypeEdit(nullptr, 2, QStringLiteral("Code"), QStringLiteral("Gone"));
        QVERIFY(saved.isEmpty());
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown[0].text.contains(QStringLiteral("不存在")));
        QCOMPARE(shop::valueInt(folder.db().scalar("select count(*) from ReaderType where CeQty = 0")), 1);
    }

    void layoutCommandsChangeTheGrid() {
        ProgramFolder folder;
        MessageRecorder boxes;
        TFrmMain main(folder.dm());
        main.show();
        auto* list = main.OpenChildForm<TFrmReaderTypeData>();
        const QStringList before = gridTitles(list->DBGrid1);
        // At least three visible titles, so one can be hidden and a later one moved first.
        QVERIFY(before.size() >= 3);

        // 显示控制: untick the second column and confirm: it leaves the grid at once.
        WhenModal<TFrmSetInterface>([](TFrmSetInterface* d) {
            QAbstractItemModel* m = d->DBGrid1->model();
            // Index (1, 1) holds the second column's check, which matches the removal of title 1
            // below.
            m->setData(m->index(1, 1), Qt::Unchecked, Qt::CheckStateRole);
            d->BitBtn1->click();
        });
        // Opens the layout dialog, which the queued handler confirms.
        list->N2Click();
        QStringList expected = before;
        expected.removeAt(1);
        QCOMPARE(gridTitles(list->DBGrid1), expected);

        // Confirming without changes rebuilds the same columns; closing with Esc answers as before.
        WhenModal<TFrmSetInterface>([](TFrmSetInterface* d) { d->BitBtn1->click(); });
        // EditLayout returns true when BitBtn1 confirms and false when BitBtn2 closes the dialog.
        QVERIFY(EditLayout(QStringLiteral("ReaderType")));
        WhenModal<TFrmSetInterface>([](TFrmSetInterface* d) { d->BitBtn2->click(); });
        QVERIFY(!EditLayout(QStringLiteral("ReaderType")));

        // 保存界面: move the last column first and widen it; a new window shows the same.
        QHeaderView* header = list->DBGrid1->horizontalHeader();
        // Steps back from the last visual section past hidden ones to reach the rightmost visible
        // column.
        int lastVisible = header->count() - 1;
        while (list->DBGrid1->isColumnHidden(header->logicalIndex(lastVisible))) {
            --lastVisible;
        }
        const int moved = header->logicalIndex(lastVisible);
        // The moved column becomes visual 0, and its width is set on its logical index.
        header->moveSection(lastVisible, 0);
        list->DBGrid1->setColumnWidth(moved, 123);
        const QStringList onScreen = gridTitles(list->DBGrid1);
        // N1Click saves the layout before the window closes.
        list->N1Click();
        list->CloseWindow();
        // Lets the closed window finish closing, so OpenChildForm builds a new one instead of
        // returning it, as the again != list check requires.
        QApplication::processEvents();
        auto* again = main.OpenChildForm<TFrmReaderTypeData>();
        QVERIFY(again != list);
        QCOMPARE(gridTitles(again->DBGrid1), onScreen);
        // The test expects the rebuilt grid to hold the moved column at logical 0, so its width of
        // 123 reads back there.
        QCOMPARE(again->DBGrid1->columnWidth(0), 123);
        // Moving, saving and reopening the layout showed no box.
        QVERIFY(boxes.shown.isEmpty());
    }

    // 报表打印 fills the list's report file from the rows shown (a PDF where there is no printer);
    // 导入Excel writes the grid to a workbook and opens it.
    void printAndExportTheList() {
        ProgramFolder folder;
        MessageRecorder boxes;
        QDir(folder.path()).mkpath(QStringLiteral("report"));
        // The report file is copied from the source tree into the folder's report directory, where
        // the print command reads it.
        QVERIFY(QFile::copy(QStringLiteral(SHOP_SQL_DIR "/../report/ReadertypeData.rmf"),
                            folder.path() + QStringLiteral("/report/ReadertypeData.rmf")));
        folder.db().exec(
            "insert into ReaderType (Code, CeQty, Rebate) values ('普通', 0, 1), ('金卡', 50, 0.85), "
            "('钻石', 80, 0.875)");
        TFrmReaderTypeData list;
        list.show();
        // A discount shows every decimal it has, at least two.
        QStringList rebates;
        for (int c = 0; c < list.DataModel->columnCount(); ++c) {
            if (list.DataModel->columns()[size_t(c)].field.compare(QStringLiteral("Rebate"),
                                                                   Qt::CaseInsensitive) == 0) {
                for (int r = 0; r < list.DataModel->rowCount(); ++r) {
                    rebates << list.DataModel->index(r, c).data().toString();
                }
            }
        }
        // 1 shows as 1.00 and 0.85 stays as it is, while 0.875 keeps its third decimal.
        QCOMPARE(rebates, (QStringList{"1.00", "0.85", "0.875"}));
        list.NPrint->trigger();
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.startsWith(QStringLiteral("没有找到打印机")),
                 qPrintable(boxes.shown[0].text));
        // Taking the sections from 1 to the end drops the first line and leaves the PDF path,
        // which must exist, be non-empty and lie inside the folder.
        const QString pdf = boxes.shown[0].text.section(QLatin1Char('\n'), 1).trimmed();
        QVERIFY2(QFileInfo(pdf).size() > 0, qPrintable(pdf));
        QVERIFY(pdf.startsWith(folder.path()));

        // Test mode points Qt's standard locations at test directories, so any location the export
        // uses is a test one.
        QStandardPaths::setTestModeEnabled(true);
        QList<QUrl> opened;
        // Records the URL instead of launching anything; the opener that was there before is put
        // back right after the export.
        const UrlOpener previous = SetUrlOpener([&](const QUrl& url) {
            opened.append(url);
            return true;
        });
        list.NExcel->trigger();
        SetUrlOpener(previous);
        QCOMPARE(opened.size(), 1);
        const QString book = opened[0].toLocalFile();
        QVERIFY2(QFileInfo(book).size() > 0, qPrintable(book));
        QFile::remove(book);
        // Export adds no box: the count is still the one from printing.
        QCOMPARE(boxes.shown.size(), 1);
    }
};

QTEST_MAIN(ListWindowTest)
#include "ListWindowTest.moc"
