/*
 * Lists the rentals still out past their due date in a read-only grid and opens the member contact
 * dialog for the chosen row. The constructor builds the notice label, the grid and two buttons,
 * and wires both the contact button and a grid double click to BtLookClick. InitForm fills the
 * grid only once, from the overdue query against the session's system date, using the saved column
 * layout stored for this form's name when there is one. The notice text and the contact button
 * then follow the row count. BtLookClick reads the member code of the current row straight from
 * the dataset behind the model.
 */
#include "uBookExceedList.h"

#include "bills/Overdue.h"
#include "bills/uReaderDetail.h"
#include "data/Layouts.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace shop::ui {

TFrmBookExceedList::TFrmBookExceedList(QWidget* parent)
    : TFrmBase(parent), DataModel(new TDatasetModel(this)) {
    setObjectName(QStringLiteral("FrmBookExceedList"));
    setWindowTitle(QStringLiteral("逾期未还"));
    setFixedSize(640, 340);
    auto* layout = new QVBoxLayout(this);
    LbNotice = new QLabel(this);
    LbNotice->setObjectName(QStringLiteral("LbNotice"));
    layout->addWidget(LbNotice);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataModel);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BtLook = new QPushButton(QStringLiteral("联系"), this);
    BtLook->setObjectName(QStringLiteral("BtLook"));
    BtClose = new QPushButton(QStringLiteral("关闭"), this);
    BtClose->setObjectName(QStringLiteral("BtClose"));
    for (QPushButton* b : {BtLook, BtClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(BtLook, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtLookClick(); }); });
    connect(BtClose, &QPushButton::clicked, this, [this] { CloseWindow(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { BtLookClick(); }); });
}

void TFrmBookExceedList::InitForm() {
    TFrmBase::InitForm();
    if (m_loaded) {
        return; // what was overdue when it opened stays listed
    }
    // Set before the query runs, so a query that fails is not tried again on a later InitForm
    // either.
    m_loaded = true;
    RunGuarded([this] {
        shop::Connection& conn = DMData->ADOConnection1();
        std::vector<GridColumn> cols;
        // With no layout key stored for this form name, the column list stays empty.
        if (const auto key = shop::ModuleLayoutKey(conn, objectName().toStdString())) {
            cols = LayoutGridColumns(conn, *key);
        }
        AdoqDest = shop::OpenOverdueList(conn, DMData->session().SysDate);
        DataModel->setDataset(&AdoqDest);
        DataModel->setColumns(std::move(cols));
        ApplyGridColumns(DBGrid1, *DataModel);
        // The first row is made current so that the contact button acts on a row without a click
        // first.
        if (DataModel->rowCount() > 0) {
            DBGrid1->setCurrentIndex(DataModel->index(0, 0));
        }
    });
    // This is read outside the guarded block, so the label and the button are set even when the
    // query failed.
    const int rows = DataModel->rowCount();
    LbNotice->setText(rows > 0 ? QStringLiteral("以下租借已过应还日期，请联系会员归还（共%1条）：").arg(rows)
                               : QStringLiteral("没有逾期未还的光碟。"));
    BtLook->setEnabled(rows > 0);
    DBGrid1->setFocus();
}

void TFrmBookExceedList::BtLookClick() {
    // With no current index it falls back to row 0; the check below also covers a closed or empty
    // dataset, since row 0 is not below 0 records.
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    if (!AdoqDest.isOpen() || row >= AdoqDest.recordCount()) {
        return;
    }
    ShowReaderDetail(this,
                     QString::fromStdString(AdoqDest.fieldAt(row, AdoqDest.fieldIndex("RCode")).asText()));
}

} // namespace shop::ui
