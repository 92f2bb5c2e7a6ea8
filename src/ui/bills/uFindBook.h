#pragma once

#include "framework/uFindCode.h"

class QPushButton;

namespace shop::ui {

class TBillLineSink;

// The disc picker of the bill lines. Besides picking one disc it can put several discs on the
// bill behind it one after the other ("加入单据", F5) while it stays open.
class TFrmFindBook : public TFrmFindCode {
    Q_OBJECT
public:
    explicit TFrmFindBook(QWidget* parent = nullptr);
    // The grid's columns.
    static std::vector<GridColumn> Columns();

    // The form name of the bill window that opened the picker ("" for other openers).
    QString CallerName;
    // That bill window; "加入单据" does nothing without it. It must outlive the picker.
    TBillLineSink* Caller = nullptr;

    QPushButton* BtAddBill; // 加入单据(F5)

    void InitForm() override;
    void BtAddClick() override;
    // Puts the current disc on the caller's bill; the picker stays open.
    void BtAddBillClick();

protected:
    shop::Dataset OpenList() override;
    bool FormKeyDown(QKeyEvent* event) override;
};

} // namespace shop::ui
