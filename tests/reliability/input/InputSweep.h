#pragma once

// What an operator can type where text or a number is wanted, and the judge of what an entry made
// of it: shared by the core sweep and the window sweep.

#include "data/Connection.h"
#include "data/Error.h"

#include <string>
#include <vector>

namespace shop::test {

struct Typed {
    const char* label;
    std::string text;
};

// Quotes, wildcards, a backslash, 10,000 characters, 4-byte characters, NUL, broken UTF-8, empty
// and blank text, negative, zero and huge numbers, too many decimals and text where a number goes.
const std::vector<Typed>& BadInputs();

// Every table's rows in rowid order, each value with its storage type: equal dumps are equal
// databases.
std::string DumpDatabase(Connection& conn);

// Why an error the operator is shown is no clear message: empty, without Chinese, or carrying the
// engine's text. Empty when it is one.
std::string UnclearMessage(const Error& error);

// Whether `stored` is what was typed: as typed, or with the spaces around it trimmed.
bool StoredAsTyped(const std::string& typed, const std::string& stored);

} // namespace shop::test
