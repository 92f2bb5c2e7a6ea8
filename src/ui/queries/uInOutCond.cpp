/*
 * Builds the shared condition dialog of the stock-in and sales queries and their two subclasses.
 * The base lays out the period, the party box with its picker button and the bill-number box. It
 * sets the period on show and writes the description line of the period. Each subclass supplies
 * the finder that PickParty opens and the condition that BuildCondition makes from the four
 * fields. A key that IsPickKey accepts, pressed in the party box, opens the same picker as the
 * button.
 */
#include "uInOutCond.h"

#include "bills/uFindReader.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFindCode.h"
#include "queries/SalesQueries.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace shop::ui {

namespace {

// Unlike MakeDateBox, no minimum width is set here.
QDateEdit* makeDate(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QLineEdit* makeEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Both the party and bill boxes take at most 100 characters.
    e->setMaxLength(100);
    return e;
}

} // namespace

TFrmInOutCond::TFrmInOutCond(const char* name, const QString& partyLabel, QWidget* parent)
    : TFrmBaseCond(parent) {
    setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(Panel1);
    DateFrom = makeDate(Panel1, "DateFrom");
    DateTo = makeDate(Panel1, "DateTo");
    EditRcode = makeEdit(Panel1, "EditRcode");
    SpeedButton1 = MakePickButton(Panel1, "SpeedButton1");
    EditBill = makeEdit(Panel1, "EditBill");
    grid->addWidget(new QLabel(QStringLiteral("日期：从"), Panel1), 0, 0);
    grid->addWidget(DateFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("到"), Panel1), 0, 2);
    grid->addWidget(DateTo, 0, 3);
    grid->addWidget(new QLabel(partyLabel, Panel1), 1, 0);
    auto* party = new QHBoxLayout();
    party->setSpacing(0);
    // Stretch 1 gives the edit box the row's spare width, and the button keeps its own size.
    party->addWidget(EditRcode, 1);
    party->addWidget(SpeedButton1);
    // The party row and the bill row span grid columns 1 to 3, under both dates.
    grid->addLayout(party, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("单据编号："), Panel1), 2, 0);
    grid->addWidget(EditBill, 2, 1, 1, 3);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TFrmInOutCond::InitForm() {
    TFrmBaseCond::InitForm();
    // Without DMData the period falls back to the shop::Date::today() date.
    const QDate today = ToQDate(DMData ? DMData->session().SysDate : shop::Date::today());
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
    DateFrom->setFocus();
}

void TFrmInOutCond::SpeedButton1Click() {
    const QString picked = PickParty();
    // An empty pick keeps the box's text, so closing the finder without a choice changes nothing.
    if (!picked.isEmpty()) {
        EditRcode->setText(picked);
    }
    EditRcode->setFocus();
}

QString TFrmInOutCond::ConditionLine() const {
    // Both dates are written as yyyy-MM-dd: "日期: 从" then the start, a space, "到 " and the end.
    return QStringLiteral("日期: 从%1 到 %2")
        .arg(DateFrom->date().toString(QStringLiteral("yyyy-MM-dd")),
             DateTo->date().toString(QStringLiteral("yyyy-MM-dd")));
}

bool TFrmInOutCond::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditRcode && event->type() == QEvent::KeyPress &&
        IsPickKey(static_cast<QKeyEvent*>(event))) {
        SpeedButton1Click();
        // Returning true consumes the key, so the box does not also receive it.
        return true;
    }
    return TFrmBaseCond::eventFilter(watched, event);
}

TFrmInCond::TFrmInCond(QWidget* parent) : TFrmInOutCond("FrmInCond", QStringLiteral("供应商："), parent) {}

QString TFrmInCond::PickParty() {
    // The finder starts without the box's text; an empty SelCode means nothing was picked.
    TFrmFindSupplier picker(this);
    picker.exec();
    return picker.SelCode;
}

shop::Result<shop::Condition> TFrmInCond::BuildCondition() {
    // The texts are passed untrimmed; the supplier box feeds StockInCondition and the member box
    // of TFrmOutCond feeds SalesCondition.
    return shop::StockInCondition(FromQDate(DateFrom->date()), FromQDate(DateTo->date()),
                                  EditRcode->text().toStdString(), EditBill->text().toStdString());
}

TFrmOutCond::TFrmOutCond(QWidget* parent)
    : TFrmInOutCond("FrmOutCond", QStringLiteral("会员编号："), parent) {}

QString TFrmOutCond::PickParty() {
    TFrmFindReader picker(this);
    picker.exec();
    return picker.SelCode;
}

shop::Result<shop::Condition> TFrmOutCond::BuildCondition() {
    return shop::SalesCondition(FromQDate(DateFrom->date()), FromQDate(DateTo->date()),
                                EditRcode->text().toStdString(), EditBill->text().toStdString());
}

} // namespace shop::ui
