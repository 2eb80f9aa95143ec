#!/usr/bin/env bash
# Installs the Debian packages the build, tests and benchmarks need (only the missing ones),
# then configures the requested build trees. Safe to run again: it does nothing it need not do.
#   tools/setup.sh [release|sanitize|all]   (default: release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

packages=(
  build-essential cmake ninja-build pkg-config
  liblua5.4-dev lua5.4
  libssl-dev nlohmann-json3-dev libpugixml-dev libpcre2-dev
  libcurl4-openssl-dev libasio-dev libspdlog-dev libfmt-dev libcli11-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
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

case "${1:-release}" in
  release)  configure release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVO_WERROR=ON ;;
  sanitize) configure sanitize -DCMAKE_BUILD_TYPE=Debug -DRUVO_SANITIZE=ON -DRUVO_WERROR=ON ;;
  all)      configure release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVO_WERROR=ON
            configure sanitize -DCMAKE_BUILD_TYPE=Debug -DRUVO_SANITIZE=ON -DRUVO_WERROR=ON ;;
  none)     ;;
  *) echo "usage: $0 [release|sanitize|all|none]" >&2; exit 2 ;;
esac
