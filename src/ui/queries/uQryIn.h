#pragma once

#include "uQryBills.h"

namespace shop::ui {

// 进货查询: the stock-in bills of a period, one row each.
class TFrmQryIn : public TFrmQryBills {
    Q_OBJECT
public:
    explicit TFrmQryIn(QWidget* parent = nullptr);
    void InitForm() override;

protected:
    std::unique_ptr<TFrmInOutCond> MakeCondDialog() override;
    shop::QueryStatement BillsStatement(const shop::Condition& condition) override;
    void ShowLines(const QString& conditionLine, const QString& billNo) override;
};

// 进货明细: the lines of one stock-in bill.
class TFrmQryInDlt : public TFrmQryBillLines {
    Q_OBJECT
public:
    explicit TFrmQryInDlt(QWidget* parent = nullptr);
    void InitForm() override;
};

} // namespace shop::ui
