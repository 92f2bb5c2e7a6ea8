#pragma once

#include "uBase.h"

#include "data/Conditions.h"
#include "data/Error.h"

#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace shop::ui {

// Modal query-condition dialog. Descendants put their fields into Panel1 and turn what was
// typed into a typed condition (BuildCondition); the caller gets that condition back, never SQL
// text, and has core turn it into a statement with bound values.
//
// Keys: Enter moves the focus to the next control wherever the focus is, on a button too (a
// button is pressed with the mouse, Space or its Alt key); Esc closes the dialog with Cancel.
class TFrmBaseCond : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmBaseCond(QWidget* parent = nullptr);

    // The condition of the last 确定; empty (no restriction) before one.
    const shop::Condition& Condition() const { return m_condition; }
    // Shows the dialog modally: the condition after 确定, nothing after 取消 or Esc.
    std::optional<shop::Condition> Ask();

    QLabel* LbPrompt;
    QFrame* Panel1;
    QPushButton* BtConfirm;
    QPushButton* BtCancel;

    // 确定: builds the condition and closes with OK; when the fields do not make one, their
    // message is shown and the dialog stays as it is.
    virtual void BtConfirmClick();

protected:
    // What the descendant's fields ask for. The base asks for nothing (every row).
    virtual shop::Result<shop::Condition> BuildCondition() { return shop::Condition(); }

    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Sees Enter and Esc before the control that has the focus, so no control (a button
    // pressing itself on Enter, say) keeps them from the dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    shop::Condition m_condition;
};

} // namespace shop::ui
