#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace shop::crash {

struct HarnessOptions {
    int kills = 50;
    unsigned seed = 1;
    int discs = 200;           // size of the demo database the run starts from
    bool powerLoss = false;    // the child writes through the lossy file system (LossyVfs.h)
    int maxDelayMs = 300;      // a kill comes this long at most after the child is ready
    int maxLongDelayMs = 8000; // or, one kill in twenty, this long
    bool verbose = false;      // one line per kill
    std::string synchronous;   // the child sets this sync mode after opening (empty: as the shop opens)
};

struct HarnessReport {
    int kills = 0;
    int64_t actionsDone = 0; // reported done by a child (and so replayed on the reference)
    int64_t refused = 0;     // of those, refused or failed as the rules say, nothing written
    int inFlight = 0;        // kills that caught an action between its start and its report
    int inFlightKept = 0;    // of those, found whole in the database (the rest found absent)
    std::map<std::string, int64_t> byKind;
    std::vector<std::string> violations;
    std::vector<std::string> killPoints; // one per kill: when, and what was in flight
    double seconds = 0;
    std::string folder; // kept when something was found
};

// Runs a child that does random business actions on a demo database, kills it `kills` times at
// random moments and after each kill checks the file, the shop's rules and that the database is
// the reference (the same actions replayed without a kill) plus none or all of the action in
// flight.
HarnessReport RunHarness(const HarnessOptions& options);

std::string Describe(const HarnessReport& report);

// The shop's key as the engine derives it for this file's salt, in the engine's raw-key form:
// opening with it skips the slow derivation (seconds on a busy machine), which the harness would
// otherwise pay twice per kill. Every copy of one database (backups too) shares its salt.
std::string RawKeyOf(const std::string& dbPath);

} // namespace shop::crash
