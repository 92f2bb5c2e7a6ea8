#pragma once

#include "data/Session.h"
#include "framework/uBase.h"

class QDateEdit;
class QPushButton;

namespace shop::ui {

// The business date, confirmed once after the login.
class TFrmSysDate : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmSysDate(shop::Session& session, QWidget* parent = nullptr);
    void InitForm() override;
    void done(int result) override; // every way of closing keeps the picker's date

    QDateEdit* DTPDate;
    QPushButton* BitBtn1;

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    shop::Session& m_session;
};

void ShowSysDate(shop::Session& session, QWidget* parent = nullptr);

} // namespace shop::ui
