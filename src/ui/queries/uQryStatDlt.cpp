/*
 * Implements 收支明细查询: a condition dialog yields a condition and its line, the window lists the
 * income detail for it, and five radio buttons re-run the stored condition by date for one money
 * kind. Each successful run refills the footer's Getsum and Paysum totals. The menu path lists in
 * the saved query's order, while 查询 lists by date. The stored Condition is replaced only by a
 * successful ApplyCondition, and the radio buttons use it as it stands.
 */
#include "uQryStatDlt.h"

#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "framework/uGridFooter.h"
#include "uStatDltCond.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace shop::ui {

namespace {

// Asks for a condition; nothing after 取消. The dialog is gone when this returns.
std::optional<std::pair<shop::Condition, QString>> askCondition(QWidget* parent) {
    // The condition line is read while the dialog still exists, and the pair carries it out as a
    // QString.
    TFrmStatDltCond dialog(parent);
    std::optional<shop::Condition> condition = dialog.Ask();
    if (!condition) {
        return std::nullopt;
    }
    return std::pair{std::move(*condition), dialog.ConditionLine()};
}

} // namespace

TFrmQryStatDlt::TFrmQryStatDlt(QWidget* parent) : TMDIBaseQuery(parent) {
    setObjectName(QStringLiteral("FrmQryStatDlt"));
    setWindowTitle(QStringLiteral("收支明细查询"));
    auto radio = [this](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, Panel1);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    Rbt1 = radio("Rbt1", QStringLiteral("租金"));
    Rbt2 = radio("Rbt2", QStringLiteral("押金"));
    Rbt3 = radio("Rbt3", QStringLiteral("进货"));
    Rbt4 = radio("Rbt4", QStringLiteral("销售"));
    // 全部 is checked before the toggled handlers are connected, so construction runs no query and
    // SelectedKind gives All until another button is picked.
    RadioButton1 = radio("RadioButton1", QStringLiteral("全部"));
    RadioButton1->setChecked(true);
    if (auto* heading = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
        heading->addSpacing(24);
        for (QRadioButton* r : {Rbt1, Rbt2, Rbt3, Rbt4, RadioButton1}) {
            heading->addWidget(r);
        }
    }
    // Only the button that becomes selected re-runs (the one losing it says nothing; clicking the
    // selected one changes nothing).
    for (QRadioButton* r : {Rbt1, Rbt2, Rbt3, Rbt4, RadioButton1}) {
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                RunGuarded([this] { Rbt1Click(); });
            }
        });
    }
}

void TFrmQryStatDlt::Execute(QWidget* parent) {
    const auto asked = askCondition(parent);
    if (!asked) {
        return;
    }
    TFrmQryStatDlt window(parent);
    // The window opens only when this first listing succeeded; false selects the saved query's
    // order rather than by date.
    if (window.ApplyCondition(asked->first, asked->second, false)) {
        window.exec();
    }
}

void TFrmQryStatDlt::InitForm() {
    TMDIBaseQuery::InitForm();
    ReportTitle = QStringLiteral("收支明细报表");
    HelpTopic = QStringLiteral("040301.html");
    ShowMoneyTotals();
}

bool TFrmQryStatDlt::Run(const shop::QueryStatement& statement) {
    if (!OpenResult(statement)) {
        return false;
    }
    ShowMoneyTotals();
    return true;
}

void TFrmQryStatDlt::ShowMoneyTotals() {
    // Only where the base shows its footer (a layout, not rebuilt by 界面控制 since).
    QStringList texts = FooterTexts();
    // Texts are replaced only when the footer already starts with 合计: and the result set is open;
    // otherwise the footer is left as it is.
    if (texts.isEmpty() || texts.front() != QStringLiteral("合计:") || !ADOQueryBill.isOpen()) {
        return;
    }
    for (int c = 0; c < texts.size(); ++c) {
        // Footer text c is taken to belong to column c of DataSource1; only the Getsum and Paysum
        // columns get their column total, and the others keep the base's text.
        const QString field = DataSource1->columns()[size_t(c)].field;
        if (field == QLatin1String("Getsum") || field == QLatin1String("Paysum")) {
            texts[c] = TDatasetModel::DisplayText(shop::FieldTotal(ADOQueryBill, field.toStdString()));
        }
    }
    Footer->setTexts(texts);
}

bool TFrmQryStatDlt::ApplyCondition(const shop::Condition& condition, const QString& conditionLine,
                                    bool byDate) {
    shop::Connection& conn = DMData->ADOConnection1();
    // byDate chooses the by-date statement with every kind; otherwise the statement keeps the
    // saved query's order.
    const shop::QueryStatement statement =
        byDate ? shop::IncomeDetailByDate(conn, condition, shop::MoneyKind::All)
               : shop::IncomeDetailQuery(conn, condition);
    if (!Run(statement)) {
        return false;
    }
    // Stored only after success, so Rbt1Click keeps filtering the last listed condition when a new
    // one fails.
    Condition = condition;
    ConditionLine = conditionLine;
    LbCaption->setText(conditionLine);
    return true;
}

void TFrmQryStatDlt::BtFindClick() {
    TMDIBaseQuery::BtFindClick();
    if (const auto asked = askCondition(this)) {
        // Here the dialog is parented to this window, while Execute gives it the caller's parent.
        ApplyCondition(asked->first, asked->second, true);
    }
}

shop::MoneyKind TFrmQryStatDlt::SelectedKind() const {
    // The buttons are tested in order; with none of the four checked (全部 selected) the kind is
    // All.
    return Rbt1->isChecked()   ? shop::MoneyKind::Rent
           : Rbt2->isChecked() ? shop::MoneyKind::Deposit
           : Rbt3->isChecked() ? shop::MoneyKind::StockIn
           : Rbt4->isChecked() ? shop::MoneyKind::Sales
                               : shop::MoneyKind::All;
}

void TFrmQryStatDlt::Rbt1Click() {
    // Condition is not changed here, so switching kinds always re-runs the last condition that
    // ApplyCondition stored.
    Run(shop::IncomeDetailByDate(DMData->ADOConnection1(), Condition, SelectedKind()));
}

} // namespace shop::ui
