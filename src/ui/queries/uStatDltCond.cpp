/*
 * The income-detail condition dialog on the shared in/out dialog: relabelled buttons, the
 * bill-number row hidden, the member picker behind the party box, and a condition built from the
 * two dates and the member box's text.
 */
#include "uStatDltCond.h"

#include "bills/uFindReader.h"
#include "framework/uAdapters.h"
#include "queries/IncomeQueries.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace shop::ui {

TFrmStatDltCond::TFrmStatDltCond(QWidget* parent)
    : TFrmInOutCond("FrmStatDltCond", QStringLiteral("会员编号："), parent) {
    BtConfirm->setText(QStringLiteral("确定(&C)"));
    BtConfirm->setDefault(true);
    BtCancel->setText(QStringLiteral("取消(&E)"));
    // The shared dialog's bill-number row is not asked here.
    if (auto* grid = qobject_cast<QGridLayout*>(Panel1->layout())) {
        // Row 2, column 0 of the grid is taken to hold the bill-number label, and it is hidden
        // only if a widget is there.
        if (QLayoutItem* label = grid->itemAtPosition(2, 0); label && label->widget()) {
            label->widget()->hide();
        }
    }
    EditBill->hide();
}

QString TFrmStatDltCond::PickParty() {
    TFrmFindReader picker(this);
    // The picker starts from the box's text, and whatever SelCode holds after the dialog closes is
    // returned, whether or not a member was picked.
    picker.SelCode = EditRcode->text();
    picker.exec();
    return picker.SelCode;
}

shop::Result<shop::Condition> TFrmStatDltCond::BuildCondition() {
    return shop::IncomeCondition(FromQDate(DateFrom->date()), FromQDate(DateTo->date()),
                                 EditRcode->text().toStdString());
}

} // namespace shop::ui
