/*
 * Converts between the shop's date and money values and Qt's: dates go field by field, and money
 * goes through its own text form.
 */
#include "uAdapters.h"

#include <QLineEdit>

namespace shop::ui {

QDate ToQDate(const shop::Date& d) {
    return QDate(d.year(), int(d.month()), int(d.day()));
}

shop::Date FromQDate(const QDate& d) {
    return shop::Date(d.year(), unsigned(d.month()), unsigned(d.day()));
}

QString MoneyText(shop::Money m) {
    return QString::fromStdString(m.toString());
}

void ShowMoney(QLineEdit* box, shop::Money value) {
    box->setText(MoneyText(value));
}

} // namespace shop::ui
