#pragma once

#include "framework/uBase.h"

class QDateEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace shop::ui {

// Empties tables, wholly or up to a date, in one core call.
class TFrmClearData : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmClearData(QWidget* parent = nullptr);
    void InitForm() override;
    void BitBtn1Click();

    QRadioButton* Radio1;
    QRadioButton* Radio2;
    QRadioButton* Radio3;
    QDateEdit* DateTo;
    QProgressBar* ProgressBar1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

// Shows the dialog modally (the main window's 数据清理).
void ShowClearData(QWidget* parent);

} // namespace shop::ui
