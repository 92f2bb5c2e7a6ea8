#pragma once

#include "data/Dataset.h"
#include "framework/uBase.h"
#include "framework/uDatasetModel.h"

class QLabel;
class QPushButton;
class QTableView;

namespace shop::ui {

// 逾期未还: the rented copies still out past their due date, so the operator can call the members.
// A small fixed-size child window, opened at start when the shop wants the warning; it lists what
// is overdue when it opens and is not refreshed afterwards.
class TFrmBookExceedList : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmBookExceedList(QWidget* parent = nullptr);

    shop::Dataset AdoqDest;
    QLabel* LbNotice;
    QTableView* DBGrid1;
    TDatasetModel* DataModel;
    QPushButton* BtLook;  // 联系
    QPushButton* BtClose; // 关闭

    void InitForm() override;
    // The contact dialog of the current row's member.
    void BtLookClick();

private:
    bool m_loaded = false;
};

} // namespace shop::ui
