#pragma once

// The five small vocabularies the disc records and the stock-in bill pick from: issuing
// companies, suppliers, shelf positions, main categories and sub-categories. Each is a list of
// codes; the code is the name itself and the key.

#include "data/Records.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace shop {

struct VocabularyTable {
    std::string_view table; // the table's name, as the layout rows key it
    std::string_view noun;  // what one of its codes is called in a message
    size_t width;           // characters a code may have
};

// The five, in the order the vocabulary window offers them (issuing companies first).
std::span<const VocabularyTable> VocabularyTables();
// The vocabulary stored in `table` (letters compared without case); nullptr for any other table.
const VocabularyTable* FindVocabularyTable(std::string_view table);

// Every row of a vocabulary by code, each with its RowId, by which a change tells its own code
// from another row's.
Dataset OpenVocabulary(Connection& conn, const VocabularyTable& vocabulary);

// A code as typed (blanks around it dropped); longer than the vocabulary's width it is refused,
// never cut unseen. `title` is unused: the vocabulary names its own codes.
Result<std::string> ParseVocabularyCode(std::string_view typed, const VocabularyTable& vocabulary);

// A vocabulary's save and delete rules. A code must be there, fit the width, and belong to no
// other row (letters compared without case, as the table does). A code still used by discs or
// bills may be deleted: they keep the text they hold.
class VocabularyRules : public RecordRules {
public:
    // `noun` replaces the vocabulary's own word in the messages (the category dialog says 类别).
    explicit VocabularyRules(const VocabularyTable& vocabulary, std::string noun = {});

    std::string Table() const override { return std::string(m_vocabulary.table); }
    std::vector<std::string> KeyFields() const override { return {"Code"}; }
    RuleCheck Validate(Connection& conn, const Dataset& row, bool adding) override;

    // The code check alone, for a code being typed for a new row.
    RuleCheck CheckNewCode(Connection& conn, std::string_view code) const;
    // The refusal of a code another row has ("该…已有重码！请重新录入"): the category dialog empties
    // its box on it.
    std::string TakenMessage() const;
    const VocabularyTable& Vocabulary() const { return m_vocabulary; }

private:
    RuleCheck codeCheck(Connection& conn, std::string_view code, const Value& self) const;

    const VocabularyTable& m_vocabulary;
    std::string m_noun;
};

} // namespace shop
