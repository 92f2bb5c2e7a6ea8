#include "uFindBookSort.h"

#include "catalogue/Lookups.h"
#include "catalogue/uBookTypeDataEdit.h"
#include "framework/uDMData.h"

#include <QTableView>

namespace shop::ui {

namespace {

// 增加 of a category picker: the category dialog over `table`, then the list again, positioned on
// what was added (or where it was when nothing was).
void addCategory(TFrmFindCode* picker, const QString& table) {
    picker->RequeryList(RunBookTypeAdd(picker, table));
    picker->DBGrid1->setFocus();
}

} // namespace

TFrmFindBookSort::TFrmFindBookSort(QWidget* parent) : TFrmFindCode(parent) {
    SetupVocabulary("FrmFindBookSort", QStringLiteral("选择光碟大类"));
    SetColumns({{QStringLiteral("Code"), QStringLiteral("光碟大类"), 250}});
    HideSearchStrip();
}

shop::Dataset TFrmFindBookSort::OpenList() {
    return shop::OpenBookSortLookup(DMData->ADOConnection1());
}

void TFrmFindBookSort::BtAddClick() {
    addCategory(this, QStringLiteral("Type"));
}

TFrmFindBookSorts::TFrmFindBookSorts(QWidget* parent) : TFrmFindCode(parent) {
    SetupVocabulary("FrmFindBookSorts", QStringLiteral("选择光碟小类"));
    SetColumns({{QStringLiteral("Code"), QStringLiteral("光碟小类"), 250}});
    HideSearchStrip();
}

shop::Dataset TFrmFindBookSorts::OpenList() {
    return shop::OpenBookSortsLookup(DMData->ADOConnection1());
}

void TFrmFindBookSorts::BtAddClick() {
    addCategory(this, QStringLiteral("Types"));
}

} // namespace shop::ui
