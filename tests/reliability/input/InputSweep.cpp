/*
 * Supplies what the input sweeps share: a fixed list of bad inputs, a text dump of the database to
 * compare before and after a save, a judge of the error text shown to the operator, and a check
 * that stored text matches what was typed.
 */
#include "InputSweep.h"

#include "data/Text.h"
#include "data/Value.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace shop::test {

const std::vector<Typed>& BadInputs() {
    // Built once on the first call; every later call returns the same vector.
    static const std::vector<Typed> inputs = [] {
        std::string tenThousand;
        for (int i = 0; i < 10'000; ++i) {
            // Alternating one-byte and three-byte characters gives 10,000 characters in 20,000
            // bytes, so character limits and byte limits come apart.
            tenThousand += i % 2 ? "长" : "x";
        }
        return std::vector<Typed>{
            {"quote", "'"},
            {"double quote", "\""},
            {"quotes inside", "O'Neil \"乙\""},
            {"percent", "%"},
            {"underscore", "_"},
            {"backslash", "\\"},
            {"like pattern", "%_\\%"},
            {"10000 characters", tenThousand},
            {"emoji", "碟😀"},
            {"4-byte CJK", "𠀀𪚥"},
            {"NUL", std::string("a\0b", 3)},
            {"broken UTF-8", "\xE4\xB8"},
            {"stray bytes", "\xFF\xFE"},
            {"empty", ""},
            {"blank", "   "},
            {"negative", "-1"},
            {"negative cents", "-0.01"},
            {"zero", "0"},
            {"huge", "99999999999999999999"},
            {"huge amount", "1000000"},
            {"exponent", "1e308"},
            {"too many decimals", "1.23456"},
            {"text", "abc"},
            {"Chinese numeral", "十"},
            {"digits then text", "12abc"},
        };
    }();
    return inputs;
}

std::string DumpDatabase(Connection& conn) {
    std::vector<std::string> tables;
    {
        Statement st = conn.prepare(
            // Plain tables only: a search index and its shadow tables are derived from them.
            "select name from pragma_table_list where schema = 'main' and type = 'table' order by name");
        // The first statement is closed by the end of this block before the tables are read.
        while (st.step()) {
            tables.push_back(valueText(st.column(0)));
        }
    }
    std::string out;
    for (const std::string& table : tables) {
        out += "[" + table + "]\n";
        // Names come from the schema itself, never from input.
        Statement st = conn.prepare("select * from \"" + table + "\" order by rowid");
        while (st.step()) {
            for (int i = 0; i < st.columnCount(); ++i) {
                const Value v = st.column(i);
                static constexpr std::array<char, 4> Tag{'n', 'i', 'r', 't'};
                // One letter for the alternative the value holds, by its index, so an integer 1
                // and the text "1" dump differently.
                out += Tag[v.index()];
                const std::string text = valueText(v);
                // The length prefix keeps values holding '|' or a newline unambiguous: the text
                // "ab" dumps as "t2:ab|".
                out += std::to_string(text.size()) + ":" + text + "|";
            }
            out += "\n";
        }
    }
    return out;
}

std::string UnclearMessage(const Error& error) {
    const std::string shown = error.display();
    if (shown.empty()) {
        return "no message";
    }
    // Every Chinese character of the messages lies in U+4E00..U+9FFF, lead bytes E4..E9.
    const bool chinese = std::any_of(shown.begin(), shown.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        // Continuation bytes are 80..BF, so only lead bytes can match.
        return b >= 0xE4 && b <= 0xE9;
    });
    if (!chinese) {
        return "no Chinese: " + shown;
    }
    std::string lower = shown;
    // The cast to unsigned char keeps tolower defined for the bytes of Chinese text; lowering lets
    // "UNIQUE" match "unique".
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* engine : {"sqlite", "sql", "constraint", "no such", "syntax", "mismatch", "unique",
                               "not null", "malformed", "database", "disk", "misuse", "errno"}) {
        if (lower.find(engine) != std::string::npos) {
            return "engine text: " + shown;
        }
    }
    // Empty means the message is clear.
    return {};
}

bool StoredAsTyped(const std::string& typed, const std::string& stored) {
    // Typing "  abc " and storing "abc" passes.
    return stored == typed || stored == Trim(typed);
}

} // namespace shop::test
