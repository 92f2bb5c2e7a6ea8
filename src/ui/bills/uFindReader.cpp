#include "uFindReader.h"

#include "catalogue/Lookups.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

namespace shop::ui {

namespace {

// The member dialog does not exist yet; when it does, run it in add mode here and return the
// code it saved last.
QString RunReaderAdd(QWidget* /*parent*/) {
    ShowNotYetDone();
    return {};
}

} // namespace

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
    RequeryList(RunReaderAdd(this));
}

} // namespace shop::ui
