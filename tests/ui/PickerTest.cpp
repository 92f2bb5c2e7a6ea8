/*
 * Drives the code pickers the way a user would. Each test seeds a fresh program folder's tables
 * and builds a picker by object name through makePicker. It sets SelCode, shows the picker, then
 * sends keys, clicks buttons or triggers menu items, and reads back the grid, caption, SelCode and
 * SelName. Any dialog the picker opens modally is answered through a WhenModal handler that is
 * registered before the click that opens it. FakeBill acts as the Caller so that additions to a
 * bill can be counted, and a replaced URL opener records the mail link instead of opening it.
 */
#include "UiTestSupport.h"

#include "app/uStartup.h"
#include "bills/BillLineSink.h"
#include "bills/uFindBook.h"
#include "bills/uFindReader.h"
#include "bills/uReaderDetail.h"
#include "catalogue/uFindBookSort.h"
#include "framework/uFindCode.h"
#include "members/uFindReaderSort.h"
#include "members/uReaderData.h"
#include "members/uReaderTypeData.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <memory>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// Stands in for the bill window behind the disc picker.
class FakeBill : public TBillLineSink {
public:
    // Records each code in the order it arrives and always reports success, so the test can
    // compare the whole sequence with the rows it stepped through.
    bool AddBookToBill(const QString& code) override {
        added << code;
        return true;
    }
    QStringList added;
};

// Six discs chosen to give the code search edge cases. AB001, ab002 and ABC3 begin with AB in
// either case; XAB4 holds AB but not at the start; BA006 reverses it. Three names (天龙八部, 蓝天, 天下)
// contain 天. All share one category pair and quantity 3, so only code and name tell them apart.
void seedDiscs(shop::Connection& db) {
    struct Disc {
        const char* code;
        const char* name;
    };
    for (const Disc& d : {Disc{"AB001", "天龙八部"}, Disc{"ab002", "Hello"}, Disc{"ABC3", "蓝天"},
                          Disc{"XAB4", "AB story"}, Disc{"CD005", "天下"}, Disc{"BA006", "无名"}}) {
        db.exec("insert into Bookinfo (Code, Name, CodeSet, Quantity, SortCode, SortCodes) "
                "values (?, ?, '1', 3, '电影', '动作')",
                {d.code, d.name});
    }
}

// Three members: M001 and M002 begin with m in either case, and both their names contain 李; K003
// matches neither. Only M001 has every phone number, an email and a two-line address, which the
// contact dialog test reads back.
void seedMembers(shop::Connection& db) {
    db.exec("insert into Readerinfo (Code, Name, TelDay, TelNight, HandTel, E_mail, Addr) values "
            "('M001', '李明', '010-1', '010-2', '13900000001', 'li@example.com', ?), "
            "('M002', '王李', '', '', '13900000002', '', ''), "
            "('K003', '张三', '', '', '', '', '')",
            {"北京市\n朝阳区"});
}

// Reads one model column top to bottom as display text; an empty model gives an empty list, which
// is how the no-match case is checked.
QStringList column(const QTableView* grid, int col = 0) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        out << grid->model()->index(r, col).data().toString();
    }
    return out;
}

// Collects header titles only for columns the view does not hide, in model order, so hidden
// columns never count against the expected titles.
QStringList visibleTitles(const QTableView* grid) {
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (!grid->isColumnHidden(c)) {
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    return titles;
}

// Maps the object name in a data row to a fresh picker of the matching class; an unknown name
// yields nullptr, so every data row must use one of these seven names.
std::unique_ptr<TFrmFindCode> makePicker(const QString& name) {
    if (name == QLatin1String("FrmFindBook"))
        return std::make_unique<TFrmFindBook>();
    if (name == QLatin1String("FrmFindReader"))
        return std::make_unique<TFrmFindReader>();
    if (name == QLatin1String("FrmFindSupplier"))
        return std::make_unique<TFrmFindSupplier>();
    if (name == QLatin1String("FrmFindReaderSort"))
        return std::make_unique<TFrmFindReaderSort>();
    if (name == QLatin1String("FrmFindBookSort"))
        return std::make_unique<TFrmFindBookSort>();
    if (name == QLatin1String("FrmFindBookSorts"))
        return std::make_unique<TFrmFindBookSorts>();
    if (name == QLatin1String("FrmFindPublish"))
        return std::make_unique<TFrmFindPublish>();
    return nullptr;
}

// Types text as the keyboard (or the input method, for Chinese) delivers it, one character a key.
void type(QWidget* box, const QString& text) {
    for (const QChar ch : text) {
        // Key_unknown with the character as the event text makes the line edit insert that
        // character, so the box sees its text grow one key at a time as with real typing.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &release);
    }
}

// Finds a search-mode entry in the picker's popup menu by exact text; it returns nullptr when
// nothing matches, which the caller checks with QVERIFY before triggering.
QAction* modeItem(TFrmFindCode* picker, const QString& text) {
    for (QAction* a : picker->PopupMenu1->actions()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

class PickerTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls initTestCase once before any test function, so the application is set up before
    // the first picker is built.
    void initTestCase() { SetupApplication(*qApp); }

    // The disc and member pickers filter the rows they fetched: by code prefix or by name part.
    void searchFiltersTheFetchedRows_data() {
        // picker must be a name makePicker knows; preset goes into SelCode before show; codes is
        // the complete expected Code column after the steps, in order.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("modeItem"); // "" keeps the mode by code
        QTest::addColumn<QString>("typed");    // replaces the box's text when given
        QTest::addColumn<QStringList>("codes");

        const QString byCode = QStringLiteral("按编码查找");
        // Prefix matching ignores case: of the six codes, AB001, ab002 and ABC3 match, while XAB4
        // (AB inside) and BA006 do not.
        QTest::newRow("disc: codes beginning with AB, any case")
            << "FrmFindBook"
            << "AB" << QString() << QString() << QStringList{"AB001", "ab002", "ABC3"};
        QTest::newRow("disc: a lower-case preset finds the same")
            << "FrmFindBook"
            << "ab" << QString() << QString() << QStringList{"AB001", "ab002", "ABC3"};
        // An empty preset filters nothing, so all six discs are listed by code regardless of case,
        // with ab002 falling between AB001 and ABC3.
        QTest::newRow("disc: an empty box shows every disc by code")
            << "FrmFindBook"
            << "" << QString() << QString()
            << QStringList{"AB001", "ab002", "ABC3", "BA006", "CD005", "XAB4"};
        // Switching to name mode and retyping 天 matches 天下, 天龙八部 and 蓝天, listed as CD005, AB001,
        // ABC3 in that name order; the AB preset no longer applies.
        QTest::newRow("disc: by name, names containing 天, in name order")
            << "FrmFindBook"
            << "AB" << QStringLiteral("按名称查找") << QStringLiteral("天")
            << QStringList{"CD005", "AB001", "ABC3"};
        // Triggering the by-code item keeps typed text a code prefix: lower-case c matches only
        // CD005, not XAB4 or ABC3, which merely contain a C.
        QTest::newRow("disc: back to by code, typed text is a code prefix again")
            << "FrmFindBook"
            << "" << byCode << QStringLiteral("c") << QStringList{"CD005"};
        QTest::newRow("member: codes beginning with m")
            << "FrmFindReader"
            << "m" << QString() << QString() << QStringList{"M001", "M002"};
        // Both 李明 (M001) and 王李 (M002) match, so a name search matches the part anywhere in the
        // name, not only at its start.
        QTest::newRow("member: by name, names containing 李")
            << "FrmFindReader"
            << "" << QStringLiteral("按姓名查找") << QStringLiteral("李") << QStringList{"M001", "M002"};
        // No member code begins with Z, so the grid is empty, and the F6 check below must leave it
        // empty.
        QTest::newRow("member: nothing matches") << "FrmFindReader"
                                                 << "Z" << QString() << QString() << QStringList{};
    }
    void searchFiltersTheFetchedRows() {
        QFETCH(QString, picker);
        QFETCH(QString, preset);
        QFETCH(QString, modeItem);
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);

        ProgramFolder folder;
        seedDiscs(folder.db());
        seedMembers(folder.db());
        auto dialog = makePicker(picker);
        QCOMPARE(dialog->objectName(), picker);
        // Setting SelCode before show() is what fills the search box, as the checks just below
        // confirm.
        dialog->SelCode = preset;
        dialog->show();

        // The search starts with the caller's text, focus in the box, by code.
        QCOMPARE(dialog->focusWidget(), dialog->Edit1);
        QCOMPARE(dialog->Edit1->text(), preset);
        QCOMPARE(dialog->FindMode, 0);
        QCOMPARE(dialog->TbCaption->text(), QStringLiteral("按编码查找"));

        // Without a mode item the caption stays on the by-code text the picker opens with.
        const QString caption = modeItem.isEmpty() ? QStringLiteral("按编码查找") : modeItem;
        if (!modeItem.isEmpty()) {
            // The :: prefix reaches the helper function, because the QString named modeItem
            // fetched above hides it inside this function.
            QAction* item = ::modeItem(dialog.get(), modeItem);
            QVERIFY(item);
            item->trigger();
        }
        if (!typed.isEmpty()) {
            // Clearing first makes the typed text replace the preset instead of being appended to
            // it.
            dialog->Edit1->clear();
            type(dialog->Edit1, typed);
        }
        QCOMPARE(dialog->TbCaption->text(), caption);
        QCOMPARE(column(dialog->DBGrid1), codes);

        // F6 keeps the mode chosen and so the rows shown.
        const int mode = dialog->FindMode;
        press(dialog.get(), Qt::Key_F6);
        QCOMPARE(dialog->FindMode, mode);
        QCOMPARE(dialog->TbCaption->text(), caption);
        QCOMPARE(column(dialog->DBGrid1), codes);
    }

    // addButton says whether 增加 (BtAdd) is visible; an empty modes list means the picker has
    // neither a search strip nor mode entries to compare.
    void pickersShowTheirColumns_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("modes");
        QTest::addColumn<bool>("addButton");

        QTest::newRow("disc") << "FrmFindBook" << QStringLiteral("选择光碟")
                              << QStringList{"编号", "中文名称", "集号", "数量", "大类", "小类"}
                              << QStringList{"按编码查找", "按名称查找"} << true;
        QTest::newRow("member") << "FrmFindReader" << QStringLiteral("选择会员")
                                << QStringList{"会员编号", "会员姓名", "电话(日)", "电话(夜)", "手机"}
                                << QStringList{"按编码查找", "按姓名查找"} << true;
        // Supplier and publisher pickers show one title and no add button; the level and category
        // pickers also show one title but keep 增加.
        QTest::newRow("supplier") << "FrmFindSupplier" << QStringLiteral("选择供应商")
                                  << QStringList{"供应商名称"} << QStringList{} << false;
        QTest::newRow("member level") << "FrmFindReaderSort" << QStringLiteral("选择会员级别")
                                      << QStringList{"级别"} << QStringList{} << true;
        QTest::newRow("main category") << "FrmFindBookSort" << QStringLiteral("选择光碟大类")
                                       << QStringList{"光碟大类"} << QStringList{} << true;
        QTest::newRow("sub-category") << "FrmFindBookSorts" << QStringLiteral("选择光碟小类")
                                      << QStringList{"光碟小类"} << QStringList{} << true;
        QTest::newRow("publisher") << "FrmFindPublish" << QStringLiteral("选择出版社")
                                   << QStringList{"出版社"} << QStringList{} << false;
    }
    void pickersShowTheirColumns() {
        QFETCH(QString, picker);
        QFETCH(QString, caption);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, modes);
        QFETCH(bool, addButton);

        // An empty folder is enough here, because only titles, captions and button states are
        // checked, not rows.
        ProgramFolder folder;
        auto dialog = makePicker(picker);
        dialog->show();
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(visibleTitles(dialog->DBGrid1), titles);
        QCOMPARE(dialog->BtConfirm->text(), QStringLiteral("确定(&C)"));
        QCOMPARE(dialog->BtCancel->text(), QStringLiteral("退出(&E)"));
        // isVisible is meaningful only because the dialog was shown above; before show() every
        // child reports false.
        QCOMPARE(dialog->BtAdd->isVisible(), addButton);
        // Only the pickers with search modes show the search strip.
        QCOMPARE(dialog->Panel2->isVisible(), !modes.isEmpty());
        if (!modes.isEmpty()) {
            QStringList items;
            // Entries are compared in menu order, so the first must be the by-code mode that each
            // picker opens in.
            for (QAction* a : dialog->PopupMenu1->actions()) {
                items << a->text();
            }
            QCOMPARE(items, modes);
        }
    }

    // The vocabulary pickers list by code and pick a code without a name; a preset code is the
    // current row when the list opens.
    void vocabularyPickersPickByCode_data() {
        // table is the table each picker lists; only its Code column is filled, so there is no
        // name for SelName to take.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("table");
        QTest::newRow("supplier") << "FrmFindSupplier"
                                  << "Booksupplier";
        QTest::newRow("main category") << "FrmFindBookSort"
                                       << "Type";
        QTest::newRow("sub-category") << "FrmFindBookSorts"
                                      << "Types";
        QTest::newRow("publisher") << "FrmFindPublish"
                                   << "Bookpub";
    }
    void vocabularyPickersPickByCode() {
        QFETCH(QString, picker);
        QFETCH(QString, table);

        ProgramFolder folder;
        // Three codes inserted out of order and in mixed scripts; the picker lists them as A, b,
        // 丙, so the preset b is row 1 and starts current.
        folder.db().exec(("insert into " + table.toStdString() + " (Code) values ('丙'), ('b'), ('A')"));
        auto dialog = makePicker(picker);
        dialog->SelCode = QStringLiteral("b");
        dialog->show();
        QCOMPARE(column(dialog->DBGrid1), (QStringList{"A", "b", "丙"}));
        // With no search strip, focus starts in the grid rather than in a box.
        QCOMPARE(dialog->focusWidget(), dialog->DBGrid1);
        QCOMPARE(dialog->DBGrid1->currentIndex().row(), 1);
        // Down moves the current row from b to 丙, and Return accepts it, so SelCode ends as 丙
        // while SelName stays empty.
        press(dialog.get(), Qt::Key_Down);
        press(dialog.get(), Qt::Key_Return);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->SelCode, QStringLiteral("丙"));
        QVERIFY(dialog->SelName.isEmpty());
    }

    // How the disc picker closes, and what the caller reads afterwards.
    void closingDecidesTheCode_data() {
        // steps is a space-separated script of esc, down, enter, cancel and confirm.
        // openAfterSteps says whether the dialog is still visible when the script ends. An empty
        // code means the result must be Rejected.
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("openAfterSteps");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");

        QTest::newRow("Esc in the search box") << "AB"
                                               << "esc" << false << ""
                                               << "";
        QTest::newRow("Esc in the grid") << "AB"
                                         << "down esc" << false << ""
                                         << "";
        QTest::newRow("退出") << "AB"
                              << "cancel" << false << ""
                              << "";
        // Codes match whatever their case: "ab0" lists AB001 and ab002, the first row is current.
        QTest::newRow("Enter in the box, Enter in the grid") << "ab0"
                                                             << "enter enter" << false << "AB001"
                                                             << "天龙八部";
        QTest::newRow("Enter in the box, Down, Enter") << "ab0"
                                                       << "enter down enter" << false << "ab002"
                                                       << "Hello";
        // AB lists three codes; the first Down moves from the box into the grid on AB001, and two
        // more reach ABC3.
        QTest::newRow("确定 on the third row") << "AB"
                                               << "down down down confirm" << false << "ABC3"
                                               << "蓝天";
        // Nothing to confirm: the dialog stays and the preset is kept, until 退出 clears it.
        QTest::newRow("确定 on an empty list, then 退出") << "ZZ"
                                                          << "confirm" << true << ""
                                                          << "";
    }
    void closingDecidesTheCode() {
        QFETCH(QString, preset);
        QFETCH(QString, steps);
        QFETCH(bool, openAfterSteps);
        QFETCH(QString, code);
        QFETCH(QString, name);

        ProgramFolder folder;
        seedDiscs(folder.db());
        TFrmFindBook dialog;
        dialog.SelCode = preset;
        bool stillOpen = false;
        QString codeWhileOpen;
        // The script runs inside the modal loop started by exec() below, so the handler is
        // registered before that call.
        WhenModal<TFrmFindBook>([&](TFrmFindBook* d) {
            for (const QString& step : steps.split(QLatin1Char(' '))) {
                if (step == QLatin1String("esc"))
                    press(d, Qt::Key_Escape);
                else if (step == QLatin1String("down"))
                    press(d, Qt::Key_Down);
                else if (step == QLatin1String("enter"))
                    press(d, Qt::Key_Return);
                else if (step == QLatin1String("cancel"))
                    d->BtCancel->click();
                else if (step == QLatin1String("confirm"))
                    d->BtConfirm->click();
            }
            // Read before the fallback cancel below, because that cancel clears SelCode and would
            // hide whether the preset survived an empty confirm.
            stillOpen = d->isVisible();
            codeWhileOpen = d->SelCode;
            // A dialog left open would keep exec() from returning, so it is cancelled here; for
            // that row the expected final code is therefore empty.
            if (stillOpen) {
                d->BtCancel->click();
            }
        });
        const int result = dialog.exec();
        QCOMPARE(stillOpen, openAfterSteps);
        if (openAfterSteps) {
            QCOMPARE(codeWhileOpen, preset);
        }
        // Accepted exactly when a code was picked: every row with an empty code expects Rejected.
        QCOMPARE(result, int(code.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
        QCOMPARE(dialog.SelCode, code);
        QCOMPARE(dialog.SelName, name);
    }

    // 加入单据 (button or F5) hands each disc to the bill behind the picker, which stays open.
    void addToBillHandsEachDiscToTheBill() {
        ProgramFolder folder;
        seedDiscs(folder.db());
        FakeBill bill;
        TFrmFindBook dialog;
        // Caller is the bill that receives the codes; the second picker below has no Caller and so
        // keeps 加入单据 disabled.
        dialog.Caller = &bill;
        dialog.CallerName = QStringLiteral("FrmBillOut");
        // The preset ab lists AB001, ab002 and ABC3, the three codes expected in bill.added.
        dialog.SelCode = QStringLiteral("ab");
        dialog.show();
        QCOMPARE(dialog.BtAddBill->text(), QStringLiteral("加入单据(F5)"));
        press(&dialog, Qt::Key_Down); // into the grid, first disc
        // The button and F5 act the same: the first disc goes in by click and the next two by F5,
        // each after a Down that moves the current row.
        dialog.BtAddBill->click();
        press(&dialog, Qt::Key_Down);
        press(&dialog, Qt::Key_F5);
        press(&dialog, Qt::Key_Down);
        press(&dialog, Qt::Key_F5);
        QCOMPARE(bill.added, (QStringList{"AB001", "ab002", "ABC3"}));
        QVERIFY(dialog.isVisible());
        // Focus ends on the grid, so further Down presses keep stepping through the list after an
        // add.
        QCOMPARE(dialog.focusWidget(), dialog.DBGrid1);

        // Without a bill behind it the picker has nothing to add to.
        TFrmFindBook alone;
        alone.show();
        QVERIFY(!alone.BtAddBill->isEnabled());
        // F5 with no caller neither closes the picker nor adds anything; the earlier bill still
        // holds its three codes.
        press(&alone, Qt::Key_F5);
        QVERIFY(alone.isVisible());
        QCOMPARE(bill.added.size(), 3);
    }

    void levelAddedThroughThePickerIsListedAtItsThreshold() {
        ProgramFolder folder;
        MessageRecorder boxes;
        folder.db().exec(
            "insert into ReaderType (Code, CeQty) values ('金卡', 100), ('普通', 0), ('银卡', 30)");
        TFrmFindReaderSort dialog;
        dialog.show();
        // Levels are listed by their CeQty threshold, not by code: 普通 0, 银卡 30, 金卡 100.
        QCOMPARE(column(dialog.DBGrid1), (QStringList{"普通", "银卡", "金卡"}));

        // The threshold typed into the editor is 10, so 铜卡 falls between 普通 (0) and 银卡 (30); it
        // lands at row 1 and becomes the current row.
        WhenModal<TFrmReaderTypeDataEdit>([](TFrmReaderTypeDataEdit* d) {
            d->EditCode->setText(QStringLiteral("铜卡"));
            d->EditName->setText(QStringLiteral("10"));
            d->DBNumberEditEh1->setText(QStringLiteral("0.95"));
            d->BtSaveExit->click();
        });
        dialog.BtAdd->click();
        // Closing after the save is no reason to call the level just saved a repeat.
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(column(dialog.DBGrid1), (QStringList{"普通", "铜卡", "银卡", "金卡"}));
        QCOMPARE(dialog.DBGrid1->currentIndex().row(), 1);

        // Saving a repeated name straight from the box (its shortcut never leaves it) is refused
        // by the same check; the dialog stays for another name.
        bool refusedOpen = false;
        // refusedOpen holds only if, after the refusal, the editor is still visible and has
        // cleared the code box for a new entry.
        WhenModal<TFrmReaderTypeDataEdit>([&refusedOpen](TFrmReaderTypeDataEdit* d) {
            d->EditCode->setText(QStringLiteral("银卡"));
            d->BtSaveExit->click();
            refusedOpen = d->isVisible() && d->EditCode->text().isEmpty();
            d->BtCancelExit->click();
        });
        dialog.BtAdd->click();
        QVERIFY(refusedOpen);
        // Exactly one message box appears, the duplicate-code one; the list and the current row
        // are unchanged.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("该类别已有重码！请重新录入"));
        QCOMPARE(column(dialog.DBGrid1), (QStringList{"普通", "铜卡", "银卡", "金卡"}));
        QCOMPARE(dialog.DBGrid1->currentIndex().row(), 1);
        // Confirming picks the current row, 铜卡; levels carry no name, so SelName stays empty.
        dialog.BtConfirm->click();
        QCOMPARE(dialog.SelCode, QStringLiteral("铜卡"));
        QVERIFY(dialog.SelName.isEmpty());
    }

    // The member picker's 增加 opens the member dialog in add mode; the new member is listed and
    // current at once, ready to be chosen. Cancelling adds nobody.
    void memberAddedThroughThePickerIsListedAtOnce() {
        ProgramFolder folder;
        MessageRecorder boxes;
        seedMembers(folder.db());
        // The level given to the new member below is inserted first.
        folder.db().exec("insert into ReaderType (Code) values ('普通')");
        TFrmFindReader dialog;
        showActive(dialog);
        const QStringList before = column(dialog.DBGrid1);
        // Cancelling the editor leaves the list exactly as it was.
        WhenModal<TFrmReaderDataEdit>([](TFrmReaderDataEdit* d) { d->BtCancelExit->click(); });
        dialog.BtAdd->click();
        QCOMPARE(column(dialog.DBGrid1), before);

        int mode = 0;
        // mode records the editor's EditMode; the test expects 1 for an editor opened through 增加.
        WhenModal<TFrmReaderDataEdit>([&mode](TFrmReaderDataEdit* d) {
            mode = d->EditMode;
            d->EditCode->setText(QStringLiteral("A001"));
            d->EditName->setText(QStringLiteral("新会员"));
            d->EditSort->setText(QStringLiteral("普通"));
            d->BtSaveExit->click();
        });
        dialog.BtAdd->click();
        QCOMPARE(mode, 1);
        QVERIFY(boxes.shown.isEmpty());
        // A001 sorts ahead of every seeded code, so the expected list is the earlier one with A001
        // in front.
        QCOMPARE(column(dialog.DBGrid1), QStringList{"A001"} + before);
        QCOMPARE(dialog.CurrentText("Code"), QStringLiteral("A001"));
        dialog.BtConfirm->click();
        QCOMPARE(dialog.SelCode, QStringLiteral("A001"));
        QCOMPARE(dialog.SelName, QStringLiteral("新会员"));
    }

    void contactDialogShowsTheMemberAndMailsHim() {
        ProgramFolder folder;
        seedMembers(folder.db());
        QList<QUrl> opened;
        // SetUrlOpener returns the opener it replaces, and that opener is restored after the
        // dialog. The replacement records each URL and reports success.
        const UrlOpener previous = SetUrlOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        bool shown = false;
        WhenModal<TFrmReaderDetail>([&](TFrmReaderDetail* d) {
            shown = true;
            QCOMPARE(d->objectName(), QStringLiteral("FrmReaderDetail"));
            QCOMPARE(d->windowTitle(), QStringLiteral("会员信息"));
            QCOMPARE(d->EditCode->text(), QStringLiteral("M001"));
            QCOMPARE(d->EditName->text(), QStringLiteral("李明"));
            QCOMPARE(d->MemoAddr->toPlainText(), QStringLiteral("北京市\n朝阳区"));
            QCOMPARE(d->EditEmail->text(), QStringLiteral("li@example.com"));
            // The phone memo holds the day, night and mobile numbers on separate labelled lines,
            // in that order.
            QCOMPARE(d->MemoTel->toPlainText().split(QLatin1Char('\n')),
                     (QStringList{"电话(日):010-1", "电话(夜):010-2", "手机:13900000001"}));
            for (QWidget* box : {static_cast<QWidget*>(d->EditCode), static_cast<QWidget*>(d->EditName),
                                 static_cast<QWidget*>(d->EditEmail)}) {
                QVERIFY(static_cast<QLineEdit*>(box)->isReadOnly());
            }
            QVERIFY(d->MemoAddr->isReadOnly());
            QCOMPARE(d->BtMail->text(), QStringLiteral("发信"));
            // Mailing goes through the URL opener with a mailto link and leaves the dialog open,
            // so it is closed explicitly to let ShowReaderDetail return.
            d->BtMail->click();
            QVERIFY(d->isVisible());
            d->BtClose->click();
        });
        // A lower-case m001 still opens M001, so the lookup ignores case.
        ShowReaderDetail(nullptr, QStringLiteral("m001"));
        SetUrlOpener(previous);
        QVERIFY(shown);
        QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("mailto:li@example.com"))}));
    }
};

QTEST_MAIN(PickerTest)
#include "PickerTest.moc"
