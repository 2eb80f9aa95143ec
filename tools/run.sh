#!/usr/bin/env bash
# Builds the ruvo executable and the packaged demo game, then plays it headless.
# Extra arguments go to `ruvo run` (e.g. --frames 600, --realtime, --log-level debug).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh release
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target ruvo demo_game
exec build/release/src/app/ruvo run build/release/games/demo "$@"
