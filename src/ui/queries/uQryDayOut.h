#pragma once

#include "uQryBills.h"

namespace shop::ui {

// 每日销售: the sales lines of one day.
class TFrmQryDayOut : public TFrmQryDayLines {
    Q_OBJECT
public:
    explicit TFrmQryDayOut(QWidget* parent = nullptr);
    void InitForm() override;

protected:
    shop::QueryStatement DayStatement(const shop::Date& day) override;
};

} // namespace shop::ui
