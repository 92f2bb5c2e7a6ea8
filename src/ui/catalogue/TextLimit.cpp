/*
 * Keeps what the operator types or pastes within a character width. CutText cuts on UTF-16 units
 * and steps back one unit when the cut would leave half of a surrogate pair, and each LimitText
 * overload hooks it to its box's edit signal and shows the shared too-long message.
 */
#include "TextLimit.h"

#include "catalogue/Books.h"
#include "framework/uFunction.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace shop::ui {

namespace {

QString tooLong(const QString& title, int width) {
    return QString::fromStdString(shop::TextTooLongMessage(title.toStdString(), width));
}

} // namespace

// With width 3 and "ab" followed by an emoji (two units, the high one at index 2), at drops from 3
// to 2 and "ab" comes back.
QString CutText(const QString& text, int width) {
    if (text.size() <= width) {
        return text;
    }
    int at = width;
    if (at > 0 && text.at(at - 1).isHighSurrogate()) {
        --at;
    }
    return text.left(at);
}

void LimitText(QLineEdit* box, int width, const QString& title) {
    // Only the operator's edits: texts put in by the program come from the table and fit.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, width, title](const QString& text) {
        if (text.size() <= width) {
            return;
        }
        box->setText(CutText(text, width));
        ShowInfo(tooLong(title, width));
    });
}

void LimitText(QPlainTextEdit* box, int width, const QString& title) {
    // textChanged also fires for text the program sets; the setPlainText below fires it once more,
    // and that text fits. The cursor is then put at the end, since the box was refilled.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, width, title] {
        const QString text = box->toPlainText();
        if (text.size() <= width) {
            return;
        }
        box->setPlainText(CutText(text, width));
        box->moveCursor(QTextCursor::End);
        ShowInfo(tooLong(title, width));
    });
}

} // namespace shop::ui
