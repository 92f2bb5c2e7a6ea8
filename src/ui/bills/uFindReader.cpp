/*
 * A member picker built on TFrmFindCode. It sets the grid's columns, adds a name search that
 * matches anywhere in the name, and opens its list from the member lookup query. Adding a member
 * runs the member editor and requeries the list with the editor's result.
 */
#include "uFindReader.h"

#include "catalogue/Lookups.h"
#include "framework/uDMData.h"
#include "members/uReaderData.h"

namespace shop::ui {

TFrmFindReader::TFrmFindReader(QWidget* parent) : TFrmFindCode(parent) {
    setObjectName(QStringLiteral("FrmFindReader"));
    setWindowTitle(QStringLiteral("选择会员"));
    setFixedSize(580, 420);
    SetColumns({
        {QStringLiteral("Code"), QStringLiteral("会员编号"), 90},
        {QStringLiteral("Name"), QStringLiteral("会员姓名"), 110},
        {QStringLiteral("TelDay"), QStringLiteral("电话(日)"), 100},
        {QStringLiteral("TelNight"), QStringLiteral("电话(夜)"), 100},
        {QStringLiteral("HandTel"), QStringLiteral("手机"), 110},
    });
    AddFindMode(QStringLiteral("按姓名查找"), "Name", shop::Match::Contains);
}

shop::Dataset TFrmFindReader::OpenList() {
    return shop::OpenReaderLookup(DMData->ADOConnection1());
}

void TFrmFindReader::BtAddClick() {
    // The new member is listed at once, current, so he can be picked straight away.
    RequeryList(RunReaderEdit(this, 1));
}

} // namespace shop::ui
