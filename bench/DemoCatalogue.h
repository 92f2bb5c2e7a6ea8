#pragma once

// The catalogue benchmarks' database: SHOP_BENCH_DB as it is (made with `shoptool demo <db> --discs
// N`, so that a large one need not be generated again), or else a demo of SHOP_BENCH_DISCS discs
// made in a temporary folder of its own, removed afterwards.

#include "app/DemoData.h"
#include "data/Connection.h"
#include "data/Schema.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct DemoCatalogue {
    std::filesystem::path dir;
    shop::Connection conn;
    int64_t discs = 0;

    // `name` names the temporary folder; `defaultDiscs` is the demo's size without SHOP_BENCH_DISCS.
    DemoCatalogue(const std::string& name, int defaultDiscs) {
        if (const char* given = std::getenv("SHOP_BENCH_DB")) {
            conn.open(given);
        } else {
            dir = std::filesystem::temp_directory_path() /
                  ("shopbench-" + name + "-" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir);
            const std::filesystem::path path = dir / "Database.mdb";
            shop::createDatabase(path, SHOP_SQL_DIR);
            conn.open(path.string());
            shop::DemoOptions options;
            options.discs = defaultDiscs;
            if (const char* n = std::getenv("SHOP_BENCH_DISCS")) {
                options.discs = std::atoi(n);
            }
            options.members = 1000;
            options.days = 2;
            shop::fillDemoData(conn, options);
        }
        discs = shop::valueInt(conn.scalar("select count(*) from Bookinfo"));
        std::fprintf(stderr, "catalogue: %lld discs\n", static_cast<long long>(discs));
    }
    ~DemoCatalogue() {
        conn.close();
        if (!dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
    DemoCatalogue(const DemoCatalogue&) = delete;
    DemoCatalogue& operator=(const DemoCatalogue&) = delete;
};
