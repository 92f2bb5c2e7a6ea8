#include "ReaderTypes.h"

#include "Readers.h"

#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Text.h"

namespace shop {

namespace {

// Whether a level other than the stored row `self` (null: none) is named `code`.
bool nameTaken(Connection& conn, std::string_view code, const Value& self) {
    return !valueIsNull(
        conn.scalar("select 1 from ReaderType where Code = ? and rowid is not ?", {code, self}));
}

RuleCheck nameCheck(Connection& conn, std::string_view code, const Value& self) {
    if (code.empty()) {
        return std::unexpected(Error::refusal("类别名称必须填写！"));
    }
    if (nameTaken(conn, code, self)) {
        return std::unexpected(Error::refusal(std::string(ReaderTypeRules::NameTaken)));
    }
    return {};
}

} // namespace

Dataset OpenReaderTypeList(Connection& conn) {
    // Equal thresholds keep the table's own order.
    return conn.query("select * from ReaderType order by CeQty, rowid");
}

Dataset OpenReaderTypeEdit(Connection& conn) {
    return conn.query("select rowid as RowId, * from ReaderType");
}

bool ReaderTypeInUse(Connection& conn, std::string_view code) {
    return !valueIsNull(conn.scalar("select 1 from Readerinfo where SortCode = ? limit 1", {code}));
}

RuleCheck ReaderTypeRules::CanDelete(Connection& conn, const Dataset& rows) {
    if (ReaderTypeInUse(conn, rows.field("Code").asText())) {
        return std::unexpected(Error::refusal("该级别还有会员数据,不能删除!"));
    }
    return {};
}

RuleCheck ReaderTypeRules::Validate(Connection& conn, const Dataset& row, bool adding) {
    // A change must know which stored row it is, or its own name would count as a repeat.
    const Value self = adding ? Value() : row.field("RowId").value();
    if (!adding && valueIsNull(self)) {
        throw DbError("存盘失败！", "a level being changed has no RowId", 0);
    }
    const std::string code = Trim(row.field("Code").asText());
    // The name goes into the members' level column; the counts as far as the dialog's boxes go; the
    // factor scales the rent, so it can only lower it.
    constexpr int64_t MaxCount = 32767;
    for (const RuleCheck& check :
         {CheckTextLength(code, "级别名称", size_t(ReaderTextWidth("SortCode"))),
          CheckWholeNumberCell(row.field("CeQty").value(), "租数超过", MaxCount),
          CheckAmountCell(row.field("Rebate").value(), "租价折扣", Money::fromYuan(1)),
          CheckWholeNumberCell(row.field("DayQty").value(), "限制天数", MaxCount)}) {
        if (!check) {
            return check;
        }
    }
    return nameCheck(conn, code, self);
}

RuleCheck ReaderTypeRules::CheckNewName(Connection& conn, std::string_view code) {
    return nameCheck(conn, Trim(code), Value());
}

} // namespace shop
