#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace shop::ui {

// Keeps what the operator types or pastes into a box within its column's width: the text is cut
// at `width` characters and the box says so ("{title}最多只能输入{width}个字符!"), so a long paste
// never reaches the save as a silent surprise.
void LimitText(QLineEdit* box, int width, const QString& title);
void LimitText(QPlainTextEdit* box, int width, const QString& title);

// The first `width` characters of `text`, never splitting a character in two.
QString CutText(const QString& text, int width);

} // namespace shop::ui
