#!/usr/bin/env bash
# Configures and builds one flavour of Kivra into build/<flavour>.
# Usage: scripts/build.sh [app|release|asan|fuzz] [cmake target...]
#   app: the program alone (no test libraries needed); release: everything.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-release}"; shift || true
dir="$top/build/$flavour"
case "$flavour" in
  app)     opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVRA_TESTS=OFF -DKIVRA_BENCH=OFF) ;;
  release) opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    opts=(-DCMAKE_BUILD_TYPE=Debug -DKIVRA_SANITIZE=ON -DKIVRA_BENCH=OFF
                 -DKIVRA_TEST_TIMEOUT=900) ;;
  fuzz)    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVRA_FUZZ=ON -DKIVRA_GUI=OFF
                 -DKIVRA_TESTS=OFF -DKIVRA_BENCH=OFF
                 -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
# A compiler cache, where the machine has one, makes rebuilds of other
# flavours and checkouts cheap; nothing depends on it.
command -v ccache >/dev/null && opts+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$dir" -G "Unix Makefiles" "${opts[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j "$(nproc)" --target "$@"
else
  cmake --build "$dir" -j "$(nproc)"
fi
