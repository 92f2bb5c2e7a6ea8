#pragma once

#include "framework/uBaseCond.h"
#include "queries/RentalQueries.h"

class QDateEdit;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace shop::ui {

// The condition dialog of 借还查询: the rental dates, member code, bill number
// and state.
class TFrmBorrowCond : public TFrmBaseCond {
    Q_OBJECT
public:
    explicit TFrmBorrowCond(QWidget* parent = nullptr);

    // From the first day of the business date's month to the business date.
    void InitForm() override;
    // What the fields ask for now.
    shop::BorrowFilter Filter() const;
    void SpeedButton1Click();

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditRcode;
    QToolButton* SpeedButton1;
    QLineEdit* EditBill;
    QRadioButton* Rbt1;
    QRadioButton* Rbt2;
    QRadioButton* Rbt3;

protected:
    shop::Result<shop::Condition> BuildCondition() override;
};

} // namespace shop::ui
