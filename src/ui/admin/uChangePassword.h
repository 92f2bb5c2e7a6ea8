#pragma once

#include "framework/uBase.h"

class QLineEdit;
class QPushButton;

namespace shop::ui {

// The logged-in operator changes his own password.
class TFrmChangePassword : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmChangePassword(QWidget* parent = nullptr);
    void InitForm() override;

    void BtSaveClick();

    QLineEdit* EditOld;
    QLineEdit* EditNew;
    QLineEdit* EditNew1;
    QPushButton* BtSave;
    QPushButton* BtClose;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
};

// Shows the dialog modally (the main window's 更换口令).
void ShowChangePassword(QWidget* parent);

} // namespace shop::ui
