#pragma once

#include "framework/uBase.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace shop::ui {

// The operator login: pick a code, give the password.
class TFrmLogin : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* parent = nullptr);
    void InitForm() override;

    QComboBox* CmbId;
    QLineEdit* EditName;
    QLineEdit* EditPassword;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void CmbIdChange();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
};

// The code the last successful login produced; cleared by Cancel, kept by the close box.
QString LoginCode();
// Shows the login dialog and returns LoginCode afterwards (empty: nobody logged in).
QString ShowLogin(QWidget* parent = nullptr);
// The same with a dialog built beforehand (the first login's is built while the splash shows); it
// is freed afterwards.
QString ShowLogin(std::unique_ptr<TFrmLogin> dialog);

} // namespace shop::ui
