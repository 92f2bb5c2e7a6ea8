/*
 * Records message boxes during tests instead of showing them. While a MessageRecorder lives it is
 * the installed MessageSink: each box is added to shown with its kind, title, text, buttons and
 * preselected button, and the answer comes from the front of answers or, when that queue is empty,
 * is the preselected button. The destructor reinstalls the sink that was active before, so
 * recorders can nest.
 */
#pragma once

#include "framework/uFunction.h"

#include <QList>
#include <QString>

namespace shop::ui::test {

// Records every box instead of showing it; questions get the box's preselected button unless an
// answer was queued.
class MessageRecorder : public MessageSink {
public:
    struct Shown {
        MessageKind kind;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };

    MessageRecorder() { m_previous = SetMessageSink(this); }
    ~MessageRecorder() override { SetMessageSink(m_previous); }

    QMessageBox::StandardButton show(QWidget*, MessageKind kind, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override {
        shown.append({kind, title, text, buttons, defaultButton});
        if (!answers.isEmpty()) {
            return answers.takeFirst();
        }
        return defaultButton;
    }

    QList<Shown> shown;
    QList<QMessageBox::StandardButton> answers;

private:
    MessageSink* m_previous = nullptr;
};

} // namespace shop::ui::test
