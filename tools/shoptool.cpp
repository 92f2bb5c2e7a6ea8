// Companion tool of the shop program: builds a delivered database, fills one with demo data.
//   shoptool create <database> [--sql <folder>]
//   shoptool demo <database> [--size N] [--discs N] [--members N] [--days N | --lines N] [--seed N]
//                 [--start yyyy-mm-dd]
//   shoptool sql <database> "<statement>"   (one statement; rows printed tab-separated)

#include "app/DemoData.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Schema.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifndef SHOP_SQL_DIR
#define SHOP_SQL_DIR ""
#endif

namespace {

int usage() {
    std::fprintf(
        stderr,
        "用法:\n"
        "  shoptool create <数据库文件> [--sql <脚本目录>]\n"
        "  shoptool demo <数据库文件> [--size N] [--discs N] [--members N] [--days N | --lines N] [--seed N]"
        " [--start yyyy-mm-dd]\n"
        "  shoptool sql <数据库文件> \"<一条SQL语句>\"\n");
    return 2;
}

bool toInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

// One statement of the caller's own on the keyed database (tests prepare and read a database with
// it, so no script has to know the key). Rows go to stdout, cells separated by tabs, null as empty.
int runSql(const std::string& dbPath, std::string_view sql) {
    shop::Connection conn;
    conn.open(dbPath);
    shop::Statement st = conn.prepare(sql);
    while (st.step()) {
        for (int i = 0; i < st.columnCount(); ++i) {
            std::printf(i == 0 ? "%s" : "\t%s", shop::valueText(st.column(i)).c_str());
        }
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() < 2) {
        return usage();
    }
    const std::string_view command = args[0];
    const std::string dbPath(args[1]);
    try {
        if (command == "sql") {
            return args.size() == 3 ? runSql(dbPath, args[2]) : usage();
        }
        if (command == "create") {
            std::filesystem::path sqlDir = SHOP_SQL_DIR;
            for (size_t i = 2; i < args.size(); ++i) {
                if (args[i] == "--sql" && i + 1 < args.size()) {
                    sqlDir = args[++i];
                } else {
                    return usage();
                }
            }
            shop::createDatabase(dbPath, sqlDir);
            std::printf("已建立数据库 %s\n", dbPath.c_str());
            return 0;
        }
        if (command == "demo") {
            shop::DemoOptions opt;
            for (size_t i = 2; i < args.size(); ++i) {
                if (i + 1 >= args.size()) {
                    return usage();
                }
                const std::string_view name = args[i];
                const std::string_view value = args[++i];
                int n = 0;
                if (name == "--start") {
                    auto d = shop::Date::parse(value);
                    if (!d) {
                        return usage();
                    }
                    opt.start = *d;
                } else if (!toInt(value, n)) {
                    return usage();
                } else if (name == "--size") {
                    opt = shop::DemoOptions::ofSize(n, opt);
                } else if (name == "--discs") {
                    opt.discs = n;
                } else if (name == "--members") {
                    opt.members = n;
                } else if (name == "--days") {
                    opt.days = n;
                } else if (name == "--lines") {
                    opt.rentalLines = n;
                } else if (name == "--seed") {
                    opt.seed = unsigned(n);
                } else {
                    return usage();
                }
            }
            shop::Connection conn;
            conn.open(dbPath);
            const shop::DemoSummary s = shop::fillDemoData(conn, opt);
            std::printf("演示数据: 光碟 %d, 会员 %d, 进货单 %d, 租借单 %d (明细 %lld), 还碟 %d, 销售单 %d\n",
                        s.discs, s.members, s.stockInBills, s.rentalBills, (long long)s.rentalLines,
                        s.returns, s.salesBills);
            return 0;
        }
    } catch (const shop::DbError& e) {
        std::fprintf(stderr, "%s\n", e.error().display().c_str());
        return 1;
    }
    return usage();
}
