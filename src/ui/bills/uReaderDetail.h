#pragma once

#include "data/Dataset.h"
#include "framework/uBase.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shop::ui {

// A member's contact details, so the operator can call or mail him. The opener sets the member
// row and fills the telephone box; everything here is read-only.
class TFrmReaderDetail : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmReaderDetail(QWidget* parent = nullptr);

    shop::Dataset ADOQuery1; // the member, set by the opener

    QLineEdit* EditCode;
    QLineEdit* EditName;
    QPlainTextEdit* MemoAddr;
    QLineEdit* EditEmail;
    QPlainTextEdit* MemoTel;
    QPushButton* BtMail;  // 发信
    QPushButton* BtClose; // 关闭

    // Shows the member row's fields (empty boxes when there is no row).
    void InitForm() override;
    // Opens a new mail to the member in the desktop's mail program.
    void BtMailClick();
};

// Opens the contact dialog of one member: the three telephone lines are filled from his row.
void ShowReaderDetail(QWidget* parent, const QString& code);

} // namespace shop::ui
