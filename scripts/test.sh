#!/usr/bin/env bash
# Installs what the shop program needs, checks the format, builds it with warnings as errors and
# runs every test; then builds the core and window tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them (the window tests offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/check-format.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -j 2

cmake --preset asan >/dev/null
cmake --build --preset asan
# LeakSanitizer needs to stop the process's threads through ptrace; where a sandbox forbids that
# it dies with a fatal error instead of checking. Leaks are then left unchecked, and said so.
probe=$(ASAN_OPTIONS=detect_leaks=1 build-asan/bin/core_tests --gtest_filter=Money.ParsesAndFormats 2>&1 || true)
if grep -q 'LeakSanitizer has encountered a fatal error\|LeakSanitizer does not work under ptrace' <<<"$probe"; then
    echo "LeakSanitizer cannot run here: leaks are not checked in this run." >&2
    export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
ctest --preset asan # two at a time (the preset says so): the sanitizer tests are most of the run
