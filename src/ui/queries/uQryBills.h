#pragma once

#include "framework/uMDIBaseQuery.h"

#include <memory>

class QDateEdit;

namespace shop {
struct QueryStatement;
}

namespace shop::ui {

class TFrmInOutCond;

// A list of the bills of a period, one row each, with the condition dialog that chose them and
// a drill-down into the current bill's lines (进货查询, 销售查询).
class TFrmQryBills : public TMDIBaseQuery {
    Q_OBJECT
public:
    QToolButton* BtLook;

    // 查询: the dialog again. Cancel, or a statement the engine refuses, leaves the condition,
    // its line and the rows as they were.
    void BtFindClick() override;
    // 查看明细 (a double click too): the current bill's lines under this window's condition line.
    void BtLookClick();
    // Asks for a condition and runs it: whether a new result is there.
    bool AskAndRun();
    // The current row's bill number; "" when the list is empty.
    QString CurrentBillNo() const;

protected:
    TFrmQryBills(const char* name, QWidget* parent);
    virtual std::unique_ptr<TFrmInOutCond> MakeCondDialog() = 0;
    virtual shop::QueryStatement BillsStatement(const shop::Condition& condition) = 0;
    // The detail window of a bill, under the condition line of this one.
    virtual void ShowLines(const QString& conditionLine, const QString& billNo) = 0;
};

// The lines of one bill (进货明细, 销售明细): no re-query of its own.
class TFrmQryBillLines : public TMDIBaseQuery {
    Q_OBJECT
public:
    // Lists the lines and shows the window modally; a statement the engine refuses shows nothing.
    void Execute(const QString& conditionLine, const shop::QueryStatement& statement);

protected:
    TFrmQryBillLines(const char* name, QWidget* parent);
};

// The lines of the bills of one day (每日进碟, 每日销售), the day picked beside "日期:".
class TFrmQryDayLines : public TMDIBaseQuery {
    Q_OBJECT
public:
    QDateEdit* DTPDate;

    // The business date's lines, then the window, modally.
    void Execute();
    // 查询: the picked day's lines.
    void BtFindClick() override;

protected:
    TFrmQryDayLines(const char* name, QWidget* parent);
    virtual shop::QueryStatement DayStatement(const shop::Date& day) = 0;
    // The day's lines and the line that names it; false (nothing changed) when the engine refuses.
    bool RunFor(const shop::Date& day);
};

// The menu's way of opening a bill list: the dialog first; Cancel opens nothing. Whether the
// window was shown.
template <class Window> bool ExecuteBillQuery(QWidget* parent) {
    Window window(parent);
    if (!window.AskAndRun()) {
        return false;
    }
    window.exec();
    return true;
}

} // namespace shop::ui
