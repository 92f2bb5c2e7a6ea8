#include "uStartup.h"

#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "uMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QRadialGradient>
#include <QResource>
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
    // A binary PPM kept uncompressed among the resources: showing it needs no image decoder, no
    // image plugin and no font, which used to be most of the time before the splash came up.
    const QResource file(QStringLiteral(":/images/splash.ppm"));
    const QByteArray data = file.uncompressedData();
    const QByteArray header = QByteArrayLiteral("P6\n590 382\n255\n");
    constexpr int Width = 590;
    constexpr int Height = 382;
    if (!data.startsWith(header) || data.size() < header.size() + qsizetype(Width) * Height * 3) {
        QPixmap black(Width, Height); // the window's own black, never a failed start
        black.fill(Qt::black);
        return black;
    }
    const QImage picture(reinterpret_cast<const uchar*>(data.constData() + header.size()), Width, Height,
                         Width * 3, QImage::Format_RGB888);
    return QPixmap::fromImage(picture); // a copy: `data` goes with this call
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
    // for its half second, and the main window and the first login dialog are built, hidden, in the
    // same time (building them reads nothing through the connection). Once the half second is over
    // only showing them is left. A failure is reported once the splash is gone; the main window is
    // then never shown.
    const bool connected = dataModule.DataModuleCreate(programDir, [&] {
        TFrmStartup splash;
        splash.show();
        splash.repaint();
        QApplication::processEvents();
        QElapsedTimer shown; // from the moment the picture is on screen
        shown.start();
        mainWindow.emplace(dataModule);
        mainWindow->PrepareFirstShow();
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
    mainWindow->StartWhenShown(); // before it shows: the functions stay hidden behind the login
    mainWindow->showMaximized();
    const int code = app.exec();
    FrmMain = nullptr;
    DMData = nullptr;
    return code;
}

} // namespace shop::ui
