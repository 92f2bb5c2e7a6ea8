#include "SearchIndex.h"

#include "Connection.h"
#include "Error.h"
#include "SearchIndexScript.h"
#include "Value.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <utility>
#include <vector>

namespace shop {

namespace {

// The characters of `text` as byte ranges, or nothing when it is not UTF-8 (the index would cut
// it into other characters than these, and a trigram the index reads as two would be refused).
std::optional<std::vector<std::string_view>> utf8Characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead == 0     ? 0
                              : lead < 0x80 ? 1
                              : lead < 0xC0 ? 0
                              : lead < 0xE0 ? 2
                              : lead < 0xF0 ? 3
                              : lead < 0xF8 ? 4
                                            : 0;
        if (length == 0 || i + length > text.size()) {
            return std::nullopt;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return std::nullopt;
            }
        }
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string_view indexName(SearchIndex index) {
    return index == SearchIndex::Books ? "BookSearch" : "ReaderSearch";
}

// Tells the caller every so often while the engine works on `conn`, for as long as it lives.
class Ticking {
public:
    Ticking(Connection& conn, std::function<void()> tick) : m_db(conn.handle()), m_tick(std::move(tick)) {
        if (m_tick) {
            sqlite3_progress_handler(
                m_db, 20000,
                [](void* t) {
                    (*static_cast<std::function<void()>*>(t))();
                    return 0;
                },
                &m_tick);
        }
    }
    ~Ticking() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    Ticking(const Ticking&) = delete;
    Ticking& operator=(const Ticking&) = delete;

private:
    sqlite3* m_db;
    std::function<void()> m_tick;
};

} // namespace

std::optional<std::string> TrigramMatch(std::string_view text) {
    const auto chars = utf8Characters(text);
    if (!chars || chars->size() < 3) {
        return std::nullopt;
    }
    // Every character lies in one of the chosen trigrams: fewer lists to intersect than all of
    // them, and the exact test that follows checks the order anyway.
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= chars->size(); i += 3) {
        starts.push_back(i);
    }
    if (starts.back() != chars->size() - 3) {
        starts.push_back(chars->size() - 3);
    }
    std::string match;
    for (const size_t start : starts) {
        if (!match.empty()) {
            match += " AND ";
        }
        match += '"';
        for (size_t k = start; k < start + 3; ++k) {
            for (const char c : (*chars)[k]) {
                match += c;
                if (c == '"') {
                    match += '"';
                }
            }
        }
        match += '"';
    }
    return match;
}

WhereClause NarrowedBySearchIndex(Connection& conn, SearchIndex index, std::string_view text,
                                  WhereClause exact, const WhereClause& orAlso) {
    const auto match = TrigramMatch(text);
    const std::string_view name = indexName(index);
    if (!match || exact.empty() || !conn.hasTable(name)) {
        return exact;
    }
    WhereClause out;
    out.text =
        "(rowid in (select rowid from " + std::string(name) + " where " + std::string(name) + " match ?)";
    out.params.emplace_back(*match);
    if (!orAlso.empty()) {
        out.text += " or " + orAlso.text;
        out.params.insert(out.params.end(), orAlso.params.begin(), orAlso.params.end());
    }
    out.text += ") and (" + exact.text + ")";
    out.params.insert(out.params.end(), exact.params.begin(), exact.params.end());
    return out;
}

void RebuildSearchIndexes(Connection& conn) {
    Transaction tx(conn);
    conn.execScript(std::string(SearchIndexScript));
    tx.commit();
}

void FillThenIndex(Transaction& tx, const std::function<void()>& fill) {
    Connection& conn = tx.connection();
    // The script below makes them again; these are its names.
    conn.execScript("drop trigger if exists BookSearchAdd; drop trigger if exists BookSearchDrop;"
                    " drop trigger if exists BookSearchChange; drop trigger if exists ReaderSearchAdd;"
                    " drop trigger if exists ReaderSearchDrop; drop trigger if exists ReaderSearchChange;");
    fill();
    conn.execScript(std::string(SearchIndexScript));
}

void RebuildSearchIndexes(const std::string& path, const std::function<void()>& tick) {
    Connection conn;
    conn.open(path, Connection::FixedKey, Connection::Use::Unlocked);
    // The rebuild writes the whole index at once: a third faster at a million discs with room for it.
    conn.exec("pragma cache_size = -65536");
    Ticking ticking(conn, tick);
    RebuildSearchIndexes(conn);
}

void ClearWithSearchIndex(Connection& conn, SearchIndex index) {
    if (!conn.inTransaction()) {
        throw DbError("清空表须在事务之内", std::string(indexName(index)), SQLITE_MISUSE);
    }
    const std::string name(indexName(index));
    const std::string table = index == SearchIndex::Books ? "Bookinfo" : "Readerinfo";
    if (!conn.hasTable(name)) {
        conn.exec("delete from " + table);
        return;
    }
    const std::string trigger = name + "Drop";
    const Value created =
        conn.scalar("select sql from sqlite_master where type = 'trigger' and name = ?1", {trigger});
    // Without a delete trigger the engine empties the table whole, as it does the index here.
    conn.exec("drop trigger if exists " + trigger);
    conn.exec("insert into " + name + " (" + name + ") values ('delete-all')");
    conn.exec("delete from " + table);
    if (!valueIsNull(created)) {
        conn.exec(valueText(created));
    }
}

} // namespace shop
