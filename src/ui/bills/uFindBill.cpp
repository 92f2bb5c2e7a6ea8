/*
 * A modal dialog that finds stored bills of one table by date range and bill number, and hands
 * back the number of the chosen bill. The table name given to the constructor picks the grid's
 * extra column: supplier for BookIn, member for BookOut, and none for any other table. The grid
 * shows the FindBills result read through DMData's connection. InitForm resets the dates to the
 * current month and searches at once. OK, Enter on the grid or a double click copy the BillNo of
 * the current row into SelBillNo, while cancel or Escape leave it empty. FindBill wraps the whole
 * exchange.
 */
#include "uFindBill.h"

#include "bills/Bills.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace shop::ui {

TFrmFindBill::TFrmFindBill(const QString& billTable, QWidget* parent)
    : TFrmBase(parent), BillTable(billTable), m_model(new TDatasetModel(this)) {
    setObjectName(QStringLiteral("FrmFindBill"));
    setWindowTitle(QStringLiteral("单据查询"));
    resize(480, 420);
    auto* main = new QVBoxLayout(this);
    auto* form = new QGridLayout();
    ed_billno = new QLineEdit(this);
    ed_billno->setObjectName(QStringLiteral("ed_billno"));
    Date1 = new QDateEdit(this);
    Date1->setObjectName(QStringLiteral("Date1"));
    Date2 = new QDateEdit(this);
    Date2->setObjectName(QStringLiteral("Date2"));
    for (QDateEdit* d : {Date1, Date2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    }
    form->addWidget(new QLabel(QStringLiteral("单据编号："), this), 0, 0);
    form->addWidget(ed_billno, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("开始日期："), this), 1, 0);
    form->addWidget(Date1, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("结束日期："), this), 2, 0);
    form->addWidget(Date2, 2, 1);
    bt_find = new QPushButton(QStringLiteral("查询"), this);
    bt_find->setObjectName(QStringLiteral("bt_find"));
    form->addWidget(bt_find, 2, 2);
    main->addLayout(form);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    main->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    bt_ok = new QPushButton(QStringLiteral("确定"), this);
    bt_ok->setObjectName(QStringLiteral("bt_ok"));
    bt_cancel = new QPushButton(QStringLiteral("取消"), this);
    bt_cancel->setObjectName(QStringLiteral("bt_cancel"));
    buttons->addWidget(bt_ok);
    buttons->addWidget(bt_cancel);
    main->addLayout(buttons);
    for (QPushButton* b : {bt_find, bt_ok, bt_cancel}) {
        b->setAutoDefault(false);
    }
    std::vector<GridColumn> cols{{QStringLiteral("BillNo"), QStringLiteral("单号"), 120},
                                 {QStringLiteral("Dates"), QStringLiteral("日期"), 100}};
    if (BillTable.compare(QStringLiteral("BookIn"), Qt::CaseInsensitive) == 0) {
        cols.push_back({QStringLiteral("Supplier"), QStringLiteral("供应商"), 160});
    } else if (BillTable.compare(QStringLiteral("BookOut"), Qt::CaseInsensitive) == 0) {
        cols.push_back({QStringLiteral("Rcode"), QStringLiteral("会员"), 120});
    }
    m_model->setColumns(std::move(cols));
    // Dates are set here already, so the pickers show a period even before InitForm runs.
    setDefaultDates();
    connect(bt_find, &QPushButton::clicked, this, [this] { bt_findClick(); });
    connect(bt_ok, &QPushButton::clicked, this, [this] { bt_okClick(); });
    connect(bt_cancel, &QPushButton::clicked, this, [this] {
        SelBillNo.clear();
        reject();
    });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { bt_okClick(); });
}

void TFrmFindBill::setDefaultDates() {
    // Without DMData the machine's date is used; a day in mid-month gives the range from the 1st
    // of that month up to that day.
    const shop::Date today = DMData ? DMData->session().SysDate : shop::Date::today();
    const QDate d = ToQDate(today);
    Date1->setDate(QDate(d.year(), d.month(), 1));
    Date2->setDate(d);
}

void TFrmFindBill::InitForm() {
    TFrmBase::InitForm();
    setWindowTitle(QStringLiteral("单据查询"));
    // Each InitForm puts the period back to the current month, whatever the previous search used.
    setDefaultDates();
    bt_findClick();
}

void TFrmFindBill::bt_findClick() {
    RunGuarded([this] {
        m_bills = shop::FindBills(DMData->ADOConnection1(), BillTable.toStdString(), FromQDate(Date1->date()),
                                  FromQDate(Date2->date()), ed_billno->text().trimmed().toStdString());
        m_model->setDataset(&m_bills);
        ApplyGridColumns(DBGrid1, *m_model);
        // The first hit is made current, so OK or Enter takes it without a click.
        if (m_model->rowCount() > 0) {
            DBGrid1->setCurrentIndex(m_model->index(0, 0));
        }
    });
}

void TFrmFindBill::bt_okClick() {
    const QModelIndex current = DBGrid1->currentIndex();
    // Cleared first, so OK with no rows still closes the dialog as accepted but with an empty
    // number, which callers of FindBill treat as no choice.
    SelBillNo.clear();
    if (m_bills.isOpen() && !m_bills.isEmpty()) {
        // With no current index it falls back to the first row.
        const int row = current.isValid() ? current.row() : 0;
        SelBillNo = QString::fromStdString(m_bills.fieldAt(row, m_bills.fieldIndex("BillNo")).asText());
    }
    accept();
}

bool TFrmFindBill::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        SelBillNo.clear();
        reject();
        return true;
    }
    // Enter on the grid takes the bill. This test comes before the general Enter branch below,
    // which would otherwise run a new search.
    if (IsEnterKey(event) && focusWidget() == DBGrid1) {
        bt_okClick();
        return true;
    }
    if (IsEnterKey(event)) {
        // Enter in the number box or on the search button runs the search and moves to the grid,
        // so a second Enter takes the first hit. Anywhere else Enter moves to the next field.
        if (focusWidget() == bt_find || focusWidget() == ed_billno) {
            bt_findClick();
            DBGrid1->setFocus();
        } else {
            FocusNext(focusWidget());
        }
        return true;
    }
    return TFrmBase::FormKeyDown(event);
}

// The result does not depend on whether exec returned accepted or rejected; SelBillNo alone
// carries it.
QString FindBill(const QString& billTable, QWidget* parent) {
    TFrmFindBill dialog(billTable, parent);
    dialog.exec();
    return dialog.SelBillNo;
}

} // namespace shop::ui
