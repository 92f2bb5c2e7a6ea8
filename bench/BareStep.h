#pragma once

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include "data/Value.h"
#include "queries/Queries.h"

#include <cstdint>
#include <stdexcept>
#include <variant>
#include <vector>

// Binds a core statement's values to a bare statement, 1-based in order.
inline void BindParams(sqlite3_stmt* st, const std::vector<shop::Param>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        const shop::Value& v = params[i].value();
        const int at = int(i + 1);
        if (const auto* s = std::get_if<std::string>(&v)) {
            sqlite3_bind_text(st, at, s->data(), int(s->size()), SQLITE_TRANSIENT);
        } else if (const auto* n = std::get_if<int64_t>(&v)) {
            sqlite3_bind_int64(st, at, *n);
        } else if (const auto* x = std::get_if<double>(&v)) {
            sqlite3_bind_double(st, at, *x);
        } else {
            sqlite3_bind_null(st, at);
        }
    }
}

// The baselines' reading of a result: step every row and touch every column the way a reader must.
// Returns the number of rows.
inline int64_t StepAllRows(sqlite3_stmt* st) {
    const int n = sqlite3_column_count(st);
    int64_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(st, i));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(st, i));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                benchmark::DoNotOptimize(sqlite3_column_bytes(st, i));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    return rows;
}

// A core statement's text and values prepared, bound and stepped bare, every cell read; the rows.
inline int64_t RunBare(sqlite3* db, const shop::QueryStatement& q) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, q.sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    BindParams(st, q.params);
    const int64_t rows = StepAllRows(st);
    sqlite3_finalize(st);
    return rows;
}
