#pragma once

class QDateEdit;
class QWidget;

namespace shop::ui {

// A date box of the query windows and their dialogs: yyyy-MM-dd, a calendar to drop down, wide
// enough for the date.
QDateEdit* MakeDateBox(QWidget* parent, const char* name);

} // namespace shop::ui
