#!/usr/bin/env bash
# Runs clang-tidy with the checked-in .clang-tidy over the program's sources and the tools its
# package is made with, as the build in $1 (default build/) compiles them; any finding fails. The
# tests and benchmarks are left to the compiler's warnings and to the sanitizer builds, which run
# them: read by clang-tidy too, they would more than double its time.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! git ls-files -- 'midi/*.cpp' 'platform/*.cpp' 'windows/*.cpp' 'tools/*.cpp' |
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' >"$log" 2>&1; then
    grep -v 'warnings generated\.$' "$log" >&2
    echo "check-tidy: clang-tidy found the above" >&2
    exit 1
fi
