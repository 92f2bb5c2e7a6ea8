#include "Lookups.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "members/ReaderTypes.h"

namespace shop {

Dataset OpenSupplierLookup(Connection& conn) {
    return conn.query("select * from Booksupplier order by Code");
}

Dataset OpenReaderTypeLookup(Connection& conn) {
    // The same order as the level list window, so a level sits where the operator expects it.
    return OpenReaderTypeList(conn);
}

Dataset OpenBookSortLookup(Connection& conn) {
    return conn.query("select * from Type order by Code");
}

Dataset OpenBookSortsLookup(Connection& conn) {
    return conn.query("select * from Types order by Code");
}

Dataset OpenPublisherLookup(Connection& conn) {
    return conn.query("select * from Bookpub order by Code");
}

// The pickers hold every row in memory: only the columns their grids show (the code is the key).
Dataset OpenBookLookup(Connection& conn) {
    return conn.query(
        "select Code, Name, CodeSet, Quantity, SortCode, SortCodes from Bookinfo order by Code");
}

Dataset OpenReaderLookup(Connection& conn) {
    return conn.query("select Code, Name, TelDay, TelNight, HandTel from Readerinfo order by Code");
}

Dataset OpenReaderContact(Connection& conn, std::string_view code) {
    return conn.query("select * from Readerinfo where Code = ?", {std::string(code)});
}

} // namespace shop
