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

# One run: "wall cpu" in seconds (cpu = user + system). Output goes to a
# real file: GNU grep stops at the first match when it writes to /dev/null.
timed() {
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" > "$work/out" || [ $? -eq 1 ]
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time"
}
nine_greps() {  # the nine runs, their times added up
  local w=0 c=0 t
  for p in "${patterns[@]}"; do
    t=$(timed env LC_ALL=C grep -n -E "$p" "$doc")
    w=$(echo "$w + ${t% *}" | bc -l); c=$(echo "$c + ${t#* }" | bc -l)
  done
  echo "$w $c"
}
# The best of $runs runs by wall time (the machine may be shared), "wall cpu".
best_of() {
  local best="" t
  for _ in $(seq "$runs"); do
    t=$("$@")
    if [ -z "$best" ] || [ "$(echo "${t% *} < ${best% *}" | bc -l)" -eq 1 ]; then best=$t; fi
  done
  echo "$best"
}
ratio() { echo "$1 / $2" | bc -l; }
kivra_args=(--system-file "$work/kivra.sys" --style "九段見出し")
kivra() { "$bin" "${kivra_args[@]}" "$@"; }

# Sanity: the same headings found by both.
items=$(kivra "$doc" | wc -l)
expected=1  # the document's first line is always an item
for p in "${patterns[@]}"; do expected=$((expected + $(LC_ALL=C grep -c -E "$p" "$doc"))); done
echo "outline items: kivra $items, grep $expected"
[ "$items" -eq "$expected" ] || echo "WARNING: the counts differ" >&2

k=$(best_of timed "$bin" "${kivra_args[@]}" "$doc")
n=$(best_of nine_greps)
j=$(best_of timed env LC_ALL=C grep -n -E "$joined" "$doc")
echo "                                     wall s   cpu s   kivra/this (wall, cpu)"
printf 'kivra-outline (one pass, 9 levels)  %7.3f %7.3f\n' ${k% *} ${k#* }
printf 'GNU grep, once per pattern (9 runs) %7.3f %7.3f   %.2f  %.2f\n' ${n% *} ${n#* } \
  "$(ratio ${k% *} ${n% *})" "$(ratio ${k#* } ${n#* })"
printf 'GNU grep, patterns joined by |      %7.3f %7.3f   %.2f  %.2f\n' ${j% *} ${j#* } \
  "$(ratio ${k% *} ${j% *})" "$(ratio ${k#* } ${j#* })"

peak() {  # maximum resident set size of a run, in KiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
doc_kib=$(( $(stat -c %s "$doc") / 1024 ))
rss=$(peak "$bin" "${kivra_args[@]}" "$doc")
printf 'peak memory, CP932 document: %d KiB for a %d KiB document (+%d KiB)\n' \
  "$rss" "$doc_kib" "$((rss - doc_kib))"
iconv -f CP932 -t UTF-8 "$doc" > "$work/doc.utf8.txt"
utf8_kib=$(( $(stat -c %s "$work/doc.utf8.txt") / 1024 ))
u=$(best_of timed "$bin" "${kivra_args[@]}" "$work/doc.utf8.txt")
rss=$(peak "$bin" "${kivra_args[@]}" "$work/doc.utf8.txt")
printf 'UTF-8 document: %.3f s wall, %.3f s cpu; peak memory %d KiB for a %d KiB document (+%d KiB)\n' \
  ${u% *} ${u#* } "$rss" "$utf8_kib" "$((rss - utf8_kib))"
