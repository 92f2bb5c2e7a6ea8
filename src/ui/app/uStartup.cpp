#include "uStartup.h"

#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "uMain.h"
#include "widgets/uLxHint.h"
#include "widgets/uLxXPMenu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QThread>

#include <QTranslator>
#include <optional>

namespace shop::ui {

TFrmStartup::TFrmStartup(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_picture(SplashPicture()) {
    setObjectName(QStringLiteral("FrmStartup"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(m_picture.size());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}

QPixmap TFrmStartup::SplashPicture() {
    QPixmap pm(590, 382);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 382);
    sky.setColorAt(0, QColor(12, 24, 64));
    sky.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(pm.rect(), sky);

    // Three discs fanned out on the right.
    const QPointF centres[] = {{455, 160}, {500, 200}, {420, 222}};
    for (const QPointF& c : centres) {
        QRadialGradient g(c, 85);
        g.setColorAt(0.0, QColor(240, 240, 255));
        g.setColorAt(0.45, QColor(160, 200, 255));
        g.setColorAt(0.7, QColor(210, 150, 255));
        g.setColorAt(1.0, QColor(90, 110, 170));
        p.setBrush(g);
        p.setPen(QPen(QColor(220, 220, 240), 1.5));
        p.drawEllipse(c, 85, 85);
        p.setBrush(QColor(12, 24, 64));
        p.drawEllipse(c, 16, 16);
    }

    p.setPen(QColor(255, 255, 255));
    QFont title(QStringLiteral("Noto Sans CJK SC"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(36, 70, 360, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Veldra"));
    p.drawText(QRect(36, 120, 360, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("光碟租借销管理系统"));

    QFont sub(QStringLiteral("Noto Sans CJK SC"));
    sub.setPixelSize(18);
    p.setFont(sub);
    p.setPen(QColor(180, 200, 255));
    p.drawText(QRect(36, 176, 360, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("2006  租借 · 销售 · 进货 · 会员"));

    QFont small(QStringLiteral("Noto Sans CJK SC"));
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(QColor(150, 150, 170));
    p.drawText(QRect(36, 330, 520, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("正在启动，请稍候……"));
    return pm;
}

void TFrmStartup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

QIcon AppIcon() {
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(26, 24), 40);
    g.setColorAt(0.0, QColor(240, 240, 255));
    g.setColorAt(0.5, QColor(160, 200, 255));
    g.setColorAt(0.8, QColor(210, 150, 255));
    g.setColorAt(1.0, QColor(90, 110, 170));
    p.setBrush(g);
    p.setPen(QPen(QColor(70, 80, 130), 2));
    p.drawEllipse(QRectF(3, 3, 58, 58));
    p.setBrush(QColor(12, 24, 64));
    p.drawEllipse(QRectF(25, 25, 14, 14));
    return QIcon(pm);
}

void SetupApplication(QApplication& app) {
    QApplication::setWindowIcon(AppIcon());
    // The name only: a display name set apart from it would be appended by Qt to every title bar,
    // and each window's caption is exactly its own. Boxes titled with the application's title read
    // it as the display name, which falls back to this name.
    QApplication::setApplicationName(QStringLiteral("Veldra光碟租借销管理系统2006"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Name the simplified-Chinese face first, else the Japanese glyph forms are picked.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK")});
    font.setPointSize(10);
    QApplication::setFont(font);
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

int RunProgram(QApplication& app, const QString& programDir) {
    TDMData dataModule;
    std::optional<TFrmMain> mainWindow;
    // The engine opens the database (deriving the key is most of the start) while the splash is up
    // for its half second, and the main window is built, hidden, in the same time (building it
    // reads nothing through the connection). A failure is reported once the splash is gone; the
    // main window is then never shown.
    const bool connected = dataModule.DataModuleCreate(programDir, [&] {
        TFrmStartup splash;
        splash.show();
        splash.repaint();
        QApplication::processEvents();
        QElapsedTimer shown;
        shown.start();
        mainWindow.emplace(dataModule);
        const qint64 left = SplashMilliseconds - shown.elapsed();
        if (left > 0) {
            QThread::msleep(static_cast<unsigned long>(left));
        }
    });
    QApplication::processEvents();
    if (!connected) {
        return 1;
    }
    DMData = &dataModule;
    FrmMain = &*mainWindow;
    // Every tool-tip of the program in the flat hint window; the main window's menus and controls
    // in the flat look (the other windows keep the standard one).
    new TLxHint(&*mainWindow);
    (new TLxXPMenu(&*mainWindow))->SetActive(true);
    // Without a window manager (a bare X server) maximising does nothing; fill the screen anyway.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        mainWindow->setGeometry(screen->availableGeometry());
    }
    mainWindow->StartWhenShown(); // before it shows: the functions stay hidden behind the login
    mainWindow->showMaximized();
    const int code = app.exec();
    FrmMain = nullptr;
    DMData = nullptr;
    return code;
}

} // namespace shop::ui
