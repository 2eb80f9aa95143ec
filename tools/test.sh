#!/usr/bin/env bash
# Builds and runs the test suite in three trees: a normal build and one with AddressSanitizer and
# UndefinedBehaviorSanitizer run every test; a ThreadSanitizer build runs the suites whose code
# works on other threads. Warnings are errors in all three. Installs what is missing first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh all

jobs=$(nproc 2>/dev/null || echo 2)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Any report fails its test; the suppressions name only races inside libraries that are not ours.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp"

for tree in release sanitize tsan; do
  echo "== $tree: build"
  cmake --build "build/$tree" -j "$jobs"
  echo "== $tree: test"
  ctest --test-dir "build/$tree" --output-on-failure -j "$jobs" --timeout 300
done
echo "== all tests passed (release, sanitize and tsan)"
