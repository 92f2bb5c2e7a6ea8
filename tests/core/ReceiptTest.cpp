#include "TestDb.h"

#include "bills/Receipt.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace shop::test {
namespace {

using namespace std::chrono;

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        out += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        out += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LocalTime at(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return local_days{year(y) / month(mo) / day(d)} + hours(h) + minutes(mi) + seconds(s);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(ReceiptText, TimeOnATwelveHourClock) {
    const std::pair<LocalTime, const char*> cases[] = {
        {at(2006, 3, 15, 14, 5, 9), "2006-03-15 02:05:09 PM"},
        {at(2006, 3, 15, 0, 0, 0), "2006-03-15 12:00:00 AM"},
        {at(2006, 3, 15, 12, 0, 0), "2006-03-15 12:00:00 PM"},
        {at(2006, 12, 31, 23, 59, 59), "2006-12-31 11:59:59 PM"},
        {at(2006, 1, 2, 9, 7, 3), "2006-01-02 09:07:03 AM"},
    };
    for (const auto& [t, text] : cases) {
        EXPECT_EQ(ReceiptTime(t), text);
    }
}

TEST(ReceiptText, GbkBytesAndCutsThatKeepCharactersWhole) {
    EXPECT_EQ(hex(ToGbk("(租碟小票)")), "28d7e2b5fad0a1c6b129");
    EXPECT_EQ(ToGbk("Seller: abc"), "Seller: abc");
    EXPECT_EQ(ToGbk("a😀b"), "a?b"); // not in GBK
    EXPECT_EQ(ToGbk("a\xff"
                    "b"),
              "a?b");                    // broken UTF-8
    EXPECT_EQ(ToGbk("a\xe4\xb8"), "a?"); // cut off in the middle of a character

    const std::string zhong = ToGbk("中");
    std::string manyZhong;
    for (int i = 0; i < 200; ++i) {
        manyZhong += zhong;
    }
    struct Case {
        std::string gbk;
        size_t expected;
    };
    const Case cases[] = {
        {std::string(300, 'a'), 255},
        {std::string(253, 'a') + zhong, 255},
        // A cut at byte 255 would keep half of the character and print garbage.
        {std::string(254, 'a') + zhong, 254},
        {manyZhong, 254},
        {ToGbk("短行"), 4},
    };
    for (const Case& c : cases) {
        const std::string cut = CutGbk(c.gbk);
        EXPECT_EQ(cut.size(), c.expected);
        EXPECT_EQ(cut, c.gbk.substr(0, c.expected));
    }
}

TEST(ReceiptText, RentalReceiptExactlyAsPrinted) {
    Session s;
    s.SysCorpName = "星光影碟店";
    s.SysUserName = "张三";
    s.SysTel = "88886666";
    s.SysLspcQty = 2;
    s.SysRowQty = 3;
    const RentalReceipt bill{"王芳", "ZJ060315001", Money::fromYuan(50), 2, Money::fromCents(320)};
    const std::vector<std::string> expected = {
        "         星光影碟店",
        "          (租碟小票)",
        "    --------------------------  ",
        "  王芳 2006-03-15 02:05:09 PM",
        "  单号ZJ060315001 押金:50.00元",
        "  小计: 数量 2.00张 租金 3.20元",
        "    --------------------------  ",
        "  Seller: 张三 Tel:88886666",
        "           " + std::string(ReceiptFooter),
        "        ",
        "        ",
        "        ",
    };
    const auto lines = RentalReceiptLines(s, bill, at(2006, 3, 15, 14, 5, 9));
    EXPECT_EQ(lines, expected);

    // What reaches the printer: GBK, each line ended by CR LF, nothing else.
    TempDir dir;
    ReceiptPrinter printer(dir.path() / "Receipts", "");
    ASSERT_TRUE(PrintReceipt(printer, lines));
    std::string bytes;
    for (const std::string& l : expected) {
        bytes += ToGbk(l) + "\r\n";
    }
    const std::string printed = slurp(printer.spoolFile());
    EXPECT_EQ(printed, bytes);
    EXPECT_EQ(hex(printed.substr(0, 11)), "202020202020202020d0c7"); // nine blanks, then 星
    EXPECT_TRUE(printed.ends_with("        \r\n        \r\n        \r\n"));
}

TEST(ReceiptPrinterTest, SpoolFileEachReceiptDeviceOrQueueAndNoWhenUnreachable) {
    TempDir dir;
    const std::string longLine = std::string(254, 'a') + "中文";

    // Default: a new file per receipt in the spool folder, made when missing.
    ReceiptPrinter spool(dir.path() / "Receipts", "");
    ASSERT_TRUE(PrintReceipt(spool, {"一", longLine}));
    const auto first = spool.spoolFile();
    ASSERT_TRUE(PrintReceipt(spool, {"二"}));
    EXPECT_NE(spool.spoolFile(), first);
    EXPECT_EQ(slurp(first), ToGbk("一") + "\r\n" + std::string(254, 'a') + "\r\n");
    EXPECT_EQ(slurp(spool.spoolFile()), ToGbk("二") + "\r\n");

    // A device is written as it is and must be there.
    const auto device = dir.path() / "lp0";
    std::ofstream(device).put('>');
    ReceiptPrinter dev(dir.path() / "unused", device.string());
    ASSERT_TRUE(PrintReceipt(dev, {"票"}));
    EXPECT_EQ(slurp(device), ">" + ToGbk("票") + "\r\n");
    EXPECT_TRUE(dev.spoolFile().empty());
    ReceiptPrinter missing(dir.path() / "unused", (dir.path() / "lp9").string());
    EXPECT_FALSE(missing.PrintOpen());
    EXPECT_FALSE(missing.lastError().empty());
    missing.PrintLineCRLF("nothing"); // not open: nothing happens
    missing.PrintClose();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "lp9"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "unused"));

    // A spool folder that cannot be made.
    std::ofstream(dir.path() / "blocked").put('x');
    ReceiptPrinter blocked(dir.path() / "blocked" / "Receipts", "");
    EXPECT_FALSE(blocked.PrintOpen());

    // A queue: the job goes to lpr's standard input, raw.
    const auto bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin / "lpr");
        script << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/args\"\ncat > \"$d/job\"\n";
    }
    std::filesystem::permissions(bin / "lpr", std::filesystem::perms::owner_all);
    {
        ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
        ScopedEnv target(ReceiptPrinter::TargetVariable, "lpr:Counter");
        ReceiptPrinter queue(dir.path() / "unused");
        ASSERT_TRUE(PrintReceipt(queue, {"租", "b"})) << queue.lastError();
        EXPECT_EQ(slurp(bin / "args"), "-P\nCounter\n-o\nraw\n");
        EXPECT_EQ(slurp(bin / "job"), ToGbk("租") + "\r\nb\r\n");
        EXPECT_TRUE(queue.lastError().empty()) << queue.lastError();
    }
    {
        ScopedEnv path("PATH", (dir.path() / "nothing-here").string());
        ReceiptPrinter noLpr(dir.path() / "unused", "lpr:Counter");
        EXPECT_FALSE(noLpr.PrintOpen());
    }
}

// The fault mended here: a receipt that never reached the printer was reported as printed.
TEST(ReceiptPrinterTest, AFailedWriteCloseOrQueueProgramIsReported) {
    TempDir dir;
    const std::vector<std::string> lines = {"租", "b"};

    // A device that takes nothing: opened, but no line is written.
    if (std::filesystem::exists("/dev/full")) {
        ReceiptPrinter full(dir.path() / "unused", "/dev/full");
        EXPECT_FALSE(PrintReceipt(full, lines));
        EXPECT_TRUE(full.failed());
        EXPECT_NE(full.lastError().find("write"), std::string::npos) << full.lastError();
        EXPECT_FALSE(full.isOpen());
    }

    // A spool folder that is a file (permissions alone would not stop a test run as root).
    std::ofstream(dir.path() / "Receipts").put('x');
    ReceiptPrinter fileAsFolder(dir.path() / "Receipts", "");
    EXPECT_FALSE(PrintReceipt(fileAsFolder, lines));
    EXPECT_FALSE(fileAsFolder.lastError().empty());
    if (::geteuid() != 0) {
        const auto locked = dir.path() / "locked";
        std::filesystem::create_directories(locked);
        std::filesystem::permissions(locked,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        ReceiptPrinter readOnly(locked, "");
        EXPECT_FALSE(PrintReceipt(readOnly, lines));
        EXPECT_FALSE(readOnly.lastError().empty());
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }

    // A queue program that fails, before reading the job or after reading all of it, or is killed.
    const auto bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    const auto fakeLpr = [&](const std::string& body) {
        {
            std::ofstream script(bin / "lpr", std::ios::trunc);
            script << "#!/bin/sh\n" << body << "\n";
        }
        std::filesystem::permissions(bin / "lpr", std::filesystem::perms::owner_all);
    };
    ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    ReceiptPrinter queue(dir.path() / "unused", "lpr:");
    struct Case {
        const char* script;
        const char* reason; // "" prints
    };
    const Case cases[] = {
        {"exit 1", "lpr exited with status 1"},
        {"cat > /dev/null; exit 2", "lpr exited with status 2"},
        {"cat > /dev/null; kill -9 $$", "lpr was stopped by signal 9"},
        // The same printer prints the next job once the queue takes it again.
        {"cat > \"$(dirname \"$0\")/job\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fakeLpr(c.script);
        const bool printed = PrintReceipt(queue, lines);
        EXPECT_EQ(printed, *c.reason == '\0');
        EXPECT_EQ(queue.failed(), !printed);
        EXPECT_NE(queue.lastError().find(c.reason), std::string::npos) << queue.lastError();
        if (printed) {
            EXPECT_TRUE(queue.lastError().empty()) << queue.lastError();
            EXPECT_EQ(slurp(bin / "job"), ToGbk("租") + "\r\nb\r\n");
        }
    }
}

} // namespace
} // namespace shop::test
