/*
 * Implements the two ranking windows on a shared base, where each subclass supplies only its
 * condition dialog and its statement. The base asks for a filter, runs the statement, and only on
 * success stores the filter, a BorrowDate range condition and both caption texts. A header click
 * renumbers OrderId after the base's own sort, so the ranks follow the displayed order. The menu
 * entry opens the window modally only when that first ask produced a result.
 */
#include "uQryBorrowOrder.h"

#include "framework/uFunction.h"
#include "uBorrowOrderCond.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace shop::ui {

TQryRank::TQryRank(const char* name, const QString& caption, QString reportTitle, QString thresholdCaption,
                   QWidget* parent)
    : TMDIBaseQuery(parent), m_reportTitle(std::move(reportTitle)),
      m_thresholdCaption(std::move(thresholdCaption)) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    // LbCaption1 carries the threshold caption; it goes into the heading at index 2 after a
    // 24-pixel spacing at index 1, and is not laid out when Panel1's layout is not a QHBoxLayout.
    LbCaption1 = new QLabel(QStringLiteral("条件:"), Panel1);
    LbCaption1->setObjectName(QStringLiteral("LbCaption1"));
    if (auto* heading = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
        heading->insertSpacing(1, 24);
        heading->insertWidget(2, LbCaption1);
    }
    // The base sorts the fetched rows on a title click (connected first, so it has sorted when
    // this runs); the ranks then follow the rows as they now stand.
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] {
        RunGuarded([this] {
            // The ranks are rewritten in the current row order before the view refreshes;
            // RunGuarded wraps both steps.
            shop::NumberRows(ADOQueryBill, "OrderId");
            DataSource1->refresh();
        });
    });
}

void TQryRank::InitForm() {
    TMDIBaseQuery::InitForm();
    ReportTitle = m_reportTitle;
    HelpTopic = QStringLiteral("040301.html");
}

bool TQryRank::ApplyFilter(const shop::RankFilter& filter) {
    if (!OpenResult(RankStatement(filter))) {
        return false;
    }
    // State is stored only after OpenResult succeeded, so a failed statement leaves the previous
    // filter, condition and captions in place.
    Filter = filter;
    Condition = shop::Condition();
    Condition.between("BorrowDate", filter.from, filter.to);
    ConditionLine = QString::fromStdString(shop::RankConditionLine(filter.from, filter.to));
    LbCaption->setText(ConditionLine);
    // For example, threshold 5 on the member ranking shows 租借碟数>=5.
    LbCaption1->setText(m_thresholdCaption + QString::number(filter.threshold));
    return true;
}

bool TQryRank::AskAndRun() {
    std::optional<shop::RankFilter> filter;
    {
        // The dialog lives only inside this block, so it is destroyed before the statement runs;
        // filter is set only when Ask returns true.
        const std::unique_ptr<TRankCond> dialog = MakeCondDialog();
        if (dialog->Ask()) {
            filter = dialog->Filter();
        }
    }
    // Short-circuit: without a filter (取消) nothing runs and the result is false.
    return filter && ApplyFilter(*filter);
}

void TQryRank::BtFindClick() {
    TMDIBaseQuery::BtFindClick();
    AskAndRun();
}

TFrmQryBorrowOrder::TFrmQryBorrowOrder(QWidget* parent)
    : TQryRank("FrmQryBorrowOrder", QStringLiteral("会员排行榜"), QStringLiteral("会员借阅排行榜"),
               QStringLiteral("租借碟数>="), parent) {}

std::unique_ptr<TRankCond> TFrmQryBorrowOrder::MakeCondDialog() {
    return std::make_unique<TFrmBorrowOrderCond>(this);
}

shop::QueryStatement TFrmQryBorrowOrder::RankStatement(const shop::RankFilter& filter) const {
    return shop::MemberRankQuery(filter);
}

TFrmQryBorrowOrder1::TFrmQryBorrowOrder1(QWidget* parent)
    : TQryRank("FrmQryBorrowOrder1", QStringLiteral("租借排行榜"), QStringLiteral("光碟借阅排行榜"),
               QStringLiteral("租借次数>="), parent) {}

std::unique_ptr<TRankCond> TFrmQryBorrowOrder1::MakeCondDialog() {
    return std::make_unique<TFrmBorrowOrderCond1>(this);
}

shop::QueryStatement TFrmQryBorrowOrder1::RankStatement(const shop::RankFilter& filter) const {
    return shop::DiscRankQuery(filter);
}

} // namespace shop::ui
