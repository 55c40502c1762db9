# The installed Kivra on headless sway: sway_section, run by
# installed_package_test.sh
# (which defines check, user, home, work, SUDO and top): started as the
# ordinary user with no DISPLAY, as a native Wayland client, it reads a
# document from Mousepad, jumps to a heading and to the second of two
# identical headings, and the user's clipboard text is back afterwards.
#
# The user's hand is a virtual pointer of the test's own (tests/package/
# wayland_hand); where Kivra's controls are is read over the accessibility
# bus, as a screen reader would, and where Mousepad's caret is as well.

wl_fail() {  # wl_fail REASON: the section cannot run
  if [ "${KIVRA_REQUIRE_WAYLAND:-0}" = 1 ]; then check "sway session: $1" false
  else echo "SKIP the installed Kivra on sway: $1"; fi
}

# Starts the session as the user: a bus, sway, the test's hand, Mousepad on
# a document and the installed Kivra; fails when it cannot.
wl_session_up() {
  local hand_tool="${KIVRA_WAYLAND_HAND:-$top/build/release/bin/wayland_hand}"
  local tool
  for tool in sway swaymsg wl-copy wl-paste mousepad dbus-daemon; do
    command -v "$tool" >/dev/null || { wl_fail "$tool is not installed"; return 1; }
  done
  [ -x "$hand_tool" ] || { wl_fail "$hand_tool is not built"; return 1; }
  PATH=/usr/bin:/bin python3 -c 'import pyatspi' 2>/dev/null || { wl_fail "python3-pyatspi is not installed"; return 1; }

  local wl="$work/sway"; mkdir -p "$wl"; chmod 755 "$wl"
  # What the user runs, where the user may read it.
  cp "$hand_tool" "$wl/wayland_hand"
  cp "$top/tests/package/atspi_widgets.py" "$top/tests/support/atspi_caret.py" "$wl/"
  chmod 755 "$wl"/*
  wl_runtime="$wl/run"; $SUDO install -d -m 700 -o "$user" "$wl_runtime"
  printf '%s\n' 'output HEADLESS-1 resolution 1280x800' 'xwayland disable' \
    'default_border none' 'focus_on_window_activation focus' >"$wl/sway.config"
  chmod 644 "$wl/sway.config"
  wl_env=(HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$wl_runtime"
          XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland)
  wl_pids=()
  $SUDO runuser -u "$user" -- env -i "${wl_env[@]}" dbus-daemon --session --nofork --print-address=1 \
    >"$wl/bus" 2>"$wl/bus.log" &
  wl_pids+=($!)
  local i
  for i in $(seq 100); do [ -s "$wl/bus" ] && break; sleep 0.1; done
  wl_env+=(DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$wl/bus")")
  # No GPU and no input devices here: sway's headless backend.
  $SUDO runuser -u "$user" -- env -i "${wl_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$wl/sway.config" >"$wl/sway.log" 2>&1 &
  wl_pids+=($!)
  local display="" ipc=""
  for i in $(seq 200); do
    display=$($SUDO ls "$wl_runtime" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -n 1)
    ipc=$($SUDO ls "$wl_runtime" 2>/dev/null | grep -E '^sway-ipc\..*\.sock$' | head -n 1)
    [ -n "$display" ] && [ -n "$ipc" ] && break
    sleep 0.1
  done
  if [ -z "$display" ] || [ -z "$ipc" ]; then
    wl_fail "sway did not start"; tail -n 20 "$wl/sway.log"; wl_stop; return 1
  fi
  wl_env+=(WAYLAND_DISPLAY="$display" SWAYSOCK="$wl_runtime/$ipc")
  check "no DISPLAY in the Wayland session" no_display

  exec {hand_in}> >(as_wl "$wl/wayland_hand" 1280 800 >"$wl/hand.out" 2>&1)
  doc="$wl/見出し.txt"
  # Every heading at the first level of the sample's first style (記号見出し).
  printf '● 第一章\n本文\n● 準備\n一つ目\n● 使い方\n● 準備\n二つ目\n' >"$doc"
  $SUDO chown "$user" "$doc"
  as_wl gsettings set org.xfce.mousepad.preferences.file session-restore never 2>/dev/null
  as_wl mousepad --disable-server "$doc" >"$wl/mousepad.log" 2>&1 &
  wl_pids+=($!)
  # Qt offers its controls to the accessibility bus only when asked to.
  as_wl env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 /usr/bin/kivra >"$wl/kivra.log" 2>&1 &
  wl_pids+=($!)
  wait_for "Mousepad's and Kivra's windows on sway" 150 windows_up "$doc"
  wait_for "Kivra's controls on the accessibility bus" 100 widget "push button" "開始"
}

sway_section() {
  wl_session_up || return
  local user_text="the user's own text: 利用者の文"
  as_wl wl-copy "$user_text"
  click_widget "push button" "開始"
  wait_for "Kivra's list after a reading from Mousepad" 100 rows_shown 4
  check "reading from Mousepad gives the outline" outline_read
  show_alerts

  as_wl wl-copy "$user_text"
  click_row 3 "使い方"
  # Back to Kivra only once the jump has ended: a window that comes to the
  # front before its last key (Escape) stops it.
  wait_for "Mousepad's caret on line 5 after the jump" 50 jump_ended_on 4
  check "jump to a heading" test "$(caret_line)" = 4
  click_kivra_blank  # Kivra in front again, where it gives the clipboard back
  check "the user's clipboard text is back after the jump" \
    wait_for_quietly 30 clipboard_is "$user_text"
  show_alerts

  click_row 4 "準備"
  wait_for "Mousepad's caret on line 6 after the jump" 50 jump_ended_on 5
  check "jump to the second of two identical headings" test "$(caret_line)" = 5
  click_kivra_blank
  check "the user's clipboard text is back after the second jump" \
    wait_for_quietly 30 clipboard_is "$user_text"
  show_alerts
  check "no message box from Kivra on sway" test -z "$(widget_lines | grep -v $'\tKivra９５\t')"

  exec {hand_in}>&-
  wl_stop
}

# A command as the user, in the sway session.
as_wl() { $SUDO runuser -u "$user" -- env -i "${wl_env[@]}" "$@"; }

# Ends the session: every process of the test's user (the bus, sway, the
# accessibility bus it started, the editor, Kivra, the hand).
wl_stop() {
  $SUDO pkill -TERM -u "$user" 2>/dev/null
  wait_for_quietly 30 no_process_left || $SUDO pkill -KILL -u "$user" 2>/dev/null
  wait "${wl_pids[@]}" 2>/dev/null
}

# wait_for WHAT TENTHS COMMAND...: polls COMMAND every 0.1 s; says so when
# it never succeeds (the checks that follow then fail with their own name).
wait_for() {
  local what="$1" tenths="$2"; shift 2
  wait_for_quietly "$tenths" "$@" || echo "waited in vain for $what"
}
wait_for_quietly() {
  local tenths="$1" i; shift
  for i in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# "X Y" of the sway node named exactly NAME (its top-left corner).
node_rect() {
  as_wl swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("name") == sys.argv[1]:
        print(n["rect"]["x"], n["rect"]["y"]); sys.exit(0)
    for c in n.get("nodes", []) + n.get("floating_nodes", []): walk(c)
walk(json.load(sys.stdin))' "$1"
}

widget_lines() { as_wl python3 "$work/sway/atspi_widgets.py" kivra 2>/dev/null; }
# widget ROLE NAME: "X Y W H" of Kivra's control.
widget() {
  widget_lines | awk -F'\t' -v r="$1" -v n="$2" '$1 == r && $2 == n { print $3, $4, $5, $6; exit }' \
    | grep .
}
# The rows of Kivra's outline list, top to bottom: "Y H TEXT".
outline_rows() {
  widget_lines | awk -F'\t' '$1 == "list item" && $7 == "Kivra９５" && $4 >= 88 { print $4, $6, $2 }' \
    | sort -n
}

click_at() {  # click_at X Y: the user's click there, once it is done
  echo "$1 $2" >&"$hand_in"
  local before; before=$(grep -c clicked "$work/sway/hand.out" 2>/dev/null)
  wait_for_quietly 30 clicks_done_over "$before"
  sleep 0.2
}
click_in_kivra() {  # click_in_kivra X Y: at X Y of Kivra's window
  local origin; origin=$(node_rect "Kivra９５")
  [ -n "$origin" ] || { echo "Kivra's window is not on sway"; return 1; }
  set -- $(( ${origin% *} + $1 )) $(( ${origin#* } + $2 ))
  click_at "$1" "$2"
}
click_widget() {  # click_widget ROLE NAME
  local place; place=$(widget "$1" "$2") || { echo "no $1 $2 in Kivra's window"; return 1; }
  set -- $place
  click_in_kivra $(( $1 + $3 / 2 )) $(( $2 + $4 / 2 ))
}
click_row() {  # click_row N TEXT: the N-th row of the list (1-based), which must show TEXT
  local line; line=$(outline_rows | sed -n "${1}p")
  case "$line" in *"$2"*) ;; *) echo "row $1 is [$line], not $2"; return 1 ;; esac
  set -- $line
  click_in_kivra 40 $(( $1 + $2 / 2 ))
}
# A place in Kivra's window with no control under it.
click_kivra_blank() { click_in_kivra 430 45; }

# Mousepad's caret line (0-based), as the accessibility bus tells it.
caret_line() { as_wl python3 "$work/sway/atspi_caret.py" mousepad 2>/dev/null | cut -d' ' -f1; }

# Kivra's message boxes, if any: their text goes into the log.
show_alerts() {
  widget_lines | awk -F'\t' '$7 != "Kivra９５" && $1 == "label" && $2 != "" { print "Kivra says: " $2 }'
}

# The conditions waited for and checked.
no_process_left() { ! pgrep -u "$user" >/dev/null; }
no_display() { ! as_wl env | grep -q '^DISPLAY='; }
windows_up() { [ -n "$(node_rect "$1 - Mousepad")" ] && [ -n "$(node_rect "Kivra９５")" ]; }
rows_shown() { [ "$(outline_rows | wc -l)" -eq "$1" ]; }
outline_read() { outline_rows | grep -q "第一章" && [ "$(outline_rows | grep -c "準備")" -eq 2 ]; }
# The caret on line $1 and Mousepad's text focused again (its search bar
# closed): the jump's last key is in.
jump_ended_on() {
  as_wl python3 "$work/sway/atspi_caret.py" mousepad 2>/dev/null |
    awk -v line="$1" '$1 == line && $3 == "focused" { found = 1 } END { exit !found }'
}
clipboard_is() { [ "$(as_wl wl-paste --no-newline 2>/dev/null)" = "$1" ]; }
clicks_done_over() { [ "$(grep -c clicked "$work/sway/hand.out")" -gt "$1" ]; }

