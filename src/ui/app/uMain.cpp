#include "uMain.h"

#include "uDMData.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QVBoxLayout>

namespace shop::ui {

TFrmMain* FrmMain = nullptr;

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QApplication::applicationDisplayName());
    resize(1024, 700);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIArea"));
    m_mdiArea->setBackground(QColor(58, 110, 165));
    setCentralWidget(m_mdiArea);

    m_welcome = new QLabel(m_mdiArea->viewport());
    m_welcome->setObjectName(QStringLiteral("LbWelcome"));
    m_welcome->setText(QStringLiteral("<div style='color:white'><h2>Veldra光碟租借销管理系统2006</h2>"
                                      "<p>数据库已连接。各功能模块正在建设中。</p></div>"));
    m_welcome->move(40, 40);
    m_welcome->adjustSize();

    QString dbPath;
    if (DMData) {
        dbPath = QString::fromStdString(DMData->ADOConnection1().path());
    }
    statusBar()->showMessage(dbPath.isEmpty() ? QStringLiteral("就绪") : QStringLiteral("数据库: ") + dbPath);
}

} // namespace shop::ui
