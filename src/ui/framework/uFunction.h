#pragma once

// Program-wide message helpers. Every box the program shows goes through one replaceable sink,
// so tests read what was shown and answer questions without real dialogs.

#include "data/Text.h"

#include <QMessageBox>
#include <QString>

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
    QMessageBox::StandardButton show(QWidget* parent, MessageKind kind, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override;
};

// Installs a sink (nullptr brings the real dialogs back); returns the one it replaces.
MessageSink* SetMessageSink(MessageSink* sink);
MessageSink& CurrentMessageSink();

// Information box titled "信息" with one OK button.
void ShowInfo(const QString& text);
// Error box with one OK button, titled with the application's title.
void ShowError(const QString& text);
// "数据未存盘，是否退出？" with Yes and No, No preselected; true for Yes.
bool ConfirmExit();
// A question box; returns the button chosen.
QMessageBox::StandardButton AskQuestion(const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton);

inline QString WeekdayName(int weekday) {
    return QString::fromStdString(shop::WeekdayName(weekday));
}
inline QString Spaces(int n) {
    return QString::fromStdString(shop::Spaces(n));
}

} // namespace shop::ui
