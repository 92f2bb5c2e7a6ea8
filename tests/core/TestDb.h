#pragma once

#include "data/Connection.h"
#include "data/Dataset.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace shop::test {

// A folder of its own, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// The Code of every row, in the rows' order.
using Codes = std::vector<std::string>;
Codes codesOf(Dataset ds);

// The delivered database, built once per test binary from the project's SQL files.
const std::filesystem::path& deliveredDatabase();

// Each test works on its own copy of the delivered database.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::string dbPath() const { return m_dir.file("Database.mdb"); }

    TempDir m_dir;
    Connection db;
};

} // namespace shop::test
