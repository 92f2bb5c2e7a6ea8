/*
 * Qt Test suite that drives the application's main window, login dialog, business-date dialog and
 * condition dialog through their widgets and keys. Each test builds its own ProgramFolder for a
 * database and data module, and a MessageRecorder that captures message boxes and feeds them
 * queued answers. Each WhenModal handler is registered before the call that shows the dialog it
 * scripts. The helpers at the top script the login and date dialogs, record help topics, and
 * gather menu actions and image buttons so tests can compare what an operator can reach.
 * initTestCase sets the application up once and routes opened URLs into m_opened.
 */
#include "UiTestSupport.h"

#include "admin/Passwords.h"
#include "admin/uSysDate.h"
#include "app/uLogin.h"
#include "app/uMain.h"
#include "app/uStartup.h"
#include "bills/uBillBorrow.h"
#include "bills/uBookExceedList.h"
#include "framework/uAdapters.h"
#include "framework/uBase.h"
#include "framework/uBaseCond.h"
#include "members/uReaderTypeData.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// Picks `code` in the login dialog, types `password` and presses Enter twice in the box.
void loginWith(const QString& code, const QString& password) {
    // The handler runs against the login dialog once it is shown modally, so the keystrokes reach
    // the dialog's real widgets.
    WhenModal<TFrmLogin>([code, password](TFrmLogin* dlg) {
        // findText gives -1 for a code not in the list, and setCurrentIndex(-1) then leaves nobody
        // selected.
        dlg->CmbId->setCurrentIndex(dlg->CmbId->findText(code));
        dlg->EditPassword->setFocus();
        QTest::keyClicks(dlg->EditPassword, password);
        QTest::keyClick(dlg->EditPassword, Qt::Key_Return);
        // The second Return goes to whichever widget holds focus after the first. Login therefore
        // completes whether the first Enter confirms directly or only moves focus to the OK
        // button.
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
    });
}

// The default QDate() is invalid, so the picker keeps the date the dialog opened with; only a
// valid date overwrites it before confirming.
void confirmDate(const QDate& date = QDate()) {
    WhenModal<TFrmSysDate>([date](TFrmSysDate* dlg) {
        if (date.isValid()) {
            dlg->DTPDate->setDate(date);
        }
        dlg->BitBtn1->click();
    });
}

// Records the help topics asked for while it lives.
struct HelpRecorder {
    // Topics in the order they were asked for; an empty entry stands for the main help.
    QStringList topics;
    HelpOpener previous;
    HelpRecorder() {
        // The previous opener is kept so the destructor can put it back. Copying is deleted
        // because a copy would restore it a second time and still hold a lambda bound to the
        // original's this.
        previous = SetHelpOpener([this](const QString& topic) {
            topics.append(topic);
            return true;
        });
    }
    ~HelpRecorder() { SetHelpOpener(std::move(previous)); }
    HelpRecorder(const HelpRecorder&) = delete;
    HelpRecorder& operator=(const HelpRecorder&) = delete;
};

// Every menu item of the main window (sub-menus and their items too) and every image button.
QList<QAction*> menuItems(TFrmMain& main) {
    // Top-level actions are taken as they are, separators included; inside menus separators are
    // skipped, but any sub-menu is still queued.
    QList<QAction*> items;
    QList<QMenu*> menus;
    for (QAction* top : main.menuBar()->actions()) {
        items.append(top);
        if (top->menu()) {
            menus.append(top->menu());
        }
    }
    // An index loop is used because sub-menus are appended to menus while it runs, which a
    // range-for over the growing list could not follow. Nested menus are walked breadth first.
    for (qsizetype i = 0; i < menus.size(); ++i) {
        for (QAction* a : menus[i]->actions()) {
            if (!a->isSeparator()) {
                items.append(a);
            }
            if (a->menu()) {
                menus.append(a->menu());
            }
        }
    }
    return items;
}

QList<QToolButton*> imageButtons(TFrmMain& main) {
    QList<QToolButton*> buttons;
    // findChildren searches the whole widget tree, so Gbt buttons inside panels are found too.
    for (QToolButton* b : main.findChildren<QToolButton*>()) {
        if (b->objectName().startsWith(QStringLiteral("Gbt"))) {
            buttons.append(b);
        }
    }
    return buttons;
}

// The names of the functions the operator could reach right now.
QStringList reachable(TFrmMain& main) {
    // An enabled item is named by its objectName, or by its text when it has none. Two markers
    // record a visible menu bar and a visible PanelButtons panel, so an empty list means nothing
    // is enabled and neither is shown.
    QStringList names;
    for (QAction* a : menuItems(main)) {
        if (a->isEnabled()) {
            names.append(a->objectName().isEmpty() ? a->text() : a->objectName());
        }
    }
    for (QToolButton* b : imageButtons(main)) {
        if (b->isEnabled()) {
            names.append(b->objectName());
        }
    }
    if (main.menuBar()->isVisible()) {
        names.append(QStringLiteral("MainMenu1 shown"));
    }
    // isVisible is false while any ancestor is hidden, so a panel inside a hidden frame never
    // counts as shown.
    if (auto* panel = main.findChild<QWidget*>(QStringLiteral("PanelButtons")); panel && panel->isVisible()) {
        names.append(QStringLiteral("PanelButtons shown"));
    }
    return names;
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SetupApplication(*qApp);
        // Every test that opens a link records it here instead of starting a browser.
        SetUrlOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }

    void loginByKeyboardAndItsWaysOut() {
        ProgramFolder folder;
        // The password is stored hashed, which is what the login dialog checks against.
        folder.db().exec("insert into SystemUser (UseCode, UseName, Passwords) values (?, '李四', ?)",
                         {"Li", shop::HashPassword("abc")});
        MessageRecorder boxes;

        // Spaces around the password are expected to be ignored, so this login succeeds without
        // any message box.
        loginWith(QStringLiteral("Li"), QStringLiteral("  abc "));
        QCOMPARE(ShowLogin(), QStringLiteral("Li"));
        QVERIFY(boxes.shown.isEmpty());

        // A wrong password: the message, the dialog stays; then the close box keeps the last code.
        WhenModal<TFrmLogin>([&boxes](TFrmLogin* dlg) {
            dlg->CmbId->setCurrentIndex(dlg->CmbId->findText(QStringLiteral("Li")));
            QCOMPARE(dlg->EditName->text(), QStringLiteral("李四"));
            dlg->EditPassword->setText(QStringLiteral("ABC"));
            dlg->BitBtn1->click();
            QVERIFY(dlg->isVisible());
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.shown[0].text, QStringLiteral("输入错误，请重新输入!"));
            QCOMPARE(dlg->focusWidget(), dlg->EditPassword);
            dlg->close();
        });
        // Closing the dialog after a failed attempt still returns the last selected code.
        QCOMPARE(ShowLogin(), QStringLiteral("Li"));

        // Nobody preselected, OK does nothing; Esc cancels and clears the code.
        WhenModal<TFrmLogin>([](TFrmLogin* dlg) {
            // A fresh dialog starts with no selection. The two entries are the inserted user and
            // the one the folder already holds.
            QCOMPARE(dlg->CmbId->currentIndex(), -1);
            QCOMPARE(dlg->CmbId->count(), 2);
            dlg->BitBtn1->click();
            QVERIFY(dlg->isVisible());
            QTest::keyClick(dlg->CmbId, Qt::Key_Escape);
        });
        // Esc clears both the returned code and the stored login code.
        QCOMPARE(ShowLogin(), QString());
        QCOMPARE(LoginCode(), QString());
    }

    void firstStartInsertsSettingsOpensOverdueListAndStartsTheClock() {
        ProgramFolder folder;
        MessageRecorder boxes;
        // Once login and date are queued, InitForm shows the two dialogs in that order.
        TFrmMain main(folder.dm());
        loginWith(QStringLiteral("Admin"), QString());
        confirmDate(QDate(2006, 3, 5));
        QVERIFY(main.InitForm());
        main.show();
        const auto& s = folder.dm().session();
        QCOMPARE(QString::fromStdString(s.SysUserCode), QStringLiteral("Admin"));
        QCOMPARE(s.SysDate, shop::Date(2006, 3, 5));
        QCOMPARE(main.windowTitle(), QStringLiteral("Veldra光碟租借销管理 2006 Pro"));
        // On first start one account row is inserted, so a later start finds it and keeps its
        // settings.
        QCOMPARE(shop::valueInt(folder.db().scalar("select count(*) from AcctInfo")), 1);
        QCOMPARE(main.StatusPanels[1]->text(), QStringLiteral("管理员：管理员"));
        // The status line begins with the business date and its weekday; the rest changes with the
        // clock.
        QVERIFY(main.StatusPanels[2]->text().startsWith(QStringLiteral("今天是 2006年3月5日    星期日")));
        QVERIFY(main.Timer1->isActive());
        const auto subs = main.MDIArea->subWindowList();
        QCOMPARE(subs.size(), 1);
        QVERIFY(qobject_cast<TFrmBookExceedList*>(subs[0]->widget()));
        QVERIFY(boxes.shown.isEmpty());

        // Esc in the main window does nothing; quitting asks first, and No keeps it.
        QTest::keyClick(&main, Qt::Key_Escape);
        QVERIFY(main.isVisible());
        // Queued answers are consumed by the next boxes in order, so the first close gets No and
        // the second gets Yes.
        boxes.answers.append(QMessageBox::No);
        main.close();
        QVERIFY(main.isVisible());
        QCOMPARE(boxes.shown.last().text, QStringLiteral("确定退出租借销管理系统？"));
        QCOMPARE(boxes.shown.last().title, QStringLiteral("提示！"));
        boxes.answers.append(QMessageBox::Yes);
        main.close();
        QVERIFY(!main.isVisible());
        QVERIFY(!folder.db().isOpen()); // the connection is closed on the way out
    }

    void cancelledFirstLoginEndsWithoutQuestion() {
        ProgramFolder folder;
        MessageRecorder boxes;
        TFrmMain main(folder.dm());
        // BitBtn2 cancels the login. InitForm then reports failure, and close ends the window
        // without the quit question.
        WhenModal<TFrmLogin>([](TFrmLogin* dlg) { dlg->BitBtn2->click(); });
        QVERIFY(!main.InitForm());
        main.close();
        QVERIFY(!main.isVisible());
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(folder.dm().session().SysUserCode.empty());
    }

    void rightsBlockMenuButtonsAndTriggers() {
        ProgramFolder folder;
        shop::Connection& db = folder.db();
        db.exec("insert into SystemUser (UseCode, UseName, Passwords) values ('Op', '收银员', '')");
        db.exec("insert into SystemUser (UseCode, UseName, Passwords) values ('New', '新人', '')");
        // Module rows 0 to 20 are written for Op, and only 6 and 7 are granted. A later test
        // revokes module 6 and finds borrowing disabled, so module 6 gates borrowing.
        for (int id = 0; id <= 20; ++id) {
            db.exec("insert into UserModule (Usecode, ModuleId, Ifcheck) values ('Op', ?, ?)",
                    {id, id == 6 || id == 7});
        }
        MessageRecorder boxes;
        TFrmMain main(folder.dm());
        // The session's user is set directly instead of through login; ApplyRights then reads that
        // user's module rows.
        folder.dm().session().SysUserCode = "Op";
        main.ApplyRights();

        for (QAction* on : {main.NBorrow, main.NReturn, main.NChangePassword, main.NChangeOperator,
                            main.NCopa, main.NExit, main.MenuItemContents, main.MenuItemAbout}) {
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        }
        for (QToolButton* on : {main.GbtBorrow, main.GbtReturn}) {
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        }
        for (QAction* off :
             {main.NBookSet, main.NBookWordSet, main.NOut, main.NIn, main.NQryBorrow, main.NBorrowList,
              main.NBorrowList1, main.NQryBorrowOrder->menuAction(), main.NDayCheck->menuAction(),
              main.NDayBorrow, main.NQryStatDlt, main.NOperatorRight, main.NParameter, main.NBackup,
              main.NRestore, main.NClearData, main.NBookReject, main.NBookShort}) {
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        }
        for (QToolButton* off :
             {main.GbtBookSet, main.GbtReaderSet, main.GbtOut, main.GbtIn, main.GbtQryBorrow,
              main.GbtQryStatDlt, main.GbtBorrowList, main.GbtBorrowList1}) {
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        }
        // Blocked, not only grey: triggering a denied item does nothing.
        main.NBookSet->trigger();
        main.GbtOut->click();
        QVERIFY(boxes.shown.isEmpty());
        main.NBorrow->trigger(); // granted: the rental window opens
        QVERIFY(main.findChild<TFrmBillBorrow*>());
        QVERIFY(boxes.shown.isEmpty());

        // Changing to an operator without rows keeps the states as they are.
        loginWith(QStringLiteral("New"), QString());
        main.NChangeOperatorClick();
        QCOMPARE(QString::fromStdString(folder.dm().session().SysUserCode), QStringLiteral("New"));
        QCOMPARE(main.StatusPanels[1]->text(), QStringLiteral("管理员：新人"));
        QVERIFY(main.NBorrow->isEnabled());
        QVERIFY(!main.NBookSet->isEnabled());

        // And back to one with every right.
        loginWith(QStringLiteral("Admin"), QString());
        main.NChangeOperatorClick();
        QVERIFY(main.NBookSet->isEnabled());
        QVERIFY(main.GbtBorrowList->isEnabled());

        // A cancelled change keeps the operator.
        WhenModal<TFrmLogin>([](TFrmLogin* dlg) { dlg->BitBtn2->click(); });
        // Cancelling the login during a change leaves the session's operator as it was.
        main.NChangeOperatorClick();
        QCOMPARE(QString::fromStdString(folder.dm().session().SysUserCode), QStringLiteral("Admin"));
    }

    void childWindowsOpenOncePerClassAndGuardUnsavedInput() {
        ProgramFolder folder;
        MessageRecorder boxes;
        // With an account row already present, the title becomes the company name, and IfExcced 0
        // suppresses the overdue list on start.
        folder.db().exec("insert into AcctInfo (CorpName, IfExcced) values ('星光音像', 0)");
        TFrmMain main(folder.dm());
        main.resize(1000, 700);
        loginWith(QStringLiteral("Admin"), QString());
        confirmDate();
        QVERIFY(main.InitForm());
        main.show();
        QCOMPARE(main.windowTitle(), QStringLiteral("星光音像"));
        QVERIFY(main.MDIArea->subWindowList().isEmpty()); // no overdue list when the shop does not want it
        // OpenChildForm keeps one window per class. Asking again for a class already open returns
        // that window and activates it, so the count stays at two.
        auto* first = main.OpenChildForm<TMDIBase>();
        auto* other = main.OpenChildForm<TFrmBookExceedList>();
        QVERIFY(other != nullptr);
        QCOMPARE(main.MDIArea->activeSubWindow()->widget(), other);
        QCOMPARE(main.OpenChildForm<TMDIBase>(), first);
        QCOMPARE(main.MDIArea->subWindowList().size(), 2);
        QCOMPARE(main.MDIArea->activeSubWindow()->widget(), first);

        QCOMPARE(first->LbState->text(), QStringLiteral("    状态:浏览"));
        // State 1 is adding. Save is enabled while Delete and Print are not, until the input is
        // saved or cancelled.
        first->BtAdd->click();
        QCOMPARE(first->State, 1);
        QCOMPARE(first->LbState->text(), QStringLiteral("    状态:增加"));
        QVERIFY(first->BtSave->isEnabled());
        QVERIFY(!first->BtDelete->isEnabled());
        QVERIFY(!first->BtPrint->isEnabled());

        // Closing while adding asks, No preselected; No keeps the window as it was.
        first->BtExit->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("数据未存盘，是否退出？"));
        QCOMPARE(boxes.shown[0].defaultButton, QMessageBox::No);
        QCOMPARE(main.MDIArea->subWindowList().size(), 2);
        QCOMPARE(first->State, 1);

        // 取消 returns to browsing; closing then asks nothing.
        first->BtClose->click();
        QCOMPARE(first->LbState->text(), QStringLiteral("    状态:浏览"));
        QVERIFY(first->BtDelete->isEnabled());
        QVERIFY(!first->BtSave->isEnabled());
        // Esc closes the child; processEvents lets the close take effect before the window list is
        // counted.
        QTest::keyClick(first, Qt::Key_Escape);
        QApplication::processEvents();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(main.MDIArea->subWindowList().size(), 1);

        // Quitting with a child still adding: the child's own question can stop it.
        main.OpenChildForm<TMDIBase>()->BtAdd->click();
        // Quitting now raises two boxes, answered in the order they appear. With a No among them
        // the quit stops and the connection stays open; two Yes answers let it through.
        boxes.answers = {QMessageBox::Yes, QMessageBox::No};
        main.close();
        QVERIFY(main.isVisible());
        QVERIFY(folder.db().isOpen());
        boxes.answers = {QMessageBox::Yes, QMessageBox::Yes};
        main.close();
        QVERIFY(!main.isVisible());
    }

    void clockLineAndHelp() {
        // ClockLine is static, so the date and weekday format can be checked without a window.
        QVERIFY(TFrmMain::ClockLine(shop::Date(2006, 3, 5))
                    .startsWith(QStringLiteral("今天是 2006年3月5日    星期日 ")));
        QVERIFY(TFrmMain::ClockLine(shop::Date(2006, 12, 25))
                    .startsWith(QStringLiteral("今天是 2006年12月25日    星期一")));

        ProgramFolder folder;
        TFrmMain main(folder.dm());
        m_opened.clear();
        MessageRecorder boxes;
        main.MenuItemContents->trigger();
        main.N6->trigger();
        // The help index is looked for beside the program; the web item opens the maker's page.
        QCOMPARE(m_opened.size() + boxes.shown.size(), 2);
        QCOMPARE(m_opened.last().scheme(), QStringLiteral("https"));

        // 快捷菜单 does nothing and keeps its tick whatever is done with it.
        QVERIFY(main.NChkMenu->isChecked());
        main.NChkMenu->trigger();
        QVERIFY(main.NChkMenu->isChecked());
        main.NChkMenu->setChecked(false);
        QVERIFY(main.NChkMenu->isChecked());
        QCOMPARE(m_opened.size() + boxes.shown.size(), 2);
    }

    // Qt appends an application display name to every title bar when one is set apart from the
    // application's name; none may be, so each window's title is exactly its own caption.
    void windowTitlesAreTheirOwnCaptions() {
        // With no display name set, Qt derives it from the application name. Changing the name
        // briefly and reading the display name back proves none is set; the original name is then
        // restored.
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("另一个名字"));
        const QString display = QGuiApplication::applicationDisplayName();
        QCoreApplication::setApplicationName(name);
        QCOMPARE(display, QStringLiteral("另一个名字"));

        ProgramFolder folder;
        MessageRecorder boxes;
        // Plain boxes still carry the application's title; the others their own.
        ShowMessage(QStringLiteral("甲"));
        ShowError(QStringLiteral("乙"));
        ShowInfo(QStringLiteral("丙"));
        // ShowMessage and ShowError use the application's title, while ShowInfo uses its own.
        QCOMPARE(boxes.shown[0].title, QStringLiteral("Veldra光碟租借销管理系统2006"));
        QCOMPARE(boxes.shown[1].title, QStringLiteral("Veldra光碟租借销管理系统2006"));
        QCOMPARE(boxes.shown[2].title, QStringLiteral("信息"));

        TFrmMain main(folder.dm());
        QString loginTitle;
        WhenModal<TFrmLogin>([&loginTitle](TFrmLogin* dlg) {
            loginTitle = dlg->windowTitle();
            dlg->BitBtn2->click();
        });
        QCOMPARE(ShowLogin(&main), QString());
        QCOMPARE(loginTitle, QStringLiteral("用户登陆"));
    }

    // The first login stands in front of an empty frame: no menu, no image button, nothing enabled.
    // Cancelling it closes the frame without a question.
    void nothingIsReachableBehindTheFirstLogin() {
        ProgramFolder folder;
        MessageRecorder boxes;
        TFrmMain main(folder.dm());
        // This check guards the empty comparison below, so it cannot pass merely because nothing
        // was found.
        QVERIFY(!reachable(main).isEmpty()); // what the test looks at is there
        // If the login dialog never appears, this placeholder survives and the comparison with an
        // empty list fails.
        QStringList behindLogin{QStringLiteral("(no login dialog)")};
        WhenModal<TFrmLogin>([&](TFrmLogin* dlg) {
            behindLogin = reachable(main);
            dlg->BitBtn2->click();
        });
        // The login starts only after the frame is shown, and closing follows the cancel, so
        // QTRY_VERIFY polls until the frame is gone.
        main.StartWhenShown();
        main.show();
        QTRY_VERIFY(!main.isVisible());
        QCOMPARE(behindLogin, QStringList());
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(folder.dm().session().SysUserCode.empty());

        // After a good login everything is there again, as far as the operator's rights go.
        QVERIFY(folder.dm().DataModuleCreate(folder.path())); // the closed frame closed the connection
        // Revoking module 6 for Admin must disable borrowing while every other right stays
        // reachable.
        folder.db().exec("update UserModule set Ifcheck = 0 where Usecode = 'Admin' and ModuleId = 6");
        TFrmMain second(folder.dm());
        WhenModal<TFrmLogin>([&](TFrmLogin* dlg) {
            behindLogin = reachable(second);
            dlg->CmbId->setCurrentIndex(dlg->CmbId->findText(QStringLiteral("Admin")));
            dlg->BitBtn1->click();
        });
        confirmDate();
        QVERIFY(second.InitForm());
        second.show();
        // The second frame also hides everything behind its login, even though this login is
        // started by InitForm.
        QCOMPARE(behindLogin, QStringList());
        const QStringList open = reachable(second);
        for (const char* name :
             {"NBookSet", "NIn", "NDayOut", "NChangeOperator", "MenuItemContents", "NChkMenu", "GbtBookSet",
              "GbtBorrowList", "MainMenu1 shown", "PanelButtons shown"}) {
            QVERIFY2(open.contains(QString::fromLatin1(name)), name);
        }
        QVERIFY(!second.NBorrow->isEnabled());
        QVERIFY(!second.GbtBorrow->isEnabled());
        // The image buttons keep their pictures through all that switching.
        for (QToolButton* b :
             {second.GbtBookSet, second.GbtReaderSet, second.GbtReaderSortSet, second.GbtBookWordSet,
              second.GbtBorrow, second.GbtReturn, second.GbtOut, second.GbtIn}) {
            QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        }
        boxes.answers.append(QMessageBox::Yes);
        second.close();
    }

    // F1 opens the help of the window the operator is in: a child window's own page, otherwise the
    // main help; the help menu always opens the main help.
    void f1OpensTheHelpOfTheWindowInFront() {
        ProgramFolder folder;
        MessageRecorder boxes;
        // The recorder lives for the whole test. The inner block destroys the main window before
        // the recorder restores the previous opener.
        HelpRecorder help;
        QStringList& topics = help.topics;
        {
            TFrmMain main(folder.dm());
            showActive(main);
            auto* bill = main.OpenChildForm<TMDIBase>();
            // A child's HelpTopic is used when F1 is pressed inside it; TFrmReaderTypeData brings
            // its own topic.
            bill->HelpTopic = QStringLiteral("jhd.htm");
            bill->DBGrid1->setFocus();
            QTest::keyClick(bill->DBGrid1, Qt::Key_F1);
            QCOMPARE(topics, QStringList{QStringLiteral("jhd.htm")});

            auto* list = main.OpenChildForm<TFrmReaderTypeData>();
            list->DBGrid1->setFocus();
            QTest::keyClick(list->DBGrid1, Qt::Key_F1);
            QCOMPARE(topics.last(), QStringLiteral("tszl.htm"));

            main.MenuItemContents->trigger();
            // The help menu always asks for the main help, which is recorded as an empty topic.
            QCOMPARE(topics.last(), QString());
            main.MDIArea->closeAllSubWindows();
            // closeAllSubWindows takes effect through the event loop, so the empty list is awaited
            // before F1 is pressed on the bare frame.
            QTRY_VERIFY(main.MDIArea->subWindowList().isEmpty());
            main.setFocus();
            QTest::keyClick(&main, Qt::Key_F1);
            // The full history confirms exactly one topic per request: two child pages, then the
            // main help twice.
            QCOMPARE(topics, (QStringList{QStringLiteral("jhd.htm"), QStringLiteral("tszl.htm"), QString(),
                                          QString()}));
            QVERIFY(boxes.shown.isEmpty());
        }
    }

    void businessDateDialog() {
        shop::Session s;
        s.SysDate = shop::Date(2000, 1, 1);
        WhenModal<TFrmSysDate>([](TFrmSysDate* dlg) {
            // The picker opens on today's date whatever the session held before.
            QCOMPARE(dlg->DTPDate->date(), QDate::currentDate());
            QCOMPARE(dlg->windowTitle(), QStringLiteral("业务日期"));
            // The first Enter only moves focus to the confirm button; the second Enter on that
            // button confirms and stores the date.
            QTest::keyClick(dlg->DTPDate, Qt::Key_Return); // Enter goes to 确认
            QCOMPARE(dlg->focusWidget(), dlg->BitBtn1);
            QTest::keyClick(dlg->BitBtn1, Qt::Key_Return);
        });
        ShowSysDate(s);
        QCOMPARE(s.SysDate, FromQDate(QDate::currentDate()));

        // Esc keeps the date in the picker too.
        WhenModal<TFrmSysDate>([](TFrmSysDate* dlg) {
            dlg->DTPDate->setDate(QDate::currentDate().addDays(-1));
            // Esc does not discard the change: the picker's date is still written into the
            // session.
            QTest::keyClick(dlg->DTPDate, Qt::Key_Escape);
        });
        ShowSysDate(s);
        QCOMPARE(s.SysDate, FromQDate(QDate::currentDate().addDays(-1)));
    }

    void conditionDialogKeys() {
        TFrmBaseCond cond;
        // The line edits are laid out in Panel1 before exec, so Return can move focus from a to b.
        auto* a = new QLineEdit(cond.Panel1);
        auto* b = new QLineEdit(cond.Panel1);
        auto* layout = new QVBoxLayout(cond.Panel1);
        layout->addWidget(a);
        layout->addWidget(b);
        WhenModal<TFrmBaseCond>([a, b](TFrmBaseCond* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("查询条件"));
            a->setFocus();
            QTest::keyClick(a, Qt::Key_Return);
            QCOMPARE(dlg->focusWidget(), b);
            // Esc rejects the dialog, so exec returns Rejected.
            QTest::keyClick(b, Qt::Key_Escape);
        });
        QCOMPARE(cond.exec(), int(QDialog::Rejected));
    }

private:
    // URLs handed to the opener installed in initTestCase, in the order they were opened; tests
    // clear it before counting.
    QList<QUrl> m_opened;
};

// Q_OBJECT is declared in this .cpp file, so the moc output is included at the end for the slots
// to be registered.
QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
