#include "Connection.h"

#include "Dataset.h"
#include "Error.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace shop {

namespace {

const char* const OpenFailed = "无法打开数据库";

// The engine's page cache of a connection, in KiB. Every page read from the file is decrypted and
// its HMAC checked; a page still in the cache is not. The engine's default of 2 MiB holds little of
// a large shop's rental history, so the lists at start and in the return window read most of their
// pages again on every run. Chosen by measurement (bench/PageCacheBench.cpp); the engine takes the
// memory only as pages are read, so a small shop's file never fills it.
constexpr int PageCacheKiB = 64 << 10;

// The shared use lock of a file about to be opened; none where the folder takes no lock file.
UseLock sharedUse(const std::string& path) {
    UseLock use;
    if (use.acquire(path, UseLock::Mode::Shared) == UseLock::Outcome::InUse) {
        throw DbError(OpenFailed, "数据库正在维护，请稍后再试: " + path, SQLITE_BUSY);
    }
    return use;
}

// Column names by table, per open engine handle (dropped when the connection closes).
struct ColumnNames {
    std::mutex mutex;
    int64_t schemaVersion = -1;
    std::unordered_map<std::string, std::vector<std::string>> tables;
};
std::mutex g_columnNamesMutex;
std::unordered_map<const sqlite3*, std::unique_ptr<ColumnNames>> g_columnNames;

ColumnNames& columnNamesOf(const sqlite3* db) {
    std::lock_guard hold(g_columnNamesMutex);
    auto& known = g_columnNames[db];
    if (!known) {
        known = std::make_unique<ColumnNames>();
    }
    return *known;
}

void forgetColumnNames(const sqlite3* db) {
    std::lock_guard hold(g_columnNamesMutex);
    g_columnNames.erase(db);
}

std::string engineText(sqlite3* db, int rc) {
    if (db && sqlite3_errcode(db) != SQLITE_OK) {
        return sqlite3_errmsg(db);
    }
    return sqlite3_errstr(rc);
}

} // namespace

// Statement ------------------------------------------------------------------------------------

Statement::Statement(Connection* conn, sqlite3_stmt* stmt, std::string key)
    : m_conn(conn), m_stmt(stmt), m_key(std::move(key)) {}

Statement::Statement(Statement&& o) noexcept : m_conn(o.m_conn), m_stmt(o.m_stmt), m_key(std::move(o.m_key)) {
    o.m_stmt = nullptr;
}

Statement::~Statement() {
    if (m_stmt) {
        m_conn->giveBack(std::move(m_key), m_stmt);
    }
}

void Statement::fail() const {
    m_conn->fail("");
}

Statement& Statement::bind(int index, const Param& p) {
    const Value& v = p.value();
    int rc = SQLITE_OK;
    switch (v.index()) {
    case 0:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case 1:
        rc = sqlite3_bind_int64(m_stmt, index, std::get<int64_t>(v));
        break;
    case 2:
        rc = sqlite3_bind_double(m_stmt, index, std::get<double>(v));
        break;
    case 3: {
        const std::string& s = std::get<std::string>(v);
        rc = sqlite3_bind_text(m_stmt, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK) {
        fail();
    }
    return *this;
}

Statement& Statement::bindAll(std::initializer_list<Param> params) {
    int i = 1;
    for (const Param& p : params) {
        bind(i++, p);
    }
    return *this;
}

Statement& Statement::bindAll(const std::vector<Param>& params) {
    int i = 1;
    for (const Param& p : params) {
        bind(i++, p);
    }
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    sqlite3_reset(m_stmt);
    fail();
}

int Statement::run() {
    while (step()) {
    }
    return sqlite3_changes(m_conn->handle());
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

std::string Statement::columnName(int i) const {
    const char* n = sqlite3_column_name(m_stmt, i);
    return n ? n : "";
}

Value Statement::column(int i) const {
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return Value(int64_t(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL:
        return Value();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return Value(std::string(text ? text : "", size_t(sqlite3_column_bytes(m_stmt, i))));
    }
    }
}

// Connection -----------------------------------------------------------------------------------

Connection::~Connection() {
    close();
}

void Connection::fail(const std::string& what) const {
    const int rc = m_db ? sqlite3_extended_errcode(m_db) : 0;
    std::string detail = m_db ? sqlite3_errmsg(m_db) : "";
    throw DbError(what.empty() ? detail : what, detail, rc);
}

void Connection::openRaw(const std::string& path, std::string_view key, int flags) {
    close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string detail = engineText(db, rc);
        sqlite3_close_v2(db);
        throw DbError(OpenFailed, detail, rc);
    }
    // A wrong key is no error yet: the first read of the file reports it. No key: a plain file.
    if (!key.empty()) {
        rc = sqlite3_key(db, key.data(), int(key.size()));
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "pragma cipher_log_level = NONE", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        // EXTRA: the journal's deletion that commits is synced too, or a power cut right after a
        // commit brings the journal back and the next open rolls a finished action back.
        rc = sqlite3_exec(
            db,
            ("pragma journal_mode = DELETE; pragma synchronous = EXTRA; pragma foreign_keys = OFF;"
             " pragma cache_size = -" +
             std::to_string(PageCacheKiB))
                .c_str(),
            nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const std::string detail = engineText(db, rc);
        sqlite3_close_v2(db);
        throw DbError(OpenFailed, detail, rc);
    }
    sqlite3_busy_timeout(db, 5000);
    m_db = db;
    m_path = path;
}

void Connection::open(const std::string& path, std::string_view key, Use use) {
    // Without this check the engine would quietly make a new empty file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw DbError(OpenFailed, "文件不存在: " + path, SQLITE_CANTOPEN);
    }
    UseLock lock = use == Use::Shared ? sharedUse(path) : UseLock();
    // The program is single-threaded and a connection never leaves its thread: no per-call mutex.
    openRaw(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    m_use = std::move(lock);
    if (!hasTable("SystemUser") || !hasTable("Bookinfo") || !hasTable("AcctInfo")) {
        close();
        throw DbError(OpenFailed, "不是本系统的数据库: " + path, SQLITE_NOTADB);
    }
}

void Connection::create(const std::string& path, std::string_view key) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        throw DbError("数据库文件已存在", path, SQLITE_CANTOPEN);
    }
    UseLock lock = sharedUse(path);
    openRaw(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    m_use = std::move(lock);
}

void Connection::finalizeCache() {
    for (auto& [sql, list] : m_cache) {
        for (sqlite3_stmt* s : list) {
            sqlite3_finalize(s);
        }
    }
    m_cache.clear();
}

void Connection::close() {
    if (!m_db) {
        return;
    }
    finalizeCache();
    forgetColumnNames(m_db);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    m_use.release();
}

Statement Connection::prepare(std::string_view sql) {
    if (!m_db) {
        throw DbError("数据库未连接", "connection is closed", SQLITE_MISUSE);
    }
    std::string key(sql);
    auto it = m_cache.find(key);
    if (it != m_cache.end() && !it->second.empty()) {
        sqlite3_stmt* s = it->second.back();
        it->second.pop_back();
        return Statement(this, s, std::move(key));
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db, key.data(), int(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        fail("");
    }
    if (!stmt) {
        throw DbError("SQL 语句为空", key, SQLITE_MISUSE);
    }
    // One statement at a time: anything after the first would silently not run.
    for (const char* p = tail; p && *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
            sqlite3_finalize(stmt);
            throw DbError("一次只能执行一条语句", key, SQLITE_MISUSE);
        }
    }
    return Statement(this, stmt, std::move(key));
}

void Connection::giveBack(std::string key, sqlite3_stmt* stmt) {
    // A statement of a connection since closed (maintenance reopens the file) is not reused.
    if (!m_db || sqlite3_db_handle(stmt) != m_db) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Texts built per search would make the cache grow all day; past a bound it starts afresh.
    if (m_cache.size() >= MaxCachedTexts && !m_cache.contains(key)) {
        finalizeCache();
    }
    auto& list = m_cache[std::move(key)];
    if (list.size() < 4) {
        list.push_back(stmt);
    } else {
        sqlite3_finalize(stmt);
    }
}

int Connection::exec(std::string_view sql, std::initializer_list<Param> params) {
    Statement st = prepare(sql);
    st.bindAll(params);
    return st.run();
}

int Connection::exec(std::string_view sql, const std::vector<Param>& params) {
    Statement st = prepare(sql);
    st.bindAll(params);
    return st.run();
}

void Connection::execScript(const std::string& sql) {
    if (!m_db) {
        throw DbError("数据库未连接", "connection is closed", SQLITE_MISUSE);
    }
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string detail = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw DbError(detail, detail, rc);
    }
}

Value Connection::scalar(std::string_view sql, std::initializer_list<Param> params) {
    Statement st = prepare(sql);
    st.bindAll(params);
    if (st.step()) {
        return st.column(0);
    }
    return Value();
}

Dataset Connection::query(std::string sql, std::vector<Param> params) {
    Dataset ds;
    ds.open(*this, std::move(sql), std::move(params));
    return ds;
}

bool Connection::inTransaction() const {
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

bool Connection::hasTable(std::string_view name) {
    // Bill saves ask this several times each: the engine's schema lookup (tables only) answers
    // without a statement; views and unknown names take the statement.
    if (m_db) {
        const std::string table(name);
        if (sqlite3_table_column_metadata(m_db, "main", table.c_str(), nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr) == SQLITE_OK) {
            return true;
        }
    }
    return !valueIsNull(scalar(
        "select 1 from sqlite_master where type in ('table','view') and name = ?1 collate nocase", {name}));
}

std::vector<std::string> Connection::columnsOf(std::string_view table) {
    // Every bill save asks; the engine compiles a statement for each run of the pragma. The names
    // are kept until the schema changes (its version counts every change, also by others).
    const int64_t version = valueInt(scalar("pragma schema_version"));
    ColumnNames& known = columnNamesOf(m_db);
    std::lock_guard hold(known.mutex);
    if (known.schemaVersion != version) {
        known.tables.clear();
        known.schemaVersion = version;
    }
    if (auto it = known.tables.find(std::string(table)); it != known.tables.end()) {
        return it->second;
    }
    std::vector<std::string> names;
    Statement st = prepare("select name from pragma_table_info(?1)");
    st.bindAll({table});
    while (st.step()) {
        names.push_back(valueText(st.column(0)));
    }
    known.tables.emplace(std::string(table), names);
    return names;
}

// Transaction ----------------------------------------------------------------------------------

Transaction::Transaction(Connection& conn) : m_conn(conn) {
    if (conn.inTransaction()) {
        throw DbError("事务不能嵌套", "a transaction is already open", 0);
    }
    conn.exec("begin immediate");
    m_active = true;
}

Transaction::~Transaction() {
    if (m_active) {
        try {
            rollback();
        } catch (...) {
            // Nothing more can be done from a destructor; the engine drops the write on close.
        }
    }
}

void Transaction::commit() {
    if (!m_active) {
        throw DbError("事务未开始", "commit without an open transaction", 0);
    }
    if (!m_conn.inTransaction()) {
        // The engine gave the transaction up on its own (disk full, I/O error): nothing to commit.
        m_active = false;
        throw DbError("存盘失败！", "the transaction was rolled back by the engine", 0);
    }
    m_conn.exec("commit");
    m_active = false;
}

void Transaction::rollback() {
    if (!m_active) {
        return;
    }
    m_active = false;
    if (m_conn.inTransaction()) {
        m_conn.exec("rollback");
    }
}

} // namespace shop
