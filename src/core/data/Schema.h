#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace shop {

class Connection;

// The delivered database is built from the SQL files of one folder, run in name order inside one
// transaction: tables, views, then the configuration rows.
std::vector<std::filesystem::path> schemaFiles(const std::filesystem::path& sqlDir);
void buildSchema(Connection& conn, const std::filesystem::path& sqlDir);
// Creates a new encrypted shop database at `dbPath` from `sqlDir`. Fails if the file exists.
void createDatabase(const std::filesystem::path& dbPath, const std::filesystem::path& sqlDir);

} // namespace shop
