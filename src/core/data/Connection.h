#pragma once

#include "UseLock.h"
#include "Value.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace shop {

class Connection;
class Dataset;

// A prepared statement borrowed from the connection's cache; handed back (reset, bindings
// cleared) when it goes out of scope. Must not outlive its connection.
class Statement {
public:
    Statement(Statement&& o) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    // Binds params to ?1..?n in order.
    Statement& bindAll(std::initializer_list<Param> params);
    Statement& bindAll(const std::vector<Param>& params);
    Statement& bind(int index, const Param& p); // 1-based

    // One step: true while a row is there.
    bool step();
    // Runs to completion; returns the rows changed.
    int run();
    void reset();

    int columnCount() const;
    std::string columnName(int i) const;
    Value column(int i) const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    friend class Connection;
    Statement(Connection* conn, sqlite3_stmt* stmt, std::string key);
    [[noreturn]] void fail() const;

    Connection* m_conn;
    sqlite3_stmt* m_stmt;
    std::string m_key;
};

// The one connection to the encrypted shop database. Opening keys it, checks that the file is
// ours and sets the journal and sync modes; any failure throws DbError with the engine's text.
class Connection {
public:
    // The key every shop database is encrypted with.
    static constexpr std::string_view FixedKey = "kvep357182";

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Shared: the connection holds the file's shared use lock while open (a file being maintained
    // cannot be opened). Unlocked: for maintenance, which holds that lock alone, and for reading
    // files that are no program's database (a backup being checked).
    enum class Use { Shared, Unlocked };

    // Opens an existing shop database. A missing file, a wrong key, a file that is no database
    // and a database without the shop's tables all fail here.
    void open(const std::string& path, std::string_view key = FixedKey, Use use = Use::Shared);
    // Makes a new, empty encrypted database (the companion tool builds the delivered one with it).
    void create(const std::string& path, std::string_view key = FixedKey);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const std::string& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    Statement prepare(std::string_view sql);
    // One statement with bound parameters; returns the rows changed.
    int exec(std::string_view sql, std::initializer_list<Param> params = {});
    int exec(std::string_view sql, const std::vector<Param>& params);
    // Several statements of the program's own, without parameters (schema scripts).
    void execScript(const std::string& sql);
    // The first column of the first row, or null when there is no row.
    Value scalar(std::string_view sql, std::initializer_list<Param> params = {});
    Dataset query(std::string sql, std::vector<Param> params = {});

    bool inTransaction() const;
    // Whether a table or view of that name exists.
    bool hasTable(std::string_view name);
    // Column names of a table or view, in order.
    std::vector<std::string> columnsOf(std::string_view table);

    [[noreturn]] void fail(const std::string& what) const;

private:
    friend class Statement;
    void openRaw(const std::string& path, std::string_view key, int flags);
    void giveBack(std::string key, sqlite3_stmt* stmt);
    void finalizeCache();

    static constexpr size_t MaxCachedTexts = 256;

    sqlite3* m_db = nullptr;
    std::string m_path;
    UseLock m_use;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> m_cache;
};

// begin immediate ... commit; rolled back when it goes out of scope uncommitted. Never nested:
// beginning one while another is open throws.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool active() const { return m_active; }
    Connection& connection() const { return m_conn; }

private:
    Connection& m_conn;
    bool m_active = false;
};

} // namespace shop
