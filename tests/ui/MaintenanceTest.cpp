/*
 * Runs the backup, restore, repair and clear-data commands against a fresh program folder, then
 * checks the questions they ask, the file dialogs they open, the messages they give and what the
 * database holds afterwards. MessageRecorder answers message boxes and FileAnswers answers file
 * dialogs, each from a queue read in order; with an empty queue a box takes its preselected button
 * and a file dialog counts as cancelled. Both install themselves on construction and put back the
 * previous handler on destruction, so each test's scope bounds them. RefuseClose makes a window
 * refuse to close, and members counts member rows for one code.
 */
#include "UiTestSupport.h"

#include "admin/Operators.h"
#include "app/uClearData.h"
#include "app/uLogin.h"
#include "app/uMain.h"
#include "app/uMaintenance.h"
#include "app/uStartup.h"
#include "data/Value.h"
#include "maintenance/Maintenance.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// Answers the file dialogs with a given path (empty: cancelled) and remembers what they asked.
class FileAnswers {
public:
    FileAnswers() {
        // The asker captures this, so the object must stay alive while it is installed; the
        // destructor puts the previous asker back.
        m_previous = SetFileAsker([this](QWidget*, const FileQuestion& q) {
            asked.append(q);
            // An exhausted queue answers with an empty path, which the commands treat as a
            // cancelled dialog.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~FileAnswers() { SetFileAsker(m_previous); }
    QList<FileQuestion> asked;
    QStringList answers;

private:
    FileAsker m_previous;
};

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Keeps its window open, as a window does whose operator keeps unsaved input.
class RefuseClose : public QObject {
public:
    using QObject::QObject;
    // Ignoring the Close event and returning true keeps the widget open, which the restore and
    // repair commands must treat as a window they could not close.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            e->ignore();
            return true;
        }
        return false;
    }
};

int64_t members(ProgramFolder& folder, const char* code) {
    // The code is passed as a bound parameter, not spliced into the SQL.
    return shop::valueInt(folder.db().scalar("select count(*) from Readerinfo where Code = ?", {code}));
}

} // namespace

class MaintenanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }

    void backupAsksThenProposesTheComputersDateInTheBackupFolder() {
        ProgramFolder folder;
        // The proposed file name must use the computer's date from QDate::currentDate, so a
        // different business date shows which date is used.
        folder.dm().session().SysDate = shop::Date(2006, 3, 15); // the business date differs
        MessageRecorder shown;
        FileAnswers files;
        DataBackup(nullptr); // the question's preselected Cancel stops it
        QCOMPARE(shown.shown.size(), 1);
        QCOMPARE(shown.shown[0].title, QStringLiteral("提示！"));
        QCOMPARE(shown.shown[0].text, QStringLiteral("是否确定备份数据？"));
        QCOMPARE(shown.shown[0].kind, MessageKind::Question);
        QCOMPARE(shown.shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(shown.shown[0].defaultButton, QMessageBox::Cancel);
        // Cancel stops before the file dialog, so nothing was asked.
        QVERIFY(files.asked.isEmpty());

        const QString backupDir = QDir(folder.path()).filePath(QStringLiteral("Backup"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString target =
            QDir(backupDir).filePath(QStringLiteral("Bck") + today + QStringLiteral(".KXB"));
        shown.answers = {QMessageBox::Ok};
        files.answers = {target};
        DataBackup(nullptr);
        QCOMPARE(files.asked.size(), 1);
        QVERIFY(files.asked[0].save);
        QCOMPARE(files.asked[0].title, QStringLiteral("备份数据"));
        QCOMPARE(files.asked[0].folder, backupDir);
        QCOMPARE(files.asked[0].filter, QStringLiteral("Bck file (*.KXB)"));
        QCOMPARE(files.asked[0].proposedName, QStringLiteral("Bck") + today + QStringLiteral(".KXB"));
        QCOMPARE(shown.shown.last().text, QStringLiteral("备份成功！"));
        QVERIFY(folder.db().isOpen());
        // The backup is a byte copy of the database file, and the connection is still open.
        QCOMPARE(bytesOf(target), bytesOf(TDMData::DatabasePath(folder.path())));

        // No file chosen: nothing more is said.
        shown.answers = {QMessageBox::Ok};
        const auto before = shown.shown.size();
        DataBackup(nullptr);
        // Only the confirming question is added; the empty file answer stops the backup silently.
        QCOMPARE(shown.shown.size(), before + 1);
    }

    void restoreBringsTheBackupBackAndSaysWhyABadFileIsRefused() {
        ProgramFolder folder;
        MessageRecorder shown;
        FileAnswers files;
        folder.db().exec("insert into Readerinfo (Code, Name) values ('M1', '王芳')");
        const QString backup = QDir(folder.path()).filePath(QStringLiteral("Backup/Bck20060305.KXB"));
        QDir(folder.path()).mkpath(QStringLiteral("Backup"));
        // The backup holds M1, and deleting the members afterwards means only the restore can
        // bring M1 back.
        QVERIFY(shop::BackupDatabase(folder.db(), backup.toStdString()));
        folder.db().exec("delete from Readerinfo");

        shown.answers = {QMessageBox::Ok};
        files.answers = {backup};
        DataRestore(nullptr);
        QCOMPARE(shown.shown[0].title, QStringLiteral("提示！"));
        QCOMPARE(shown.shown[0].text, QStringLiteral("恢复前,用户不能进行任何操作,\n\n是否现在恢复数据？"));
        QCOMPARE(shown.shown[0].defaultButton, QMessageBox::Cancel);
        QCOMPARE(files.asked[0].title, QStringLiteral("选择备份文件"));
        QCOMPARE(files.asked[0].filter, QStringLiteral("KXBck file (*.KXB)"));
        QVERIFY(!files.asked[0].save);
        QCOMPARE(shown.shown.last().text, QStringLiteral("恢复成功！"));
        QCOMPARE(members(folder, "M1"), 1);

        // A file that is not a backup: refused with the reason, the database as it was.
        QFile bad(QDir(folder.path()).filePath(QStringLiteral("Backup/bad.KXB")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a backup");
        bad.close();
        // M2 exists only in the live file, so it survives only if the refused restore changed
        // nothing.
        folder.db().exec("insert into Readerinfo (Code, Name) values ('M2', '李四')");
        shown.answers = {QMessageBox::Ok};
        files.answers = {bad.fileName()};
        DataRestore(nullptr);
        QCOMPARE(shown.shown.last().text,
                 QStringLiteral("恢复不成功！\n\n所选文件不是本系统的数据文件（无法用本系统的密码打开）。"));
        QCOMPARE(members(folder, "M2"), 1);

        // No file chosen: stops without a word and the connection stays as it was.
        const auto before = shown.shown.size();
        shown.answers = {QMessageBox::Ok};
        DataRestore(nullptr);
        QCOMPARE(shown.shown.size(), before + 1);
        QVERIFY(folder.db().isOpen());
    }

    // The restored file is another shop state: nothing of the old one may stay in use. Open windows
    // close first (their rows are the old file's), then the session is read from the new file, or,
    // when the restored file does not know the operator, he logs in again.
    void aRestoreClosesTheWindowsAndReadsTheSessionFromTheRestoredFile() {
        ProgramFolder folder;
        auto& db = folder.db();
        shop::Session& session = folder.dm().session();
        session.SysUserCode = "Admin";
        shop::LoadShopSettings(db, session); // the settings row as at a first start
        // The backup will hold shop name 备份时的店名 and rent 3, and it has no operator Li.
        db.exec("update AcctInfo set CorpName = '备份时的店名', PianRent = 3");
        const QString backup = QDir(folder.path()).filePath(QStringLiteral("Bck20060305.KXB"));
        QVERIFY(shop::BackupDatabase(db, backup.toStdString()));
        // Makes the live file differ from the backup: a newer name, rent 5, and operator Li.
        auto newerFile = [&db] {
            db.exec("update AcctInfo set CorpName = '现在的店名', PianRent = 5");
            db.exec("insert or ignore into SystemUser (UseCode, UseName) values ('Li', '李四')");
        };
        newerFile();

        struct Case {
            const char* operatorCode;
            bool logsInAgain;
        };
        // Admin is known in both files, so the session is reloaded; Li exists only in the newer
        // file, so the restored file forces a new login.
        for (const Case& c : {Case{"Admin", false}, Case{"Li", true}}) {
            const QString trace = QString::fromUtf8(c.operatorCode);
            session.SysUserCode = c.operatorCode;
            // The session starts with the live name, so the backup's name can appear only if it is
            // read from the restored file.
            session.SysCorpName = "现在的店名";
            TFrmMain main(folder.dm());
            main.show();
            // One child window is open, and the restore must close it.
            main.NReaderSet->trigger();
            QCOMPARE(main.MDIArea->subWindowList().size(), 1);
            MessageRecorder shown;
            FileAnswers files;
            shown.answers = {QMessageBox::Ok};
            files.answers = {backup};
            bool loginAsked = false;
            if (c.logsInAgain) {
                WhenModal<TFrmLogin>([&loginAsked](TFrmLogin* d) {
                    loginAsked = true;
                    d->BitBtn2->click(); // cancelled: the program ends, as at start
                });
            }
            main.NRestore->trigger();
            // The trace names the operator whose case failed.
            QVERIFY2(shown.shown.size() >= 2, qPrintable(trace));
            // Box 0 is the confirming question; box 1 must be the success message.
            QCOMPARE(shown.shown[1].text, QStringLiteral("恢复成功！"));
            QVERIFY2(main.MDIArea->subWindowList().isEmpty(), qPrintable(trace));
            QCOMPARE(loginAsked, c.logsInAgain);
            if (c.logsInAgain) {
                QVERIFY(!main.isVisible());
                QCOMPARE(shown.shown.size(), 2); // quitting asked nothing: nobody is logged in
            } else {
                QCOMPARE(QString::fromStdString(session.SysCorpName), QStringLiteral("备份时的店名"));
                QCOMPARE(main.windowTitle(), QStringLiteral("备份时的店名"));
                // The rent of 3 from the backup, not 5 from the newer file.
                QVERIFY(session.SysPianRent == shop::Money::fromYuan(3));
                QCOMPARE(main.StatusPanels[1]->text(), QStringLiteral("管理员：管理员"));
                newerFile(); // the next case starts from the newer file again
            }
        }
    }

    // A window that keeps unsaved input when asked keeps the file too: nothing is replaced.
    void aWindowThatStaysOpenStopsRestoreAndRepair() {
        ProgramFolder folder;
        auto& db = folder.db();
        const QString backup = QDir(folder.path()).filePath(QStringLiteral("Bck20060305.KXB"));
        // The backup is taken before M7 exists, so M7 still being there proves no restore
        // happened.
        QVERIFY(shop::BackupDatabase(db, backup.toStdString()));
        db.exec("insert into Readerinfo (Code, Name) values ('M7', '王芳')");
        TFrmMain main(folder.dm());
        main.show();
        main.NReaderSet->trigger();
        auto* stubborn = main.MDIArea->subWindowList().first()->widget();
        // The filter is parented to the window, so it goes away with it.
        stubborn->installEventFilter(new RefuseClose(stubborn));
        MessageRecorder shown;
        FileAnswers files;
        shown.answers = {QMessageBox::Ok};
        files.answers = {backup};
        // Restore is refused because the window will not close; NCopa below gets the same refusal
        // under its own heading.
        main.NRestore->trigger();
        QCOMPARE(shown.shown.last().text,
                 QStringLiteral("恢复不成功！\n\n请先关闭所有打开的窗口，再试一次。"));
        main.NCopa->trigger();
        QCOMPARE(shown.shown.last().text,
                 QStringLiteral("数据整理出错！\n\n请先关闭所有打开的窗口，再试一次。"));
        QCOMPARE(members(folder, "M7"), 1);
        QCOMPARE(main.MDIArea->subWindowList().size(), 1);
        QVERIFY(db.isOpen());
    }

    void repairShowsItsWaitWindowAndSaysItIsDone() {
        ProgramFolder folder;
        MessageRecorder shown;
        QStringList waitTexts;
        // The wait window is up, with its text, while the work runs.
        auto* timer = new QTimer();
        QObject::connect(timer, &QTimer::timeout, [&waitTexts] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* wait = qobject_cast<TFrmShowProcMess*>(w); wait && wait->isVisible()) {
                    waitTexts.append(wait->Lb->text());
                }
            }
        });
        timer->start(1);
        DataRepair(nullptr);
        delete timer;
        QCOMPARE(shown.shown.size(), 1);
        QCOMPARE(shown.shown[0].text, QStringLiteral("数据整理成功！"));
        QVERIFY(!waitTexts.isEmpty());
        QCOMPARE(waitTexts.first(), QStringLiteral("正在整理数据，请稍候... ..."));
        QVERIFY(folder.db().isOpen());
        // The repair's temporary file is gone afterwards.
        QVERIFY(!QFile::exists(QDir(folder.path()).filePath(QStringLiteral("Data/DBtmp.mdb"))));
    }

    void clearingProposesTheMonthBeforeAndClearsByItsKeys() {
        ProgramFolder folder;
        // A business date of 15 March makes the dialog propose 28 February, the last day of the
        // month before.
        folder.dm().session().SysDate = shop::Date(2006, 3, 15);
        auto& db = folder.db();
        // ZJ1 was returned on the cutoff, ZJ2 is unreturned, and ZJ3 was returned after the
        // cutoff; only ZJ1 should be cleared.
        db.exec("insert into Borrowinfo (BillNo, RCode, State, ReturnDate) values "
                "('ZJ1', 'M1', '已还', '2006-02-28'), ('ZJ2', 'M1', '未还', null), ('ZJ3', 'M1', '已还', "
                "'2006-03-01')");
        db.exec("insert into DetailBorrow (Billno, Code) values ('ZJ1', 'D1'), ('ZJ2', 'D1'), ('ZJ3', 'D1')");
        MessageRecorder shown;
        TFrmClearData w;
        showActive(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("清理数据"));
        QVERIFY(w.Radio3->isChecked());
        QCOMPARE(w.DateTo->date(), QDate(2006, 2, 28));
        QVERIFY(!w.ProgressBar1->isVisible());
        snap(w, QStringLiteral("FrmClearData"));

        // A trigger makes the clearing fail half-way: said, rolled back, and the dialog stays.
        db.exec("insert into BookIn (BillNo, Dates) values ('JH1', '2006-01-05')");
        // The BookIn row lies before the cutoff, so the clearing tries to delete it and the
        // trigger aborts the work half-way.
        db.exec("create trigger KeepIn before delete on BookIn begin select raise(abort, 'kept'); end");
        w.BitBtn1->setFocus();
        // Space on the focused button clicks it, as an operator would.
        QTest::keyClick(w.BitBtn1, Qt::Key_Space);
        QCOMPARE(shown.shown.last().text, QStringLiteral("清理不成功!"));
        QVERIFY(w.isVisible());
        QVERIFY(!w.ProgressBar1->isVisible());
        // All three detail rows remain, so the partial clearing was rolled back.
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from DetailBorrow")), 3);

        db.exec("drop trigger KeepIn");
        QTest::keyClick(w.BitBtn1, Qt::Key_Space);
        QCOMPARE(shown.shown.last().text, QStringLiteral("清理成功!"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        // Only ZJ1 and its detail row are gone: three detail rows became two.
        QCOMPARE(shop::valueText(db.scalar("select group_concat(BillNo) from Borrowinfo")),
                 std::string("ZJ2,ZJ3"));
        QCOMPARE(shop::valueInt(db.scalar("select count(*) from DetailBorrow")), 2);
    }

    void theOptionsMoveByArrowsAndEscCloses() {
        ProgramFolder folder;
        MessageRecorder shown;
        TFrmClearData w;
        showActive(w);
        // Up moves the check from Radio3 to Radio2 and then to Radio1, since the options are
        // exclusive.
        QTest::keyClick(w.Radio3, Qt::Key_Up);
        QVERIFY(w.Radio2->isChecked());
        QTest::keyClick(w.Radio2, Qt::Key_Up);
        QVERIFY(w.Radio1->isChecked());
        QCOMPARE(w.Radio1->text(), QStringLiteral("清理全部数据资料(包括基础资料和借还数据)"));
        QCOMPARE(w.Radio2->text(), QStringLiteral("清理全部业务数据(仅借还数据)"));
        QCOMPARE(w.Radio3->text(), QStringLiteral("清理到指定日期的进货、销售、还碟数据"));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        // Esc rejects the dialog and shows no box.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(shown.shown.isEmpty());
    }

    void theMenuOpensTheRealDialog() {
        ProgramFolder folder;
        MessageRecorder shown;
        TFrmMain main(folder.dm());
        bool opened = false;
        // The handler presses Esc so the menu command returns.
        WhenModal<TFrmClearData>([&opened](TFrmClearData* d) {
            opened = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        main.NClearData->trigger();
        QVERIFY(opened);
        main.NBackup->trigger(); // asked, and Cancel is preselected
        QCOMPARE(shown.shown.last().text, QStringLiteral("是否确定备份数据？"));
    }
};

QTEST_MAIN(MaintenanceTest)
#include "MaintenanceTest.moc"
