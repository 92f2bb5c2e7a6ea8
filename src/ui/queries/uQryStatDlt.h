#pragma once

#include "framework/uMDIBaseQuery.h"

#include "queries/IncomeQueries.h"

class QRadioButton;

namespace shop::ui {

// 收支明细查询: the money movements of a period (and member), income and expense side by side
// with their totals, narrowed to one kind by the radio buttons.
class TFrmQryStatDlt : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmQryStatDlt(QWidget* parent = nullptr);
    // From the menu: the dialog, then the movements in the order the saved query gives them.
    static void Execute(QWidget* parent);

    // The base's layout and totals, plus the income and expense totals.
    void InitForm() override;
    // The dialog again; on 确定 every kind of the new condition, by date, whichever button is
    // selected. 取消, or a failed statement, changes nothing.
    void BtFindClick() override;
    // A radio button became selected: the stored condition again, the selected kind by date.
    void Rbt1Click();

    // Lists a condition under its line: in the saved query's order, or by date (all kinds).
    bool ApplyCondition(const shop::Condition& condition, const QString& conditionLine, bool byDate);
    // The kind the selected radio button stands for.
    shop::MoneyKind SelectedKind() const;

    QRadioButton* Rbt1;         // 租金
    QRadioButton* Rbt2;         // 押金
    QRadioButton* Rbt3;         // 进货
    QRadioButton* Rbt4;         // 销售
    QRadioButton* RadioButton1; // 全部

private:
    bool Run(const shop::QueryStatement& statement);
    void ShowMoneyTotals();
};

} // namespace shop::ui
