#pragma once

#include "framework/uMDIBaseQuery.h"

namespace shop::ui {

// 借还明细: the lines of one rental bill, opened from 借还查询.
class TFrmQryBorrowDlt : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmQryBorrowDlt(QWidget* parent = nullptr);

    void InitForm() override;
    // Lists the bill's lines under the opener's condition line.
    bool ShowBill(const QString& billNo, const QString& conditionLine);
};

} // namespace shop::ui
