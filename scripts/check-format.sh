#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format (the root .clang-format) makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests tools bench -name '*.cpp' -o -name '*.h')
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "格式与 .clang-format 不符：请运行 clang-format -i 后再提交" >&2
    exit 1
fi
echo "格式检查通过 (${#files[@]} 个文件)"
