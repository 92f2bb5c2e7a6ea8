#pragma once

#include "bills/Return.h"
#include "uMDIBaseRent.h"

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace shop::ui {

// 归还光碟: the open rental bills are searched, the discs that came back ticked, and the return
// closed with the deposit paid back (F2) or with the rent taken from the member's deposit (F3).
class TFrmReturnBill : public TMDIBaseRent {
    Q_OBJECT
public:
    explicit TFrmReturnBill(QWidget* parent = nullptr);

    void InitForm() override;
    void SpeedButton2Click();
    void BtFindClick();
    void BtClearClick();
    void BtSaveClick();
    void BtResumeClick();

    QGroupBox* GroupBox1;
    QLineEdit* EditReader;
    QToolButton* SpeedButton2;
    QLineEdit* EditBillno;
    QLineEdit* EditDepo;
    QPushButton* BtFind;
    QPushButton* BtClear;

    QLineEdit* EditNo;
    QLineEdit* EditRName;
    QLineEdit* EditRentsum;
    QLineEdit* EditDeposum;
    QLineEdit* Editling;
    QPushButton* BtSave;
    QPushButton* BtResume;
    QPushButton* BtExit;

protected:
    void AdoqBillMastAfterScroll() override;
    void AdoqBillDltIsBackChange() override;
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts what the ticks propose into the rent, deposit and refund boxes.
    void showProposal();
    void clearBottom();
    // The box's text as an amount; otherwise the operator is told (naming the box) and the box
    // gets the focus.
    std::optional<shop::Money> amountOf(QLineEdit* box, const char* caption);
    // The boxes' amounts are read, the return is made and the list run again.
    void finishReturn(bool withRefund);

    shop::ReturnProposal m_proposal;
};

} // namespace shop::ui
