#pragma once

#include "data/Records.h"

#include <string_view>

namespace shop {

// Member levels by ascending threshold (the list window).
Dataset OpenReaderTypeList(Connection& conn);
// The edit dialog's cursor over every level; each stored row carries its RowId, by which a change
// tells its own name from another level's.
Dataset OpenReaderTypeEdit(Connection& conn);
// Whether any member still has the level.
bool ReaderTypeInUse(Connection& conn, std::string_view code);

// A level is named by its Code, which must be there and belong to no other level (letters
// compared without case, as the table does); one still named by a member cannot be deleted.
class ReaderTypeRules : public RecordRules {
public:
    std::string Table() const override { return "ReaderType"; }
    std::vector<std::string> KeyFields() const override { return {"Code"}; }
    RuleCheck CanDelete(Connection& conn, const Dataset& rows) override;
    RuleCheck Validate(Connection& conn, const Dataset& row, bool adding) override;

    // The name check alone, for a name being typed for a new level.
    static RuleCheck CheckNewName(Connection& conn, std::string_view code);

    // The refusal of a name another level has: the dialog empties its name box on it.
    static constexpr std::string_view NameTaken = "该类别已有重码！请重新录入";
};

} // namespace shop
