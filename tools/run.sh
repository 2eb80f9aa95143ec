#!/usr/bin/env bash
# Builds the ruvo executable and plays the bundled demo game. Extra arguments go to `ruvo run`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh release
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target ruvo
exec build/release/src/app/ruvo run games/demo "$@"
