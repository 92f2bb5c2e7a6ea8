#pragma once

#include "data/Date.h"
#include "data/Error.h"

#include <functional>
#include <string>
#include <string_view>

namespace shop {

class Connection;

// Told how far a long step has come (0-100). During a long statement it is told the same value
// again every few dozen milliseconds, so the caller can keep its window painted; it must not use
// the database.
using Progress = std::function<void(int percent)>;

// The temporary copy beside the database that restore and repair write before they replace it.
inline constexpr std::string_view TempDatabaseName = "DBtmp.mdb";

// "Bck" + the date as yyyymmdd + ".KXB".
std::string BackupFileName(const Date& computerDate);

// A consistent copy of the open database in `target` (an existing file is replaced), taken while
// the connection stays open and others may write. It is written beside the target and renamed
// into place once complete, so the target is never a half-written file.
Result<void> BackupDatabase(Connection& conn, const std::string& target, const Progress& progress = {});

// Whether a file can stand in for the shop's database: it opens with the shop's key, has the
// shop's tables and passes the engine's integrity check. The refusal says which test failed.
Result<void> CheckDatabaseFile(const std::string& file, const Progress& progress = {});

// Puts a backup in place of the database at `dbPath`. `conn` is the program's connection; it is
// closed for the work and opened again afterwards, whatever the outcome. Refused, with nothing
// changed, while any other connection has the database open or the backup fails its check. The
// replacement is a rename of a synced complete copy: an interruption at any moment leaves the old
// or the new database whole.
Result<void> RestoreDatabase(Connection& conn, const std::string& dbPath, const std::string& backup,
                             const Progress& progress = {});

// Compacts the database (VACUUM into the temporary copy), checks the result and puts it in place,
// as restore does; refused while any other connection has the database open.
Result<void> RepairDatabase(Connection& conn, const std::string& dbPath, const Progress& progress = {});

enum class ClearScope {
    Everything,   // master data and business data
    BusinessOnly, // bills and prices only
    UpToDate,     // stock-in, sales and returned rentals up to a date
};

// The clearing dialog's first date: the last day of the month before the business date.
Date DefaultClearDate(const Date& businessDate);

// Empties the tables of the scope in one transaction; rentals still out are never touched by
// UpToDate. The operator's tables, rights, layouts and settings are never cleared. Progress goes
// 0, 20/40/60, 100 as the tables go.
Result<void> ClearData(Connection& conn, ClearScope scope, const Date& upTo, const Progress& progress = {});

} // namespace shop
