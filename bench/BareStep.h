#pragma once

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdint>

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
