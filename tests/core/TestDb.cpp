/*
 * Builds the delivered database once per test binary in a static temporary folder. Each DbTest
 * then copies it into its own folder and opens that copy, so no test changes what the others start
 * from.
 */
#include "TestDb.h"

#include "data/Schema.h"

#include <random>

namespace shop::test {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    // Random names can already be taken, so it keeps drawing new ones until create_directory
    // reports that it made a new folder.
    for (;;) {
        m_path = base / ("shoptest-" + std::to_string(rd()) + std::to_string(rd()));
        if (std::filesystem::create_directory(m_path)) {
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

const std::filesystem::path& deliveredDatabase() {
    static TempDir dir;
    static const std::filesystem::path path = [] {
        const auto p = dir.path() / "Database.mdb";
        createDatabase(p, SHOP_SQL_DIR);
        return p;
    }();
    return path;
}

Codes codesOf(Dataset ds) {
    Codes out;
    for (ds.first(); !ds.eof(); ds.next()) {
        out.push_back(ds.field("Code").asText());
    }
    return out;
}

void DbTest::SetUp() {
    // The copy is made before open, so each test works on a file of its own and never on the
    // shared one.
    std::filesystem::copy_file(deliveredDatabase(), dbPath());
    db.open(dbPath());
}

} // namespace shop::test
