#pragma once

// The small conversions every window uses between the shop's values and Qt's.

#include "data/Date.h"
#include "data/Money.h"

#include <QDate>
#include <QString>

class QLineEdit;

namespace shop::ui {

// Qt date <-> shop date.
QDate ToQDate(const shop::Date& d);
shop::Date FromQDate(const QDate& d);

// An amount as the windows show money: two decimals.
QString MoneyText(shop::Money m);
// Writes an amount into a box.
void ShowMoney(QLineEdit* box, shop::Money value);

} // namespace shop::ui
