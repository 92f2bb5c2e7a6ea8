#pragma once

#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Money.h"
#include "framework/uBase.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shop::ui {

// What the top-up and the settlement share: the member shown read-only, the amount box, 保存 and
// 退出. Core writes the balance and its posting; the dialog only gathers the amount.
class TFrmReaderDeposit : public TFrmBase {
    Q_OBJECT
public:
    // `caption` is the dialog's caption and heading, `amountLabel` the amount box's label.
    TFrmReaderDeposit(QWidget* parent, const QString& caption, const QString& amountLabel);

    // The member, set by the caller before showing.
    QString MemberCode;
    shop::Dataset AdoqTemp;

    void InitForm() override;
    void BtSaveClick();
    void BitBtn2Click();

    QLabel* LbCaption;
    QLineEdit* EditCode;
    QLineEdit* EditName;
    QLineEdit* EditTelday;
    QLineEdit* DBEdit2; // night telephone
    QLineEdit* DBEdit4; // mobile
    QLineEdit* EditSax;
    QLineEdit* EditSort;
    QLineEdit* DBEdit6; // e-mail
    QLineEdit* DBEdit7; // address
    QLineEdit* EditDepo;
    QLineEdit* EditNew;
    QPushButton* BtSave;
    QPushButton* BitBtn2;

protected:
    // The amount box's first value, once the member is shown.
    virtual void ProposeAmount() = 0;
    // Writes the amount as typed; the member's new balance, or why nothing was written.
    virtual shop::Result<shop::Money> Save(const QString& amount) = 0;
    bool FormKeyDown(QKeyEvent* event) override;

    // The grid the descendants add their own rows to, and its next free row.
    QGridLayout* m_grid;
    int m_nextRow = 0;
};

// 续费: the member pays in more deposit.
class TFrmReaderAdd : public TFrmReaderDeposit {
    Q_OBJECT
public:
    explicit TFrmReaderAdd(QWidget* parent = nullptr);

protected:
    void ProposeAmount() override;
    shop::Result<shop::Money> Save(const QString& amount) override;
};

// 结算: deposit paid back, at most what no disc still out ties up.
class TFrmReaderSettle : public TFrmReaderDeposit {
    Q_OBJECT
public:
    explicit TFrmReaderSettle(QWidget* parent = nullptr);

    QLineEdit* EditUseDepo; // the available deposit

protected:
    void ProposeAmount() override;
    shop::Result<shop::Money> Save(const QString& amount) override;
};

// Run the dialogs for a member; true when the deposit was moved.
bool RunReaderAdd(QWidget* parent, const QString& code);
bool RunReaderSettle(QWidget* parent, const QString& code);

} // namespace shop::ui
