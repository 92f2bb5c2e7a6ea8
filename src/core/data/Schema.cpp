/*
 * Builds a schema from a folder's .sql files. The files are sorted by path and run one after
 * another inside a single transaction, so a failing script commits none of them. When a new
 * database file is being created, a failed build removes that file again.
 */
#include "Schema.h"

#include "Connection.h"
#include "Error.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace shop {

std::vector<std::filesystem::path> schemaFiles(const std::filesystem::path& sqlDir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error_code form, a missing or unreadable folder yields no files, and buildSchema
    // turns that into its own error.
    for (const auto& entry : std::filesystem::directory_iterator(sqlDir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".sql") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void buildSchema(Connection& conn, const std::filesystem::path& sqlDir) {
    const auto files = schemaFiles(sqlDir);
    if (files.empty()) {
        throw DbError("找不到数据库脚本", sqlDir.string(), 0);
    }
    Transaction tx(conn);
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        try {
            conn.execScript(text.str());
        } catch (const DbError& e) {
            // The rethrow keeps the engine's message and code and puts the failing file's name
            // before the detail.
            throw DbError(e.error().message, file.filename().string() + ": " + e.error().detail,
                          e.error().code);
        }
    }
    tx.commit();
}

void createDatabase(const std::filesystem::path& dbPath, const std::filesystem::path& sqlDir) {
    Connection conn;
    conn.create(dbPath.string());
    try {
        buildSchema(conn, sqlDir);
    } catch (...) {
        // The error_code form of remove keeps a failed removal from replacing the original
        // exception, which throw passes on.
        conn.close();
        std::error_code ec;
        std::filesystem::remove(dbPath, ec);
        throw;
    }
}

} // namespace shop
