#include "ReaderTypes.h"

#include "data/Connection.h"
#include "data/Dataset.h"

namespace shop {

Dataset OpenReaderTypeList(Connection& conn) {
    // Equal thresholds keep the table's own order.
    return conn.query("select * from ReaderType order by CeQty, rowid");
}

Dataset OpenReaderTypeEdit(Connection& conn) {
    return conn.query("select * from ReaderType");
}

bool ReaderTypeExists(Connection& conn, std::string_view code) {
    return !valueIsNull(conn.scalar("select 1 from ReaderType where Code = ?", {code}));
}

bool ReaderTypeInUse(Connection& conn, std::string_view code) {
    return !valueIsNull(conn.scalar("select 1 from Readerinfo where SortCode = ? limit 1", {code}));
}

} // namespace shop
