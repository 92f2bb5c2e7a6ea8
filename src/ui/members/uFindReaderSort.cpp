/*
 * A code picker for member levels. It lists the reader-type lookup in one column without a search
 * strip. Its add button opens the level editor, then requeries the list using the code that the
 * editor returned.
 */
#include "uFindReaderSort.h"

#include "catalogue/Lookups.h"
#include "framework/uDMData.h"
#include "members/uReaderTypeData.h"

#include <QTableView>

namespace shop::ui {

TFrmFindReaderSort::TFrmFindReaderSort(QWidget* parent) : TFrmFindCode(parent) {
    SetupVocabulary("FrmFindReaderSort", QStringLiteral("选择会员级别"));
    SetColumns({{QStringLiteral("Code"), QStringLiteral("级别"), 250}});
    HideSearchStrip();
}

shop::Dataset TFrmFindReaderSort::OpenList() {
    return shop::OpenReaderTypeLookup(DMData->ADOConnection1());
}

void TFrmFindReaderSort::BtAddClick() {
    const QString code = RunReaderTypeEdit(this, 1);
    RequeryList(code);
    DBGrid1->setFocus();
}

} // namespace shop::ui
