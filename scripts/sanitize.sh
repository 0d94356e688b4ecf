#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs it there; any report fails its test. Runs under nice, beside other work.
# Extra arguments go to ctest (for example -R Csv).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-sanitize"
"$root/scripts/deps.sh" libasan8 libubsan1

# The same settings for the build (test discovery runs the test programs) and for the tests.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1" \
        -DQUORVIN_SANITIZE=ON -DQUORVIN_BUILD_BENCH=OFF >/dev/null
fi
# Without optimisation: the build is most of the time this script takes.
nice -n 15 cmake --build "$build" --parallel "$(nproc)"
cd "$build"
nice -n 15 ctest --output-on-failure --parallel "$(nproc)" --timeout 1200 "$@"
