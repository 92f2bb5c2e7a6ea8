/*
 * Routes every message box, question and help request through replaceable hooks: a MessageSink
 * pointer that defaults to real QMessageBox dialogs, and URL and help openers that, when none is
 * installed, fall back to QDesktopServices and the help folder beside the executable. RunGuarded
 * wraps a handler's work so that the exceptions it catches become these boxes instead of leaving
 * the handler. Boxes are parented to the application's active window.
 */
#include "uFunction.h"

#include "data/Error.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace shop::ui {

namespace {

DialogMessageSink g_dialogs;
// Never null: SetMessageSink turns nullptr back into the built-in dialog sink.
MessageSink* g_sink = &g_dialogs;
UrlOpener g_opener;
HelpOpener g_helpOpener;

QWidget* activeParent() {
    // Null when no window of the program is active; the box then has no parent.
    return QApplication::activeWindow();
}

} // namespace

QMessageBox::StandardButton DialogMessageSink::show(QWidget* parent, MessageKind kind, const QString& title,
                                                    const QString& text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton) {
    // Information is kept as the icon should kind hold none of the listed values.
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MessageKind::Info:
        icon = QMessageBox::Information;
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    case MessageKind::Question:
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    // NoButton leaves the choice of default button to QMessageBox.
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
    }
    const int result = box.exec();
    // With standard buttons, exec returns the StandardButton that closed the box, so the cast
    // gives that button.
    return static_cast<QMessageBox::StandardButton>(result);
}

MessageSink* SetMessageSink(MessageSink* sink) {
    // The old sink is returned so a test can put it back when it ends.
    MessageSink* previous = g_sink;
    g_sink = sink ? sink : &g_dialogs;
    return previous;
}

MessageSink& CurrentMessageSink() {
    return *g_sink;
}

void ShowInfo(const QString& text) {
    g_sink->show(activeParent(), MessageKind::Info, QStringLiteral("信息"), text, QMessageBox::Ok,
                 QMessageBox::Ok);
}

void ShowError(const QString& text) {
    g_sink->show(activeParent(), MessageKind::Error, QApplication::applicationDisplayName(), text,
                 QMessageBox::Ok, QMessageBox::Ok);
}

void ShowMessage(const QString& text) {
    g_sink->show(activeParent(), MessageKind::Info, QApplication::applicationDisplayName(), text,
                 QMessageBox::Ok, QMessageBox::Ok);
}

void ShowNotYetDone() {
    ShowInfo(QStringLiteral("该功能尚未完成"));
}

bool RunGuarded(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const shop::DbError& e) {
        // A rule saying no is shown as its kind; anything else is the general error box.
        if (e.error().refused == shop::Refusal::Info) {
            ShowInfo(QString::fromStdString(e.error().message));
        } else {
            ShowError(QString::fromStdString(e.error().display()));
        }
    } catch (const std::exception& e) {
        // The text of other exceptions is read as local 8-bit; exceptions not derived from
        // std::exception are not caught here and leave this function.
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    // Reached only after a caught exception, so false always means an error box was shown.
    return false;
}

bool ConfirmExit() {
    // Any answer other than Yes, including the preselected No, returns false.
    return g_sink->show(activeParent(), MessageKind::Question, QStringLiteral("提示！"),
                        QStringLiteral("数据未存盘，是否退出？"), QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No) == QMessageBox::Yes;
}

QMessageBox::StandardButton AskQuestion(const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) {
    return g_sink->show(activeParent(), MessageKind::Question, title, text, buttons, defaultButton);
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}

bool OpenUrl(const QUrl& url) {
    if (g_opener) {
        // An installed opener replaces the desktop completely, and its result is returned as it
        // is.
        return g_opener(url);
    }
    return QDesktopServices::openUrl(url);
}

QString HelpPagePath(const QString& topic) {
    // The help folder is looked up beside the executable, not in the working directory.
    const QDir help(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help")));
    if (!topic.isEmpty()) {
        // Topic "stock" gives help/stock.html when that file exists; an empty topic or a missing
        // page falls back to help/index.html.
        const QString page = help.filePath(topic + QStringLiteral(".html"));
        if (QFileInfo::exists(page)) {
            return page;
        }
    }
    return help.filePath(QStringLiteral("index.html"));
}

HelpOpener SetHelpOpener(HelpOpener opener) {
    HelpOpener previous = std::move(g_helpOpener);
    g_helpOpener = std::move(opener);
    return previous;
}

bool OpenHelp(const QString& topic) {
    if (g_helpOpener) {
        return g_helpOpener(topic);
    }
    const QString page = HelpPagePath(topic);
    // The fallback index page may be missing too; the operator is then told the full native path
    // instead of the desktop being asked to open nothing.
    if (!QFileInfo::exists(page)) {
        ShowInfo(QStringLiteral("找不到帮助文件：") + QDir::toNativeSeparators(page));
        return false;
    }
    // The page goes through OpenUrl, so a test's URL opener also sees help opened this way.
    return OpenUrl(QUrl::fromLocalFile(page));
}

} // namespace shop::ui
