// The disc vocabulary window, driven by keys, and the category dialog the category pickers open.
#include "UiTestSupport.h"

#include "app/uStartup.h"
#include "catalogue/uBookTypeDataEdit.h"
#include "catalogue/uFindBookSort.h"
#include "catalogue/uFirstData.h"
#include "data/Connection.h"
#include "data/Dataset.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// The codes stored in a table, by code.
QStringList stored(shop::Connection& db, const char* table) {
    QStringList out;
    shop::Dataset ds = db.query(std::string("select Code from ") + table + " order by Code");
    for (ds.first(); !ds.eof(); ds.next()) {
        out << QString::fromStdString(ds.field("Code").asText());
    }
    return out;
}

QStringList shown(const QTableView* grid, int column = 0) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        out << grid->model()->index(r, column).data().toString();
    }
    return out;
}

QStringList titles(const QTableView* grid) {
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    return out;
}

QLineEdit* cellEditor(TFrmFirstData& w) {
    return qobject_cast<QLineEdit*>(w.DBGrid1->indexWidget(w.DBGrid1->currentIndex()));
}

// Opens the current cell's editor with a first key and puts `text` in it, as typing (or a paste,
// or the input method for Chinese) leaves it.
void typeCell(TFrmFirstData& w, const QString& text) {
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_X);
    QLineEdit* editor = cellEditor(w);
    QVERIFY(editor);
    editor->setText(text);
}

void key(TFrmFirstData& w, Qt::Key k) {
    press(&w, k);
}

QPoint at(TFrmFirstData& w) {
    const QModelIndex i = w.DBGrid1->currentIndex();
    return {i.row(), i.column()};
}

} // namespace

class FirstDataTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor|does not belong"))); }

    // The window opens on the issuing companies by code; each button puts its table under its
    // heading, with the titles of its layout rows.
    void eachButtonShowsItsTable_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("title");
        QTest::newRow("issuing companies")
            << "SBtPublish"
            << "Bookpub" << QStringLiteral("出版社") << QStringLiteral("出版社");
        QTest::newRow("suppliers") << "SBtSupplier"
                                   << "Booksupplier" << QStringLiteral("代理商") << QStringLiteral("供应商");
        QTest::newRow("shelf positions") << "SBtPosition"
                                         << "Bookposi" << QStringLiteral("架位") << QStringLiteral("架位");
        QTest::newRow("main categories")
            << "SbtSortcode"
            << "Type" << QStringLiteral("光碟大类") << QStringLiteral("光碟大类");
        QTest::newRow("sub-categories")
            << "SbtSortcodes"
            << "Types" << QStringLiteral("光碟小类") << QStringLiteral("光碟小类");
    }
    void eachButtonShowsItsTable() {
        QFETCH(QString, button);
        QFETCH(QString, table);
        QFETCH(QString, heading);
        QFETCH(QString, title);
        ProgramFolder folder;
        for (const char* t : {"Bookpub", "Booksupplier", "Bookposi", "Type", "Types"}) {
            folder.db().exec(std::string("insert into ") + t + " (Code) values ('丙'), (?), ('A')",
                             {std::string(t) + "-b"});
        }
        TFrmFirstData w;
        showActive(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("光碟词库"));
        QCOMPARE(w.TableName, QStringLiteral("Bookpub"));
        QCOMPARE(w.Panel3->text(), QStringLiteral("出版社"));
        QCOMPARE(shown(w.DBGrid1), (QStringList{"A", "Bookpub-b", "丙"}));
        QVERIFY(w.SBtPublish->isChecked());

        auto* b = w.findChild<QToolButton*>(button);
        QVERIFY(b);
        b->click();
        QCOMPARE(w.TableName, table);
        QCOMPARE(w.Panel3->text(), heading);
        QCOMPARE(titles(w.DBGrid1), QStringList{title});
        QCOMPARE(shown(w.DBGrid1), (QStringList{"A", table + "-b", "丙"}));
        QCOMPARE(at(w), QPoint(0, 0));
        QVERIFY(b->isChecked());
        snap(w, QStringLiteral("FirstData-") + table);
    }

    // Enter in the (only, so last) column: without a code the cursor stays in the code and nothing
    // is stored; with one the row is stored and a new empty row follows at the end; on a row
    // further up the cursor simply goes down.
    void enterInTheLastColumn() {
        ProgramFolder folder;
        folder.db().exec("insert into Bookpub (Code) values ('华纳'), ('新艺')");
        MessageRecorder boxes;
        TFrmFirstData w;
        showActive(w);

        w.N1->trigger();
        QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
        QCOMPARE(at(w), QPoint(2, 0));
        key(w, Qt::Key_Return);
        QCOMPARE(at(w), QPoint(2, 0));
        QCOMPARE(stored(folder.db(), "Bookpub"), (QStringList{"华纳", "新艺"}));

        typeCell(w, QStringLiteral("  O'Neil \"5%\" a_b\\c "));
        key(w, Qt::Key_Return);
        QCOMPARE(stored(folder.db(), "Bookpub"), (QStringList{"O'Neil \"5%\" a_b\\c", "华纳", "新艺"}));
        QCOMPARE(w.DBGrid1->model()->rowCount(), 4);
        QCOMPARE(at(w), QPoint(3, 0));
        QVERIFY(w.DBGrid1->model()->index(3, 0).data().toString().isEmpty());

        // A row further up: changed in place, stored by Enter, the cursor on the row below.
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 0));
        typeCell(w, QStringLiteral("环球"));
        key(w, Qt::Key_Return);
        QCOMPARE(at(w), QPoint(1, 0));
        QCOMPARE(stored(folder.db(), "Bookpub"), (QStringList{"O'Neil \"5%\" a_b\\c", "新艺", "环球"}));
        QVERIFY(boxes.shown.isEmpty());
    }

    // What is refused says so and stores nothing: a code another row has (in any letter case), a
    // code made empty, a page pasted into a cell. A refused new row comes back empty, a refused
    // change as it was stored; the cursor waits in the code.
    void refusedRowsChangeNothing() {
        ProgramFolder folder;
        folder.db().exec("insert into Bookposi (Code) values ('A-1'), ('B-2')");
        MessageRecorder boxes;
        TFrmFirstData w;
        showActive(w);
        w.SBtPosition->click();

        w.N1->trigger();
        typeCell(w, QStringLiteral("a-1"));
        key(w, Qt::Key_Return);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("该架位已有重码！请重新录入"));
        QCOMPARE(boxes.shown[0].kind, MessageKind::Info);
        QCOMPARE(at(w), QPoint(2, 0));
        QCOMPARE(shown(w.DBGrid1), (QStringList{"A-1", "B-2", ""}));

        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(1, 0));
        typeCell(w, QString());
        key(w, Qt::Key_Return); // no code: back to it, nothing said
        QCOMPARE(boxes.shown.size(), 1);
        key(w, Qt::Key_Up); // leaving the row stores it: refused
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown[1].text, QStringLiteral("架位必须填写！"));
        QCOMPARE(at(w), QPoint(1, 0));
        QCOMPARE(shown(w.DBGrid1), (QStringList{"A-1", "B-2"}));

        typeCell(w, QString(10000, QLatin1Char('x')));
        key(w, Qt::Key_Return);
        QCOMPARE(boxes.shown.size(), 3);
        QCOMPARE(boxes.shown[2].text, QStringLiteral("架位最多只能输入30个字符!"));
        QCOMPARE(at(w), QPoint(1, 0));
        QCOMPARE(shown(w.DBGrid1), (QStringList{"A-1", "B-2"}));
        QCOMPARE(stored(folder.db(), "Bookposi"), (QStringList{"A-1", "B-2"}));
    }

    // Leaving a row stores what was typed into it; a new row left empty is simply gone.
    void leavingARowStoresIt() {
        ProgramFolder folder;
        folder.db().exec("insert into Type (Code) values ('动作'), ('喜剧')");
        MessageRecorder boxes;
        TFrmFirstData w;
        showActive(w);
        w.SbtSortcode->click();
        w.N1->trigger();
        key(w, Qt::Key_Up);
        QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
        QCOMPARE(at(w), QPoint(1, 0));
        typeCell(w, QStringLiteral("科幻"));
        key(w, Qt::Key_Up);
        QCOMPARE(stored(folder.db(), "Type"), (QStringList{"动作", "科幻"}));
        // Another table, and closing, store the row being typed as well.
        w.N1->trigger();
        typeCell(w, QStringLiteral("爱情"));
        w.SbtSortcodes->click();
        QCOMPARE(stored(folder.db(), "Type"), (QStringList{"动作", "爱情", "科幻"}));
        QCOMPARE(w.TableName, QStringLiteral("Types"));
        w.N1->trigger();
        typeCell(w, QStringLiteral("纪录片"));
        w.SBtExit->click();
        QCOMPARE(stored(folder.db(), "Types"), (QStringList{"纪录片"}));
        QVERIFY(boxes.shown.isEmpty());
    }

    // Delete asks first; a shelf position discs still stand on goes too, and they keep its text.
    void deleteAsksFirst() {
        ProgramFolder folder;
        folder.db().exec("insert into Bookposi (Code) values ('A-1'), ('B-2')");
        folder.db().exec("insert into Bookinfo (Code, Name, BookPosi) values ('D1', '英雄', 'A-1')");
        MessageRecorder boxes;
        TFrmFirstData w;
        showActive(w);
        w.SBtPosition->click();

        boxes.answers << QMessageBox::Cancel;
        key(w, Qt::Key_Delete);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].title, QStringLiteral("询问"));
        QCOMPARE(boxes.shown[0].text, QStringLiteral("是否删除此记录？"));
        QVERIFY(boxes.shown[0].buttons == (QMessageBox::Ok | QMessageBox::Cancel));
        QCOMPARE(stored(folder.db(), "Bookposi"), (QStringList{"A-1", "B-2"}));

        key(w, Qt::Key_Delete);
        QCOMPARE(stored(folder.db(), "Bookposi"), (QStringList{"B-2"}));
        QCOMPARE(shown(w.DBGrid1), (QStringList{"B-2"}));
        QCOMPARE(folder.db().query("select BookPosi from Bookinfo").field("BookPosi").asText(),
                 std::string("A-1"));

        // A row only being added is dropped by the same command, and nothing else goes.
        w.N1->trigger();
        typeCell(w, QStringLiteral("C-3"));
        w.N2->trigger();
        QCOMPARE(boxes.shown.size(), 3);
        QCOMPARE(shown(w.DBGrid1), (QStringList{"B-2"}));
        QCOMPARE(stored(folder.db(), "Bookposi"), (QStringList{"B-2"}));
    }

    // The keys of a cell that open a real message box, answered from a timer: the editor is
    // closed before the box comes up, and what the box answered is done.
    void keysThatOpenARealBox() {
        ProgramFolder folder;
        folder.db().exec("insert into Booksupplier (Code) values ('华星')");
        TFrmFirstData w;
        showActive(w);
        w.SBtSupplier->click();

        w.N1->trigger();
        typeCell(w, QStringLiteral("华星"));
        QString said;
        WhenModal<QMessageBox>([&said](QMessageBox* b) {
            said = b->text();
            b->button(QMessageBox::Ok)->click();
        });
        QTest::keyClick(cellEditor(w), Qt::Key_Return);
        QCOMPARE(said, QStringLiteral("该供应商已有重码！请重新录入"));
        QCOMPARE(stored(folder.db(), "Booksupplier"), QStringList{"华星"});

        typeCell(w, QString(101, QLatin1Char('y')));
        said.clear();
        WhenModal<QMessageBox>([&said](QMessageBox* b) {
            said = b->text();
            b->button(QMessageBox::Ok)->click();
        });
        QTest::keyClick(cellEditor(w), Qt::Key_Return);
        QCOMPARE(said, QStringLiteral("供应商最多只能输入100个字符!"));

        typeCell(w, QStringLiteral("金盘"));
        QTest::keyClick(cellEditor(w), Qt::Key_Return);
        QCOMPARE(stored(folder.db(), "Booksupplier"), (QStringList{"华星", "金盘"}));

        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 0));
        WhenModal<QMessageBox>([](QMessageBox* b) { b->button(QMessageBox::Ok)->click(); });
        QTest::keyClick(w.DBGrid1, Qt::Key_Delete);
        QCOMPARE(stored(folder.db(), "Booksupplier"), QStringList{"金盘"});
    }

    // The category pickers' 增加: the category dialog over their table, in add mode; the picker then
    // lists what was added and stands on it.
    void categoryPickersAddOnTheSpot_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        QTest::newRow("main category") << "Type" << QStringLiteral("光碟大类");
        QTest::newRow("sub-category") << "Types" << QStringLiteral("光碟小类");
    }
    void categoryPickersAddOnTheSpot() {
        QFETCH(QString, table);
        QFETCH(QString, caption);
        ProgramFolder folder;
        folder.db().exec("insert into " + table.toStdString() +
                         " (Code) values ('动作'), ('喜剧'), ('武侠')");
        MessageRecorder boxes;
        std::unique_ptr<TFrmFindCode> picker;
        if (table == QLatin1String("Type")) {
            picker = std::make_unique<TFrmFindBookSort>();
        } else {
            picker = std::make_unique<TFrmFindBookSorts>();
        }
        picker->show();
        picker->DBGrid1->setCurrentIndex(picker->DBGrid1->model()->index(2, 0));

        QString seenCaption;
        bool seenAdd = false;
        WhenModal<TFrmBookTypeDataEdit>([&](TFrmBookTypeDataEdit* d) {
            seenCaption = d->windowTitle();
            snap(*d, QStringLiteral("BookTypeDataEdit-") + d->Table());
            seenAdd = d->EditMode == 1 && !d->EditCode->isReadOnly() && d->EditCode->text().isEmpty();
            // A repeat, checked on leaving the box: said, and the box emptied.
            d->EditCode->setText(QStringLiteral("喜剧"));
            d->EditCodeExit();
            const bool emptied = d->EditCode->text().isEmpty();
            // No name at all is refused by the save.
            d->BtSaveAdd->click();
            d->EditCode->setText(emptied ? QStringLiteral("科幻") : QString());
            d->BtSaveAdd->click();
            d->EditCode->setText(QStringLiteral("爱情"));
            d->BtSaveExit->click();
        });
        picker->BtAdd->click();
        QCOMPARE(seenCaption, caption);
        QVERIFY(seenAdd);
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("该类别已有重码！请重新录入"));
        QCOMPARE(boxes.shown[1].text, QStringLiteral("类别必须填写！"));
        QCOMPARE(stored(folder.db(), table.toLatin1().constData()),
                 (QStringList{"动作", "喜剧", "武侠", "爱情", "科幻"}));
        // The list shows both, positioned on the one saved last.
        QCOMPARE(shown(picker->DBGrid1).size(), 5);
        QCOMPARE(picker->CurrentText("Code"), QStringLiteral("爱情"));
        picker->BtConfirm->click();
        QCOMPARE(picker->SelCode, QStringLiteral("爱情"));

        // Cancelling the dialog keeps the list and where it stood.
        WhenModal<TFrmBookTypeDataEdit>([](TFrmBookTypeDataEdit* d) { d->BtCancelExit->click(); });
        picker->show();
        picker->DBGrid1->setCurrentIndex(picker->DBGrid1->model()->index(1, 0));
        const QString before = picker->CurrentText("Code");
        picker->BtAdd->click();
        QCOMPARE(picker->CurrentText("Code"), before);
        QCOMPARE(shown(picker->DBGrid1).size(), 5);
    }
};

QTEST_MAIN(FirstDataTest)
#include "FirstDataTest.moc"
