#pragma once

#include "framework/uBaseCond.h"
#include "queries/RankQueries.h"

class QDateEdit;
class QLineEdit;

namespace shop::ui {

// The condition dialog of a ranking: the rental dates and the least number rented in them.
class TRankCond : public TFrmBaseCond {
    Q_OBJECT
public:
    // From the first day of the business date's month to the business date, threshold 0.
    void InitForm() override;
    // What the fields ask for now (a threshold that is no number counts as 0; 确定 refuses it).
    shop::RankFilter Filter() const;

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* Threshold; // EditQty1 (members) or EditQty (discs)

protected:
    TRankCond(const char* name, const QString& dateLabel, const char* thresholdName,
              const QString& thresholdLabel, std::string thresholdTitle, QWidget* parent);
    // The period; the threshold must be a whole number from 0 to 999999.
    shop::Result<shop::Condition> BuildCondition() override;

private:
    std::string m_thresholdTitle;
};

// 会员排行榜's dialog: "借书日期：从 … 到 …", "借阅碟数 大于等于：".
class TFrmBorrowOrderCond : public TRankCond {
    Q_OBJECT
public:
    explicit TFrmBorrowOrderCond(QWidget* parent = nullptr);
    QLineEdit* EditQty1;
};

// 租借排行榜's dialog: "借出日期：从 … 到 …", "租借次数  大于等于：".
class TFrmBorrowOrderCond1 : public TRankCond {
    Q_OBJECT
public:
    explicit TFrmBorrowOrderCond1(QWidget* parent = nullptr);
    QLineEdit* EditQty;
};

} // namespace shop::ui
