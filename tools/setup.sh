#!/usr/bin/env bash
# Installs the Debian packages the build, tests and benchmarks need (only the missing ones),
# then configures the requested build trees. Safe to run again: it does nothing it need not do.
#   tools/setup.sh [release|sanitize|tsan|all]   (default: release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

packages=(
  build-essential cmake ninja-build pkg-config
  liblua5.4-dev lua5.4
  libssl-dev nlohmann-json3-dev libpugixml-dev libpcre2-dev
  libcurl4-openssl-dev libasio-dev libspdlog-dev libfmt-dev libcli11-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libsystemd-dev dbus-daemon
  nginx-light
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

configure() {  # name, extra cmake args...
  local name=$1; shift
  cmake -S "$root" -B "$root/build/$name" -G Ninja "$@" >/dev/null
}

# ThreadSanitizer tree: only the suites that run work on other threads (reference pool,
# main-thread queue, asset worker, resources and network in the framework; the channels; the
# address lookups; handles dropped off the environment's thread) and the modules they link.
tsan_modules="common;engine;framework;script/bind;core;script;timer;net;ui;entity;game"
tsan_tests="ruvo_framework_tests;ruvo_net_tests;ruvo_core_tools_tests;ruvo_bind_test"

release()  { configure release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVO_WERROR=ON; }
sanitize() { configure sanitize -DCMAKE_BUILD_TYPE=Debug -DRUVO_SANITIZE=ON -DRUVO_WERROR=ON; }
tsan()     { configure tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVO_TSAN=ON -DRUVO_WERROR=ON \
               -DRUVO_BUILD_BENCH=OFF "-DRUVO_MODULES=$tsan_modules" \
               "-DRUVO_TEST_TARGETS=$tsan_tests"; }

case "${1:-release}" in
  release)  release ;;
  sanitize) sanitize ;;
  tsan)     tsan ;;
  all)      release; sanitize; tsan ;;
  none)     ;;
  *) echo "usage: $0 [release|sanitize|tsan|all|none]" >&2; exit 2 ;;
esac
