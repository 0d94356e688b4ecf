#!/usr/bin/env bash
# Runs every benchmark program in the build folder and prints their tables. The school
# benchmarks make their demo schools once (build/bench-schools/) and report each figure as a
# ratio to a baseline measured in the same run.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
# The server benchmarks (bench_school_postgres) run against a throwaway PostgreSQL server.
pgstate=$(mktemp -d)
trap 'bash "$(dirname "$0")/pgtest.sh" stop "$pgstate/state" >/dev/null 2>&1 || true; rm -rf "$pgstate"' EXIT
if bash "$(dirname "$0")/pgtest.sh" start "$pgstate/state" >/dev/null; then
    export QUORVIN_BENCH_PG_STATE="$pgstate/state"
fi
first=1
for b in "$build"/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    if [ $first = 1 ]; then
        "$b" --benchmark_counters_tabular=true
        first=0
    else
        # The machine description was printed once already.
        "$b" --benchmark_counters_tabular=true 2>&1 |
            grep -v -e '^Run on' -e '^CPU Caches' -e '^  L[123] ' -e '^Load Average' -e '^[0-9-]*T[0-9:+]*$' \
                -e '^Running ' -e '^\*\*\*WARNING' -e '^QStandardPaths'
    fi
done
