#pragma once

#include "MyEdit.h"
#include "bills/Sales.h"
#include "uMDIBaseBill.h"

class QCheckBox;
class QDateEdit;
class QToolButton;

namespace shop::ui {

// The sales bill: discs sold to a member or a walk-in customer, at the price he paid last.
class TFrmBillOut : public TMDIBaseBill {
    Q_OBJECT
public:
    explicit TFrmBillOut(QWidget* parent = nullptr);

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
    // Leaving the member box: the member's name, or an empty name for a code of no member.
    void EditReaderExit();

    // The save of the base, then what follows a committed sale: report data, receipt.
    bool SaveSale();

    TMyEdit* EditReader;
    QToolButton* SpeedButton2;
    TMyEdit* EditName;
    QDateEdit* DateTime;
    QLineEdit* EditOpr;
    QCheckBox* ChkPrint;
    QLabel* LblStock;

protected:
    void LineValueChanged(const QString& field) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMemberPanel();
    void showMemberName();
    void printReceipt(const QString& billNo);

    shop::SalesRules m_rules;
};

} // namespace shop::ui
