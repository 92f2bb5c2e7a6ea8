#pragma once

#include "data/Error.h"
#include "framework/uFunction.h"

#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QWidget;

namespace shop::ui {

// What the administration dialogs share.

struct DialogButton {
    QPushButton** button;
    const char* name;
    QString caption;
};
// A right-aligned row of named push buttons that Enter does not press on its own: the dialogs
// decide what Enter does.
QHBoxLayout* MakeButtonRow(QWidget* parent, std::initializer_list<DialogButton> buttons);

// Enter presses the button that has the focus and otherwise moves on as Tab does; false for any
// other key.
bool EnterPressesOrMovesOn(QWidget* window, const QKeyEvent* event);

// Shows a refusal or a failure as every window does; true when the action went through.
template <class T> bool Done(const shop::Result<T>& result) {
    return RunGuarded([&] {
        if (!result) {
            throw shop::DbError(result.error());
        }
    });
}

} // namespace shop::ui
