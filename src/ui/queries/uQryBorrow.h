#pragma once

#include "framework/uMDIBaseQuery.h"

#include "data/Date.h"

namespace shop::ui {

// 借还查询: the rental bills of a condition, one row a bill, with the
// drill-down into its lines.
class TFrmQryBorrow : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmQryBorrow(QWidget* parent = nullptr);

    // From the menu: the condition dialog, then the window with its bills
    // (nothing opens after 取消, or when the statement fails).
    static void Execute(QWidget* parent);
    // From the rental window: one member's bills rented from `from` to `to`.
    static void ExecuteForMember(QWidget* parent, const QString& memberCode, const shop::Date& from,
                                 const shop::Date& to);

    void InitForm() override;
    // The condition dialog again; after 取消, or when the statement fails,
    // nothing changes.
    void BtFindClick() override;
    // The lines of the current row's bill in 借还明细.
    void BtLookClick();

    // Lists the bills of a condition under its condition line; false (nothing
    // changed) when the statement failed.
    bool ApplyCondition(const shop::Condition& condition, const QString& conditionLine);
    // The bill number of the current row ("" without one).
    QString CurrentBillNo() const;

    QToolButton* BtLook;
};

} // namespace shop::ui
