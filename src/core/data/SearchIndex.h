#pragma once

#include "Conditions.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shop {

class Connection;
class Transaction;

// The quick search's trigram indexes over the codes and names of discs and members (made by
// resources/db/15_search.sql, kept by triggers). They only preselect: a search narrowed by one
// still applies its own exact test, so it finds exactly the rows the plain search finds.
enum class SearchIndex {
    Books,   // BookSearch over Bookinfo
    Readers, // ReaderSearch over Readerinfo
};

// The index's query for rows whose code or name may contain `text`: the trigrams starting at every
// third character and the last one, all required. Nothing for a text of fewer than three
// characters, which no trigram holds, nor for text that is not UTF-8.
std::optional<std::string> TrigramMatch(std::string_view text);

// The where clause of a quick search for `text` over the index's table: `exact` (the plain
// containment test, as a scan would run it) applied only to the index's candidates, and to the
// rows `orAlso` selects (a test of the search the index does not serve, e.g. an equal shelf index
// number; it should be served by an index of its own). `exact` comes back as it is, to run as a
// scan, when the index cannot serve the text or the database has no index (one made before it: it
// gets one at its next compaction).
WhereClause NarrowedBySearchIndex(Connection& conn, SearchIndex index, std::string_view text,
                                  WhereClause exact, const WhereClause& orAlso = {});

// Adds the indexes and their triggers where they are missing and rebuilds both from their tables,
// in one transaction.
void RebuildSearchIndexes(Connection& conn);
// The same on the database file at `path` (a compacted copy, before it is checked and put in
// place), opened for the purpose without the shared use lock; `tick` is called every so often
// while the engine works.
void RebuildSearchIndexes(const std::string& path, const std::function<void()>& tick = {});

// Deletes every row of the index's table and empties the index with it in one step, instead of an
// entry at a time through the table's delete trigger (set aside for the statement, put back as it
// was). Only inside the caller's transaction, so a failure later in it rolls back all of this too.
void ClearWithSearchIndex(Connection& conn, SearchIndex index);

// For many rows written at once inside `tx` (the demo data): runs `fill` with the indexes'
// triggers dropped, then puts them back and rebuilds both indexes from their tables, still inside
// `tx`. The indexes end holding what the triggers would have written, for one pass over each table
// instead of an index write per row. A failure in `fill` rolls the dropped triggers back with `tx`.
void FillThenIndex(Transaction& tx, const std::function<void()>& fill);

} // namespace shop
