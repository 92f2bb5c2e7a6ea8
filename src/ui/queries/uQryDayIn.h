#pragma once

#include "uQryBills.h"

namespace shop::ui {

// 每日进碟: the stock-in lines of one day.
class TFrmQryDayIn : public TFrmQryDayLines {
    Q_OBJECT
public:
    explicit TFrmQryDayIn(QWidget* parent = nullptr);
    void InitForm() override;

protected:
    shop::QueryStatement DayStatement(const shop::Date& day) override;
};

} // namespace shop::ui
