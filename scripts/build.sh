#!/usr/bin/env bash
# Configures and builds Quorvin into build/ (warnings are errors). Extra arguments go to cmake --build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVIN_WERROR=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" "$@"
