#pragma once

#include "MyEdit.h"
#include "bills/Receipt.h"
#include "bills/Rental.h"
#include "uMDIBaseBill.h"

class QCheckBox;
class QDateEdit;
class QToolButton;

namespace shop::ui {

// The rental bill: discs out to a member (or a walk-in customer) against a deposit.
class TFrmBillBorrow : public TMDIBaseBill {
    Q_OBJECT
public:
    explicit TFrmBillBorrow(QWidget* parent = nullptr);

    void InitForm() override;
    void SetBrowseButtons() override;
    void FillMaster() override;
    void PreparePrint() override;
    bool CheckBill() override;
    void FillLine(const shop::BookInfo& book) override;
    void RefreshTotals() override;
    shop::BillRules& Rules() override { return m_rules; }

    void BtAddClick() override;
    void BtSaveClick() override;
    void SpeedButton2Click();
    // Leaving the member box: the member's name, available deposit and level, or "无此会员!".
    void EditReaderExit();
    void EditBepayDblClick();
    void SbtReaderClick();
    void BtRentFindClick();

    // The rental's save (checks, bill and level upgrade, all in core), then what follows a
    // committed rental: the window shows it, report data, receipt.
    bool SaveRental();

    // The member on the bill as last looked up (empty code: a walk-in customer).
    const shop::RentalMember& Member() const { return m_member; }

    TMyEdit* EditReader;
    QToolButton* SpeedButton2;
    TMyEdit* EditName;
    QLineEdit* EditDepo;    // available deposit
    QLineEdit* EditDepoPay; // deposit the rental requires
    QLineEdit* EditBepay;   // deposit paid now
    QDateEdit* DateTime;
    QCheckBox* ChkPrint;
    QLineEdit* EditOpr;
    QLabel* LblStock;
    QToolButton* SbtReader;
    QToolButton* BtRentFind;

protected:
    void LineValueChanged(const QString& field) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMemberPanel();
    void buildTotalsPanel();
    void buildToolBar();
    // The boxes' leave and key handling, the buttons, and the stock hint that follows the current line.
    void connectEvents();
    // Looks the member up when the box no longer holds the code last looked up; false when the
    // code matches no member (the member's values are cleared and the operator told).
    bool syncMember();
    void setMember(const shop::RentalMember& member);
    void clearMember();
    void printReceipt(const QString& billNo);

    shop::RentalMember m_member;
    QString m_lookedUp;           // the member code m_member was looked up for
    bool m_unknownMember = false; // m_lookedUp matched no member
    shop::Money m_paid;           // the paid box as the check read it
    shop::RentalEntry m_entry;    // what the save gets besides the lines
    bool m_saving = false;
    shop::RentalRules m_rules; // the base's bill steps; a rental itself is saved by SaveRental
};

} // namespace shop::ui
