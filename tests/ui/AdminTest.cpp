/*
 * Drives the administration windows through simulated mouse, keyboard and input-method events
 * against a seeded database: the rights grid, the operator add and edit dialog, the password
 * change dialog and the parameters dialog. It checks what each window stores, which messages
 * appear and what the main window enables afterwards. Each slot builds its own AdminFolder, then a
 * MessageRecorder that collects the message boxes shown and supplies scripted answers. A handler
 * for a modal dialog is always armed through whenUp before the click or call that opens it, and
 * acts on that dialog while it is up.
 */
#include "UiTestSupport.h"

#include "admin/Operators.h"
#include "admin/Passwords.h"
#include "admin/uChangePassword.h"
#include "admin/uParameter.h"
#include "admin/uRightSet.h"
#include "app/uLogin.h"
#include "app/uMain.h"
#include "app/uStartup.h"
#include "bills/Rental.h"
#include "data/Dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// The delivered Admin, Li (password "abc", every right) and Zhang (no password, only the rental).
class AdminFolder : public ProgramFolder {
public:
    // Li gets a hashed password and Zhang an empty one. Both get one UserModule row per module,
    // and neither insert touches Admin's rows.
    AdminFolder() {
        db().exec(
            "insert into SystemUser (UseCode, UseName, Duty, Passwords) values (?, '李四', '管理员', ?)",
            {"Li", shop::HashPassword("abc")});
        db().exec("insert into SystemUser (UseCode, UseName, Duty, Passwords) values ('Zhang', '张三', "
                  "'操作员', '')");
        // Li's Ifcheck of -1 and Zhang's true for module 6 both read back as granted. For example,
        // rights("Zhang") is "000000100000000000000": only index 6 is set among the 21 modules.
        for (int n = 0; n < shop::ModuleCount; ++n) {
            db().exec(
                "insert into UserModule (Usecode, ModuleId, Ifcheck) values ('Li', ?, -1), ('Zhang', ?, ?)",
                {n, n, n == 6});
        }
        // Starts every slot as Admin. deleteAsksAndProtectsTheSuperUser and the passwordChange
        // cases overwrite it before opening a window.
        dm().session().SysUserCode = "Admin";
    }
    // Reads a single integer through valueInt, used below for row counts and stored settings.
    int64_t intOf(const char* sql, std::initializer_list<shop::Param> params = {}) {
        return shop::valueInt(db().scalar(sql, params));
    }
    // "1" granted, "0" denied, "-" no row, by module.
    QString rights(const char* code) {
        // Begins with ModuleCount dashes, so a module without a row stays '-', unlike boxes(),
        // which can only yield '0' or '1'.
        QString s(shop::ModuleCount, QLatin1Char('-'));
        for (const auto& [module, granted] : shop::OperatorRights(db(), code)) {
            s[module] = granted ? QLatin1Char('1') : QLatin1Char('0');
        }
        return s;
    }
};

// Encodes the check boxes in ModuleBoxes order. This gives the same '1'/'0' string that rights()
// produces for fully populated rows, so the two can be compared against allOn and allOff.
QString boxes(TFrmRightSet& w) {
    QString s;
    for (QCheckBox* b : w.ModuleBoxes) {
        s += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return s;
}

// Keeps the message texts in the order they were shown, so a comparison also checks how many
// messages appeared and in what sequence.
QStringList texts(const MessageRecorder& r) {
    QStringList list;
    for (const auto& m : r.shown) {
        list.append(m.text);
    }
    return list;
}

// Acts on the next modal window of type T, and closes it should a check inside have failed, so a
// failure never leaves the test waiting on an open dialog.
template <class T> void whenUp(std::function<void(T*)> act) {
    WhenModal<T>([act](T* w) {
        act(w);
        // Only a dialog still open is rejected, so a dialog that act already closed by accept, Esc
        // or a button is not closed a second time.
        if (w->isVisible()) {
            w->reject();
        }
    });
}

// A click with the mouse in the grid row of `code`.
void clickRow(TFrmRightSet& w, const QString& code) {
    // Matches the code in column 0 but clicks the centre of the column 1 cell of that row. It uses
    // a real mouse click because keyboard moves in the grid do not reload the boxes.
    for (int row = 0; row < w.DBGrid1->model()->rowCount(); ++row) {
        const QModelIndex index = w.DBGrid1->model()->index(row, 1);
        if (w.DBGrid1->model()->index(row, 0).data().toString() == code) {
            QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {},
                              w.DBGrid1->visualRect(index).center());
            return;
        }
    }
    // QFAIL records the failure and returns from this helper, so the caller's later checks run
    // against whatever row stayed selected.
    QFAIL("no such row");
}

// Types into the focused box and presses Enter, as the operator goes through the dialog. Chinese
// arrives as an input method commits it.
void typeAndEnter(QWidget* dialog, const QString& text) {
    // The text goes into whatever has focus at the start. Each Return moves focus on, so
    // consecutive calls fill consecutive boxes. An empty text sends only the Return.
    QWidget* box = dialog->focusWidget();
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            // ASCII goes in as ordinary key clicks. Anything above 0x7F, such as 王, is committed
            // one character at a time through a QInputMethodEvent.
            QTest::keyClick(box, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(box, &commit);
        }
    }
    QTest::keyClick(box, Qt::Key_Return);
}

// Picks `code` at the login, types the password and presses Enter twice in the box.
void loginWith(const QString& code, const QString& password) {
    // Selects the entry by its visible text. findText returns -1 for an unknown code, which leaves
    // the combo with no selection.
    whenUp<TFrmLogin>([code, password](TFrmLogin* dlg) {
        dlg->CmbId->setCurrentIndex(dlg->CmbId->findText(code));
        dlg->EditPassword->setFocus();
        QTest::keyClicks(dlg->EditPassword, password);
        QTest::keyClick(dlg->EditPassword, Qt::Key_Return);
        // The second Return goes to whichever widget took focus after the first, not necessarily
        // the password box.
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
    });
}

// Strings ModuleCount long for "every module granted" and "every module denied", in the encoding
// of boxes() and rights().
const QString allOn(shop::ModuleCount, QLatin1Char('1'));
const QString allOff(shop::ModuleCount, QLatin1Char('0'));

} // namespace

class AdminTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any slot. Every slot then builds its own folder and windows, so no state
    // carries over between slots.
    void initTestCase() { SetupApplication(*qApp); }

    void openingShowsTheFirstOperatorOnTheSystemTab() {
        AdminFolder folder;
        MessageRecorder shown;
        TFrmRightSet w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("权限设置"));
        // Three rows: the delivered Admin plus the two operators AdminFolder adds, with Admin
        // first and current on opening.
        QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
        QCOMPARE(w.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("用户编码"));
        QCOMPARE(w.DBGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("职务"));
        QCOMPARE(w.CurrentCode(), QStringLiteral("Admin"));
        QCOMPARE(w.PageControl1->tabText(w.PageControl1->currentIndex()), QStringLiteral("系统管理"));
        QCOMPARE(boxes(w), allOn);
        QCOMPARE(w.ChkOperator->text(), QStringLiteral("操作员权限"));
        QCOMPARE(w.ChkGetPay->text(), QStringLiteral("收支查询"));
        snap(w, QStringLiteral("FrmRightSet"));
        // Opening the window shows no message at all.
        QVERIFY(shown.shown.isEmpty());
    }

    void onlyAMouseClickReloadsTheBoxes() {
        AdminFolder folder;
        // Wang has rows for two modules only: the others keep what the boxes showed before.
        folder.db().exec("insert into SystemUser (UseCode, UseName, Duty) values ('Wang', '王五', '操作员')");
        folder.db().exec(
            "insert into UserModule (Usecode, ModuleId, Ifcheck) values ('Wang', 6, 0), ('Wang', 16, 0)");
        MessageRecorder shown;
        TFrmRightSet w;
        showActive(w);
        w.DBGrid1->setFocus();
        // Keyboard moves change the current code but leave the boxes showing Admin's rights.
        QTest::keyClick(w.DBGrid1, Qt::Key_Down); // Li
        QCOMPARE(w.CurrentCode(), QStringLiteral("Li"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Down); // Wang
        QCOMPARE(w.CurrentCode(), QStringLiteral("Wang"));
        QCOMPARE(boxes(w), allOn); // still Admin's

        clickRow(w, QStringLiteral("Zhang"));
        QCOMPARE(w.CurrentCode(), QStringLiteral("Zhang"));
        // Zhang's boxes match his rows exactly: only module 6 is granted.
        QCOMPARE(boxes(w), QStringLiteral("000000100000000000000"));
        clickRow(w, QStringLiteral("Li"));
        QCOMPARE(boxes(w), allOn);
        clickRow(w, QStringLiteral("Wang"));
        // Wang has rows only for modules 6 and 16, both denied, so those two positions drop to
        // '0'. Every other box keeps Li's '1' from the previous click, giving 6 ones, 0, 9 ones,
        // 0, 4 ones.
        QCOMPARE(boxes(w), QStringLiteral("111111011111111101111"));
        QVERIFY(shown.shown.isEmpty());
    }

    void aNewOperatorHasNoRightUntilGrantedAndTheGrantCountsAtTheNextLogin() {
        AdminFolder folder;
        MessageRecorder shown;
        // The main window is built before any login, so its menu states come from the
        // NChangeOperatorClick calls below.
        TFrmMain main(folder.dm());
        TFrmRightSet w;
        w.show();

        // Added by the keyboard: Enter moves box by box and finally presses 确定.
        whenUp<TFrmUseradd>([](TFrmUseradd* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("用户新增"));
            QCOMPARE(d->focusWidget(), d->EditCode);
            typeAndEnter(d, QStringLiteral("Wang"));
            typeAndEnter(d, QStringLiteral("王五"));
            QCOMPARE(d->focusWidget(), d->ComboBox1);
            typeAndEnter(d, QStringLiteral("收银员"));
            typeAndEnter(d, QStringLiteral("pw"));
            typeAndEnter(d, QStringLiteral("pw"));
            QCOMPARE(d->focusWidget(), d->BitBtn1);
            QTest::keyClick(d->BitBtn1, Qt::Key_Return);
        });
        w.ToolButton1->click();
        // The only message is the completion prompt; no check in the add dialog refused the input.
        QCOMPARE(texts(shown), QStringList{QStringLiteral("是否确定完成!")});
        // All zeros rather than dashes: the add writes a denied row for every module.
        QCOMPARE(folder.rights("Wang"), allOff);
        QCOMPARE(shop::OperatorName(folder.db(), "Wang"), std::optional<std::string>("王五"));
        QCOMPARE(shop::CheckLogin(folder.db(), "Wang", "pw"), std::optional<std::string>("Wang"));
        QCOMPARE(w.CurrentCode(), QStringLiteral("Wang"));
        QCOMPARE(boxes(w), allOff);
        // After the add, the grid selects the new operator and the tab control ends on index 3.
        QCOMPARE(w.PageControl1->currentIndex(), 3);

        // At his login nothing restricted is open.
        loginWith(QStringLiteral("Wang"), QStringLiteral("pw"));
        // Opens the login handled by loginWith; the enabled menu items then follow the rights of
        // the operator who logged in.
        main.NChangeOperatorClick();
        QVERIFY(!main.NBorrow->isEnabled());
        QVERIFY(!main.GbtBorrow->isEnabled());
        QVERIFY(!main.NOperatorRight->isEnabled());
        QVERIFY(main.NChangePassword->isEnabled());

        // Granted the rental: nothing changes until he logs in again.
        w.ChkBorrow->click();
        // ToolButton4 is the grant: it writes the boxes for the current operator. Only this step
        // changes UserModule.
        w.ToolButton4->click();
        QCOMPARE(folder.rights("Wang"), QStringLiteral("000000100000000000000"));
        QVERIFY(!main.NBorrow->isEnabled());
        loginWith(QStringLiteral("Wang"), QStringLiteral("pw"));
        main.NChangeOperatorClick();
        QVERIFY(main.NBorrow->isEnabled());
        QVERIFY(main.GbtBorrow->isEnabled());
        QVERIFY(!main.NReturn->isEnabled());
        // Still one message, the add's prompt: granting and both logins showed nothing.
        QCOMPARE(shown.shown.size(), 1);
    }

    void selectAllClearAllAndGrant() {
        AdminFolder folder;
        MessageRecorder shown;
        TFrmRightSet w;
        w.show();
        clickRow(w, QStringLiteral("Li"));
        // Btclear only unchecks the boxes; the stored rights stay all on until ToolButton4.
        w.Btclear->click();
        QCOMPARE(boxes(w), allOff);
        QCOMPARE(folder.rights("Li"), allOn); // nothing written before 授权
        w.ToolButton4->click();
        QCOMPARE(folder.rights("Li"), allOff);
        // Exactly 21 denied rows for Li after granting all off: one row per module, with no
        // duplicates left from the seeded rows.
        QCOMPARE(folder.intOf("select count(*) from UserModule where Usecode = 'Li' and Ifcheck = 0"), 21);
        w.Btall->click();
        QCOMPARE(boxes(w), allOn);
        w.ToolButton4->click();
        QCOMPARE(folder.rights("Li"), allOn);

        // Admin takes the operators' window from Li (Zhang has it not) and then from himself: the
        // last one who has it is refused.
        w.ChkOperator->click();
        // Li loses the operators' window while Admin still holds it, so this grant passes without
        // a message.
        w.ToolButton4->click();
        clickRow(w, QStringLiteral("Admin"));
        w.ChkOperator->click();
        w.ToolButton4->click();
        QCOMPARE(texts(shown), QStringList{QStringLiteral("至少要保留一个用户拥有“操作员权限”，不能取消！")});
        // Admin reads all ones, not dashes, so he has a row for every module, and the refused
        // grant left them unchanged.
        QCOMPARE(folder.rights("Admin"), allOn);
    }

    void deleteAsksAndProtectsTheSuperUser() {
        AdminFolder folder;
        // Li is the operator logged in, so the later deletion shows that being logged in does not
        // block deleting oneself.
        folder.dm().session().SysUserCode = "Li";
        MessageRecorder shown;
        TFrmRightSet w;
        w.show();

        // No keeps him; Yes for the delivered super user says he cannot go.
        shown.answers = {QMessageBox::No};
        w.ToolButton3->click();
        shown.answers = {QMessageBox::Yes};
        w.ToolButton3->click();
        QCOMPARE(texts(shown), (QStringList{QStringLiteral("是否确定删除!"), QStringLiteral("是否确定删除!"),
                                            QStringLiteral("此用户不能删除！")}));
        // The delete prompt defaults to No, so an accidental Enter keeps the operator.
        QCOMPARE(shown.shown[0].defaultButton, QMessageBox::No);
        // Neither No nor the refused Yes removed anyone: the three operators remain.
        QCOMPARE(folder.intOf("select count(*) from SystemUser"), 3);

        // The operator logged in can be deleted, his rows with him.
        clickRow(w, QStringLiteral("Li"));
        shown.shown.clear();
        shown.answers = {QMessageBox::Yes};
        w.ToolButton3->click();
        QCOMPARE(texts(shown), QStringList{QStringLiteral("是否确定删除!")});
        QCOMPARE(folder.intOf("select count(*) from SystemUser where UseCode = 'Li'"), 0);
        QCOMPARE(folder.intOf("select count(*) from UserModule where Usecode = 'Li'"), 0);
        // After a deletion the grid returns to its first row, Admin, with one row fewer.
        QCOMPARE(w.CurrentCode(), QStringLiteral("Admin"));
        QCOMPARE(w.DBGrid1->model()->rowCount(), 2);

        // Admin with another duty is an operator like the others.
        folder.db().exec("update SystemUser set Duty = '管理员' where UseCode = 'Admin'");
        folder.db().exec("update UserModule set Ifcheck = -1 where Usecode = 'Zhang'");
        shown.shown.clear();
        shown.answers = {QMessageBox::Yes};
        w.ToolButton3->click();
        QCOMPARE(texts(shown), QStringList{QStringLiteral("是否确定删除!")});
        // One operator remains, Zhang.
        QCOMPARE(folder.intOf("select count(*) from SystemUser"), 1);
    }

    void changingWithoutRetypingThePasswordIsRefusedUnlessThereIsNone() {
        AdminFolder folder;
        MessageRecorder shown;
        TFrmRightSet w;
        w.show();
        // Kept so the stored hash can be compared after each edit; equality shows the password was
        // left as it was, not hashed again.
        const std::string liHash =
            shop::valueText(folder.db().scalar("select Passwords from SystemUser where UseCode = 'Li'"));

        // Li has a password: the box shows that there is one, never what it is.
        clickRow(w, QStringLiteral("Li"));
        QString standIn;
        whenUp<TFrmUseradd>([&](TFrmUseradd* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("用户修改"));
            // Captures what the first password box displays for an operator who has a password.
            // The checks after the dialog show it is neither empty, nor the password, nor the
            // start of its hash.
            standIn = d->Editpassword->text();
            QCOMPARE(d->EditPassword1->text(), QString());
            QVERIFY(d->EditCode->isEnabled());
            d->Editname->setText(QStringLiteral("李四四"));
            // With the confirmation box empty the dialog stays open. Focus returns to Editpassword
            // after the completion prompt and the mismatch message, in that order.
            d->BitBtn1->click();
            QVERIFY(d->isVisible());
            QCOMPARE(d->focusWidget(), d->Editpassword);
            // Retyping the stored password in the confirmation box keeps it.
            d->EditPassword1->setFocus();
            // Typing "abc", the real password, into the confirmation box and pressing Enter moves
            // focus to the confirm button and lets the save pass.
            typeAndEnter(d, QStringLiteral("abc"));
            QCOMPARE(d->focusWidget(), d->BitBtn1);
            d->BitBtn1->click();
        });
        w.ToolButton2->click();
        QVERIFY(!standIn.isEmpty());
        QVERIFY(!standIn.contains(QStringLiteral("abc")));
        QVERIFY(!liHash.starts_with(standIn.toStdString()));
        QCOMPARE(texts(shown),
                 (QStringList{QStringLiteral("是否确定完成!"), QStringLiteral("密码不一致，请重新输入"),
                              QStringLiteral("是否确定完成!")}));
        QCOMPARE(shop::OperatorName(folder.db(), "Li"), std::optional<std::string>("李四四"));
        QCOMPARE(shop::valueText(folder.db().scalar("select Passwords from SystemUser where UseCode = 'Li'")),
                 liHash);
        // Saving an edit returns the grid to its first row. This is why the last edit below opens
        // Admin.
        QCOMPARE(w.CurrentCode(), QStringLiteral("Admin")); // the list starts again at its first row

        // Both boxes emptied keep the password; a wrong retype is said on leaving the box.
        shown.shown.clear();
        clickRow(w, QStringLiteral("Li"));
        whenUp<TFrmUseradd>([&](TFrmUseradd* d) {
            d->Editpassword->setFocus();
            // Ctrl+A then Delete empties the first box, and Return moves on to the confirmation
            // box.
            QTest::keyClick(d->Editpassword, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(d->Editpassword, Qt::Key_Delete);
            QTest::keyClick(d->Editpassword, Qt::Key_Return);
            typeAndEnter(d, QStringLiteral("x"));
            // The mismatch is reported when "x" plus Enter leaves the confirmation box, and QTRY
            // waits for it because it arrives after the key event.
            QTRY_COMPARE(texts(shown), QStringList{QStringLiteral("用户密码不一致，请重新输入")});
            d->EditPassword1->clear();
            // With both boxes empty the save keeps the stored hash, as checked below.
            d->BitBtn1->click();
        });
        w.ToolButton2->click();
        QCOMPARE(shop::valueText(folder.db().scalar("select Passwords from SystemUser where UseCode = 'Li'")),
                 liHash);

        // Zhang has none: nothing to retype. The super user's code and duty cannot be changed.
        shown.shown.clear();
        clickRow(w, QStringLiteral("Zhang"));
        whenUp<TFrmUseradd>([](TFrmUseradd* d) {
            QCOMPARE(d->Editpassword->text(), QString());
            d->Editname->setText(QStringLiteral("张三三"));
            d->BitBtn1->click();
        });
        w.ToolButton2->click();
        QCOMPARE(texts(shown), QStringList{QStringLiteral("是否确定完成!")});
        QCOMPARE(shop::OperatorName(folder.db(), "Zhang"), std::optional<std::string>("张三三"));
        whenUp<TFrmUseradd>([](TFrmUseradd* d) {
            // For Admin, the super user, code and duty are locked; Esc closes the dialog without
            // saving.
            QVERIFY(!d->EditCode->isEnabled());
            QVERIFY(!d->ComboBox1->isEnabled());
            QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("超级用户"));
            QTest::keyClick(d->Editname, Qt::Key_Escape);
        });
        w.ToolButton2->click(); // Admin, the first row
    }

    void passwordChange() {
        struct Case {
            const char* name;
            const char* code;
            QString oldPassword, newPassword, confirm;
            QString message; // empty: changed and closed
            const char* focus;
            const char* opensWith;
        };
        // opensWith is the password that logs the operator in afterwards. " k1 " typed in both
        // boxes opens with "k1", so the stored password is trimmed. "n2" against "n2 " is still
        // refused, so the two new boxes are compared as typed. Empty new boxes clear the password.
        const Case cases[] = {
            {"no password: old box empty", "Zhang", "", " k1 ", " k1 ", "", nullptr, "k1"},
            {"old one right", "Li", "abc", "n2", "n2", "", nullptr, "n2"},
            {"old one wrong", "Li", "abd", "n2", "n2", "旧密码输入错误，请重新输入!", "EditOld", "abc"},
            {"new ones differ", "Li", "abc", "n2", "n2 ", "两次输入密码不一致，请重新输入!", "EditNew",
             "abc"},
            {"new ones empty", "Li", "abc", "", "", "", nullptr, ""},
        };
        for (const Case& c : cases) {
            // A fresh folder for every case, so each case starts from Li's "abc" and Zhang's empty
            // password.
            AdminFolder folder;
            folder.dm().session().SysUserCode = c.code;
            MessageRecorder shown;
            bool stayed = false;
            QString focus;
            whenUp<TFrmChangePassword>([&](TFrmChangePassword* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("更改口令"));
                QCOMPARE(d->focusWidget(), d->EditOld);
                typeAndEnter(d, c.oldPassword);
                typeAndEnter(d, c.newPassword);
                typeAndEnter(d, c.confirm);
                QCOMPARE(d->focusWidget(), d->BtSave);
                QTest::keyClick(d->BtSave, Qt::Key_Return);
                // Read before Esc closes the dialog: whether it stayed open, and which box took
                // focus after the refusal.
                stayed = d->isVisible();
                focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
                if (stayed) {
                    QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
                }
            });
            // Shown modally; the handler above runs while it is up and always leaves it closed.
            ShowChangePassword(nullptr);
            // The dialog stays open exactly when a message is expected, and closes silently
            // otherwise.
            QVERIFY2(stayed == !c.message.isEmpty(), c.name);
            if (!c.message.isEmpty()) {
                QCOMPARE(texts(shown), QStringList{c.message});
                QCOMPARE(focus, QString::fromLatin1(c.focus));
            } else {
                QVERIFY2(shown.shown.isEmpty(), c.name);
            }
            // Also holds for refused cases, where the old password must still open.
            QCOMPARE(shop::CheckLogin(folder.db(), c.code, c.opensWith), std::optional<std::string>(c.code));
        }
    }

    void parametersTakeEffectAtOnce() {
        AdminFolder folder;
        shop::Session& s = folder.dm().session();
        shop::LoadShopSettings(folder.db(), s);
        // Each cell is prefixed with the index of its value's variant alternative, so a field that
        // changes type but prints the same text still counts as changed.
        auto row = [&] {
            shop::Dataset ds = folder.db().query("select * from AcctInfo");
            QStringList cells;
            for (int i = 0; i < ds.fieldCount(); ++i) {
                cells.append(QString::number(ds.field(i).value().index()) +
                             QString::fromStdString(ds.field(i).asText()));
            }
            return cells;
        };
        const QStringList before = row();
        MessageRecorder shown;

        // 确认 without a change keeps the row and the settings.
        whenUp<TFrmParameter>([](TFrmParameter* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("系统设置"));
            QCOMPARE(d->DBEdit1->text(), QStringLiteral("Veldra光碟租借销管理 2006 Pro"));
            QVERIFY(d->Rbt1->isChecked());
            QCOMPARE(d->DBNumberEditEh1->text(), QStringLiteral("1.00"));
            QCOMPARE(d->DBNumberEditEh3->text(), QStringLiteral("3"));
            QVERIFY(d->DBCheckBox2->isChecked());
            d->BtSave->click();
        });
        ShowParameter(nullptr);
        QCOMPARE(row(), before);
        // Saving unchanged values leaves the stored row identical and the session's row quantity
        // at 3.
        QCOMPARE(s.SysRowQty, 3);

        // Out of range: said, the box keeps the focus, nothing stored; 取消 drops every change.
        whenUp<TFrmParameter>([](TFrmParameter* d) {
            d->DBEdit1->setText(QStringLiteral("星光音像"));
            // 21 is outside 0 to 20, so the save is refused and focus stays on that box.
            d->DBNumberEditEh3->setText(QStringLiteral("21"));
            d->BtSave->click();
            QVERIFY(d->isVisible());
            QCOMPARE(d->focusWidget(), d->DBNumberEditEh3);
            // 1.23456 has five decimals and is refused with the range message, while 1.2345 below
            // is accepted.
            d->DBNumberEditEh2->setText(QStringLiteral("1.23456"));
            d->DBNumberEditEh3->setText(QStringLiteral("2"));
            d->BtSave->click();
            QCOMPARE(d->focusWidget(), d->DBNumberEditEh2);
            snap(*d, QStringLiteral("FrmParameter"));
            // BtClose drops every edit, including the company name that was typed while the
            // refused values were pending.
            d->BtClose->click();
        });
        ShowParameter(nullptr);
        QCOMPARE(texts(shown), (QStringList{QStringLiteral("小票间距只能输入0到20之间的整数!"),
                                            QStringLiteral("每天租金只能输入0到999999.99之间的数!")}));
        QCOMPARE(row(), before);
        QCOMPARE(s.SysCorpName, std::string("Veldra光碟租借销管理 2006 Pro"));

        // A rent of 1.2345 a day, the disc's own rent, receipts and stock: stored and in the
        // session at once.
        shown.shown.clear();
        whenUp<TFrmParameter>([](TFrmParameter* d) {
            d->DBEdit1->setText(QStringLiteral("星光音像"));
            d->DBEdit6->setText(QStringLiteral("0571-1234"));
            d->Rbt2->click();
            d->DBNumberEditEh2->setText(QStringLiteral("1.2345"));
            d->ChkStock->click();
            d->DBCheckBox2->click();
            d->DBNumberEditEh4->setText(QStringLiteral("4"));
            d->BtSave->click();
        });
        // Saving updates the session straight away; no LoadShopSettings call follows.
        ShowParameter(nullptr);
        QVERIFY(shown.shown.isEmpty());
        QCOMPARE(s.SysCorpName, std::string("星光音像"));
        QCOMPARE(s.SysTel, std::string("0571-1234"));
        // Rbt2 stores rent type 1, and Rbt3 below stores 2.
        QCOMPARE(s.SysRentType, 1);
        QCOMPARE(s.SysTianRent.toString4(), std::string("1.2345"));
        QVERIFY(s.SysIfcheck);
        QVERIFY(!s.SysIfExcced);
        QCOMPARE(s.SysLspcQty, 4);
        // With a default BookInfo and a zero Money, RentPerCopy returns the daily rent from the
        // session, 1.2345.
        QCOMPARE(shop::RentPerCopy(s, shop::BookInfo{}, shop::Money()).toString4(), std::string("1.2345"));

        whenUp<TFrmParameter>([](TFrmParameter* d) {
            // Reopening shows the saved rent type and the four-decimal rent.
            QVERIFY(d->Rbt2->isChecked());
            QCOMPARE(d->DBNumberEditEh2->text(), QStringLiteral("1.2345"));
            d->Rbt3->click();
            d->BtSave->click();
        });
        ShowParameter(nullptr);
        QCOMPARE(folder.intOf("select RentType from AcctInfo"), 2);
        QCOMPARE(s.SysRentType, 2);
    }

    // Each handler is armed before its menu action is triggered, and each closes its window by a
    // different route: BtClose, ToolButton5 and Esc.
    void theMenuOpensTheThreeWindows() {
        AdminFolder folder;
        MessageRecorder shown;
        TFrmMain main(folder.dm());
        QStringList opened;
        whenUp<TFrmChangePassword>([&](TFrmChangePassword* d) {
            opened.append(d->objectName());
            d->BtClose->click();
        });
        main.NChangePassword->trigger();
        whenUp<TFrmRightSet>([&](TFrmRightSet* d) {
            opened.append(d->objectName());
            d->ToolButton5->click();
        });
        main.NOperatorRight->trigger();
        whenUp<TFrmParameter>([&](TFrmParameter* d) {
            opened.append(d->objectName());
            QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
        });
        main.NParameter->trigger();
        QCOMPARE(opened, (QStringList{QStringLiteral("FrmChangePassword"), QStringLiteral("FrmRightSet"),
                                      QStringLiteral("FrmParameter")}));
        // Opening and closing the three windows shows no message.
        QVERIFY(shown.shown.isEmpty());
    }
};

// Builds the application object and runs every AdminTest slot in declaration order.
QTEST_MAIN(AdminTest)
#include "AdminTest.moc"
