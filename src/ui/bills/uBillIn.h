/*
 * Declares the stock-in bill window: overrides of the base form's bill steps and buttons, the
 * supplier, date and operator widgets, and a StockInRules that Rules() hands to the base.
 */
#pragma once

#include "MyEdit.h"
#include "bills/StockIn.h"
#include "uMDIBaseBill.h"

class QDateEdit;
class QToolButton;

namespace shop::ui {

// The stock-in bill: deliveries from a supplier into stock.
class TFrmBillIn : public TMDIBaseBill {
    Q_OBJECT
public:
    explicit TFrmBillIn(QWidget* parent = nullptr);

    void InitForm() override;
    void SetBrowseButtons() override;
    void FillMaster() override;
    void PreparePrint() override;
    void ShowBill(shop::Dataset& header) override;
    bool CheckBill() override;
    void FillLine(const shop::BookInfo& book) override;
    shop::BillRules& Rules() override { return m_rules; }

    void BtAddClick() override;
    void BtEditClick() override;
    void BtFindClick() override;
    void BtSaveClick() override;
    void SpeedButton2Click();

    TMyEdit* EditSupplier;
    QToolButton* SpeedButton2;
    QDateEdit* DateTime;
    QLineEdit* EditOpr;

protected:
    void GridEnter() override;
    void LineValueChanged(const QString& field) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Holds the supplier, date and operator that FillMaster writes.
    shop::StockInRules m_rules;
};

} // namespace shop::ui
