#pragma once

#include "framework/uMDIBaseQuery.h"

#include "data/Date.h"

class QDateEdit;

namespace shop::ui {

// A daily check list over the rentals: the lines of one day, the business date
// when it opens, the picker's date after 查询.
class TQryRentalDay : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TQryRentalDay(QWidget* parent = nullptr);

    // Sets the picker to the business date, its condition line, and lists that
    // day.
    void InitForm() override;
    // Lists the picker's day; when the statement fails, nothing changes.
    void BtFindClick() override;
    bool ShowDay(const shop::Date& day);

    QDateEdit* DTPDate;

protected:
    virtual shop::QueryStatement DayQuery(const shop::Date& day) const = 0;
};

// 每日借阅: the rental lines of the bills of one day that are still out.
class TFrmQryDayBorrow : public TQryRentalDay {
    Q_OBJECT
public:
    explicit TFrmQryDayBorrow(QWidget* parent = nullptr);
    static void Execute(QWidget* parent);
    void InitForm() override;

protected:
    shop::QueryStatement DayQuery(const shop::Date& day) const override;
};

} // namespace shop::ui
