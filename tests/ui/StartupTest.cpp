#include "MessageRecorder.h"

#include "app/uMain.h"
#include "app/uStartup.h"
#include "data/Schema.h"
#include "framework/uDMData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace shop::ui;
using shop::ui::test::MessageRecorder;

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }

    void missingDatabaseEndsTheProgramWithTheMessage() {
        QTemporaryDir programDir; // no Data folder in it
        MessageRecorder boxes;
        QElapsedTimer clock;
        clock.start();
        const int code = RunProgram(*qApp, programDir.path());
        QCOMPARE(code, 1);
        QVERIFY(clock.elapsed() >= SplashMilliseconds); // the splash was up its half second
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].kind, MessageKind::Error);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("连接失败,请重新设置数据连接！"));
        QCOMPARE(boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(FrmMain, nullptr);
        QCOMPARE(DMData, nullptr);
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName())); // the splash is gone, nothing else shown
        }
    }

    void dataModuleOpensTheDeliveredDatabaseBesideTheProgram() {
        QTemporaryDir programDir;
        QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("Data")));
        shop::createDatabase(TDMData::DatabasePath(programDir.path()).toStdString(), SHOP_SQL_DIR);
        MessageRecorder boxes;
        TDMData dm;
        QVERIFY(dm.DataModuleCreate(programDir.path()));
        QVERIFY(dm.ADOConnection1().isOpen());
        QVERIFY(boxes.shown.isEmpty());
        // A second create (maintenance reopens) closes the first connection and opens again.
        QVERIFY(dm.DataModuleCreate(programDir.path()));
        dm.DataModuleDestroy();
        QVERIFY(!dm.ADOConnection1().isOpen());
    }

    void foreignFileFailsLikeAMissingOne() {
        QTemporaryDir programDir;
        QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("Data")));
        QFile f(TDMData::DatabasePath(programDir.path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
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
        for (const Case& c : {Case{withData.path(), true}, Case{withoutData.path(), false}}) {
            MessageRecorder boxes;
            TDMData dm;
            int calls = 0;
            bool onThisThread = false;
            qsizetype boxesMeanwhile = -1;
            const bool opened = dm.DataModuleCreate(c.dir, [&] {
                ++calls;
                onThisThread = QThread::currentThread() == qApp->thread();
                boxesMeanwhile = boxes.shown.size();
            });
            QCOMPARE(opened, c.opens);
            QCOMPARE(calls, 1);
            QVERIFY(onThisThread);
            QCOMPARE(boxesMeanwhile, qsizetype(0));
            QCOMPARE(boxes.shown.size(), c.opens ? 0 : 1);
            if (c.opens) {
                QVERIFY(shop::valueInt(dm.ADOConnection1().scalar("select count(*) from SystemUser")) > 0);
            } else {
                QCOMPARE(boxes.shown[0].text, QStringLiteral("连接失败,请重新设置数据连接！"));
            }
        }
    }

    void splashIsTheSizeOfItsPicture() {
        TFrmStartup splash;
        QCOMPARE(splash.size(), QSize(590, 382));
        QCOMPARE(TFrmStartup::SplashPicture().size(), QSize(590, 382));
        QCOMPARE(splash.objectName(), QStringLiteral("FrmStartup"));
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Veldra光碟租借销管理系统2006"));
    }

    void helpersShowTheirBoxes() {
        MessageRecorder boxes;
        ShowInfo(QStringLiteral("备份成功！"));
        QCOMPARE(boxes.shown[0].title, QStringLiteral("信息"));
        QCOMPARE(boxes.shown[0].kind, MessageKind::Info);
        QVERIFY(!ConfirmExit()); // No is preselected
        QCOMPARE(boxes.shown[1].title, QStringLiteral("提示！"));
        QCOMPARE(boxes.shown[1].text, QStringLiteral("数据未存盘，是否退出？"));
        boxes.answers.append(QMessageBox::Yes);
        QVERIFY(ConfirmExit());
        QCOMPARE(WeekdayName(7), QStringLiteral("日"));
        QCOMPARE(Spaces(2), QStringLiteral("  "));
    }

    // The real box: Enter pressed at once answers No.
    void confirmExitAnsweredWithEnterIsNo() {
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(!ConfirmExit());
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
