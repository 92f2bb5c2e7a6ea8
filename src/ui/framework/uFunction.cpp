#include "uFunction.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace shop::ui {

namespace {

DialogMessageSink g_dialogs;
MessageSink* g_sink = &g_dialogs;

QWidget* activeParent() {
    return QApplication::activeWindow();
}

} // namespace

QMessageBox::StandardButton DialogMessageSink::show(QWidget* parent, MessageKind kind, const QString& title,
                                                    const QString& text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton) {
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
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
    }
    const int result = box.exec();
    return static_cast<QMessageBox::StandardButton>(result);
}

MessageSink* SetMessageSink(MessageSink* sink) {
    MessageSink* previous = g_sink;
    g_sink = sink ? sink : &g_dialogs;
    return previous;
}

MessageSink& CurrentMessageSink() {
    return *g_sink;
}

void ShowInfo(const QString& text) {
    g_sink->show(activeParent(), MessageKind::Info, QStringLiteral("信息"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowError(const QString& text) {
    g_sink->show(activeParent(), MessageKind::Error, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                 QMessageBox::Ok);
}

bool ConfirmExit() {
    return g_sink->show(activeParent(), MessageKind::Question, QStringLiteral("提示！"),
                        QStringLiteral("数据未存盘，是否退出？"), QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No) == QMessageBox::Yes;
}

QMessageBox::StandardButton AskQuestion(const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) {
    return g_sink->show(activeParent(), MessageKind::Question, title, text, buttons, defaultButton);
}

} // namespace shop::ui
