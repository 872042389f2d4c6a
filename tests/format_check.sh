#!/usr/bin/env bash
# Every C++ file of the tree as clang-format (Debian 12's, with the
# project's .clang-format) lays it out.
set -euo pipefail
root="$1"
command -v clang-format >/dev/null || { echo "clang-format is not installed (./run installs it)" >&2; exit 1; }
cd "$root"
files=$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 2>/dev/null ||
        find src tests bench -name '*.cpp' -o -name '*.h')
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
