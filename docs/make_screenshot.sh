#!/usr/bin/env bash
# Makes docs/kivra-window.png: Kivra on a private Xvfb with openbox, showing
# the outline of a Markdown test document taken from the clipboard.
# Usage: docs/make_screenshot.sh [path/to/kivra]   (default: build/app/bin/kivra,
# built first; needs xvfb, openbox, xdotool, xclip, imagemagick)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
kivra="${1:-}"
if [ -z "$kivra" ]; then
  "$top/scripts/build.sh" app kivra >/dev/null
  kivra="$top/build/app/bin/kivra"
fi
out="$top/docs/kivra-window.png"
work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

Xvfb -displayfd 9 -screen 0 800x600x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
export XDG_RUNTIME_DIR="$work/run"; mkdir -m 700 "$XDG_RUNTIME_DIR"
export HOME="$work/home"; mkdir -p "$HOME"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
xclip -selection clipboard -i "$top/tests/testdata/kenpo-md.utf8.txt" &
pids+=($!)
"$kivra" >/dev/null 2>&1 &
pids+=($!)
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name 'Kivra９５' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "the Kivra window did not come up" >&2; exit 1; }
xdotool windowactivate --sync "$win"; sleep 0.5
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.4; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
click 70 18; key Down Return              # input source: クリップボード
click 340 18; key Home Down Down Return   # style: Markdown
click 184 20                              # 開始
sleep 2
click 120 68; click 120 68                # two levels deeper: chapters and articles
xdotool mousemove --window "$win" 470 300  # the pointer off the list
sleep 0.3
import -window "$win" "$out"
echo "wrote $out"
