#pragma once

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace shop::ui {

// The splash: a borderless black window holding one 590 x 382 picture.
class TFrmStartup : public QWidget {
    Q_OBJECT
public:
    explicit TFrmStartup(QWidget* parent = nullptr);
    static QPixmap SplashPicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

inline constexpr int SplashMilliseconds = 500;

// The application object. An engine error that no window caught ends up here and is shown with
// the engine's text instead of ending the program.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The program's icon: a disc.
QIcon AppIcon();
// Application title, icon, font and Chinese texts for Qt's own dialogs.
void SetupApplication(QApplication& app);
// The whole start: splash, data module, main window, event loop. Returns the exit code; a data
// module that cannot connect ends it with 1 before any window but the splash was shown.
int RunProgram(QApplication& app, const QString& programDir);

} // namespace shop::ui
