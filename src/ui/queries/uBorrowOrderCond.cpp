/*
 * Builds the ranking condition dialogs: a period and a least count rented in it. TRankCond does
 * all the work, and its two subclasses pass only their names, labels and threshold title.
 * BuildCondition refuses a threshold that ParseRankThreshold rejects and otherwise returns a
 * condition on BorrowDate alone. The threshold reaches the caller only through Filter.
 */
#include "uBorrowOrderCond.h"

#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "uDateBox.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shop::ui {

// The threshold title is kept so that each parse of the box gets the same title with its text.
TRankCond::TRankCond(const char* name, const QString& dateLabel, const char* thresholdName,
                     const QString& thresholdLabel, std::string thresholdTitle, QWidget* parent)
    : TFrmBaseCond(parent), m_thresholdTitle(std::move(thresholdTitle)) {
    setObjectName(QString::fromLatin1(name));
    // &C and &E give the buttons Alt+C and Alt+E; as the default button, 确定 also answers Enter.
    BtConfirm->setText(QStringLiteral("确定(&C)"));
    BtConfirm->setDefault(true);
    BtCancel->setText(QStringLiteral("取消(&E)"));

    auto* grid = new QGridLayout(Panel1);
    DateFrom = MakeDateBox(Panel1, "DateFrom");
    DateTo = MakeDateBox(Panel1, "DateTo");
    grid->addWidget(new QLabel(dateLabel, Panel1), 0, 0);
    grid->addWidget(DateFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("到"), Panel1), 0, 2);
    grid->addWidget(DateTo, 0, 3);

    Threshold = new QLineEdit(QStringLiteral("0"), Panel1);
    Threshold->setObjectName(QString::fromLatin1(thresholdName));
    Threshold->setAlignment(Qt::AlignRight);
    grid->addWidget(new QLabel(thresholdLabel, Panel1), 1, 0);
    grid->addWidget(Threshold, 1, 1);
    // A box left empty says 0 again, as it counts.
    connect(Threshold, &QLineEdit::editingFinished, this, [this] {
        if (Threshold->text().trimmed().isEmpty()) {
            Threshold->setText(QStringLiteral("0"));
        }
    });
}

void TRankCond::InitForm() {
    TFrmBaseCond::InitForm();
    const shop::Date today = DMData->session().SysDate;
    // The period starts on day 1 of the business date's month, as in the rental dialog: on day 17
    // it moves back 16 days.
    DateFrom->setDate(ToQDate(today.addDays(1 - int(today.day()))));
    DateTo->setDate(ToQDate(today));
    // Each InitForm puts the threshold back to "0", whatever was typed before.
    Threshold->setText(QStringLiteral("0"));
    DateFrom->setFocus();
}

shop::RankFilter TRankCond::Filter() const {
    shop::RankFilter f;
    f.from = FromQDate(DateFrom->date());
    f.to = FromQDate(DateTo->date());
    // A threshold that does not parse counts as 0 here; BuildCondition is where it is refused.
    f.threshold = shop::ParseRankThreshold(Threshold->text().toStdString(), m_thresholdTitle).value_or(0);
    return f;
}

shop::Result<shop::Condition> TRankCond::BuildCondition() {
    // On a bad threshold the text is selected in the focused box, so typing replaces it, and the
    // parse error is returned.
    if (auto n = shop::ParseRankThreshold(Threshold->text().toStdString(), m_thresholdTitle); !n) {
        Threshold->setFocus();
        Threshold->selectAll();
        return std::unexpected(n.error());
    }
    const shop::RankFilter f = Filter();
    shop::Condition c;
    // Only the period goes into the condition; the threshold is read separately through Filter.
    return c.between("BorrowDate", f.from, f.to);
}

TFrmBorrowOrderCond::TFrmBorrowOrderCond(QWidget* parent)
    : TRankCond("FrmBorrowOrderCond", QStringLiteral("借书日期：从"), "EditQty1",
                QStringLiteral("借阅碟数 大于等于："), "借阅碟数", parent),
      EditQty1(Threshold) {}

TFrmBorrowOrderCond1::TFrmBorrowOrderCond1(QWidget* parent)
    : TRankCond("FrmBorrowOrderCond1", QStringLiteral("借出日期：从"), "EditQty",
                QStringLiteral("租借次数  大于等于："), "租借次数", parent),
      EditQty(Threshold) {}

} // namespace shop::ui
