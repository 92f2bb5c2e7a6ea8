/*
 * Builds a named, parented date box showing yyyy-MM-dd, with a drop-down calendar and at least 120
 * pixels wide.
 */
#include "uDateBox.h"

#include <QDateEdit>

namespace shop::ui {

QDateEdit* MakeDateBox(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumWidth(120);
    return d;
}

} // namespace shop::ui
