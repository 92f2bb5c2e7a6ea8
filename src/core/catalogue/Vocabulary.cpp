#include "Vocabulary.h"

#include "data/Bounds.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Text.h"

#include <array>

namespace shop {

namespace {

// The widths are those of the columns that store the codes: a shelf position ends up in a
// disc's BookPosi, which holds 30.
constexpr std::array<VocabularyTable, 5> Tables{{
    {"Bookpub", "出版社", 100},
    {"Booksupplier", "供应商", 100},
    {"Bookposi", "架位", 30},
    {"Type", "光碟大类", 50},
    {"Types", "光碟小类", 50},
}};

} // namespace

std::span<const VocabularyTable> VocabularyTables() {
    return Tables;
}

const VocabularyTable* FindVocabularyTable(std::string_view table) {
    const std::string folded = foldCase(table);
    for (const VocabularyTable& t : Tables) {
        if (foldCase(t.table) == folded) {
            return &t;
        }
    }
    return nullptr;
}

Dataset OpenVocabulary(Connection& conn, const VocabularyTable& vocabulary) {
    // The table's name comes from the list above, never from what was typed.
    return conn.query("select rowid as RowId, * from " + std::string(vocabulary.table) + " order by Code");
}

Result<std::string> ParseVocabularyCode(std::string_view typed, const VocabularyTable& vocabulary) {
    std::string code = Trim(typed);
    if (CharCount(code) > vocabulary.width) {
        return std::unexpected(Error::refusal(TextTooLongMessage(vocabulary.noun, vocabulary.width)));
    }
    return code;
}

VocabularyRules::VocabularyRules(const VocabularyTable& vocabulary, std::string noun)
    : m_vocabulary(vocabulary), m_noun(noun.empty() ? std::string(vocabulary.noun) : std::move(noun)) {}

std::string VocabularyRules::TakenMessage() const {
    return "该" + m_noun + "已有重码！请重新录入";
}

RuleCheck VocabularyRules::codeCheck(Connection& conn, std::string_view code, const Value& self) const {
    if (code.empty()) {
        return std::unexpected(Error::refusal(m_noun + "必须填写！"));
    }
    if (CharCount(code) > m_vocabulary.width) {
        return std::unexpected(Error::refusal(TextTooLongMessage(m_noun, m_vocabulary.width)));
    }
    const Value taken =
        conn.scalar("select 1 from " + std::string(m_vocabulary.table) + " where Code = ? and rowid is not ?",
                    {code, self});
    if (!valueIsNull(taken)) {
        return std::unexpected(Error::refusal(TakenMessage()));
    }
    return {};
}

RuleCheck VocabularyRules::Validate(Connection& conn, const Dataset& row, bool adding) {
    // A change must know which stored row it is, or its own code would count as a repeat.
    const Value self = adding ? Value() : row.field("RowId").value();
    if (!adding && valueIsNull(self)) {
        throw DbError("存盘失败！", "a vocabulary row being changed has no RowId", 0);
    }
    return codeCheck(conn, Trim(row.field("Code").asText()), self);
}

RuleCheck VocabularyRules::CheckNewCode(Connection& conn, std::string_view code) const {
    return codeCheck(conn, Trim(code), Value());
}

} // namespace shop
