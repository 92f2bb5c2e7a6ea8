/*
 * Drives the program's start through RunProgram and checks the exit code, the splash wait, the
 * error box for a database that cannot be opened, and the login dialog's timing, parent and list.
 * It also checks that the globals FrmMain and DMData are null once a run ends. It also calls
 * TDMData::DataModuleCreate directly with a valid, a missing and a foreign database file, and with
 * a callback run while the connection opens. Message boxes are captured by a MessageRecorder, and
 * modal dialogs are answered by WhenModal timers. Those timers are parented to PendingModals, so
 * cleanup can drop any that never fired before the next test runs.
 */
#include "MessageRecorder.h"
#include "UiTestSupport.h"

#include "admin/uSysDate.h"
#include "app/uLogin.h"
#include "app/uMain.h"
#include "app/uStartup.h"
#include "data/Schema.h"
#include "framework/uDMData.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace shop::ui;
using shop::ui::test::MessageRecorder;
using shop::ui::test::WhenModal;

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test, so every test below works on the application as
    // SetupApplication prepares it.
    void initTestCase() { SetupApplication(*qApp); }
    // Runs after each test: a WhenModal answer whose dialog never came still holds references to
    // that test's locals, and deleting it keeps it from answering a later test's dialog.
    void cleanup() { shop::ui::test::CancelPendingModals(); }

    void missingDatabaseEndsTheProgramWithTheMessage() {
        QTemporaryDir programDir; // no Data folder in it
        MessageRecorder boxes;
        QElapsedTimer clock;
        clock.start();
        // The folder has no Data subfolder, so the connection cannot open and RunProgram returns 1
        // instead of entering the main loop.
        const int code = RunProgram(*qApp, programDir.path());
        QCOMPARE(code, 1);
        QVERIFY(clock.elapsed() >= SplashMilliseconds); // the splash was up its half second
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].kind, MessageKind::Error);
        // The single box is an error with only an Ok button, and this exact text is the one every
        // failed open in this file reports.
        QCOMPARE(boxes.shown[0].text, QStringLiteral("连接失败,请重新设置数据连接！"));
        QCOMPARE(boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Both globals must be reset to null by RunProgram even on the failing path, or a later
        // test would see a stale main window or data module.
        QCOMPARE(FrmMain, nullptr);
        QCOMPARE(DMData, nullptr);
        // Lets queued events run before the loop below asks each top-level widget whether it is
        // still visible.
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName())); // the splash is gone, nothing else shown
        }
    }

    // The main window and the first login dialog are built while the splash shows. The login still
    // comes only after the splash's half second, with the splash gone, in front of the main window
    // and with nothing of it reachable, its list read through the opened connection. Cancelling it
    // ends the program; logging in opens the functions.
    void startShowsTheLoginAfterTheSplash() {
        // The same start is run twice: once cancelling the login and once logging in. Each pass
        // uses its own folder and database, so one pass cannot affect the other.
        for (const bool logIn : {false, true}) {
            QTemporaryDir programDir;
            QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("Data")));
            // Builds a fresh database from the SQL scripts at the path the data module looks for
            // inside the program folder.
            shop::createDatabase(TDMData::DatabasePath(programDir.path()).toStdString(), SHOP_SQL_DIR);
            MessageRecorder boxes;
            boxes.answers.append(QMessageBox::Yes); // the question before the program ends
            QElapsedTimer clock;
            clock.start();
            // Stays -1 if the login dialog never becomes the active modal, which makes the timing
            // check below fail.
            qint64 loginAfter = -1;
            QStringList shownWithLogin;
            QStringList codes;
            int preselected = 0;
            bool inFrontOfMain = false;
            bool functionsHidden = false;
            // Fires on the first poll that finds a TFrmLogin as the active modal widget, so every
            // value is recorded while the dialog is really up. Only then is it answered.
            WhenModal<TFrmLogin>([&](TFrmLogin* dlg) {
                loginAfter = clock.elapsed();
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->isVisible()) {
                        shownWithLogin << w->objectName();
                    }
                }
                for (int i = 0; i < dlg->CmbId->count(); ++i) {
                    codes << dlg->CmbId->itemText(i);
                }
                preselected = dlg->CmbId->currentIndex();
                // FrmMain is read only if it is non-null; the dialog must be parented to the main
                // window, and that window must already be visible behind it.
                inFrontOfMain = FrmMain && dlg->parentWidget() == FrmMain && FrmMain->isVisible();
                functionsHidden = FrmMain && !FrmMain->menuBar()->isVisible();
                if (logIn) {
                    // The entry is chosen by its text, so the check does not depend on the list's
                    // order.
                    dlg->CmbId->setCurrentIndex(dlg->CmbId->findText(QStringLiteral("Admin")));
                    dlg->BitBtn1->click();
                } else {
                    dlg->BitBtn2->click();
                }
            });
            QString operatorCode;
            bool functionsOpen = false;
            if (logIn) {
                // After a successful login a TFrmSysDate dialog comes up, and it is confirmed so
                // the start can finish.
                WhenModal<TFrmSysDate>([](TFrmSysDate* dlg) { dlg->BitBtn1->click(); });
                // Once the start is through, the operator ends the program.
                auto* operating = new QTimer(&shop::ui::test::PendingModals());
                operating->setInterval(5);
                // Polls every 5 ms and does nothing until the main window and data module exist, a
                // user code is in the session and no modal dialog is open. Only then does it
                // record the state and close the main window.
                connect(operating, &QTimer::timeout, operating, [&, operating] {
                    if (!FrmMain || !DMData || DMData->session().SysUserCode.empty() ||
                        QApplication::activeModalWidget()) {
                        return;
                    }
                    operating->stop();
                    operatorCode = QString::fromStdString(DMData->session().SysUserCode);
                    functionsOpen = FrmMain->menuBar()->isVisible() && FrmMain->NBorrow->isEnabled();
                    // Closing the main window ends the run, and the test expects RunProgram to
                    // return 0 on both passes.
                    FrmMain->close();
                });
                operating->start();
            }
            QCOMPARE(RunProgram(*qApp, programDir.path()), 0);
            QVERIFY(loginAfter >= SplashMilliseconds);
            shownWithLogin.sort();
            QCOMPARE(shownWithLogin, (QStringList{QStringLiteral("FrmLogin"), QStringLiteral("FrmMain")}));
            QVERIFY(codes.contains(QStringLiteral("Admin")));
            // An index of -1 means no login entry was preselected, even though the list holds
            // entries.
            QCOMPARE(preselected, -1);
            QVERIFY(inFrontOfMain);
            QVERIFY(functionsHidden);
            // When the login is cancelled the polling timer is never created, so operatorCode
            // stays empty and functionsOpen stays false.
            QCOMPARE(operatorCode, logIn ? QStringLiteral("Admin") : QString());
            QCOMPARE(functionsOpen, logIn);
            QCOMPARE(FrmMain, nullptr);
            QCOMPARE(DMData, nullptr);
        }
    }

    void dataModuleOpensTheDeliveredDatabaseBesideTheProgram() {
        QTemporaryDir programDir;
        QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("Data")));
        shop::createDatabase(TDMData::DatabasePath(programDir.path()).toStdString(), SHOP_SQL_DIR);
        MessageRecorder boxes;
        TDMData dm;
        // Called directly on a local TDMData, not through RunProgram, so nothing here touches the
        // global DMData.
        QVERIFY(dm.DataModuleCreate(programDir.path()));
        QVERIFY(dm.ADOConnection1().isOpen());
        QVERIFY(boxes.shown.isEmpty());
        // A second create (maintenance reopens) closes the first connection and opens again.
        QVERIFY(dm.DataModuleCreate(programDir.path()));
        // After destroy the connection must report closed.
        dm.DataModuleDestroy();
        QVERIFY(!dm.ADOConnection1().isOpen());
    }

    void foreignFileFailsLikeAMissingOne() {
        QTemporaryDir programDir;
        QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("Data")));
        QFile f(TDMData::DatabasePath(programDir.path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Any bytes that are not a valid database must fail the same way as a missing file, with
        // one box and the same text.
        f.write("Standard Jet DB, or so it says");
        f.close();
        MessageRecorder boxes;
        TDMData dm;
        QVERIFY(!dm.DataModuleCreate(programDir.path()));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("连接失败,请重新设置数据连接！"));
    }

    // The engine opens beside `meanwhile` (the splash's half second), which runs once on this
    // thread; a failure is reported only after it, and the connection then works on this thread.
    void openingRunsBesideTheSplashWait() {
        QTemporaryDir withData;
        QVERIFY(QDir(withData.path()).mkpath(QStringLiteral("Data")));
        shop::createDatabase(TDMData::DatabasePath(withData.path()).toStdString(), SHOP_SQL_DIR);
        QTemporaryDir withoutData;
        struct Case {
            QString dir;
            bool opens;
        };
        // One folder has a database and one has none, so the callback is checked on both the
        // success and the failure path.
        for (const Case& c : {Case{withData.path(), true}, Case{withoutData.path(), false}}) {
            MessageRecorder boxes;
            TDMData dm;
            int calls = 0;
            bool onThisThread = false;
            qsizetype boxesMeanwhile = -1;
            // This overload takes a callback, which must run exactly once and on the GUI thread
            // whether or not the open succeeds.
            const bool opened = dm.DataModuleCreate(c.dir, [&] {
                ++calls;
                onThisThread = QThread::currentThread() == qApp->thread();
                boxesMeanwhile = boxes.shown.size();
            });
            QCOMPARE(opened, c.opens);
            QCOMPARE(calls, 1);
            QVERIFY(onThisThread);
            // No box has been shown yet when the callback runs, so the failure box comes only
            // after the callback returns.
            QCOMPARE(boxesMeanwhile, qsizetype(0));
            QCOMPARE(boxes.shown.size(), c.opens ? 0 : 1);
            if (c.opens) {
                // A query on the opened connection, run from the test's own thread, proves the
                // connection is usable there and that the schema has at least one system user.
                QVERIFY(shop::valueInt(dm.ADOConnection1().scalar("select count(*) from SystemUser")) > 0);
            } else {
                QCOMPARE(boxes.shown[0].text, QStringLiteral("连接失败,请重新设置数据连接！"));
            }
        }
    }

    void splashIsTheSizeOfItsPicture() {
        TFrmStartup splash;
        // The splash widget and its picture must both measure 590 x 382, so the window is sized to
        // the picture.
        QCOMPARE(splash.size(), QSize(590, 382));
        const QImage picture = TFrmStartup::SplashPicture().toImage();
        QCOMPARE(picture.size(), QSize(590, 382));
        // The picture itself, not the black stand-in for a missing one: a disc is light.
        QVERIFY(qGray(picture.pixel(495, 160)) > 128);
        QCOMPARE(splash.objectName(), QStringLiteral("FrmStartup"));
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Veldra光碟租借销管理系统2006"));
    }

    void helpersShowTheirBoxes() {
        MessageRecorder boxes;
        ShowInfo(QStringLiteral("备份成功！"));
        QCOMPARE(boxes.shown[0].title, QStringLiteral("信息"));
        QCOMPARE(boxes.shown[0].kind, MessageKind::Info);
        // With no answer queued, the recorder returns the box's default button, and ConfirmExit
        // yields false.
        QVERIFY(!ConfirmExit()); // No is preselected
        QCOMPARE(boxes.shown[1].title, QStringLiteral("提示！"));
        QCOMPARE(boxes.shown[1].text, QStringLiteral("数据未存盘，是否退出？"));
        // Queued answers are consumed by the next box shown, so this Yes makes the second call
        // return true.
        boxes.answers.append(QMessageBox::Yes);
        QVERIFY(ConfirmExit());
        QCOMPARE(WeekdayName(7), QStringLiteral("日"));
        QCOMPARE(Spaces(2), QStringLiteral("  "));
    }

    // The real box: Enter pressed at once answers No.
    void confirmExitAnsweredWithEnterIsNo() {
        // A zero timer fires only once ConfirmExit's box is running its own event loop. No
        // recorder exists in this test, so the real box is the active modal widget.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(!ConfirmExit());
    }
};

// Generates main(), which creates the QApplication that qApp refers to in every test above.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
