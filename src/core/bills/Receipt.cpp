#include "Receipt.h"

#include "data/Text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shop {

LocalTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    using namespace std::chrono;
    const local_days day{year(t.tm_year + 1900) / month(unsigned(t.tm_mon + 1)) / unsigned(t.tm_mday)};
    return day + hours(t.tm_hour) + minutes(t.tm_min) + seconds(t.tm_sec);
}

std::string ReceiptTime(LocalTime t) {
    using namespace std::chrono;
    const local_days day = floor<days>(t);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> hms(t - day);
    const int h24 = int(hms.hours().count());
    const int h12 = h24 % 12 == 0 ? 12 : h24 % 12;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d %s", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), h12, int(hms.minutes().count()), int(hms.seconds().count()),
                  h24 < 12 ? "AM" : "PM");
    return buf;
}

namespace {

// Every receipt: the shop, the kind in brackets, a rule, the customer and the time; then the
// bill's own lines; then a rule, the seller and the footer.
std::vector<std::string> receiptBody(const Session& session, std::string_view kind,
                                     const std::string& memberName, LocalTime now,
                                     const std::vector<std::string>& billLines) {
    const std::string dashes = "  --------------------------  ";
    std::vector<std::string> out{
        "       " + session.SysCorpName,
        "        (" + std::string(kind) + ")",
        dashes,
        memberName + " " + ReceiptTime(now),
    };
    out.insert(out.end(), billLines.begin(), billLines.end());
    out.insert(out.end(), {dashes, "Seller: " + session.SysUserName + " Tel:" + session.SysTel,
                           "         " + std::string(ReceiptFooter)});
    return out;
}

} // namespace

std::vector<std::string> RentalReceiptBody(const Session& session, const RentalReceipt& bill, LocalTime now) {
    return receiptBody(session, "租碟小票", bill.memberName, now,
                       {
                           "单号" + bill.billNo + " 押金:" + bill.deposit.toString() + "元",
                           // The count is printed as the window's number box shows it, with two decimals.
                           "小计: 数量 " + Money::fromYuan(bill.quantity).toString() + "张 租金 " +
                               bill.rent.toString() + "元",
                       });
}

std::vector<std::string> SalesReceiptBody(const Session& session, const SalesReceipt& bill, LocalTime now) {
    std::vector<std::string> billLines;
    billLines.reserve(bill.lines.size() * 2 + 1);
    for (const SalesReceipt::Line& l : bill.lines) {
        billLines.push_back(l.discName);
        billLines.push_back("数量:" + std::to_string(l.quantity) + " 金额:" + l.sums.toTrimmedString());
    }
    // The total as the window's amount box shows it, with two decimals.
    billLines.push_back("单号" + bill.billNo + " 小计: " + bill.total.toString() + "元");
    return receiptBody(session, "销售小票", bill.memberName, now, billLines);
}

std::vector<std::string> ReceiptLines(const std::vector<std::string>& body, int leftSpaces, int feedLines) {
    std::vector<std::string> out;
    out.reserve(body.size() + size_t(std::max(feedLines, 0)));
    const std::string margin = Spaces(leftSpaces);
    for (const std::string& line : body) {
        out.push_back(margin + line);
    }
    for (int i = 0; i < feedLines; ++i) {
        out.emplace_back(8, ' ');
    }
    return out;
}

std::vector<std::string> RentalReceiptLines(const Session& session, const RentalReceipt& bill,
                                            LocalTime now) {
    return ReceiptLines(RentalReceiptBody(session, bill, now), session.SysLspcQty, session.SysRowQty);
}

std::vector<std::string> SalesReceiptLines(const Session& session, const SalesReceipt& bill, LocalTime now) {
    return ReceiptLines(SalesReceiptBody(session, bill, now), session.SysLspcQty, session.SysRowQty);
}

namespace {

// Bytes of the UTF-8 sequence led by `c` (1 for a stray byte, so it is skipped alone).
size_t utf8Length(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) {
        return 4;
    }
    if (c >= 0xE0) {
        return c <= 0xEF ? 3 : 1;
    }
    if (c >= 0xC2) {
        return 2;
    }
    return 1;
}

class Iconv {
public:
    Iconv() : m_cd(iconv_open("GBK//TRANSLIT", "UTF-8")) {}
    ~Iconv() {
        if (m_cd != iconv_t(-1)) {
            iconv_close(m_cd);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return m_cd != iconv_t(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

std::string ToGbk(std::string_view utf8) {
    Iconv cd;
    if (!cd.ok()) {
        // No GBK module: plain ASCII still prints; anything else would print as garbage.
        std::string out(utf8);
        for (char& c : out) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                c = '?';
            }
        }
        return out;
    }
    std::string out;
    out.reserve(utf8.size());
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char buf[256];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t rc = iconv(cd.get(), &in, &inLeft, &o, &oLeft);
        out.append(buf, size_t(o - buf));
        if (rc != size_t(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // A broken or unconvertible sequence: one '?' for it, then go on after it.
        out += '?';
        const size_t skip = std::min(inLeft, utf8Length(static_cast<unsigned char>(*in)));
        in += skip;
        inLeft -= skip;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd.get(), nullptr, nullptr, &o, &oLeft);
    out.append(buf, size_t(o - buf));
    return out;
}

std::string CutGbk(std::string_view gbk, size_t maxBytes) {
    // A cut inside a two-byte character would print half of it and shift the rest of the line.
    size_t end = 0;
    while (end < gbk.size()) {
        const auto c = static_cast<unsigned char>(gbk[end]);
        const size_t len = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
        if (end + len > maxBytes || end + len > gbk.size()) {
            break;
        }
        end += len;
    }
    return std::string(gbk.substr(0, end));
}

std::string ReceiptPrinter::TargetFromEnvironment() {
    const char* v = std::getenv(TargetVariable);
    return v ? Trim(v) : std::string();
}

ReceiptPrinter::ReceiptPrinter(std::filesystem::path spoolDir, std::string target)
    : m_spoolDir(std::move(spoolDir)), m_target(std::move(target)) {}

ReceiptPrinter::~ReceiptPrinter() {
    if (isOpen()) {
        PrintClose();
    }
}

void ReceiptPrinter::fail(const std::string& reason) {
    m_failed = true;
    m_error = m_error.empty() ? reason : m_error + "; " + reason;
}

bool ReceiptPrinter::PrintOpen() {
    if (isOpen()) {
        return true;
    }
    m_error.clear();
    m_failed = false;
    m_spoolFile.clear();
    if (m_target.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(m_spoolDir, ec);
        if (ec) {
            m_error = m_spoolDir.string() + ": " + ec.message();
            return false;
        }
        std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
        for (int n = 1; n <= 999; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "Receipt-%s-%03d.prn", stamp, n);
            const auto path = m_spoolDir / name;
            m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (m_fd >= 0) {
                m_spoolFile = path;
                return true;
            }
            if (errno != EEXIST) {
                m_error = path.string() + ": " + std::strerror(errno);
                return false;
            }
        }
        m_error = "no free spool file name in " + m_spoolDir.string();
        return false;
    }
    if (m_target.starts_with("lpr:")) {
        const std::string queue = Trim(std::string_view(m_target).substr(4));
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            m_error = std::string("pipe: ") + std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        // Raw: the printer takes the GBK bytes as they are, no text filter in between.
        std::vector<std::string> args{"lpr"};
        if (!queue.empty()) {
            args.insert(args.end(), {"-P", queue});
        }
        args.insert(args.end(), {"-o", "raw"});
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, "lpr", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        if (rc != 0) {
            ::close(fds[1]);
            m_error = std::string("lpr: ") + std::strerror(rc);
            return false;
        }
        m_fd = fds[1];
        m_child = pid;
        return true;
    }
    // A device must already be there: a missing printer is not a new file.
    m_fd = ::open(m_target.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = m_target + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void ReceiptPrinter::writeAll(std::string_view bytes) {
    // A queue program that has gone away must not take the whole program with it through SIGPIPE.
    sigset_t pipeOnly;
    sigset_t old;
    sigset_t pending;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            fail(std::string("write: ") + std::strerror(err));
            if (err == EPIPE && !wasPending) {
                const timespec zero{};
                sigtimedwait(&pipeOnly, nullptr, &zero);
            }
            break;
        }
        if (n == 0) {
            fail("write: nothing written");
            break;
        }
        bytes.remove_prefix(size_t(n));
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void ReceiptPrinter::PrintLineCRLF(std::string_view utf8Line) {
    // After a failed write the rest would print without what came before it.
    if (!isOpen() || m_failed) {
        return;
    }
    writeAll(CutGbk(ToGbk(utf8Line)) + "\r\n");
}

void ReceiptPrinter::PrintClose() {
    if (!isOpen()) {
        return;
    }
    // A spool file is flushed to the disk first: a full or failing disk shows only there, and
    // a receipt that never reached the disk is not printed. close() reports what a device could
    // only find out at the end; it is not retried on EINTR (the descriptor is gone either way).
    if (!m_spoolFile.empty() && !m_failed && ::fdatasync(m_fd) != 0) {
        fail(std::string("flush: ") + std::strerror(errno));
    }
    if (::close(m_fd) != 0) {
        fail(std::string("close: ") + std::strerror(errno));
    }
    m_fd = -1;
    if (m_child > 0) {
        int status = 0;
        pid_t waited = -1;
        while ((waited = ::waitpid(m_child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (waited < 0) {
            fail(std::string("lpr: ") + std::strerror(errno));
        } else if (WIFSIGNALED(status)) {
            fail("lpr was stopped by signal " + std::to_string(WTERMSIG(status)));
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fail("lpr exited with status " + std::to_string(WEXITSTATUS(status)));
        }
        m_child = -1;
    }
}

bool PrintReceipt(ReceiptPrinter& printer, const std::vector<std::string>& lines) {
    if (!printer.PrintOpen()) {
        return false;
    }
    for (const std::string& line : lines) {
        printer.PrintLineCRLF(line);
    }
    printer.PrintClose();
    return !printer.failed();
}

} // namespace shop
