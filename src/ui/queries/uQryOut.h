#pragma once

#include "uQryBills.h"

namespace shop::ui {

// 销售查询: the sales bills of a period, one row each.
class TFrmQryOut : public TFrmQryBills {
    Q_OBJECT
public:
    explicit TFrmQryOut(QWidget* parent = nullptr);
    void InitForm() override;

protected:
    std::unique_ptr<TFrmInOutCond> MakeCondDialog() override;
    shop::QueryStatement BillsStatement(const shop::Condition& condition) override;
    void ShowLines(const QString& conditionLine, const QString& billNo) override;
};

// 销售明细: the lines of one sale.
class TFrmQryOutDlt : public TFrmQryBillLines {
    Q_OBJECT
public:
    explicit TFrmQryOutDlt(QWidget* parent = nullptr);
    void InitForm() override;
};

} // namespace shop::ui
