#pragma once

#include "framework/uMDIBaseQuery.h"

class QDateEdit;

namespace shop::ui {

// 收支汇总查询: the totals of a period by kind of money movement, one row a kind, no totals row
// (the kinds go both ways). Empty until the first 统计.
class TFrmQryStatTotal : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmQryStatTotal(QWidget* parent = nullptr);
    // From the menu: the window, nothing listed yet.
    static void Execute(QWidget* parent);

    // The layout without any footer; the period from the first day of the business date's month
    // to the business date.
    void InitForm() override;
    // 统计: the totals of the picked period, under the busy notice.
    void BtFindClick() override;
    // The totals of a period; false (nothing changed) when the statement failed.
    bool ShowPeriod(const QDate& from, const QDate& to);

    QDateEdit* DateFrom;
    QLabel* Label1;
    QDateEdit* DateTo;

private:
    void HideFooter();
};

} // namespace shop::ui
