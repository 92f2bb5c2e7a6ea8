#include "UiTestSupport.h"

#include "admin/uSysDate.h"
#include "app/uLogin.h"
#include "app/uMain.h"
#include "app/uStartup.h"
#include "bills/Rental.h"
#include "bills/uBookExceedList.h"
#include "bills/uFindReader.h"
#include "bills/uReaderDetail.h"
#include "bills/uReturnBill.h"
#include "data/Connection.h"
#include "data/Dataset.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <utility>
#include <vector>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// A shop with two member levels (the second without a rental period), three discs at a deposit of
// 25.00 or 10.00 a copy and three members; rent 2.00 per disc or per day, negative stock not allowed.
class ShopFolder : public ProgramFolder {
public:
    ShopFolder() {
        shop::Session& s = dm().session();
        s.SysDate = shop::Date(2006, 3, 15);
        s.SysUserName = "张三";
        s.SysRentType = 0;
        s.SysPianRent = shop::Money::fromYuan(2);
        s.SysTianRent = shop::Money::fromYuan(2);
        s.SysIfcheck = false;
        db().exec("insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values"
                  " ('普通', 0, 0, 3, -1), ('金卡', 50, 0.7, 7, 0)");
        db().exec("insert into Bookinfo (Code, Name, Quantity, OutPrice, RentPrice) values"
                  " ('D1', '英雄', 5, 25, 3), ('D2', '天空之城', 2, 25, 3), ('D3', '无间道', 3, 10, 1.5)");
        db().exec("insert into Readerinfo (Code, Name, SortCode, Deposit, TelDay, TelNight, HandTel) values"
                  " ('M1', '王芳', '普通', 80, '010-88886666', '010-66668888', '13900001111'),"
                  " ('M2', '李强', '普通', 100, '', '', ''), ('M3', '赵敏', '金卡', 200, '', '', '')");
    }

    // A rental saved through the core on `date` (the business date stays as it is).
    QString rent(const std::string& member, const std::vector<std::pair<std::string, int>>& items,
                 const shop::Date& date, int paid = 0) {
        shop::Session s = dm().session();
        s.SysDate = date;
        shop::Money rebate;
        if (auto m = shop::LookupRentalMember(db(), member)) {
            rebate = m->rebate;
        }
        shop::Dataset lines =
            shop::OpenBillLines(db(), shop::BillTables{"Borrowinfo", "DetailBorrow", "BillNo"}, "");
        for (const auto& [code, qty] : items) {
            lines.append();
            lines.setField("Code", code);
            lines.setField("Quantity", qty);
            if (auto disc = shop::LookupBook(db(), code)) {
                shop::FillRentalLine(lines, s, *disc, rebate);
            }
            lines.post();
        }
        auto saved = shop::SaveRental(db(), s, lines, member, shop::Money::fromYuan(paid));
        if (!saved) {
            qWarning("rental refused: %s", saved.error().display().c_str());
            return {};
        }
        return QString::fromStdString(saved->billNo);
    }

    int64_t stock(const char* code) {
        return shop::valueInt(db().scalar("select Quantity from Bookinfo where Code = ?", {code}));
    }
    QString deposit(const char* member) {
        return QString::fromStdString(
            shop::valueMoney(db().scalar("select Deposit from Readerinfo where Code = ?", {member}))
                .toString());
    }
    QString text(const char* sql) { return QString::fromStdString(shop::valueText(db().scalar(sql))); }
    // One column of a rental header; amounts as the window shows them.
    QString bill(const char* column, const QString& billNo) {
        const shop::Value v = db().scalar(
            std::string("select ") + column + " from Borrowinfo where BillNo = ?", {billNo.toStdString()});
        return QString::fromStdString(v.index() == 2 ? shop::valueMoney(v).toString() : shop::valueText(v));
    }
    // Everything a return may change, as one text: equal before and after means nothing was written.
    QString snapshot() {
        return text(
            "select (select group_concat(Code || ':' || Quantity || ':' || Times) from Bookinfo) || '|' ||"
            " (select group_concat(Code || ':' || Deposit || ':' || ThisQty) from Readerinfo) || '|' ||"
            " (select group_concat(BillNo || '/' || State || '/' || coalesce(ReturnDate, '') || '/' ||"
            "  BackDepo || '/' || BeRentSum) from Borrowinfo) || '|' ||"
            " (select group_concat(IsBack || coalesce(Remarks, '')) from DetailBorrow)");
    }
};

void search(TFrmReturnBill& w, const QString& reader, const QString& billNo = {},
            const QString& deposit = {}) {
    w.EditReader->setText(reader);
    w.EditBillno->setText(billNo);
    w.EditDepo->setText(deposit);
    w.BtFind->click();
}

// Ticks (or unticks) a line as a click on its box does.
void tick(TFrmReturnBill& w, int row, bool on = true) {
    const QModelIndex cell = w.DltModel->index(row, w.LineColumn(QStringLiteral("IsBack")));
    QVERIFY(w.DltModel->flags(cell) & Qt::ItemIsUserCheckable);
    QVERIFY(w.DltModel->setData(cell, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

QStringList column(QAbstractItemModel* model, int col) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
        out << model->index(r, col).data().toString();
    }
    return out;
}

QStringList titles(QAbstractItemModel* model) {
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c) {
        out << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return out;
}

// The five bottom boxes: bill, member, rent, deposit, refund.
QStringList bottom(TFrmReturnBill& w) {
    return {w.EditNo->text(), w.EditRName->text(), w.EditRentsum->text(), w.EditDeposum->text(),
            w.Editling->text()};
}

QStringList footer(TFrmReturnBill& w) {
    return {w.Footer2->text(w.LineColumn(QStringLiteral("IsBack"))),
            w.Footer2->text(w.LineColumn(QStringLiteral("Quantity"))),
            w.Footer2->text(w.LineColumn(QStringLiteral("Rentsum")))};
}

} // namespace

class ReturnBillTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }

    // Three discs rented; one comes back with its deposit, later the other two. In all the member's
    // balance falls by the bill's deposit once, and the bill pays back that deposit less the rent.
    void returnInTwoPartsWithRefund() {
        ShopFolder folder;
        MessageRecorder boxes;
        const QString no = folder.rent("M1", {{"D1", 1}, {"D1", 1}, {"D2", 1}}, shop::Date(2006, 3, 15));
        QVERIFY(!no.isEmpty());
        QCOMPARE(folder.stock("D1"), 3);
        folder.dm().session().SysDate = shop::Date(2006, 3, 16);

        TFrmReturnBill w;
        showActive(w);
        QCOMPARE(w.objectName(), QStringLiteral("FrmReturnBill"));
        QCOMPARE(w.windowTitle(), QStringLiteral("归还光碟"));
        QCOMPARE(titles(w.MastModel), (QStringList{"出租单号", "会员", "碟数", "押金", "出租日"}));
        QCOMPARE(titles(w.DltModel), (QStringList{"归还否", "编号", "名称", "数量", "租金", "备注"}));

        search(w, QStringLiteral("M1"));
        QCOMPARE(column(w.MastModel, 0), QStringList{no});
        QCOMPARE(column(w.MastModel, 1), QStringList{QStringLiteral("王芳")});
        QCOMPARE(column(w.DltModel, w.LineColumn(QStringLiteral("BName"))),
                 (QStringList{"英雄", "英雄", "天空之城"}));
        // Nothing ticked yet: no rent, nothing to pay back, the whole deposit still out.
        QCOMPARE(bottom(w), (QStringList{no, "王芳", "0.00", "75.00", "0.00"}));
        QCOMPARE(footer(w), (QStringList{"合计:", "3", "6.00"}));
        QVERIFY(w.BtResume->isEnabled());

        // The third line ticked with Space in the grid, a remark typed on it.
        w.DBGrid2->setFocus();
        w.DBGrid2->setCurrentIndex(w.DltModel->index(2, w.LineColumn(QStringLiteral("IsBack"))));
        QTest::keyClick(w.DBGrid2, Qt::Key_Space);
        QCOMPARE(bottom(w), (QStringList{no, "王芳", "2.00", "75.00", "23.00"}));
        snap(w, QStringLiteral("ReturnBill-ticked"));
        // A remark still being typed in the grid when F2 is pressed is saved with the return.
        const QModelIndex remarks = w.DltModel->index(2, w.LineColumn(QStringLiteral("Remarks")));
        w.DBGrid2->setCurrentIndex(remarks);
        w.DBGrid2->edit(remarks);
        auto* editor = qobject_cast<QLineEdit*>(w.DBGrid2->indexWidget(remarks));
        QVERIFY(editor);
        editor->insert(QStringLiteral("盒子破损"));
        QCOMPARE(w.focusWidget(), editor);

        press(w, Qt::Key_F2);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("还碟成功,租金2.00,退押金23.00！"));
        QCOMPARE(boxes.shown[0].title, QStringLiteral("信息"));
        QCOMPARE(folder.stock("D2"), 2);
        QCOMPARE(folder.deposit("M1"), QStringLiteral("55.00"));
        QCOMPARE(folder.text("select ThisQty from Readerinfo where Code = 'M1'"), QStringLiteral("2"));
        QCOMPARE(folder.bill("State", no), QStringLiteral("未还"));
        QCOMPARE(folder.bill("BackDepo", no), QStringLiteral("23.00"));
        QCOMPARE(folder.bill("ReturnDate", no), QStringLiteral("2006-03-16"));
        QCOMPARE(folder.text("select Remarks from DetailBorrow where Code = 'D2'"),
                 QStringLiteral("盒子破损"));
        // The bill stays listed with what is still out, and its deposit.
        QCOMPARE(column(w.MastModel, 0), QStringList{no});
        QCOMPARE(w.DltModel->rowCount(), 2);
        QCOMPARE(bottom(w), (QStringList{no, "王芳", "0.00", "50.00", "0.00"}));
        QCOMPARE(footer(w), (QStringList{"合计:", "2", "4.00"}));

        folder.dm().session().SysDate = shop::Date(2006, 3, 17);
        tick(w, 0);
        tick(w, 1);
        QCOMPARE(bottom(w), (QStringList{no, "王芳", "4.00", "50.00", "46.00"}));
        boxes.shown.clear();
        w.BtSave->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("还碟成功,租金4.00,退押金46.00！"));
        QCOMPARE(folder.deposit("M1"), QStringLiteral("5.00"));         // 80.00 less the bill's 75.00, once
        QCOMPARE(folder.bill("BackDepo", no), QStringLiteral("69.00")); // 75.00 less 6.00 rent
        QCOMPARE(folder.bill("BeRentSum", no), QStringLiteral("6.00"));
        QCOMPARE(folder.bill("State", no), QStringLiteral("已还"));
        QCOMPARE(folder.bill("ReturnDate", no), QStringLiteral("2006-03-17"));
        QCOMPARE(folder.text("select ThisQty from Readerinfo where Code = 'M1'"), QStringLiteral("0"));
        QCOMPARE(folder.text("select group_concat(Code || ':' || Quantity || ':' || Times) from Bookinfo"),
                 QStringLiteral("D1:5:2,D2:2:1,D3:3:0"));
        // A returned bill leaves the list; nothing is current any more.
        QCOMPARE(w.MastModel->rowCount(), 0);
        QCOMPARE(w.DltModel->rowCount(), 0);
        QCOMPARE(bottom(w), (QStringList{"", "", "", "", ""}));
    }

    // 仅还碟 keeps the deposit and takes the rent shown (or typed over) from the member's balance.
    void returnOnlyTakesTheRentShown() {
        struct Case {
            const char* what;
            int rentType;
            shop::Date returned;
            const char* proposed; // rent shown
            const char* typed;    // typed over the rent box; nullptr keeps the proposal
            const char* refund;   // the refund box then
            const char* taken;    // rent written and taken from the balance
        };
        const Case cases[] = {
            {"per day, three days", 1, shop::Date(2006, 3, 13), "6.00", nullptr, "19.00", "6.00"},
            {"per day, same day", 1, shop::Date(2006, 3, 10), "0.00", nullptr, "25.00", "0.00"},
            {"per disc, rent typed over", 0, shop::Date(2006, 3, 13), "2.00", "1.5", "23.50", "1.50"},
        };
        for (const Case& c : cases) {
            ShopFolder folder;
            MessageRecorder boxes;
            folder.dm().session().SysRentType = c.rentType;
            const QString no = folder.rent("M1", {{"D1", 1}}, shop::Date(2006, 3, 10));
            QVERIFY2(!no.isEmpty(), c.what);
            folder.dm().session().SysDate = c.returned;
            TFrmReturnBill w;
            showActive(w);
            search(w, QString(), no);
            tick(w, 0);
            QVERIFY2(w.EditRentsum->text() == QLatin1String(c.proposed), c.what);
            if (c.typed) {
                w.EditRentsum->selectAll();
                QTest::keyClicks(w.EditRentsum, QString::fromLatin1(c.typed));
            }
            QVERIFY2(w.Editling->text() == QLatin1String(c.refund), c.what);
            press(w, Qt::Key_F3);
            QVERIFY2(boxes.shown.size() == 1, c.what);
            QCOMPARE(boxes.shown[0].text, QStringLiteral("还碟成功,租金%1！").arg(QLatin1String(c.taken)));
            QCOMPARE(folder.bill("BeRentSum", no), QLatin1String(c.taken));
            QCOMPARE(folder.bill("BackDepo", no), QStringLiteral("0.00"));
            QCOMPARE(folder.bill("State", no), QStringLiteral("已还"));
            const QString left =
                QString::fromStdString((shop::Money::fromYuan(80) - *shop::Money::parse(c.taken)).toString());
            QCOMPARE(folder.deposit("M1"), left);
            QCOMPARE(folder.stock("D1"), 5);
        }
    }

    // A box that holds no amount, nothing ticked or no bill: the operator is told and nothing is written.
    void refusedReturnsWriteNothing() {
        ShopFolder folder;
        MessageRecorder boxes;
        const QString no = folder.rent("M1", {{"D1", 1}, {"D2", 1}}, shop::Date(2006, 3, 15));
        TFrmReturnBill w;
        showActive(w);
        const QString before = folder.snapshot();

        struct Case {
            const char* what;
            std::function<void()> prepare;
            Qt::Key key;
            QString message;
            QLineEdit* focus; // the box that gets the focus back
        };
        const Case cases[] = {
            {"rent abc, F2", [&] { w.EditRentsum->setText(QStringLiteral("abc")); }, Qt::Key_F2,
             QStringLiteral("本次租金只能输入数字!"), w.EditRentsum},
            {"rent abc, F3", [&] { w.EditRentsum->setText(QStringLiteral("abc")); }, Qt::Key_F3,
             QStringLiteral("本次租金只能输入数字!"), w.EditRentsum},
            {"refund abc, F2", [&] { w.Editling->setText(QStringLiteral("abc")); }, Qt::Key_F2,
             QStringLiteral("退押金只能输入数字!"), w.Editling},
            {"refund 1,5, F2", [&] { w.Editling->setText(QStringLiteral("1,5")); }, Qt::Key_F2,
             QStringLiteral("退押金只能输入数字!"), w.Editling},
            // 仅还碟 with the rent box emptied has nothing chosen to return.
            {"rent empty, F3", [&] { w.EditRentsum->clear(); }, Qt::Key_F3,
             QStringLiteral("请选择要还碟片资料,否则不能存盘!"), w.EditRentsum},
            {"rent empty, F2", [&] { w.EditRentsum->clear(); }, Qt::Key_F2,
             QStringLiteral("本次租金不能为空!"), w.EditRentsum},
            {"none ticked, F2", [&] { tick(w, 0, false); }, Qt::Key_F2,
             QStringLiteral("请选择还碟明细资料,否则不能存盘!"), nullptr},
            {"none ticked, F3", [&] { tick(w, 0, false); }, Qt::Key_F3,
             QStringLiteral("请选择要还碟片资料,否则不能存盘!"), nullptr},
            {"cleared, F2", [&] { w.BtClear->click(); }, Qt::Key_F2,
             QStringLiteral("请选择还碟明细资料,否则不能存盘!"), nullptr},
            {"cleared, F3", [&] { w.BtClear->click(); }, Qt::Key_F3,
             QStringLiteral("请选择要还碟片资料,否则不能存盘!"), nullptr},
        };
        for (const Case& c : cases) {
            search(w, QStringLiteral("M1"));
            tick(w, 0);
            QVERIFY2(w.EditRentsum->text() == QLatin1String("2.00"), c.what);
            c.prepare();
            boxes.shown.clear();
            w.BtFind->setFocus();
            press(w, c.key);
            QVERIFY2(boxes.shown.size() == 1, c.what);
            QVERIFY2(boxes.shown[0].text == c.message,
                     qPrintable(QLatin1String(c.what) + QLatin1String(": ") + boxes.shown[0].text));
            QVERIFY2(folder.snapshot() == before, c.what);
            if (c.focus) {
                QVERIFY2(w.focusWidget() == c.focus, c.what);
            }
        }
        QCOMPARE(bottom(w), (QStringList{"", "", "", "", ""})); // cleared by the last case
        QVERIFY(w.EditReader->text().isEmpty());

        // The search's deposit box takes amounts only too; the list stays as it was.
        search(w, QString(), no);
        boxes.shown.clear();
        search(w, QString(), QString(), QStringLiteral("abc"));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("押金只能输入数字!"));
        QCOMPARE(column(w.MastModel, 0), QStringList{no});
    }

    // The fault mended here: Enter on a focused button pressed it, so three Enters from 本次租金
    // paid the refund out. Enter moves on from box to button to button and presses none.
    void enterMovesOnAndPressesNoButton() {
        ShopFolder folder;
        MessageRecorder boxes;
        const QString no = folder.rent("M1", {{"D1", 1}}, shop::Date(2006, 3, 15));
        TFrmReturnBill w;
        showActive(w);
        search(w, QStringLiteral("M1"));
        tick(w, 0);
        QCOMPARE(w.Editling->text(), QStringLiteral("23.00"));
        const QString before = folder.snapshot();
        w.EditRentsum->setFocus();
        for (QWidget* next : std::initializer_list<QWidget*>{w.Editling, w.BtSave, w.BtResume, w.BtExit}) {
            press(w, Qt::Key_Return);
            QCOMPARE(w.focusWidget(), next);
        }
        press(w, Qt::Key_Return); // on 取消退出 too
        QVERIFY(w.isVisible());
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(folder.snapshot(), before);
        QCOMPARE(folder.bill("State", no), QStringLiteral("未还"));

        // F2 still returns the disc with its refund.
        press(w, Qt::Key_F2);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("还碟成功,租金2.00,退押金23.00！"));
        QCOMPARE(folder.bill("State", no), QStringLiteral("已还"));
    }

    // A member's code lists his open bills only, never the walk-in ones; 仅还碟 follows the bill.
    void searchAndTheReturnOnlyButton() {
        ShopFolder folder;
        MessageRecorder boxes;
        const shop::Date day(2006, 3, 15);
        const QString m1 = folder.rent("M1", {{"D1", 1}}, day);
        const QString m2 = folder.rent("M2", {{"D1", 2}}, day);
        const QString walkIn = folder.rent("", {{"D2", 1}}, day, 25);
        const QString m1Back = folder.rent("M1", {{"D3", 1}}, day);
        TFrmReturnBill w;
        showActive(w);
        search(w, QString(), m1Back);
        tick(w, 0);
        w.BtSave->click();
        QCOMPARE(folder.bill("State", m1Back), QStringLiteral("已还"));

        struct Case {
            const char* reader;
            QString billNo;
            const char* deposit;
            QStringList listed;
        };
        const Case cases[] = {
            {"M1", QString(), "", {m1}},
            {" m1 ", QString(), "", {m1}},
            {"", QString(), "", {m1, m2, walkIn}},
            {"", walkIn, "", {walkIn}},
            {"M2", m1, "", {}},
            {"", QString(), "50", {m2}},
            {"", QString(), "25.00", {m1, walkIn}},
        };
        for (const Case& c : cases) {
            search(w, QString::fromUtf8(c.reader), c.billNo, QString::fromUtf8(c.deposit));
            QCOMPARE(column(w.MastModel, 0), c.listed);
        }

        // Enter moves on through the search boxes and past 查询 without pressing it; Space presses it.
        w.EditReader->setText(QStringLiteral("M2"));
        w.EditBillno->clear();
        w.EditDepo->clear();
        w.EditReader->setFocus();
        press(w, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.EditBillno);
        press(w, Qt::Key_Return);
        press(w, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.BtFind);
        press(w, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.BtClear);
        QCOMPARE(column(w.MastModel, 0), (QStringList{m1, walkIn})); // the last search's list
        w.BtFind->setFocus();
        press(w, Qt::Key_Space);
        QCOMPARE(column(w.MastModel, 0), QStringList{m2});

        // A walk-in bill cannot be returned with the rent taken from a member; the next bill can.
        search(w, QString());
        QCOMPARE(column(w.MastModel, 1), (QStringList{"王芳", "李强", ""}));
        QCOMPARE(w.EditNo->text(), m1);
        QVERIFY(w.BtResume->isEnabled());
        w.DBGrid1->setCurrentIndex(w.MastModel->index(2, 0));
        QCOMPARE(w.EditNo->text(), walkIn);
        QCOMPARE(w.EditDeposum->text(), QStringLiteral("25.00"));
        QVERIFY(!w.BtResume->isEnabled());
        tick(w, 0);
        const QString before = folder.snapshot();
        boxes.shown.clear();
        press(w, Qt::Key_F3); // off: nothing happens
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(folder.snapshot(), before);
        w.DBGrid1->setCurrentIndex(w.MastModel->index(1, 0));
        QCOMPARE(bottom(w), (QStringList{m2, "李强", "0.00", "50.00", "0.00"}));
        QVERIFY(w.BtResume->isEnabled());

        // The member picker: F5 in the member box, what was typed is the start of the search.
        w.EditReader->setText(QStringLiteral("M"));
        w.EditReader->setFocus();
        QString searched;
        WhenModal<TFrmFindReader>([&](TFrmFindReader* d) {
            searched = d->Edit1->text();
            d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(1, 0));
            d->BtConfirm->click();
        });
        QTest::keyClick(w.EditReader, Qt::Key_F5);
        QCOMPARE(searched, QStringLiteral("M"));
        QCOMPARE(w.EditReader->text(), QStringLiteral("M2"));

        // 清空 empties the search, both lists and the bottom boxes.
        w.BtClear->click();
        QVERIFY(w.EditReader->text().isEmpty() && w.EditBillno->text().isEmpty() &&
                w.EditDepo->text().isEmpty());
        QCOMPARE(w.MastModel->rowCount(), 0);
        QCOMPARE(w.DltModel->rowCount(), 0);
        QCOMPARE(bottom(w), (QStringList{"", "", "", "", ""}));
        QCOMPARE(footer(w), (QStringList{"合计:", "0", "0.00"}));

        // F4 leaves the window.
        press(w, Qt::Key_F4);
        QVERIFY(!w.isVisible());
    }

    // Lines still out whose due date has passed, one row each; due today is not late, a level
    // without a rental period never is. 联系 shows the member's telephones.
    void overdueListAndContact() {
        ShopFolder folder;
        MessageRecorder boxes;
        const QString late = folder.rent("M1", {{"D1", 1}, {"D2", 1}, {"D3", 1}}, shop::Date(2006, 3, 12), 0);
        const QString dueToday = folder.rent("M2", {{"D1", 1}}, shop::Date(2006, 3, 13));
        const QString noPeriod = folder.rent("M3", {{"D1", 1}}, shop::Date(2006, 3, 1));
        QVERIFY(!late.isEmpty() && !dueToday.isEmpty() && !noPeriod.isEmpty());
        QCOMPARE(folder.bill("ReturnDate", late), QStringLiteral("2006-03-15"));
        QCOMPARE(folder.bill("ReturnDate", dueToday), QStringLiteral("2006-03-16"));
        folder.dm().session().SysDate = shop::Date(2006, 3, 16);

        TFrmBookExceedList w;
        showActive(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("逾期未还"));
        QCOMPARE(w.minimumSize(), w.maximumSize()); // a fixed size
        QCOMPARE(titles(w.DataModel),
                 (QStringList{"会员姓名", "应还日期", "单据编号", "借出日期", "押金", "光碟名称"}));
        QCOMPARE(column(w.DataModel, 2), (QStringList{late, late, late}));
        QCOMPARE(column(w.DataModel, 0), (QStringList{"王芳", "王芳", "王芳"}));
        QCOMPARE(column(w.DataModel, 1), (QStringList{"2006-03-15", "2006-03-15", "2006-03-15"}));
        QCOMPARE(column(w.DataModel, 5), (QStringList{"英雄", "天空之城", "无间道"}));
        snap(w, QStringLiteral("BookExceedList"));

        QString code;
        QString name;
        QString phones;
        WhenModal<TFrmReaderDetail>([&](TFrmReaderDetail* d) {
            code = d->EditCode->text();
            name = d->EditName->text();
            phones = d->MemoTel->toPlainText();
            snap(*d, QStringLiteral("BookExceedList-contact"));
            d->BtClose->click();
        });
        w.DBGrid1->setCurrentIndex(w.DataModel->index(1, 0));
        w.BtLook->click();
        QCOMPARE(code, QStringLiteral("M1"));
        QCOMPARE(name, QStringLiteral("王芳"));
        QCOMPARE(phones, QStringLiteral("电话(日):010-88886666\n电话(夜):010-66668888\n手机:13900001111"));
        QVERIFY(boxes.shown.isEmpty());

        // The day before, nothing is late yet: nothing to contact.
        folder.dm().session().SysDate = shop::Date(2006, 3, 15);
        TFrmBookExceedList early;
        showActive(early);
        QCOMPARE(early.DataModel->rowCount(), 0);
        QVERIFY(!early.BtLook->isEnabled());
    }

    // At start, when the shop wants the warning, the list opens in the middle of the main window.
    void overdueListOpensCentredAtStart() {
        ShopFolder folder;
        MessageRecorder boxes;
        folder.rent("M1", {{"D1", 1}}, shop::Date(2006, 3, 1));
        folder.db().exec("insert into AcctInfo (CorpName, IfExcced) values ('星光音像', -1)");
        TFrmMain main(folder.dm());
        main.resize(1000, 700);
        WhenModal<TFrmLogin>([](TFrmLogin* dlg) {
            dlg->CmbId->setCurrentIndex(dlg->CmbId->findText(QStringLiteral("Admin")));
            dlg->BitBtn1->click();
        });
        WhenModal<TFrmSysDate>([](TFrmSysDate* dlg) {
            dlg->DTPDate->setDate(QDate(2006, 3, 16));
            dlg->BitBtn1->click();
        });
        main.show();
        QVERIFY(main.InitForm());
        const auto subs = main.MDIArea->subWindowList();
        QCOMPARE(subs.size(), 1);
        auto* list = qobject_cast<TFrmBookExceedList*>(subs[0]->widget());
        QVERIFY(list);
        QCOMPARE(list->DataModel->rowCount(), 1);
        const QSize client = main.MDIArea->viewport()->size();
        QCOMPARE(subs[0]->pos(),
                 QPoint((client.width() - subs[0]->width()) / 2, (client.height() - subs[0]->height()) / 2));
        snap(main, QStringLiteral("BookExceedList-atStart"));
        boxes.answers.append(QMessageBox::Yes);
        main.close();
    }
};

QTEST_MAIN(ReturnBillTest)
#include "ReturnBillTest.moc"
