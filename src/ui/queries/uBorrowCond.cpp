/*
 * Builds the condition dialog of the rental query: a period, a member box with a picker, a
 * bill-number box and a state choice. InitForm sets the period to the business date's month up to
 * the business date. Filter reads the widgets as they stand, and BuildCondition turns that filter
 * into a condition through BorrowCondition. The picker button opens the member finder and writes a
 * pick back into the member box.
 */
#include "uBorrowCond.h"

#include "bills/uFindReader.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace shop::ui {

TFrmBorrowCond::TFrmBorrowCond(QWidget* parent) : TFrmBaseCond(parent) {
    setObjectName(QStringLiteral("FrmBorrowCond"));

    auto* grid = new QGridLayout(Panel1);
    // Each date box shows yyyy-MM-dd, drops down a calendar and is at least 120 pixels wide.
    auto dateBox = [this](const char* name) {
        auto* d = new QDateEdit(Panel1);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(120);
        return d;
    };
    DateFrom = dateBox("DateFrom");
    DateTo = dateBox("DateTo");
    grid->addWidget(new QLabel(QStringLiteral("借出日期：从"), Panel1), 0, 0);
    grid->addWidget(DateFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("到"), Panel1), 0, 2);
    grid->addWidget(DateTo, 0, 3);

    EditRcode = new QLineEdit(Panel1);
    EditRcode->setObjectName(QStringLiteral("EditRcode"));
    SpeedButton1 = MakePickButton(Panel1, "SpeedButton1");
    auto* member = new QHBoxLayout();
    member->setSpacing(0);
    member->addWidget(EditRcode);
    member->addWidget(SpeedButton1);
    grid->addWidget(new QLabel(QStringLiteral("会员编号："), Panel1), 1, 0);
    grid->addLayout(member, 1, 1);

    EditBill = new QLineEdit(Panel1);
    EditBill->setObjectName(QStringLiteral("EditBill"));
    grid->addWidget(new QLabel(QStringLiteral("单据编号："), Panel1), 2, 0);
    grid->addWidget(EditBill, 2, 1);

    auto* states = new QHBoxLayout();
    Rbt1 = new QRadioButton(QStringLiteral("全部"), Panel1);
    Rbt2 = new QRadioButton(QStringLiteral("未还"), Panel1);
    Rbt3 = new QRadioButton(QStringLiteral("已还"), Panel1);
    Rbt1->setObjectName(QStringLiteral("Rbt1"));
    Rbt2->setObjectName(QStringLiteral("Rbt2"));
    Rbt3->setObjectName(QStringLiteral("Rbt3"));
    // 全部 starts checked, and Filter also falls back to All when neither of the other two is
    // checked.
    Rbt1->setChecked(true);
    for (QRadioButton* r : {Rbt1, Rbt2, Rbt3}) {
        states->addWidget(r);
    }
    states->addStretch();
    // The state row spans all four grid columns under the dates.
    grid->addLayout(states, 3, 0, 1, 4);

    // The picker runs through RunGuarded, like the other guarded handlers.
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { SpeedButton1Click(); }); });
}

void TFrmBorrowCond::InitForm() {
    TFrmBaseCond::InitForm();
    const shop::Date today = DMData->session().SysDate;
    // On day 17, addDays(1 - 17) moves back 16 days to day 1 of the same month.
    DateFrom->setDate(ToQDate(today.addDays(1 - int(today.day()))));
    DateTo->setDate(ToQDate(today));
    DateFrom->setFocus();
}

shop::BorrowFilter TFrmBorrowCond::Filter() const {
    shop::BorrowFilter f;
    f.from = FromQDate(DateFrom->date());
    f.to = FromQDate(DateTo->date());
    // Both texts are passed untrimmed.
    f.memberCode = EditRcode->text().toStdString();
    f.billNo = EditBill->text().toStdString();
    // Rbt2 gives Out and Rbt3 gives Returned; anything else, Rbt1 included, gives All.
    f.state = Rbt2->isChecked()   ? shop::BorrowState::Out
              : Rbt3->isChecked() ? shop::BorrowState::Returned
                                  : shop::BorrowState::All;
    return f;
}

shop::Result<shop::Condition> TFrmBorrowCond::BuildCondition() {
    // An error from BorrowCondition comes back unchanged as this dialog's result.
    return shop::BorrowCondition(Filter());
}

void TFrmBorrowCond::SpeedButton1Click() {
    TFrmFindReader picker(this);
    // The finder starts from the box's current code; an empty SelCode after it closes leaves the
    // box's text as it was.
    picker.SelCode = EditRcode->text();
    picker.exec();
    if (!picker.SelCode.isEmpty()) {
        EditRcode->setText(picker.SelCode);
    }
    EditRcode->setFocus();
}

} // namespace shop::ui
