#pragma once

#include "framework/uMDIBaseQuery.h"

#include "queries/RankQueries.h"

#include <memory>

namespace shop::ui {

class TRankCond;

// A ranking: who rented at least so many in a period, by the all-time counter, each row with its
// rank (OrderId) in the order shown.
class TQryRank : public TMDIBaseQuery {
    Q_OBJECT
public:
    void InitForm() override;
    // The condition dialog again; after 取消, or when the statement fails, nothing changes.
    void BtFindClick() override;
    // Lists a filter's rows under its condition line and threshold caption; false (nothing
    // changed) when the statement failed.
    bool ApplyFilter(const shop::RankFilter& filter);
    // Asks for a filter and lists it: whether a new result is there.
    bool AskAndRun();

    QLabel* LbCaption1;
    shop::RankFilter Filter;

protected:
    TQryRank(const char* name, const QString& caption, QString reportTitle, QString thresholdCaption,
             QWidget* parent);
    virtual std::unique_ptr<TRankCond> MakeCondDialog() = 0;
    virtual shop::QueryStatement RankStatement(const shop::RankFilter& filter) const = 0;
    // The menu's way in: the dialog, then the window modally (nothing after 取消).
    template <class Window> static void ExecuteWindow(QWidget* parent) {
        Window window(parent);
        if (window.AskAndRun()) {
            window.exec();
        }
    }

private:
    QString m_reportTitle;
    QString m_thresholdCaption;
};

// 会员排行榜.
class TFrmQryBorrowOrder : public TQryRank {
    Q_OBJECT
public:
    explicit TFrmQryBorrowOrder(QWidget* parent = nullptr);
    static void Execute(QWidget* parent) { ExecuteWindow<TFrmQryBorrowOrder>(parent); }

protected:
    std::unique_ptr<TRankCond> MakeCondDialog() override;
    shop::QueryStatement RankStatement(const shop::RankFilter& filter) const override;
};

// 租借排行榜.
class TFrmQryBorrowOrder1 : public TQryRank {
    Q_OBJECT
public:
    explicit TFrmQryBorrowOrder1(QWidget* parent = nullptr);
    static void Execute(QWidget* parent) { ExecuteWindow<TFrmQryBorrowOrder1>(parent); }

protected:
    std::unique_ptr<TRankCond> MakeCondDialog() override;
    shop::QueryStatement RankStatement(const shop::RankFilter& filter) const override;
};

} // namespace shop::ui
