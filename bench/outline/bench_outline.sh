#!/usr/bin/env bash
# Times kivra-outline against GNU grep on a generated ~100 MB CP932 document
# with headings on nine levels, and reports Kivra's peak memory.
# Run by hand: bench/outline/bench_outline.sh [path/to/kivra-outline] [size MB]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
bin="${1:-$top/build/release/bin/kivra-outline}"
size_mb="${2:-100}"
runs=3
[ -x "$bin" ] || { echo "no kivra-outline at $bin (build it first)" >&2; exit 2; }

work="$(mktemp -d /tmp/kivra_bench_XXXXXX)"
trap 'rm -rf "$work"' EXIT
doc="$work/doc.txt"
python3 "$here/make_document.py" "$doc" "$work/kivra.sys" "$work/grep.pat" "$size_mb"
mapfile -t patterns < "$work/grep.pat"
joined="$(IFS='|'; echo "${patterns[*]}")"
cat "$doc" > /dev/null  # into the page cache, for every contender alike

now() { date +%s.%N; }
# Best wall time of $runs runs of the given command, in seconds. Output goes
# to a real file: GNU grep stops at the first match when it writes to /dev/null.
best_of() {
  local best="" t0 t1 t
  for _ in $(seq "$runs"); do
    t0=$(now); "$@" > "$work/out" || [ $? -eq 1 ]; t1=$(now)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
  done
  echo "$best"
}
nine_greps() {
  for p in "${patterns[@]}"; do LC_ALL=C grep -n -E "$p" "$doc" || [ $? -eq 1 ]; done
}
kivra_args=(--system-file "$work/kivra.sys" --style "九段見出し")
kivra() { "$bin" "${kivra_args[@]}" "$@"; }

# Sanity: the same headings found by both.
items=$(kivra "$doc" | wc -l)
expected=1  # the document's first line is always an item
for p in "${patterns[@]}"; do expected=$((expected + $(LC_ALL=C grep -c -E "$p" "$doc"))); done
echo "outline items: kivra $items, grep $expected"
[ "$items" -eq "$expected" ] || echo "WARNING: the counts differ" >&2

t_kivra=$(best_of kivra "$doc")
t_nine=$(best_of nine_greps)
t_joined=$(best_of env LC_ALL=C grep -n -E "$joined" "$doc")
printf 'kivra-outline (one pass, 9 levels)  %8.3f s\n' "$t_kivra"
printf 'GNU grep, once per pattern (9 runs) %8.3f s   ratio kivra/grep9  %.2f\n' \
  "$t_nine" "$(echo "$t_kivra / $t_nine" | bc -l)"
printf 'GNU grep, patterns joined by |      %8.3f s   ratio kivra/grep1  %.2f\n' \
  "$t_joined" "$(echo "$t_kivra / $t_joined" | bc -l)"

peak() {  # maximum resident set size of a run, in KiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
doc_kib=$(( $(stat -c %s "$doc") / 1024 ))
rss=$(peak "$bin" "${kivra_args[@]}" "$doc")
printf 'peak memory, CP932 document: %d KiB for a %d KiB document (+%d KiB)\n' \
  "$rss" "$doc_kib" "$((rss - doc_kib))"
iconv -f CP932 -t UTF-8 "$doc" > "$work/doc.utf8.txt"
utf8_kib=$(( $(stat -c %s "$work/doc.utf8.txt") / 1024 ))
t_utf8=$(best_of kivra "$work/doc.utf8.txt")
rss=$(peak "$bin" "${kivra_args[@]}" "$work/doc.utf8.txt")
printf 'UTF-8 document: %.3f s, peak memory %d KiB for a %d KiB document (+%d KiB)\n' \
  "$t_utf8" "$rss" "$utf8_kib" "$((rss - utf8_kib))"
