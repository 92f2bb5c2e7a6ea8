#include "uMaintenance.h"

#include "admin/Operators.h"
#include "data/Date.h"
#include "framework/uBase.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "maintenance/Maintenance.h"
#include "uMain.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>

namespace shop::ui {

namespace {

QString realFileDialog(QWidget* parent, const FileQuestion& q) {
    if (q.save) {
        return QFileDialog::getSaveFileName(parent, q.title, QDir(q.folder).filePath(q.proposedName),
                                            q.filter);
    }
    return QFileDialog::getOpenFileName(parent, q.title, q.folder, q.filter);
}

FileAsker g_asker = realFileDialog;

QString backupFolder() {
    const QString folder = QDir(DMData->programDir()).filePath(QStringLiteral("Backup"));
    QDir().mkpath(folder);
    return folder;
}

QString databasePath() {
    return TDMData::DatabasePath(DMData->programDir());
}

// The wait window of a long step: its bar follows the step, and the window is painted again while
// the step runs (keys and clicks wait until it is done).
class WaitWindow {
public:
    WaitWindow(QWidget* parent, const QString& text) : m_window(parent) {
        m_window.setObjectName(QStringLiteral("FrmShowProcMess"));
        m_window.Lb->setText(text);
        m_window.PB->setValue(0);
        m_window.setWindowModality(Qt::ApplicationModal);
        m_window.show();
        m_window.repaint();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WaitWindow() {
        QApplication::restoreOverrideCursor();
        m_window.close();
    }
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

    shop::Progress progress() {
        return [this](int percent) {
            m_window.PB->setValue(percent);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }

private:
    TFrmShowProcMess m_window;
};

// The function's own message, and the reason beneath it where core gave one of its own.
void ShowOutcome(const shop::Result<void>& result, const QString& success, const QString& failure) {
    if (result) {
        ShowInfo(success);
        return;
    }
    const QString reason = QString::fromStdString(result.error().message);
    ShowInfo(reason.isEmpty() || reason == failure ? failure : failure + QStringLiteral("\n\n") + reason);
}

// Restore and repair replace the file under every open window: their rows (and the row numbers
// they save by, which a compaction renumbers) belong to the old one. So the other windows close
// first, each with its own question about unsaved input; false when one stays open.
bool CloseOtherWindows(QWidget* parent) {
    auto* main = qobject_cast<TFrmMain*>(parent);
    if (!main) {
        return true;
    }
    main->MDIArea->closeAllSubWindows();
    return main->MDIArea->subWindowList().isEmpty();
}

const char* const CloseWindowsFirst = "请先关闭所有打开的窗口，再试一次。";

// After a restore the session holds what the old file said. The restored file's shop settings,
// the operator's name and rights are read as the login read them; an operator the restored file
// does not know logs in again, as at start (cancelling ends the program).
void ReloadSession(QWidget* parent) {
    auto* main = qobject_cast<TFrmMain*>(parent);
    if (!main) {
        return;
    }
    shop::Session& s = DMData->session();
    shop::Connection& conn = DMData->ADOConnection1();
    bool known = false;
    RunGuarded([&] {
        const auto name = shop::OperatorName(conn, s.SysUserCode);
        known = name.has_value();
        if (!known) {
            return;
        }
        s.SysUserName = *name;
        shop::LoadShopSettings(conn, s);
        main->setWindowTitle(QString::fromStdString(s.SysCorpName));
        main->ApplyRights();
        main->StatusPanels[1]->setText(QStringLiteral("管理员：") + QString::fromStdString(s.SysUserName));
    });
    if (!known) {
        s.SysUserCode.clear(); // nobody is logged in: quitting asks nothing
        if (!main->InitForm()) {
            main->close();
        }
    }
}

} // namespace

FileAsker SetFileAsker(FileAsker asker) {
    FileAsker previous = std::move(g_asker);
    g_asker = asker ? std::move(asker) : FileAsker(realFileDialog);
    return previous;
}

void DataBackup(QWidget* parent) {
    if (AskQuestion(QStringLiteral("提示！"), QStringLiteral("是否确定备份数据？"),
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    // The computer's date, not the business date: the file says when it was taken.
    const QString proposed = QString::fromStdString(shop::BackupFileName(shop::Date::today()));
    const QString file = g_asker(parent, {true, QStringLiteral("备份数据"), backupFolder(),
                                          QStringLiteral("Bck file (*.KXB)"), proposed});
    if (file.isEmpty()) {
        return;
    }
    // The copy is taken under the engine's read lock: the connection stays open meanwhile.
    shop::Result<void> result;
    {
        WaitWindow wait(parent, QStringLiteral("正在备份数据，请稍候... ..."));
        result = shop::BackupDatabase(DMData->ADOConnection1(), file.toStdString(), wait.progress());
    }
    ShowOutcome(result, QStringLiteral("备份成功！"), QStringLiteral("备份不成功！"));
}

void DataRestore(QWidget* parent) {
    if (AskQuestion(QStringLiteral("提示！"),
                    QStringLiteral("恢复前,用户不能进行任何操作,\n\n是否现在恢复数据？"),
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    const QString file = g_asker(
        parent,
        {false, QStringLiteral("选择备份文件"), backupFolder(), QStringLiteral("KXBck file (*.KXB)"), {}});
    if (file.isEmpty()) {
        return;
    }
    if (!CloseOtherWindows(parent)) {
        ShowInfo(QStringLiteral("恢复不成功！\n\n") + QString::fromUtf8(CloseWindowsFirst));
        return;
    }
    shop::Result<void> result;
    {
        WaitWindow wait(parent, QStringLiteral("正在恢复数据，请稍候... ..."));
        result = shop::RestoreDatabase(DMData->ADOConnection1(), databasePath().toStdString(),
                                       file.toStdString(), wait.progress());
    }
    ShowOutcome(result, QStringLiteral("恢复成功！"), QStringLiteral("恢复不成功！"));
    if (result) {
        ReloadSession(parent);
    }
}

void DataRepair(QWidget* parent) {
    if (!CloseOtherWindows(parent)) {
        ShowInfo(QStringLiteral("数据整理出错！\n\n") + QString::fromUtf8(CloseWindowsFirst));
        return;
    }
    shop::Result<void> result;
    {
        WaitWindow wait(parent, QStringLiteral("正在整理数据，请稍候... ..."));
        result =
            shop::RepairDatabase(DMData->ADOConnection1(), databasePath().toStdString(), wait.progress());
    }
    ShowOutcome(result, QStringLiteral("数据整理成功！"), QStringLiteral("数据整理出错！"));
}

} // namespace shop::ui
