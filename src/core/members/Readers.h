#pragma once

#include "catalogue/Books.h"
#include "data/Conditions.h"
#include "data/Date.h"
#include "data/Records.h"

#include <optional>
#include <string>
#include <string_view>

namespace shop {

// The members (table Readerinfo): one row per customer, keyed by the member code.

// A member's text columns with the label the dialog shows and the most characters each holds
// (the same shape as a disc's).
using ReaderText = BookText;
inline constexpr ReaderText ReaderTexts[] = {
    {"Code", "会员编号", 20},   {"Name", "会员姓名", 20},     {"CardId", "身份证号", 30},
    {"TelDay", "电话(日)", 30}, {"TelNight", "电话(夜)", 30}, {"HandTel", "手机", 30},
    {"Sax", "性别", 4},         {"SortCode", "会员级别", 20}, {"BornDate", "出生年月", 6},
    {"E_mail", "E_mail", 100},  {"Addr", "地址", 100},        {"Remarks", "备注", 200},
};
// The width of a text column of Readerinfo (0 for a column not listed above).
int ReaderTextWidth(std::string_view column);

// The list window opens on the first members by code only.
inline constexpr int ReaderListOpening = 1000;
Dataset OpenReaderList(Connection& conn);
// The quick search: members whose code or name contains the text, by code. A blank text lists
// every member. Wildcards and quotes are plain characters.
Dataset SearchReaders(Connection& conn, std::string_view text);
// The filter dialog's condition, by code; every member when it is empty.
Dataset FilterReaders(Connection& conn, const Condition& condition);

// What the filter dialog holds, as typed.
struct ReaderFilter {
    std::string code;
    std::string name;
    std::string sort;
    std::string tel;
    std::string addr;
};
// Code, name and address are contained, the level is equal, and the one telephone text is
// contained in the day, night or mobile number.
Condition ReaderCondition(const ReaderFilter& filter);

// The edit dialog's cursor: the member of `code` (edit) or no row (add). Each stored row carries
// its RowId, by which a change tells its own code from another member's.
Dataset OpenReaderEdit(Connection& conn, const std::optional<std::string>& code);
// A member being appended to the edit cursor: registered on the business date, no deposit yet.
void NewReaderDefaults(Dataset& row, const Date& businessDate);
// Whether a rental line of the member is still out.
bool ReaderHasDiscsOut(Connection& conn, std::string_view code);

// A member needs a code, a name and an existing level; the code belongs to no other member
// (letters compared without case, as the table does); texts fit their columns; a deposit typed
// lies between 0 and 999,999.99. A new member's first deposit is kept in FirstDepo, once. A member
// with a disc still out cannot be deleted; his bills and deposit postings stay when he goes.
class ReaderRules : public RecordRules {
public:
    std::string Table() const override { return "Readerinfo"; }
    std::vector<std::string> KeyFields() const override { return {"Code"}; }
    RuleCheck CanDelete(Connection& conn, const Dataset& rows) override;
    RuleCheck Validate(Connection& conn, const Dataset& row, bool adding) override;
    void AfterSave(Transaction& tx, const Dataset& row, bool adding) override;

    // The code check alone, for a code being typed: `self` is the RowId of the member being
    // changed (null when adding).
    static RuleCheck CheckCode(Connection& conn, std::string_view code, const Value& self);
    // The level check alone: an empty level is no level either.
    static RuleCheck CheckLevel(Connection& conn, std::string_view level);

    static constexpr std::string_view CodeTaken = "该会员已有重码！请重新录入";
    static constexpr std::string_view NoSuchLevel = "无此类别!";
    static constexpr std::string_view Required = "会员编号、姓名和类别必须填写！";
    static constexpr std::string_view DiscsOut = "该会员还有借出光碟,不能删除!";
    static constexpr std::string_view DepositTitle = "押金";
};

} // namespace shop
