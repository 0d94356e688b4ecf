#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on) into build-fuzz/ and runs each for a fixed time under nice. Whatever input crashes a target
# is copied into tests/fuzz-regressions/<target>/, which the normal test suite replays; fix the
# finding and commit the input with the fix.
#
#   bash scripts/fuzz.sh                 # every target, FUZZ_SECONDS (default 300) each
#   FUZZ_SECONDS=60 bash scripts/fuzz.sh csv ini
#
# The corpus each target grows is kept in build-fuzz/corpus/<target>/ for the next run; the seed
# inputs in fuzz/corpus/<target>/ are only read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-300}
"$root/scripts/deps.sh" clang-14 libclang-rt-14-dev llvm-14

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
        -DQUORVIN_FUZZ=ON -DQUORVIN_BUILD_TESTS=OFF -DQUORVIN_BUILD_BENCH=OFF >/dev/null
fi
nice -n 15 cmake --build "$build" --parallel "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for exe in "$build"/fuzz/fuzz_*; do targets+=("${exe##*/fuzz_}"); done
fi

# The readers are given their input as files: in memory, the disk's flushes do not set the pace.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=$(mktemp -d /dev/shm/quorvin-fuzz.XXXXXX)
    trap 'rm -rf "$TMPDIR"' EXIT
fi
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
failed=0
summary=()
for t in "${targets[@]}"; do
    exe="$build/fuzz/fuzz_$t"
    [ -x "$exe" ] || { echo "no fuzz target $t" >&2; exit 2; }
    corpus="$build/corpus/$t" crashes="$build/crashes/$t" work="$build/work/$t"
    mkdir -p "$corpus" "$crashes" "$work"
    rm -f "$crashes"/*
    echo "== $t: $seconds s" >&2
    start=$(date +%s)
    # The working folder takes any file a reader writes beside itself.
    if (cd "$work" && nice -n 15 "$exe" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
            -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$t" 2>"$build/$t.log"); then
        summary+=("$t: $(( $(date +%s) - start )) s, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$') runs, no crash")
    else
        failed=1
        kept="$root/tests/fuzz-regressions/$t"
        mkdir -p "$kept"
        for f in "$crashes"/*; do
            [ -f "$f" ] && cp "$f" "$kept/"
        done
        summary+=("$t: FAILED after $(( $(date +%s) - start )) s, input kept in tests/fuzz-regressions/$t/ (log: $build/$t.log)")
        tail -n 40 "$build/$t.log" >&2
    fi
done
printf '%s\n' "${summary[@]}"
exit $failed
