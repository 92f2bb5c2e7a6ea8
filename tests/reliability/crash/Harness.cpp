/*
 * Forks a child that runs random shop actions on a work copy of a demo database and kills it with
 * SIGKILL at random moments, then checks what survived. Before each action the child appends a
 * synced B line to a shared journal, and after it an E line with the outcome. After each kill the
 * parent reads the complete lines and replays every finished action on a reference copy through
 * apply. It then compares dumps of the two databases, allowing the action in flight to be found
 * whole or absent but not in part. The offsets map carries amounts that sit outside the history,
 * so the shop checks can allow for them.
 */
#include "Harness.h"

#include "Actions.h"
#include "LossyVfs.h"
#include "ShopChecks.h"

#include "app/DemoData.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Schema.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <openssl/evp.h>
#include <optional>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace shop::crash {

namespace {

namespace fs = std::filesystem;

// One text per line in the journal.
std::string oneLine(std::string s) {
    // Newline, carriage return, tab and the 0x1f control character become spaces, so a text cannot
    // break the one-line framing or the tab-separated fields that readJournal splits on.
    for (char& c : s) {
        if (c == '\n' || c == '\r' || c == '\t' || c == '\x1f') {
            c = ' ';
        }
    }
    return s;
}

// The line and its newline go out in one write and are then data-synced, so a line is on disk
// before the child moves on. A short write or a failed sync ends the child at once with status 4,
// which the parent records as a violation because the child was not killed by a signal.
void appendSynced(int fd, const std::string& line) {
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) != ssize_t(text.size()) || ::fdatasync(fd) != 0) {
        ::_exit(4);
    }
}

// A copy of the shop: the database, its backups and (for the child) the journal.
struct Place {
    fs::path dir;
    std::string db() const { return (dir / "Database.mdb").string(); }
    std::string backups() const { return (dir / "Backup").string(); }
};

// The child: random actions until it is killed, each journalled (and synced) before it starts
// and after it ends.
[[noreturn]] void runChild(const Place& work, const std::string& key, const std::string& journal,
                           int64_t firstSeq, unsigned seed, const HarnessOptions& options, int readyFd) {
    try {
        // The lossy file system is installed before the connection opens, so the database and its
        // journals are opened through it.
        if (options.powerLoss) {
            InstallLossyVfs(seed);
        }
        Connection conn;
        conn.open(work.db(), key);
        if (!options.synchronous.empty()) {
            conn.exec("pragma synchronous = " + options.synchronous);
        }
        const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND);
        // The ready byte is written only once the database and journal are open, so a parent
        // waiting on it knows the child got that far; a failure here ends the child with status 5.
        if (fd < 0 || ::write(readyFd, "r", 1) != 1) {
            ::_exit(5);
        }
        Shop shop{conn, work.db(), work.backups()};
        std::mt19937 rng(seed);
        // Numbering continues from firstSeq, so sequence numbers stay unique across children
        // sharing one journal.
        for (int64_t seq = firstSeq;; ++seq) {
            const Action a = ChooseAction(shop, rng, seq);
            // The B line is synced before RunAction, so any change the action can leave on disk
            // already has its B line. The E line exists only once the action has reported.
            appendSynced(fd, "B\t" + std::to_string(seq) + "\t" + a.text());
            const Outcome o = RunAction(shop, a);
            appendSynced(fd, "E\t" + std::to_string(seq) + "\t" + oneLine(o.text));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child: %s\n", e.what());
    }
    ::_exit(3);
}

// One action read back from the journal; outcome holds the child's reported text.
struct Begun {
    int64_t seq;
    Action action;
    std::optional<std::string> outcome; // none: in flight at the kill
};

// The complete lines a child left after `offset`; the journal is cut back to them, so a line
// half-written at the kill does not run into the next child's.
std::vector<Begun> readJournal(const std::string& journal, std::streamoff& offset) {
    // Reading starts at offset, where the previous kill's complete lines ended. A final fragment
    // without a newline sets eof and is dropped. Each complete line advances end by its length
    // plus one. A line is a letter, a sequence number and a rest, split at the first two tabs. An
    // E line is attached only when it matches the last B line's number, and any other E line is
    // ignored.
    std::ifstream in(journal, std::ios::binary);
    in.seekg(offset);
    std::vector<Begun> out;
    std::string line;
    std::streamoff end = offset;
    while (std::getline(in, line)) {
        if (in.eof()) {
            break; // no newline: cut off by the kill
        }
        end += std::streamoff(line.size() + 1);
        const size_t t1 = line.find('\t');
        const size_t t2 = line.find('\t', t1 + 1);
        const int64_t seq = std::stoll(line.substr(t1 + 1, t2 - t1 - 1));
        const std::string rest = line.substr(t2 + 1);
        if (line[0] == 'B') {
            out.push_back({seq, Action::parse(rest), std::nullopt});
        } else if (!out.empty() && out.back().seq == seq) {
            out.back().outcome = rest;
        }
    }
    in.close();
    // The file is cut back to the last complete line, and offset moves there for the next kill.
    fs::resize_file(journal, std::uintmax_t(end));
    offset = end;
    return out;
}

class Run {
public:
    // The root folder is named by seed and process id, and any leftover copy is removed first.
    explicit Run(const HarnessOptions& o) : m_opt(o), m_rng(o.seed) {
        m_root = fs::temp_directory_path() /
                 ("shopcrash-" + std::to_string(o.seed) + "-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        m_work.dir = m_root / "work";
        m_ref.dir = m_root / "reference";
        for (const Place* p : {&m_work, &m_ref}) {
            fs::create_directories(p->backups());
        }
        m_journal = (m_root / "journal.txt").string();
        std::ofstream(m_journal).close();
        // The reference is created and filled with seeded demo data inside its own scope, so that
        // connection ends before the file is copied.
        createDatabase(m_ref.db(), SHOP_SQL_DIR);
        {
            Connection conn;
            conn.open(m_ref.db());
            DemoOptions demo = DemoOptions::ofSize(o.discs, DemoOptions{});
            demo.seed = o.seed;
            fillDemoData(conn, demo);
        }
        // The work copy is a byte copy of the filled reference, so both start equal and share a
        // salt, and one raw key opens both.
        fs::copy_file(m_ref.db(), m_work.db());
        m_key = RawKeyOf(m_ref.db());
        m_refConn.open(m_ref.db(), m_key);
        m_offsets = MeasureOffsets(m_refConn);
        // A non-deposit offset in the starting history is recorded as a violation, which stops go
        // before its first kill.
        for (const auto& [key, diff] : m_offsets) {
            // The demo history carries deposit movements without postings; nothing else may differ.
            if (!key.starts_with("deposit:")) {
                violation("demo history: " + key + " is off by " + std::to_string(diff));
            }
        }
    }

    // Kills continue until the count is reached or a violation is recorded. The reference
    // connection is closed before the root folder is deleted on success, or kept and reported on
    // failure.
    HarnessReport go() {
        const auto started = std::chrono::steady_clock::now();
        for (int k = 0; k < m_opt.kills && m_report.violations.empty(); ++k) {
            killOnce(k);
        }
        m_report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        m_refConn.close();
        if (m_report.violations.empty()) {
            fs::remove_all(m_root);
        } else {
            m_report.folder = m_root.string();
        }
        return m_report;
    }

private:
    // killOnce increments kills before check runs, so kills minus one is the index of the current
    // kill.
    void violation(const std::string& what) {
        m_report.violations.push_back("kill " + std::to_string(m_report.kills - 1) + ": " + what);
    }

    void killOnce(int k) {
        // The child seed mixes the run seed with the kill index in wrapping unsigned arithmetic.
        // check prints the same formula, so a reported kill names its child's seed.
        const unsigned childSeed = m_opt.seed * 1000003u + unsigned(k);
        int ready[2];
        if (::pipe(ready) != 0) {
            throw std::runtime_error("pipe");
        }
        // Buffered stdio output is flushed before fork so the child does not write it a second
        // time.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            runChild(m_work, m_key, m_journal, m_nextSeq, childSeed, m_opt, ready[1]);
        }
        ::close(ready[1]);
        // One kill in ten does not wait for the child to have opened the file, so it may land while
        // the child rolls back what the last kill left; one in twenty waits long enough for a
        // restore (which derives the key twice) to get through; the others land while it works.
        const int roll = std::uniform_int_distribution<int>(1, 20)(m_rng);
        const bool early = roll <= 2;
        const int delay = std::uniform_int_distribution<int>(0, early       ? 150
                                                                : roll == 3 ? m_opt.maxLongDelayMs
                                                                            : m_opt.maxDelayMs)(m_rng);
        if (!early) {
            // The wait for the ready byte is capped at 20 s; if the child dies first its end of
            // the pipe closes and poll returns. The result is not checked, so a timeout just goes
            // on to the kill.
            pollfd p{ready[0], POLLIN, 0};
            ::poll(&p, 1, 20000);
        }
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ++m_report.kills;
        // A child that exited by itself (status 3, 4 or 5 from runChild) leaves nothing to check,
        // so only the violation is recorded.
        if (!WIFSIGNALED(status)) {
            violation("the child ended by itself with " + std::to_string(WEXITSTATUS(status)));
            return;
        }
        if (m_opt.powerLoss) {
            // Journal names whose creation or deletion was never made durable are undone in the
            // work folder before it is reopened.
            RecoverAfterPowerCut(m_work.dir.string());
        }
        check(k, early, delay);
    }

    // Replays one action on the reference and carries what it moved outside the history.
    Outcome apply(const Action& a) {
        // Each action, refused ones included, is counted by kind, but only a done action changes
        // the offsets. The steps run in a fixed order: add what moved, remeasure on rebase, save
        // the offsets under a new backup's name, and reinstate them on a restore. An entry that
        // reaches zero is erased, so 5 plus a move of -5 removes the key. at throws for a backup
        // name that was never saved.
        Shop shop{m_refConn, m_ref.db(), m_ref.backups()};
        Outcome o = RunAction(shop, a);
        ++m_report.byKind[a.kind];
        if (!o.done) {
            return o;
        }
        for (const auto& [key, moved] : o.moved) {
            if ((m_offsets[key] += moved) == 0) {
                m_offsets.erase(key);
            }
        }
        if (o.rebase) {
            m_offsets = MeasureOffsets(m_refConn);
        }
        if (!o.backupName.empty()) {
            m_saved[o.backupName] = m_offsets;
        }
        if (!o.restoredBackup.empty()) {
            m_offsets = m_saved.at(o.restoredBackup);
        }
        return o;
    }

    void check(int k, bool early, int delay) {
        std::vector<Begun> begun = readJournal(m_journal, m_journalAt);
        std::optional<Begun> flying;
        std::optional<Begun> lastDone;
        std::string beforeLastDone; // to name a lost commit rather than a mere difference
        for (Begun& b : begun) {
            // The in-flight action's number is consumed too, so the next child never reuses it.
            m_nextSeq = b.seq + 1;
            // Only the child's last B line can lack an E line, since the child writes E before its
            // next B.
            if (!b.outcome) {
                flying = b;
                continue;
            }
            // lastDone is the final reported action: the last entry, or the one before an
            // unreported last entry. The reference is dumped just before it is replayed, so a work
            // database equal to that dump shows a lost commit.
            if (&b == &begun.back() || (&b + 1 == &begun.back() && !begun.back().outcome)) {
                beforeLastDone = DumpDatabase(m_refConn);
                lastDone = b;
            }
            const Outcome o = apply(b.action);
            ++m_report.actionsDone;
            m_report.refused += o.done ? 0 : 1;
            // The replay on the reference must report the same outcome text the child journalled.
            if (oneLine(o.text) != *b.outcome) {
                violation("action " + std::to_string(b.seq) + " (" + oneLine(b.action.text()) + ") said [" +
                          *b.outcome + "] but its replay says [" + oneLine(o.text) + "]");
            }
        }
        std::string point = "kill " + std::to_string(k) + ": child seed " +
                            std::to_string(m_opt.seed * 1000003u + unsigned(k)) +
                            (early ? ", not waiting for its start" : "") + ", " + std::to_string(delay) +
                            " ms, " + std::to_string(begun.size()) + " actions begun";
        if (flying) {
            point += ", in flight " + std::to_string(flying->seq) + " " + flying->action.kind;
            ++m_report.inFlight;
        }
        m_report.killPoints.push_back(point);

        Connection work;
        try {
            // CheckEngine then checks the engine's view of the file before the dumps are compared.
            work.open(m_work.db(), m_key); // rolls back what the kill left half-done
            for (const Violation& v : CheckEngine(work)) {
                violation(v.check + ": " + v.detail);
            }
            const std::string got = DumpDatabase(work);
            std::string want = DumpDatabase(m_refConn);
            bool kept = false;
            // A backup changes no table: whether it happened shows as its file.
            const bool backupThere = flying && flying->action.kind == "backup" &&
                                     fs::exists(fs::path(m_work.backups()) / flying->action.args.at(0));
            // A work database that differs from the reference, or a backup file that exists, is
            // taken to mean the action in flight completed. It is then replayed so the reference
            // includes it; otherwise it is dropped and the reference stays without it.
            if (flying && (got != want || backupThere)) {
                const Outcome o = apply(flying->action);
                want = DumpDatabase(m_refConn);
                kept = true;
                ++m_report.inFlightKept;
                if (!o.done && got != want) {
                    violation("the action in flight changed the database but was refused on replay: " +
                              o.text);
                }
            }
            // When the work database still differs, it is a lost commit if it equals the state
            // before the last reported action, and otherwise a plain difference.
            if (got != want && lastDone && got == beforeLastDone) {
                violation("the action reported done last is missing: " + std::to_string(lastDone->seq) + " " +
                          oneLine(lastDone->action.text()));
            } else if (got != want) {
                violation(std::string("the database is not the reference plus ") + (kept ? "all" : "none") +
                          " of the action in flight: " + FirstDifference(want, got));
            }
            for (const Violation& v : CheckShop(work, m_offsets)) {
                violation(v.check + ": " + v.detail);
            }
        } catch (const DbError& e) {
            violation("after the kill: " + e.error().message + " " + e.error().detail);
        }
        work.close();
        if (m_opt.verbose || !m_report.violations.empty()) {
            std::fprintf(stderr, "%s\n", point.c_str());
        }
    }

    HarnessOptions m_opt;
    std::mt19937 m_rng;
    fs::path m_root;
    Place m_work;
    Place m_ref;
    std::string m_journal;
    std::string m_key;
    // Journal offset just past the complete lines already read.
    std::streamoff m_journalAt = 0;
    int64_t m_nextSeq = 0;
    Connection m_refConn;
    Offsets m_offsets;
    // Filled by apply when a backup is made and read back when one is restored.
    std::map<std::string, Offsets> m_saved; // the offsets as each backup holds them
    HarnessReport m_report;
};

} // namespace

HarnessReport RunHarness(const HarnessOptions& options) {
    return Run(options).go();
}

// The first 16 bytes of the file are the salt. If they cannot be read, or the derivation fails,
// the passphrase itself is returned, so opening falls back to the engine's own derivation.
std::string RawKeyOf(const std::string& dbPath) {
    // The engine's defaults: PBKDF2-HMAC-SHA512, 256,000 rounds, a 32-byte key; the salt is the
    // file's first 16 bytes.
    std::array<unsigned char, 16> salt{};
    std::ifstream in(dbPath, std::ios::binary);
    in.read(reinterpret_cast<char*>(salt.data()), std::streamsize(salt.size()));
    std::array<unsigned char, 32> key{};
    const std::string_view pass = Connection::FixedKey;
    if (!in || PKCS5_PBKDF2_HMAC(pass.data(), int(pass.size()), salt.data(), int(salt.size()), 256000,
                                 EVP_sha512(), int(key.size()), key.data()) != 1) {
        return std::string(Connection::FixedKey);
    }
    // The result is x' followed by 64 hex digits of key and 32 of salt, then a closing quote; each
    // buf holds two digits and a terminator.
    std::string hex = "x'";
    char buf[3];
    for (unsigned char b : key) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
    }
    for (unsigned char b : salt) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
    }
    return hex + "'";
}

// Absent in-flight actions are the in-flight count minus those found whole, and seconds are
// truncated to whole numbers. Kill points and the kept folder are listed only when there are
// violations.
std::string Describe(const HarnessReport& r) {
    std::string s = std::to_string(r.kills) + " kills, " + std::to_string(r.actionsDone) + " actions done (" +
                    std::to_string(r.refused) + " refused), " + std::to_string(r.inFlight) +
                    " caught in flight (" + std::to_string(r.inFlightKept) + " found whole, " +
                    std::to_string(r.inFlight - r.inFlightKept) + " found absent), " +
                    std::to_string(r.violations.size()) + " violations, " + std::to_string(int(r.seconds)) +
                    " s\n";
    for (const auto& [kind, n] : r.byKind) {
        s += "  " + kind + ": " + std::to_string(n) + "\n";
    }
    for (const std::string& v : r.violations) {
        s += "VIOLATION " + v + "\n";
    }
    if (!r.violations.empty()) {
        for (const std::string& p : r.killPoints) {
            s += "  " + p + "\n";
        }
        s += "kept for inspection: " + r.folder + "\n";
    }
    return s;
}

} // namespace shop::crash
