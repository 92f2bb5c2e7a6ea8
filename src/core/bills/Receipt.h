#pragma once

#include "data/Money.h"
#include "data/Session.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace shop {

// A wall-clock time of the computer, as printed on receipts (the business date is not used there).
using LocalTime = std::chrono::local_seconds;
LocalTime LocalNow();
// "2006-03-15 02:05:09 PM": 12-hour clock, midnight and noon are 12.
std::string ReceiptTime(LocalTime t);

// The last line of every receipt: whose software printed it. It fits a 32-column roll after the
// nine blanks in front of it.
inline constexpr std::string_view ReceiptFooter = "光碟租售系统 技术支持";

// What a rental receipt prints of its bill.
struct RentalReceipt {
    std::string memberName;
    std::string billNo;
    Money deposit; // deposit required by the bill
    int64_t quantity = 0;
    Money rent;
};
// The rental receipt's own lines, without margin or feed.
std::vector<std::string> RentalReceiptBody(const Session& session, const RentalReceipt& bill, LocalTime now);
// What a sales receipt prints of its bill.
struct SalesReceipt {
    struct Line {
        std::string discName;
        int64_t quantity = 0;
        Money sums;
    };
    std::string memberName;
    std::string billNo;
    std::vector<Line> lines; // in the bill's order
    Money total;             // the amount total
};
// The sales receipt's own lines, without margin or feed: two lines for each bill line, the disc's
// name, then its count and amount as plain numbers ("数量:2 金额:39.8").
std::vector<std::string> SalesReceiptBody(const Session& session, const SalesReceipt& bill, LocalTime now);

// Any receipt as sent to the printer: each line after `leftSpaces` blanks, then `feedLines` lines
// of eight blanks that push the paper past the tear bar.
std::vector<std::string> ReceiptLines(const std::vector<std::string>& body, int leftSpaces, int feedLines);
// The rental receipt with the shop's margin and feed.
std::vector<std::string> RentalReceiptLines(const Session& session, const RentalReceipt& bill, LocalTime now);
// The sales receipt with the shop's margin and feed.
std::vector<std::string> SalesReceiptLines(const Session& session, const SalesReceipt& bill, LocalTime now);

// UTF-8 to the printer's GBK; characters GBK lacks, and broken UTF-8, become '?'.
std::string ToGbk(std::string_view utf8);
// At most `maxBytes` bytes of GBK text, cut after the last whole character.
std::string CutGbk(std::string_view gbk, size_t maxBytes = 255);

// The receipt printer: PrintOpen, PrintLineCRLF for each line, PrintClose. Lines go out as GBK,
// at most 255 bytes each, followed by CR LF. The target comes from SHOP_RECEIPT_PRINTER: a device
// such as /dev/usb/lp0 (it must exist), or "lpr:QUEUE" to hand the job to `lpr -P QUEUE` as raw
// bytes ("lpr:" alone: the default queue). Without it each receipt becomes a new file in the spool
// folder. Closed by its destructor if still open. A write, close or queue program that fails is
// remembered for the job (failed(), lastError()); the lines after a failed write are not sent.
class ReceiptPrinter {
public:
    static constexpr const char* TargetVariable = "SHOP_RECEIPT_PRINTER";
    static std::string TargetFromEnvironment();

    explicit ReceiptPrinter(std::filesystem::path spoolDir, std::string target = TargetFromEnvironment());
    ~ReceiptPrinter();
    ReceiptPrinter(const ReceiptPrinter&) = delete;
    ReceiptPrinter& operator=(const ReceiptPrinter&) = delete;

    // True when the target is ready and the lines that follow will be printed.
    bool PrintOpen();
    void PrintLineCRLF(std::string_view utf8Line);
    // Ends the job: closes the target and, for a queue, waits for `lpr` and checks how it ended.
    void PrintClose();

    bool isOpen() const { return m_fd >= 0; }
    // Whether the job since the last PrintOpen went wrong: a write, the close or the queue program.
    bool failed() const { return m_failed; }
    // The spool file of the last job ("" when the target is a device or a queue).
    const std::filesystem::path& spoolFile() const { return m_spoolFile; }
    // Why PrintOpen answered no, or what went wrong while printing (for a log; no one is asked).
    const std::string& lastError() const { return m_error; }

private:
    void writeAll(std::string_view bytes);
    // Keeps the first reason of a job and adds later ones to it.
    void fail(const std::string& reason);

    std::filesystem::path m_spoolDir;
    std::string m_target;
    std::filesystem::path m_spoolFile;
    std::string m_error;
    int m_fd = -1;
    pid_t m_child = -1;
    bool m_failed = false;
};

// Sends a receipt's lines through the three calls. False when PrintOpen says no (nothing printed)
// or when the job failed on the way (a line not written, the close or the queue program failed:
// the receipt may be missing or partly printed); the printer's lastError() says why.
bool PrintReceipt(ReceiptPrinter& printer, const std::vector<std::string>& lines);

} // namespace shop
