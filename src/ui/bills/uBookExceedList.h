#pragma once

#include "framework/uBase.h"

class QLabel;

namespace shop::ui {

// The overdue list (a small fixed-size child window). Its list arrives with the rental bill.
class TFrmBookExceedList : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmBookExceedList(QWidget* parent = nullptr);
    QLabel* LbNotice;
};

} // namespace shop::ui
