#!/usr/bin/env bash
# The Debian package as a user gets it: builds it, installs it with apt-get,
# runs the installed Kivra as an ordinary (non-root) user on a private Xvfb
# with openbox, outlines the clipboard's text, runs the installed
# kivra-outline without --system-file, drives Mousepad from the installed
# Kivra on headless sway (installed_on_sway.sh), on headless KWin
# (installed_on_kwin.sh) and on GNOME Shell (with the package's extension,
# installed_on_gnome.cpp), then purges the package.
# Needs root (or sudo). Ends with a line in ctest's form for the tally:
#   "N% tests passed, F tests failed out of T".
set -uo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
user="${KIVRA_TEST_USER:-kivratest}"
work="$(mktemp -d /tmp/kivra-package-test.XXXXXX)"; chmod 755 "$work"

passed=0; failed=0
check() {  # check NAME COMMAND...: one line per check
  local name="$1"; shift
  if "$@"; then passed=$((passed + 1)); echo "PASS $name"
  else failed=$((failed + 1)); echo "FAIL $name"; fi
}
finish() {
  local total=$((passed + failed)) pct=0
  [ "$total" -gt 0 ] && pct=$((100 * passed / total))
  echo "$pct% tests passed, $failed tests failed out of $total"
  [ "$failed" -eq 0 ]
  exit
}
as_user() { $SUDO runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin \
              XDG_RUNTIME_DIR="$runtime" DISPLAY="${display:-}" LANG=C.UTF-8 "$@"; }

# --- build and install -------------------------------------------------------
if ! "$top/scripts/package.sh" >"$work/package.log" 2>&1; then
  tail -n 40 "$work/package.log"; check "package builds and passes lintian" false; finish
fi
check "package builds and passes lintian" true
deb=$(ls "$top"/build/package/kivra_*.deb | head -n 1)
cp "$deb" "$work/"  # apt reads it as _apt; a world-readable copy
export DEBIAN_FRONTEND=noninteractive
install_deb() { $SUDO apt-get install -y -qq "$work/$(basename "$deb")" >"$work/install.log" 2>&1; }
check "apt-get install the package" install_deb
check "installed programs in /usr/bin" test -x /usr/bin/kivra -a -x /usr/bin/kivra-outline
check "installed sample and help in /usr/share/kivra" \
  test -f /usr/share/kivra/kivra.sys -a -f /usr/share/kivra/KIVRA.hlp
check "desktop entry valid" desktop-file-validate /usr/share/applications/org.kivra.Kivra.desktop
check "metainfo valid" appstreamcli validate --no-net /usr/share/metainfo/org.kivra.Kivra.metainfo.xml
check "manual pages installed" \
  test -f /usr/share/man/man1/kivra.1.gz -a -f /usr/share/man/man1/kivra-outline.1.gz
check "bash completion installed" test -f /usr/share/bash-completion/completions/kivra-outline
check "GNOME Shell extension installed" \
  test -f /usr/share/gnome-shell/extensions/kivra@kivra.org/extension.js \
    -a -f /usr/share/gnome-shell/extensions/kivra@kivra.org/metadata.json

# --- an ordinary user ------------------------------------------------------
id "$user" >/dev/null 2>&1 || $SUDO useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
runtime="$work/run-$user"; $SUDO install -d -m 700 -o "$user" "$runtime"
logs="$work/logs-$user"; $SUDO install -d -m 755 -o "$user" "$logs"  # what the user's programs write
# Everything the package put under the prefix, with its time stamps; checked again afterwards.
owned=$(dpkg -L kivra | while read -r f; do [ -f "$f" ] && echo "$f"; done)
snapshot() { for f in $owned; do stat -c '%n %s %Y' "$f"; done
             find /usr/share/kivra /usr/share/doc/kivra -newer "$work/marker" 2>/dev/null; }
touch "$work/marker"; sleep 1
snapshot >"$work/prefix-before"

# --- kivra-outline without --system-file -------------------------------------
styles=$(as_user kivra-outline --list-styles 2>&1)
check "kivra-outline finds the installed sample" grep -qx Markdown <<<"$styles"
doc=$'# 第一章\n本文\n## 第一節\n本文\n# 第二章\n'
out=$(printf '%s' "$doc" | as_user kivra-outline --style Markdown 2>&1)
check "kivra-outline outlines standard input, every level" \
  test "$out" = $'1\t1\t# 第一章\n3\t2\t## 第一節\n5\t1\t# 第二章'
json=$(printf '%s' "$doc" | as_user kivra-outline --style Markdown --format json)
check "kivra-outline JSON parses" python3 -c 'import json,sys; assert len(json.loads(sys.argv[1])) == 3' "$json"

completed=$(as_user bash -c 'source /usr/share/bash-completion/completions/kivra-outline
  COMP_WORDS=(kivra-outline --style ""); COMP_CWORD=2; _kivra_outline; printf "%s\n" "${COMPREPLY[@]}"')
check "bash completion offers the installed styles" grep -qx Markdown <<<"$completed"

# --- the window, on a private X server ----------------------------------------
started=()  # the processes this script started, stopped by id at the end
stop_started() {
  local p
  for p in "${started[@]}"; do
    # runuser's own child is the program; stop it, then runuser.
    pkill -TERM -P "$p" 2>/dev/null; kill -TERM "$p" 2>/dev/null
  done
  sleep 0.5
}
as_user Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n 1 "$work/display")"
as_user openbox >"$work/openbox.log" 2>&1 &
started+=($!)
sleep 1
printf '%s' "$doc" >"$work/doc.txt"; chmod 644 "$work/doc.txt"
as_user xclip -selection clipboard -i "$work/doc.txt" &
started+=($!)
sleep 0.5

as_user strace -f -qq -e trace=openat,mkdir -o "$logs/strace.log" /usr/bin/kivra \
  >"$work/kivra.log" 2>&1 &
started+=($!)
win=""
for _ in $(seq 100); do
  win=$(as_user xdotool search --name 'Kivra９５' 2>/dev/null | head -n 1); [ -n "$win" ] && break
  sleep 0.2
done
check "window up" test -n "$win"
# A message box (titled "Kivra" alone) would mean the system file was not found.
check "no missing-file message" \
  test -z "$(as_user xdotool search --onlyvisible --name '^Kivra$' 2>/dev/null)"
kpid=$(pgrep -u "$user" -x kivra -n)
private="$runtime/kivra-$kpid"  # made at the first reading

click() { as_user xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.4; }
key() { as_user xdotool key --clearmodifiers "$@"; sleep 0.3; }
if [ -n "$win" ]; then
  as_user xdotool windowactivate --sync "$win" 2>/dev/null; sleep 0.5
  click 70 18; key Down Return                # input source: クリップボード
  click 70 42; key End Return                 # jump target: クリップボード
  click 340 18; key Home Down Down Return     # style: Markdown
  click 184 20                                # 開始
  sleep 1.5
  click 100 96                                # the first heading: copied to the clipboard
  sleep 0.5
fi
check "private directory $private is 0700" test "$($SUDO stat -c %a "$private" 2>/dev/null)" = 700
# The jump target クリップボード copies the clicked row (here with its tree prefix).
jumped=$(as_user xclip -selection clipboard -o 2>/dev/null)
echo "clipboard after the click: $jumped"
check "outline from the clipboard (first heading clicked)" grep -q '# 第一章$' <<<"$jumped"
created=$(grep -E "openat\(.*$private/[^\"]+\".*O_CREAT" "$logs/strace.log")
check "temporary file created 0600, exclusive, no link followed" \
  grep -q 'O_CREAT|O_EXCL|O_NOFOLLOW.*0600' <<<"$created"
check "temporary file removed once read" test -z "$($SUDO ls -A "$private" 2>/dev/null)"
[ -n "$win" ] && click 184 44                 # 終了
for _ in $(seq 50); do kill -0 "$kpid" 2>/dev/null || break; sleep 0.1; done
check "kivra ended by its 終了 button" test ! -e "/proc/$kpid"
check "private directory gone at exit" test ! -e "$private"
snapshot >"$work/prefix-after"
check "nothing written under the prefix" cmp -s "$work/prefix-before" "$work/prefix-after"
left_by_kivra=$($SUDO find "$runtime" -mindepth 1 -name 'kivra*' 2>/dev/null)
check "no kivra directory left in the runtime directory" test -z "$left_by_kivra"

stop_started

# --- the window on headless sway, as a native Wayland client -------------------
source "$top/tests/package/installed_on_sway.sh"; sway_section

# --- the window on headless KWin, with keys granted by the installed entry -----
source "$top/tests/package/installed_on_kwin.sh"; kwin_section

# --- on headless GNOME Shell, with the package's extension and without -------
# installed_on_gnome (built with the tests) starts the shell as its own
# ordinary user and the installed Kivra in it; each of its cases is a check.
gnome_cases() {  # gnome_cases [ARGS]
  local program="${KIVRA_GNOME_CHECK:-$top/build/release/bin/installed_on_gnome}" out status line
  if [ ! -x "$program" ]; then
    if [ "${KIVRA_REQUIRE_WAYLAND:-0}" = 1 ]; then check "GNOME: $program is built" false
    else echo "SKIP GNOME: $program is not built"; fi
    return
  fi
  out=$("$program" "$@" 2>&1); status=$?
  while read -r line; do
    case "$line" in
      "[       OK ] "*) check "GNOME: $(awk '{print $4}' <<<"$line")" true ;;
      "[  FAILED  ] "*" ms)") check "GNOME: $(awk '{print $4}' <<<"$line")" false ;;
    esac
  done <<<"$out"
  if [ "$status" -eq 77 ]; then echo "SKIP GNOME: $(tail -n 1 <<<"$out")"
  elif [ "$status" -ne 0 ]; then
    grep -q '^\[  FAILED  \].* ms)$' <<<"$out" || check "GNOME: installed_on_gnome $*" false
    grep -v '^QStandardPaths' <<<"$out" | tail -n 40
  fi
}
gnome_cases
gnome_cases --without-extension

# --- purge ---------------------------------------------------------------------
purge_deb() { $SUDO apt-get purge -y -qq kivra >"$work/purge.log" 2>&1; }
check "apt-get purge the package" purge_deb
left=$(for f in $owned /usr/share/kivra /usr/share/doc/kivra; do [ -e "$f" ] && echo "$f"; done)
check "purge leaves nothing" test -z "$left"
[ -n "$left" ] && echo "left behind: $left"
[ "$failed" -eq 0 ] && rm -rf "$work" || echo "logs kept in $work"
finish
