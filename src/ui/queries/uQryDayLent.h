#pragma once

#include "uQryDayBorrow.h"

namespace shop::ui {

// 每日归还: the rental lines of the bills whose last disc came back on one day.
class TFrmQryDayLent : public TQryRentalDay {
    Q_OBJECT
public:
    explicit TFrmQryDayLent(QWidget* parent = nullptr);
    static void Execute(QWidget* parent);
    void InitForm() override;

protected:
    shop::QueryStatement DayQuery(const shop::Date& day) const override;
};

} // namespace shop::ui
