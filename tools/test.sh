#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a normal build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. Warnings are errors in both. Installs what is missing first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh all

jobs=$(nproc 2>/dev/null || echo 2)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for tree in release sanitize; do
  echo "== $tree: build"
  cmake --build "build/$tree" -j "$jobs"
  echo "== $tree: test"
  ctest --test-dir "build/$tree" --output-on-failure -j "$jobs" --timeout 300
done
echo "== all tests passed (release and sanitize)"
