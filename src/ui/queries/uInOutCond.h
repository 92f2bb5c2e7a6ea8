#pragma once

#include "framework/uBaseCond.h"

class QDateEdit;
class QLineEdit;
class QToolButton;

namespace shop::ui {

// The condition dialog of the stock-in and sales queries: a period (the business date's month up
// to the business date at first), a supplier or member box with its picker, a bill-number box.
class TFrmInOutCond : public TFrmBaseCond {
    Q_OBJECT
public:
    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditRcode;
    QToolButton* SpeedButton1;
    QLineEdit* EditBill;

    // On show: the business date's month up to the business date.
    void InitForm() override;

    // Opens the picker; a pick replaces the box's text, and the focus goes back to the box.
    void SpeedButton1Click();
    // The line that describes the period: "日期: 从{from} 到 {to}".
    QString ConditionLine() const;

protected:
    TFrmInOutCond(const char* name, const QString& partyLabel, QWidget* parent);
    // The picker of the box: the picked code, or "" when none was picked.
    virtual QString PickParty() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

// 进货查询's dialog: the supplier's name contained in the box.
class TFrmInCond : public TFrmInOutCond {
    Q_OBJECT
public:
    explicit TFrmInCond(QWidget* parent = nullptr);

protected:
    QString PickParty() override;
    shop::Result<shop::Condition> BuildCondition() override;
};

// 销售查询's dialog: the member code contained in the box.
class TFrmOutCond : public TFrmInOutCond {
    Q_OBJECT
public:
    explicit TFrmOutCond(QWidget* parent = nullptr);

protected:
    QString PickParty() override;
    shop::Result<shop::Condition> BuildCondition() override;
};

} // namespace shop::ui
