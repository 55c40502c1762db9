#!/usr/bin/env bash
# Times kivra-outline against one GNU grep pass (LC_ALL=C grep -n -E with the
# nine heading patterns joined by |) on generated CP932 documents of 40 and
# 100 MB with headings on nine levels, the same texts in UTF-8 (grep then
# gets the patterns in UTF-8), a document that is one 100 MB line, and a
# style whose every level is ".*x$"; reports min and median wall time of
# several runs, the ratios, and Kivra's peak memory; with the start
# benchmark built, also the window's Start on the 100 MB document.
# Run by hand: bench/outline/bench_outline.sh [path/to/kivra-outline] [sizes MB...]
# RUNS=n sets the number of runs (default 7).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
bin="${1:-$top/build/release/bin/kivra-outline}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(40 100)
runs="${RUNS:-7}"
start_bench="${START_BENCH:-$(dirname "$bin")/kivra_start_bench}"
[ -x "$bin" ] || { echo "no kivra-outline at $bin (build it first)" >&2; exit 2; }

work="$(mktemp -d /tmp/kivra_bench_XXXXXX)"
trap 'rm -rf "$work"' EXIT

# One run: "wall cpu" seconds (cpu = user + system, all threads), to a tenth
# of a millisecond. Output goes to a real file: GNU grep stops at the first
# match when it writes to /dev/null.
timed() {
  python3 "$here/timed_run.py" "$work/out" "$@"
}
# "wall-min wall-median cpu-min cpu-median" of $runs runs (the machine may be
# shared, so the minimum is the figure to compare).
min_median() {
  local t=()
  for _ in $(seq "$runs"); do t+=("$("$@")"); done
  local w c
  w=$(printf '%s\n' "${t[@]}" | awk '{ print $1 }' | sort -n | awk '{ v[NR] = $1 } END { printf "%.4f %.4f", v[1], v[int((NR + 1) / 2)] }')
  c=$(printf '%s\n' "${t[@]}" | awk '{ print $2 }' | sort -n | awk '{ v[NR] = $1 } END { printf "%.4f %.4f", v[1], v[int((NR + 1) / 2)] }')
  echo "$w $c"
}
peak() {  # maximum resident set size of a run, in KiB
  # Through GNU time: a child keeps the peak of the process it was forked
  # from, and python's own dozen megabytes would hide a small figure.
  /usr/bin/time -f "%M" -o "$work/rss" "$@" > "$work/out" || [ $? -eq 1 ]
  tail -n 1 "$work/rss"
}
# row LABEL "kivra figures" "grep figures" (as min_median prints them)
row() {
  local k=($2) g=($3)
  printf '%-30s %7.4f %7.4f  %7.4f %7.4f  %5.2f %5.2f   cpu %7.4f %7.4f  %7.4f %7.4f  %5.2f %5.2f\n' "$1" \
    "${k[0]}" "${k[1]}" "${g[0]}" "${g[1]}" \
    "$(echo "${k[0]} / ${g[0]}" | bc -l)" "$(echo "${k[1]} / ${g[1]}" | bc -l)" \
    "${k[2]}" "${k[3]}" "${g[2]}" "${g[3]}" \
    "$(echo "${k[2]} / ${g[2]}" | bc -l)" "$(echo "${k[3]} / ${g[3]}" | bc -l)"
}
header() {
  echo
  echo "$1 ($runs runs; seconds)"
  printf '%-30s %15s  %15s  %11s   cpu %15s  %15s  %11s\n' "" "kivra min med" "grep min med" "ratio" \
    "kivra min med" "grep min med" "ratio"
}
memory_row() {  # LABEL DOCUMENT
  local kib rss
  kib=$(( $(stat -c %s "$2") / 1024 ))
  rss=$(peak "$bin" "${kivra_args[@]}" "$2")
  printf 'peak memory, %-21s %8d KiB for a %d KiB document (%+d KiB, limit +16384)\n' \
    "$1:" "$rss" "$kib" "$((rss - kib))"
}

kivra_args=(--system-file "$work/kivra.sys" --style "九段見出し" --level 9)
for size in "${sizes[@]}"; do
  doc="$work/doc$size.txt"
  utf8="$work/doc$size.utf8.txt"
  python3 "$here/make_document.py" "$doc" "$work/kivra.sys" "$work/grep.pat" "$size"
  iconv -f CP932 -t UTF-8 "$doc" > "$utf8"
  mapfile -t patterns < "$work/grep.pat"
  mapfile -t patterns_utf8 < "$work/grep.pat.utf8"
  joined="$(IFS='|'; echo "${patterns[*]}")"
  joined_utf8="$(IFS='|'; echo "${patterns_utf8[*]}")"
  cat "$doc" "$utf8" > /dev/null  # into the page cache, for every contender alike

  # Sanity: the same headings found by both (the first line is always an item).
  items=$("$bin" "${kivra_args[@]}" "$doc" | wc -l)
  items_utf8=$("$bin" "${kivra_args[@]}" "$utf8" | wc -l)
  expected=$(( 1 + $(LC_ALL=C grep -c -E "$joined" "$doc") ))
  expected_utf8=$(( 1 + $(LC_ALL=C grep -c -E "$joined_utf8" "$utf8") ))
  echo "outline items: CP932 kivra $items grep $expected; UTF-8 kivra $items_utf8 grep $expected_utf8"
  [ "$items" -eq "$expected" ] && [ "$items_utf8" -eq "$expected_utf8" ] || echo "WARNING: the counts differ" >&2

  header "$size MB document: kivra-outline against one grep pass with the patterns joined"
  row "CP932 ($(( $(stat -c %s "$doc") / 1048576 )) MB)" \
    "$(min_median timed "$bin" "${kivra_args[@]}" "$doc")" \
    "$(min_median timed env LC_ALL=C grep -n -E "$joined" "$doc")"
  row "UTF-8 ($(( $(stat -c %s "$utf8") / 1048576 )) MB)" \
    "$(min_median timed "$bin" "${kivra_args[@]}" "$utf8")" \
    "$(min_median timed env LC_ALL=C grep -n -E "$joined_utf8" "$utf8")"
  memory_row "CP932" "$doc"
  memory_row "UTF-8" "$utf8"
  rm -f "$utf8"
done

# The worst cases, on the last (largest) document.
header "Worst cases on the $size MB document"
one_line="$work/one_line.txt"
tr -d '\r\n' < "$doc" > "$one_line"
cat "$one_line" > /dev/null
row "one line of $(( $(stat -c %s "$one_line") / 1048576 )) MB" \
  "$(min_median timed "$bin" "${kivra_args[@]}" "$one_line")" \
  "$(min_median timed env LC_ALL=C grep -n -E "$joined" "$one_line")"
memory_row "one line" "$one_line"
rm -f "$one_line"
worst="$(printf '.*x$|%.0s' 1 2 3 4 5 6 7 8)"'.*x$'
row '".*x$" on all nine levels' \
  "$(min_median timed "$bin" --system-file "$work/kivra.sys" --style "最悪" --level 9 "$doc")" \
  "$(min_median timed env LC_ALL=C grep -n -E "$worst" "$doc")"

if [ -x "$start_bench" ]; then
  echo
  echo "The window on the $size MB document: Start to the drawn list, against kivra-outline"
  k=$(min_median timed "$bin" "${kivra_args[@]}" "$doc")
  QT_QPA_PLATFORM=offscreen "$start_bench" "$work/kivra.sys" "$doc" "$runs" > "$work/start"
  w=$(awk '/^start/ { print $2, $3 }' "$work/start")
  grep -v '^start' "$work/start" || true
  k=($k) w=($w)
  printf '%-30s %7.4f %7.4f  %7.4f %7.4f  %5.2f %5.2f   (wall: window, kivra-outline, ratio)\n' \
    "Start in the window" "${w[0]}" "${w[1]}" "${k[0]}" "${k[1]}" \
    "$(echo "${w[0]} / ${k[0]}" | bc -l)" "$(echo "${w[1]} / ${k[1]}" | bc -l)"
else
  echo "(no start benchmark at $start_bench: the window's figure is left out)"
fi
