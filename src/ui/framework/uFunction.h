#pragma once

// Program-wide message helpers. Every box the program shows goes through one replaceable sink,
// so tests read what was shown and answer questions without real dialogs.

#include "data/Text.h"

#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace shop::ui {

enum class MessageKind { Info, Warning, Error, Question };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // One box; returns the button chosen (for boxes with one OK button, Ok).
    virtual QMessageBox::StandardButton show(QWidget* parent, MessageKind kind, const QString& title,
                                             const QString& text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) = 0;
};

// The real dialogs.
class DialogMessageSink : public MessageSink {
public:
    QMessageBox::StandardButton show(QWidget* parent, MessageKind kind, const QString& title,
                                     const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override;
};

// Installs a sink (nullptr brings the real dialogs back); returns the one it replaces.
MessageSink* SetMessageSink(MessageSink* sink);
MessageSink& CurrentMessageSink();

// Information box titled "信息" with one OK button.
void ShowInfo(const QString& text);
// Error box with one OK button, titled with the application's title.
void ShowError(const QString& text);
// Plain box with one OK button, titled with the application's title.
void ShowMessage(const QString& text);
// "该功能尚未完成": what a command whose window does not exist yet answers.
void ShowNotYetDone();
// Runs a handler's work; an engine error nobody caught is shown with the engine's text.
// Returns false when the work failed that way.
bool RunGuarded(const std::function<void()>& body);
// "数据未存盘，是否退出？" with Yes and No, No preselected; true for Yes.
bool ConfirmExit();
// A question box; returns the button chosen.
QMessageBox::StandardButton AskQuestion(const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton);

// Opens a page or file in the desktop's default application. Tests replace the opener to see what
// would be opened; the default uses QDesktopServices.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener SetUrlOpener(UrlOpener opener);
bool OpenUrl(const QUrl& url);
// The help page of a topic under help/ beside the program (the index page when the topic has none).
QString HelpPagePath(const QString& topic);
// Opens the help at a topic (empty: the program's main help). Tests replace the opener to see which
// topic was asked for; the default opens HelpPagePath(topic).
using HelpOpener = std::function<bool(const QString& topic)>;
HelpOpener SetHelpOpener(HelpOpener opener);
bool OpenHelp(const QString& topic);

inline QString WeekdayName(int weekday) {
    return QString::fromStdString(shop::WeekdayName(weekday));
}
inline QString Spaces(int n) {
    return QString::fromStdString(shop::Spaces(n));
}

} // namespace shop::ui
