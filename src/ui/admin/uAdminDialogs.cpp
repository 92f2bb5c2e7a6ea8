/*
 * Admin dialog helpers: one builds a right-aligned row of named buttons, the other handles the
 * Enter key.
 */
#include "uAdminDialogs.h"

#include "framework/uBase.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace shop::ui {

QHBoxLayout* MakeButtonRow(QWidget* parent, std::initializer_list<DialogButton> buttons) {
    auto* row = new QHBoxLayout();
    // The stretch goes first, pushing the buttons to the right; auto-default is off on each
    // button.
    row->addStretch();
    for (const DialogButton& b : buttons) {
        auto* button = new QPushButton(b.caption, parent);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        row->addWidget(button);
        *b.button = button;
    }
    return row;
}

bool EnterPressesOrMovesOn(QWidget* window, const QKeyEvent* event) {
    if (!IsEnterKey(event)) {
        return false;
    }
    // A focused button is clicked; anywhere else, Enter moves focus on like Tab.
    if (auto* b = qobject_cast<QPushButton*>(window->focusWidget())) {
        b->click();
    } else {
        EnterAsTab(window);
    }
    return true;
}

} // namespace shop::ui
