#!/usr/bin/env bash
# Runs every benchmark program in the build folder and prints their tables.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_counters_tabular=true
done
