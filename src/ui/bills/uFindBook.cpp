#include "uFindBook.h"

#include "BillLineSink.h"
#include "catalogue/Lookups.h"
#include "catalogue/uBookData.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace shop::ui {

TFrmFindBook::TFrmFindBook(QWidget* parent) : TFrmFindCode(parent) {
    setObjectName(QStringLiteral("FrmFindBook"));
    setWindowTitle(QStringLiteral("选择光碟"));
    setFixedSize(640, 440);
    SetColumns(Columns());
    AddFindMode(QStringLiteral("按名称查找"), "Name", shop::Match::Contains);

    BtAddBill = new QPushButton(QStringLiteral("加入单据(F5)"), this);
    BtAddBill->setObjectName(QStringLiteral("BtAddBill"));
    BtAddBill->setAutoDefault(false);
    // A click leaves the focus where it was, so the operator goes on with arrows and F5.
    BtAddBill->setFocusPolicy(Qt::TabFocus);
    ButtonBar->insertWidget(1, BtAddBill);
    connect(BtAddBill, &QPushButton::clicked, this, [this] { BtAddBillClick(); });
}

std::vector<GridColumn> TFrmFindBook::Columns() {
    return {
        {QStringLiteral("Code"), QStringLiteral("编号"), 100},
        {QStringLiteral("Name"), QStringLiteral("中文名称"), 200},
        {QStringLiteral("CodeSet"), QStringLiteral("集号"), 60},
        {QStringLiteral("Quantity"), QStringLiteral("数量"), 60},
        {QStringLiteral("SortCode"), QStringLiteral("大类"), 90},
        {QStringLiteral("SortCodes"), QStringLiteral("小类"), 90},
    };
}

shop::Dataset TFrmFindBook::OpenList() {
    return shop::OpenBookLookup(DMData->ADOConnection1());
}

void TFrmFindBook::InitForm() {
    TFrmFindCode::InitForm();
    BtAddBill->setEnabled(Caller != nullptr);
}

void TFrmFindBook::BtAddClick() {
    // The new disc is listed at once, current, so it can be picked straight away.
    RequeryList(RunBookEdit(this, 1));
}

void TFrmFindBook::BtAddBillClick() {
    if (!Caller) {
        return;
    }
    const QString code = CurrentText("Code");
    if (code.isEmpty()) {
        return;
    }
    // The bill window reports itself why it could not take the line.
    Caller->AddBookToBill(code);
}

bool TFrmFindBook::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        BtAddBillClick();
        return true;
    }
    return TFrmFindCode::FormKeyDown(event);
}

} // namespace shop::ui
