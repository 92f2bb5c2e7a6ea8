#include "UiTestSupport.h"

#include "app/uMain.h"
#include "app/uStartup.h"
#include "catalogue/uBookShort.h"
#include "catalogue/uFindBookSort.h"
#include "framework/uFindCode.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// The registration numbers the list shows, top to bottom.
QStringList listed(const TFrmBookShortData* list) {
    QStringList out;
    const int codeColumn = [&] {
        for (int c = 0; c < list->DataModel->columnCount(); ++c) {
            if (list->DataModel->columns()[size_t(c)].field.compare(QStringLiteral("Code"),
                                                                    Qt::CaseInsensitive) == 0) {
                return c;
            }
        }
        return -1;
    }();
    for (int r = 0; r < list->DataModel->rowCount(); ++r) {
        out << list->DataModel->index(r, codeColumn).data().toString();
    }
    return out;
}

QString stored(shop::Connection& db) {
    return QString::fromStdString(shop::valueText(
        db.scalar("select group_concat(Code, ',') from (select Code from BookShort order by Code)")));
}

// Key presses carrying the characters, Chinese ones too (as an input method hands them over).
void typeText(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    typeText(box, text);
}

} // namespace

class BookShortTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }

    // 清除已购 deletes what was bought as wanted and leaves the list as it was; the next search
    // shows the register as it now is.
    void clearingLeavesTheListUntilTheNextSearch() {
        ProgramFolder folder;
        MessageRecorder boxes;
        shop::Connection& db = folder.db();
        db.exec("insert into BookShort (Code, Name, RegQty, BeBuy) values"
                " ('S01', '英雄', 3, 3), ('S02', '100% 纯爱', 3, 4), ('S03', 'a_b', 3, 2)");
        TFrmMain main(folder.dm());
        main.show();
        main.NBookShort->trigger();
        auto* list = main.findChild<TFrmBookShortData*>();
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("缺碟管理"));
        QCOMPARE(list->BtFind->text(), QStringLiteral(" 查询(&F)"));
        QCOMPARE(listed(list), (QStringList{"S01", "S02", "S03"}));

        list->BtClear->click();
        QCOMPARE(stored(db), QStringLiteral("S02,S03"));
        QCOMPARE(listed(list), (QStringList{"S01", "S02", "S03"}));
        QVERIFY(boxes.shown.isEmpty());

        // Enter in the empty box searches again: every entry there is.
        list->Editcode->setFocus();
        QTest::keyClick(list->Editcode, Qt::Key_Return);
        QCOMPARE(listed(list), (QStringList{"S02", "S03"}));
        QVERIFY(boxes.shown.isEmpty());
    }

    // What is typed is searched as it is: a percent sign, an underscore, a quote.
    void quickSearchAndFilterByKeys() {
        ProgramFolder folder;
        MessageRecorder boxes;
        folder.db().exec("insert into BookShort (Code, Name, SortCodes, Sortcode) values"
                         " ('S01', '英雄', '武侠', '电影'), ('S02', '100% 纯爱', '武侠片', '电影'),"
                         " ('S03', 'a_b', '爱情', '电视剧'), ('S04', 'O''Neil', '武侠', '动画')");
        TFrmBookShortData list;
        showActive(list);
        const QList<std::pair<QString, QStringList>> searches = {
            {QStringLiteral("%"), {"S02"}},  {QStringLiteral("_"), {"S03"}},
            {QStringLiteral("'"), {"S04"}},  {QStringLiteral("s0"), {"S01", "S02", "S03", "S04"}},
            {QStringLiteral("英"), {"S01"}},
        };
        for (const auto& [text, codes] : searches) {
            typeInto(list.Editcode, text);
            QTest::keyClick(list.Editcode, Qt::Key_Return);
            QCOMPARE(listed(&list), codes);
        }
        // A paste longer than any number or name is refused with a message; the list stays.
        list.Editcode->setText(QString(10000, QLatin1Char('x')));
        list.SbtFind->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("登记编号/名称最多只能输入100个字符!"));
        QCOMPARE(listed(&list), (QStringList{"S01"}));

        // The filter: a sub-category alone is matched exactly (武侠 is not 武侠片); the sub-category
        // is picked with its button, the main category with F5 in its box.
        WhenModal<TFrmBookShortCond>([](TFrmBookShortCond* d) {
            QCOMPARE(d->focusWidget(), d->EditCode);
            WhenModal<TFrmFindBookSorts>([](TFrmFindBookSorts* p) { p->BtCancel->click(); });
            d->SpeedButton1->click();
            QCOMPARE(d->focusWidget(), d->EditSorts);
            typeText(d->EditSorts, QStringLiteral("武侠"));
            press(d, Qt::Key_Return);
            QCOMPARE(d->focusWidget(), d->EditPublisher);
            d->BtConfirm->click();
        });
        list.BtFind->click();
        QCOMPARE(listed(&list), (QStringList{"S01", "S04"}));

        folder.db().exec("insert into Type (Code) values ('电影')");
        WhenModal<TFrmBookShortCond>([](TFrmBookShortCond* d) {
            typeInto(d->EditSorts, QStringLiteral("武侠"));
            d->EditSort->setFocus();
            WhenModal<TFrmFindBookSort>([](TFrmFindBookSort* p) { p->BtConfirm->click(); });
            QTest::keyClick(d->EditSort, Qt::Key_F5);
            QCOMPARE(d->EditSort->text(), QStringLiteral("电影"));
            d->BtConfirm->click();
        });
        list.BtFind->click();
        QCOMPARE(listed(&list), (QStringList{"S01"}));

        // Cancel leaves the list as it is.
        WhenModal<TFrmBookShortCond>([](TFrmBookShortCond* d) { press(d, Qt::Key_Escape); });
        list.BtFind->click();
        QCOMPARE(listed(&list), (QStringList{"S01"}));
        QCOMPARE(boxes.shown.size(), 1);
    }

    // An entry typed by keys: the number checked on leaving the box, the pickers by F5, Enter in the
    // remarks to 保存增加, the business date preset, the numbers checked with their ranges.
    void entriesAreTypedByKeys() {
        ProgramFolder folder;
        MessageRecorder boxes;
        shop::Connection& db = folder.db();
        db.exec("insert into BookShort (Code, Name) values ('S01', '英雄')");
        db.exec("insert into Bookpub (Code) values ('北影')");
        folder.dm().session().SysDate = shop::Date(2024, 3, 5);
        TFrmBookShortData list;
        showActive(list);
        QStringList seen;
        WhenModal<TFrmBookShortDataEdit>([&](TFrmBookShortDataEdit* d) {
            QApplication::setActiveWindow(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("缺碟信息"));
            QCOMPARE(d->focusWidget(), d->EditCode);
            QCOMPARE(d->DTPRegDate->date(), QDate(2024, 3, 5));
            // A number already used: said on leaving the box, which is emptied.
            typeText(d->EditCode, QStringLiteral("s01"));
            press(d, Qt::Key_Return);
            seen << boxes.shown.last().text << d->EditCode->text();
            d->EditCode->setFocus();
            typeText(d->EditCode, QStringLiteral("S%_'"));
            press(d, Qt::Key_Return); // to the ISBN
            press(d, Qt::Key_Return); // to the name
            typeText(d->EditName, QStringLiteral("100% 'a_b' \\"));
            d->EditPublisher->setFocus();
            WhenModal<TFrmFindPublish>([](TFrmFindPublish* p) { p->BtConfirm->click(); });
            QTest::keyClick(d->EditPublisher, Qt::Key_F5);
            typeInto(d->DBNumberEditEh1, QStringLiteral("3"));
            typeInto(d->DBNumberEditEh2, QStringLiteral("abc"));
            d->BtSaveExit->click();
            seen << boxes.shown.last().text;
            typeInto(d->DBNumberEditEh2, QStringLiteral("100000"));
            d->BtSaveExit->click();
            seen << boxes.shown.last().text;
            typeInto(d->DBNumberEditEh2, QStringLiteral("4"));
            // Enter in the date box moves on, as in every other box.
            d->DTPRegDate->setFocus();
            press(d, Qt::Key_Return);
            QCOMPARE(d->focusWidget(), d->EditPrice);
            typeText(d->EditPrice, QStringLiteral("12.5"));
            d->DBMemo1->setFocus();
            typeText(d->DBMemo1, QStringLiteral("客人要"));
            press(d, Qt::Key_Return);
            QCOMPARE(d->focusWidget(), d->BtSaveAdd);
            press(d, Qt::Key_Return); // 保存增加
            // The next entry starts empty, dated again, in the number box.
            QCOMPARE(d->focusWidget(), d->EditCode);
            QVERIFY(d->EditName->text().isEmpty());
            QVERIFY(d->DBMemo1->toPlainText().isEmpty());
            QCOMPARE(d->DTPRegDate->date(), QDate(2024, 3, 5));
            // No name: refused, nothing saved, the dialog stays.
            typeText(d->EditCode, QStringLiteral("S09"));
            d->BtSaveExit->click();
            seen << boxes.shown.last().text;
            QVERIFY(d->isVisible());
            press(d, Qt::Key_Escape);
        });
        list.BtAdd->click();
        QCOMPARE(seen, (QStringList{QStringLiteral("该编号已有重码！请重新录入"), QString(),
                                    QStringLiteral("已购数量只能输入0到99999之间的整数!"),
                                    QStringLiteral("已购数量只能输入0到99999之间的整数!"),
                                    QStringLiteral("编号和名称必须填写！")}));
        QCOMPARE(stored(db), QStringLiteral("S%_',S01"));
        shop::Dataset row = db.query("select * from BookShort where Code = ?", {"S%_'"});
        QCOMPARE(QString::fromStdString(row.field("Name").asText()), QStringLiteral("100% 'a_b' \\"));
        QCOMPARE(QString::fromStdString(row.field("Publisher").asText()), QStringLiteral("北影"));
        QCOMPARE(QString::fromStdString(row.field("RegDate").asText()), QStringLiteral("2024-03-05"));
        QCOMPARE(row.field("RegQty").asInt(), 3);
        QCOMPARE(row.field("BeBuy").asInt(), 4);
        QCOMPARE(QString::fromStdString(row.field("BookPrice").asMoney().toString()),
                 QStringLiteral("12.50"));
        QCOMPARE(QString::fromStdString(row.field("Remarks").asText()), QStringLiteral("客人要"));
        QCOMPARE(list.CurrentCode(), QStringLiteral("S%_'"));

        // Editing: the number stays; a name too long is refused with its message.
        WhenModal<TFrmBookShortDataEdit>([&](TFrmBookShortDataEdit* d) {
            QVERIFY(d->EditCode->isReadOnly());
            QCOMPARE(d->focusWidget(), d->EditName);
            QCOMPARE(d->DBNumberEditEh2->text(), QStringLiteral("4"));
            d->EditName->setText(QString(10000, QChar(0x7247)));
            d->BtSaveExit->click();
            seen << boxes.shown.last().text;
            typeInto(d->EditName, QStringLiteral("新名"));
            d->BtSaveExit->click();
        });
        list.BtEdit->click();
        QCOMPARE(seen.last(), QStringLiteral("光碟名称最多只能输入100个字符!"));
        QCOMPARE(QString::fromStdString(
                     shop::valueText(db.scalar("select Name from BookShort where Code = ?", {"S%_'"}))),
                 QStringLiteral("新名"));
        QCOMPARE(list.CurrentCode(), QStringLiteral("S%_'"));
    }
};

QTEST_MAIN(BookShortTest)
#include "BookShortTest.moc"
