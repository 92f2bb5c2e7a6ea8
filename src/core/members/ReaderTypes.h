#pragma once

#include <string_view>

namespace shop {

class Connection;
class Dataset;

// Member levels by ascending threshold (the list window).
Dataset OpenReaderTypeList(Connection& conn);
// The edit dialog's cursor over every level.
Dataset OpenReaderTypeEdit(Connection& conn);
bool ReaderTypeExists(Connection& conn, std::string_view code);
// Whether any member still has the level.
bool ReaderTypeInUse(Connection& conn, std::string_view code);

} // namespace shop
