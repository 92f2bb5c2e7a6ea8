#include "UiTestSupport.h"

#include "app/uStartup.h"
#include "data/Conditions.h"
#include "data/Dataset.h"
#include "framework/uBaseCond.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// The smallest condition dialog: a code, a sub-category whose match depends on its place, a
// date (only to walk through) and a minimum quantity. 确定 is the default button, as several
// condition dialogs have it, so Enter on it would press it if the dialog let it.
class TFrmTestCond : public TFrmBaseCond {
    Q_OBJECT
public:
    TFrmTestCond() {
        auto* form = new QFormLayout(Panel1);
        EditCode = new QLineEdit(Panel1);
        CmbSort = new QComboBox(Panel1);
        CmbSort->setEditable(true);
        CmbSort->addItems({QString(), QStringLiteral("DVD"), QStringLiteral("VCD")});
        DateFrom = new QDateEdit(QDate(2024, 1, 1), Panel1);
        EditQty = new QLineEdit(QStringLiteral("0"), Panel1);
        form->addRow(QStringLiteral("光碟编号："), EditCode);
        form->addRow(QStringLiteral("小类："), CmbSort);
        form->addRow(QStringLiteral("日期：从"), DateFrom);
        form->addRow(QStringLiteral("数量>="), EditQty);
        BtConfirm->setAutoDefault(true);
        BtConfirm->setDefault(true);
    }

    QLineEdit* EditCode;
    QComboBox* CmbSort;
    QDateEdit* DateFrom;
    QLineEdit* EditQty;

protected:
    shop::Result<shop::Condition> BuildCondition() override {
        shop::Condition c;
        c.contains("Code", EditCode->text().toStdString());
        c.firstOrFollowing("SortCodes", shop::Op::Contains, shop::Op::Equals,
                           CmbSort->currentText().toStdString());
        if (!EditQty->text().trimmed().isEmpty()) {
            bool ok = false;
            const qlonglong n = EditQty->text().trimmed().toLongLong(&ok);
            if (!ok) {
                return std::unexpected(shop::Error{"数量只能输入整数!", {}, 0});
            }
            c.atLeast("Quantity", n);
        }
        return c;
    }
};

} // namespace

class BaseCondTest : public QObject {
    Q_OBJECT

    // The disc codes a condition selects.
    QStringList codes(const shop::Condition& cond) {
        const shop::WhereClause w = shop::BuildWhere(m_folder->db(), "Bookinfo", cond);
        shop::Dataset ds =
            m_folder->db().query("select Code from Bookinfo" + w.where() + " order by Code", w.params);
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            out << QString::fromStdString(ds.field("Code").asText());
        }
        return out;
    }

    std::unique_ptr<ProgramFolder> m_folder;

private slots:
    void initTestCase() {
        SetupApplication(*qApp);
        m_folder = std::make_unique<ProgramFolder>();
        m_folder->db().exec("insert into Bookinfo (Code, Name, SortCodes, Quantity) values"
                            " ('X1', '甲', 'DVD', 1), ('x2', '乙', 'dvd-9', 3), ('Y3', '丙', 'VCD', 5)");
    }
    void cleanupTestCase() { m_folder.reset(); }

    // Enter walks the fields and the buttons and wraps round; it never presses 确定 or 取消.
    void enterMovesOnAlsoFromButtons() {
        TFrmTestCond dlg;
        bool ran = false;
        WhenModal<TFrmTestCond>([&ran](TFrmTestCond* d) {
            auto closeOnFailure = qScopeGuard([d] { d->reject(); });
            QCOMPARE(d->windowTitle(), QStringLiteral("查询条件"));
            QCOMPARE(d->LbPrompt->text(), QStringLiteral("请输入查询条件(空格为所有):"));
            QCOMPARE(d->BtConfirm->text(), QStringLiteral("确定(&C)"));
            QCOMPARE(d->BtCancel->text(), QStringLiteral("取消(&E)"));

            d->EditCode->setFocus();
            QTest::keyClicks(d->EditCode, QStringLiteral("x"));
            const QList<QWidget*> order{d->CmbSort,   d->DateFrom, d->EditQty,
                                        d->BtConfirm, d->BtCancel, d->EditCode};
            for (QWidget* expected : order) {
                press(d, Qt::Key_Return);
                QCOMPARE(d->focusWidget(), expected);
                QVERIFY(d->isVisible());
            }
            // The keypad's Enter too, on the default button itself.
            d->BtConfirm->setFocus();
            QTest::keyClick(d->BtConfirm, Qt::Key_Enter, Qt::KeypadModifier);
            QCOMPARE(d->focusWidget(), d->BtCancel);
            QVERIFY(d->isVisible());

            d->CmbSort->setFocus();
            QTest::keyClicks(d->CmbSort, QStringLiteral("dvd"));
            d->BtConfirm->setFocus();
            QTest::keyClick(d->BtConfirm, Qt::Key_Space); // a button is pressed by Space
            ran = true;
            closeOnFailure.dismiss();
        });
        const std::optional<shop::Condition> got = dlg.Ask();
        QVERIFY(ran);
        QVERIFY(got.has_value());
        // Code containing x, then the sub-category exactly (it follows the code), quantity >= 0.
        QCOMPARE(codes(*got), QStringList{"X1"});
        QCOMPARE(codes(dlg.Condition()), QStringList{"X1"});
    }

    // Esc in a box, a drop-down, a date or on a button cancels; so does 取消. Nothing comes back.
    void escCancels() {
        TFrmTestCond dlg;
        const QList<QWidget*> places{dlg.EditCode, dlg.CmbSort, dlg.DateFrom, dlg.BtConfirm};
        for (QWidget* place : places) {
            WhenModal<TFrmTestCond>([place](TFrmTestCond* d) {
                auto closeOnFailure = qScopeGuard([d] { d->reject(); });
                place->setFocus();
                QTest::keyClicks(d->EditCode, QStringLiteral("x"));
                place->setFocus();
                press(d, Qt::Key_Escape);
                QVERIFY(!d->isVisible());
                closeOnFailure.dismiss();
            });
            QVERIFY2(!dlg.Ask().has_value(), qPrintable(place->metaObject()->className()));
        }
        WhenModal<TFrmTestCond>([](TFrmTestCond* d) { d->BtCancel->click(); });
        QVERIFY(!dlg.Ask().has_value());
    }

    // The buttons' Alt keys work from inside a field: Alt+C confirms what was typed, Alt+E cancels.
    void altKeysConfirmAndCancel() {
        struct Case {
            Qt::Key key;
            bool confirmed;
        };
        for (const Case c : {Case{Qt::Key_C, true}, Case{Qt::Key_E, false}}) {
            TFrmTestCond dlg;
            WhenModal<TFrmTestCond>([c](TFrmTestCond* d) {
                auto closeOnFailure = qScopeGuard([d] { d->reject(); });
                QApplication::setActiveWindow(d); // Alt keys reach the active window only
                QVERIFY(QTest::qWaitForWindowActive(d));
                d->EditCode->setFocus();
                QTest::keyClicks(d->EditCode, QStringLiteral("y"));
                QTest::keyClick(d->EditCode, c.key, Qt::AltModifier);
                QTRY_VERIFY(!d->isVisible()); // a button's Alt key clicks it a moment later
                closeOnFailure.dismiss();
            });
            const std::optional<shop::Condition> got = dlg.Ask();
            QCOMPARE(got.has_value(), c.confirmed);
            if (got) {
                QCOMPARE(codes(*got), QStringList{"Y3"});
            }
        }
    }

    // A field that does not make a condition says why and keeps the dialog open as typed.
    void badInputKeepsTheDialogOpen() {
        MessageRecorder boxes;
        TFrmTestCond dlg;
        bool ran = false;
        WhenModal<TFrmTestCond>([&](TFrmTestCond* d) {
            auto closeOnFailure = qScopeGuard([d] { d->reject(); });
            d->CmbSort->setEditText(QStringLiteral("dvd"));
            d->EditQty->setText(QStringLiteral("abc"));
            d->BtConfirm->click();
            QVERIFY(d->isVisible());
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.shown[0].text, QStringLiteral("数量只能输入整数!"));
            QCOMPARE(d->EditQty->text(), QStringLiteral("abc"));
            d->EditQty->setText(QStringLiteral("2"));
            d->BtConfirm->click();
            ran = true;
            closeOnFailure.dismiss();
        });
        const std::optional<shop::Condition> got = dlg.Ask();
        QVERIFY(ran);
        QVERIFY(got.has_value());
        // The sub-category alone is searched by containment.
        QCOMPARE(codes(*got), QStringList{"x2"});
    }
};

QTEST_MAIN(BaseCondTest)
#include "BaseCondTest.moc"
