#pragma once

#include "data/Connection.h"
#include "data/Date.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace shop::crash {

// One business action with every choice already made (member, discs, lines ticked, amounts), so
// that it can be journalled as one line and run again identically on the reference copy.
struct Action {
    std::string kind;
    Date date; // the business date it runs on
    std::vector<std::string> args;

    std::string text() const;
    static Action parse(std::string_view text);
};

// What running an action did. `text` is what the journal records and the replay must repeat;
// `moved` holds the changes the action made that no history table shows, by relation key
// (see ShopChecks.h), in raw units (copies, or ten-thousandths of a yuan).
struct Outcome {
    std::string text;
    std::map<std::string, int64_t> moved;
    bool done = false;          // the action's write was committed (not refused, not failed)
    bool rebase = false;        // history was cleared: the relations' offsets move with it
    std::string backupName;     // a backup now exists under this name
    std::string restoredBackup; // the database is now the backup of this name
};

// Where an action works: the open database, its file and the folder its backups go to.
struct Shop {
    Connection& conn;
    std::string dbPath;
    std::string backupDir;
};

// The business date of the action numbered `seq`: one day for every 30 actions, after the demo's.
Date BusinessDate(int64_t seq);

// Picks a random action that makes sense on the database as it stands.
Action ChooseAction(Shop& shop, std::mt19937& rng, int64_t seq);
// Runs it through the core calls the windows use; never throws for a refusal or a failed save.
Outcome RunAction(Shop& shop, const Action& action);

} // namespace shop::crash
