#pragma once

#include "uInOutCond.h"

namespace shop::ui {

// 收支明细查询's dialog: the period and the member box with its picker (no bill number: most
// movements belong to no bill).
class TFrmStatDltCond : public TFrmInOutCond {
    Q_OBJECT
public:
    explicit TFrmStatDltCond(QWidget* parent = nullptr);

protected:
    // The member picker, opened on the box's text.
    QString PickParty() override;
    // The period; the member code contained in the box, searched as typed.
    shop::Result<shop::Condition> BuildCondition() override;
};

} // namespace shop::ui
