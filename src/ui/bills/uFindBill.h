#pragma once

#include "data/Dataset.h"
#include "framework/uBase.h"
#include "framework/uDatasetModel.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace shop::ui {

// Finds a stored bill of one kind by period and number.
class TFrmFindBill : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmFindBill(const QString& billTable, QWidget* parent = nullptr);
    void InitForm() override;

    QString BillTable;
    QString SelBillNo;

    QLineEdit* ed_billno;
    QDateEdit* Date1;
    QDateEdit* Date2;
    QTableView* DBGrid1;
    QPushButton* bt_find;
    QPushButton* bt_ok;
    QPushButton* bt_cancel;

    void bt_findClick();
    void bt_okClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void setDefaultDates();
    shop::Dataset m_bills;
    TDatasetModel* m_model;
};

// Shows the finder; the chosen bill number, or "" when none.
QString FindBill(const QString& billTable, QWidget* parent = nullptr);

} // namespace shop::ui
