#!/usr/bin/env bash
# Installs what is missing, builds Kivra and runs every test: the unit, GUI and
# X11 tests, the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target.
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh" test || exit 1
fuzz_seconds="${KIVRA_FUZZ_SECONDS:-20}"
# The X11 suites fail, rather than skip, when Xvfb, the window manager or an
# editor is missing: here they must run. Every ctest test carries its own
# time limit and Qt platform (set in CMake), so ctest needs neither.
export KIVRA_REQUIRE_X11=1
# Likewise the Wayland suites (headless sway and its editors).
export KIVRA_REQUIRE_WAYLAND=1

passed=0; failed=0
tally() {  # adds up ctest's "N% tests passed, F tests failed out of T"
  local log="$1" line f t
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + t - f)); failed=$((failed + f))
}
logs="$top/build/logs"; mkdir -p "$logs"

echo "== build (release)"
if "$top/scripts/build.sh" release; then
  echo "== tests (release)"
  (cd "$top/build/release" && ctest --output-on-failure -j 2) 2>&1 | tee "$logs/release.log"
  tally "$logs/release.log"
else
  echo "release build FAILED"; failed=$((failed + 1))
fi

echo "== build (asan+ubsan)"
if "$top/scripts/build.sh" asan; then
  echo "== tests (asan+ubsan, no X server)"
  (cd "$top/build/asan" && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     ctest --output-on-failure -j 2 -LE x11) 2>&1 | tee "$logs/asan.log"
  tally "$logs/asan.log"
else
  echo "asan build FAILED"; failed=$((failed + 1))
fi

echo "== build (fuzz)"
if "$top/scripts/build.sh" fuzz; then
  for f in "$top"/build/fuzz/bin/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f"); corpus="$top/build/fuzz/corpus/$name"; mkdir -p "$corpus"
    seeds="$top/fuzz/seeds/${name#fuzz_}"; [ -d "$seeds" ] || seeds=""
    echo "== fuzz $name (${fuzz_seconds}s)"
    if "$f" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
         "$corpus" $seeds >"$logs/$name.log" 2>&1; then
      passed=$((passed + 1)); tail -n 1 "$logs/$name.log"
    else
      failed=$((failed + 1)); tail -n 40 "$logs/$name.log"
    fi
  done
else
  echo "fuzz build FAILED"; failed=$((failed + 1))
fi

# --- installed package (begin) ---
# The Debian package built, installed with apt-get, run as an ordinary user
# on Xvfb (window, clipboard outline, private temporary files, nothing
# written under the prefix), kivra-outline run without --system-file, then
# purged. The script prints ctest's summary line, which tally counts.
echo "== installed package"
"$top/tests/package/installed_package_test.sh" 2>&1 | tee "$logs/package.log"
tally "$logs/package.log"
# --- installed package (end) ---

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
