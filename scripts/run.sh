#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvin on the demo school in ~/Quorvin-demo
# (created once, reused after). Without a display it runs headless and says what it wrote.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" --target quorvin
exe="$root/build/app/quorvin"
demo="${QUORVIN_DEMO_FOLDER:-$HOME/Quorvin-demo}"

if [ ! -f "$demo/Quorvin.db" ]; then
    "$exe" demo --size medium --data-folder "$demo"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe" headless-demo --data-folder "$demo"
fi
exec "$exe" --data-folder "$demo"
