# The installed Kivra on headless KWin: kwin_section, run by
# installed_package_test.sh (which defines check, user, home, work, SUDO and
# top). The ordinary user runs KWin and, with no DISPLAY and no
# QT_QPA_PLATFORM, the installed Kivra, which gets KWin's fake input only
# through its installed desktop entry. Kivra reads a document from
# Mousepad, jumps to a heading and to the second of two identical headings,
# and the user's clipboard text is back afterwards; its KWin script goes
# when it exits, by its 終了 button and on SIGTERM.
#
# The user's hand is a pointer of KWin's fake input (tests/package/
# kwin_hand), granted by a desktop entry of the test's own that names its
# copy; where the windows are is asked of KWin with a script of the test's
# own, where Kivra's controls are and where Mousepad's caret is is read
# over the accessibility bus, as a screen reader would.

kw_fail() {  # kw_fail REASON: the section cannot run
  if [ "${KIVRA_REQUIRE_WAYLAND:-0}" = 1 ]; then check "KWin session: $1" false
  else echo "SKIP the installed Kivra on KWin: $1"; fi
}

# The windows' places on the 1280x800 screen: Kivra on the left, Mousepad
# beside it, so that a click on Kivra always lands on Kivra.
kw_kivra_title="Kivra９５"
kw_width=1280 kw_height=800

# Starts the session as the user: a bus, KWin, the test's hand, Mousepad on
# a document and the installed Kivra; fails when it cannot.
kw_session_up() {
  local hand_tool="${KIVRA_KWIN_HAND:-$top/build/release/bin/kwin_hand}"
  local tool
  for tool in kwin_wayland gdbus wl-copy wl-paste mousepad dbus-daemon; do
    command -v "$tool" >/dev/null || { kw_fail "$tool is not installed"; return 1; }
  done
  [ -x "$hand_tool" ] || { kw_fail "$hand_tool is not built"; return 1; }
  PATH=/usr/bin:/bin python3 -c 'import pyatspi' 2>/dev/null || { kw_fail "python3-pyatspi is not installed"; return 1; }

  kw="$work/kwin"; mkdir -p "$kw"; chmod 755 "$kw"
  # What the user runs, where the user may read it. The packaged
  # kwin_wayland carries a file capability (cap_sys_resource) that a
  # container cannot grant; a copy (cp keeps no capability) runs.
  cp "$hand_tool" "$kw/kwin_hand"
  cp /usr/bin/kwin_wayland "$kw/kwin_wayland"
  cp "$top/tests/package/atspi_widgets.py" "$top/tests/support/atspi_caret.py" "$kw/"
  chmod 755 "$kw"/*
  kw_runtime="$kw/run"; $SUDO install -d -m 700 -o "$user" "$kw_runtime"
  # KWin's own configuration and cache, and the hand's desktop entry, in
  # folders of this run: KWin reads the entries of the applications
  # folders when it starts, and grants fake input to the binary that an
  # entry's Exec= names. The installed Kivra's entry is the package's.
  $SUDO install -d -m 755 -o "$user" "$kw/share" "$kw/share/applications" "$kw/config" "$kw/cache"
  printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=Kivra test hand' \
    "Exec=$kw/kwin_hand" 'NoDisplay=true' 'X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input' \
    >"$kw/share/applications/kivra-test-hand.desktop"
  chmod 644 "$kw/share/applications/kivra-test-hand.desktop"

  kw_env=(HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$kw_runtime"
          XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true)
  kw_pids=()
  $SUDO runuser -u "$user" -- env -i "${kw_env[@]}" dbus-daemon --session --nofork --print-address=1 \
    >"$kw/bus" 2>"$kw/bus.log" &
  kw_pids+=($!)
  local i
  for i in $(seq 100); do [ -s "$kw/bus" ] && break; sleep 0.1; done
  kw_env+=(DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$kw/bus")")
  $SUDO runuser -u "$user" -- env -i "${kw_env[@]}" XDG_DATA_DIRS="$kw/share:/usr/local/share:/usr/share" \
    XDG_CONFIG_HOME="$kw/config" XDG_CACHE_HOME="$kw/cache" \
    "$kw/kwin_wayland" --virtual --width "$kw_width" --height "$kw_height" --no-lockscreen \
    --no-global-shortcuts --socket kivra-kwin >"$kw/kwin.log" 2>&1 &
  kw_pids+=($!)
  kw_wait_for "KWin on the bus" 300 kwin_answers
  if ! kwin_answers; then
    kw_fail "KWin did not start"; tail -n 20 "$kw/kwin.log"; kw_stop; return 1
  fi
  kw_env+=(WAYLAND_DISPLAY=kivra-kwin)
  check "no DISPLAY and no QT_QPA_PLATFORM in the KWin session" kw_no_x11_hint

  exec {kw_hand_in}> >(as_kw "$kw/kwin_hand" "$kw_width" "$kw_height" >"$kw/hand.out" 2>&1)
  kw_wait_for "the hand's fake input" 50 grep -q '^ready$' "$kw/hand.out"
  check "KWin grants the test's hand fake input by its desktop entry" grep -q '^ready$' "$kw/hand.out"
  # The same binary where no entry names it gets none: what Kivra types
  # below, KWin grants by the package's entry.
  cp "$kw/kwin_hand" "$kw/unnamed_hand"
  check "KWin refuses fake input to a binary no entry names" kw_refused "$kw/unnamed_hand"

  kw_doc="$kw/見出し.txt"
  # Every heading at the first level of the sample's first style (記号見出し).
  printf '● 第一章\n本文\n● 準備\n一つ目\n● 使い方\n● 準備\n二つ目\n' >"$kw_doc"
  $SUDO chown "$user" "$kw_doc"
  as_kw gsettings set org.xfce.mousepad.preferences.file session-restore never 2>/dev/null
  # The hand's input stays the test's alone.
  as_kw mousepad --disable-server "$kw_doc" >"$kw/mousepad.log" 2>&1 {kw_hand_in}>&- &
  kw_pids+=($!)
  kw_start_kivra
  kw_wait_for "Mousepad's and Kivra's windows on KWin" 300 kw_windows_up
  kw_wait_for "Kivra's controls on the accessibility bus" 100 kw_has_widget "push button" "開始"
}

# Starts the installed Kivra as the user; Qt offers its controls to the
# accessibility bus only when asked to.
kw_start_kivra() {
  as_kw env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 /usr/bin/kivra >>"$kw/kivra.log" 2>&1 {kw_hand_in}>&- &
  kw_pids+=($!)
}

kwin_section() {
  kw_session_up || return
  local kpid; kpid=$(pgrep -u "$user" -x kivra -n)
  check "Kivra's KWin script is loaded while it runs" kw_script_loaded "kivra-$kpid"
  local user_text="the user's own text: 利用者の文"
  as_kw wl-copy "$user_text"
  kw_click_widget "push button" "開始"
  kw_wait_for "Kivra's list after a reading from Mousepad" 100 kw_rows_shown 4
  check "KWin: reading from Mousepad gives the outline" kw_outline_read
  kw_show_alerts

  as_kw wl-copy "$user_text"
  kw_click_row 3 "使い方"
  kw_wait_caret 4
  check "KWin: jump to a heading" test "$(kw_caret_line)" = 4
  kw_click_kivra_blank  # Kivra in front again, where it gives the clipboard back
  check "KWin: the user's clipboard text is back after the jump" \
    kw_wait_quietly 30 kw_clipboard_is "$user_text"
  kw_show_alerts

  kw_click_row 4 "準備"
  kw_wait_caret 5
  check "KWin: jump to the second of two identical headings" test "$(kw_caret_line)" = 5
  kw_click_kivra_blank
  check "KWin: the user's clipboard text is back after the second jump" \
    kw_wait_quietly 30 kw_clipboard_is "$user_text"
  kw_show_alerts
  check "no message box from Kivra on KWin" test -z "$(kw_widget_lines | grep -v $'\t'"$kw_kivra_title"$'\t')"

  # Its script goes with it: at the end by its 終了 button, and on SIGTERM.
  kw_click_widget "push button" "終了"
  kw_wait_for "Kivra's exit by its 終了 button" 50 kw_gone "$kpid"
  check "KWin: kivra ended by its 終了 button" kw_gone "$kpid"
  check "Kivra's KWin script unloaded at its exit" kw_script_unloaded "kivra-$kpid"
  kw_start_kivra
  kw_wait_for "a second Kivra" 100 kw_kivra_running "$kpid"
  local again; again=$(pgrep -u "$user" -x kivra -n)
  kw_wait_for "the second Kivra's KWin script" 100 kw_script_loaded "kivra-$again"
  check "the second Kivra's KWin script is loaded" kw_script_loaded "kivra-$again"
  $SUDO kill -TERM "$again"
  kw_wait_for "Kivra's exit on SIGTERM" 50 kw_gone "$again"
  check "KWin: kivra ends on SIGTERM" kw_gone "$again"
  check "Kivra's KWin script unloaded after SIGTERM" kw_script_unloaded "kivra-$again"

  exec {kw_hand_in}>&-
  kw_stop
}

# A command as the user, in the KWin session.
as_kw() { $SUDO runuser -u "$user" -- env -i "${kw_env[@]}" "$@"; }

# Ends the session: every process of the test's user (the bus, KWin, the
# accessibility bus it started, the editor, Kivra, the hand, wl-copy).
kw_stop() {
  $SUDO pkill -TERM -u "$user" 2>/dev/null
  kw_wait_quietly 30 kw_no_process_left || $SUDO pkill -KILL -u "$user" 2>/dev/null
  wait "${kw_pids[@]}" 2>/dev/null
}

# kw_wait_for WHAT TENTHS COMMAND...: polls COMMAND every 0.1 s for TENTHS
# tenths of a second; says so when it never succeeds (the checks that follow then fail with their own
# name).
kw_wait_for() {
  local what="$1" tenths="$2"; shift 2
  kw_wait_quietly "$tenths" "$@" || echo "waited in vain for $what"
}
kw_wait_quietly() {  # by the clock: a query may itself take a while
  local until=$(( ${EPOCHREALTIME/./} + $1 * 100000 )); shift
  while :; do
    "$@" && return 0
    [ "${EPOCHREALTIME/./}" -lt "$until" ] || return 1
    sleep 0.1
  done
}

# kw_wait_caret LINE: waits for Mousepad's caret on LINE (0-based) after a
# jump, and for the jump's end (Mousepad's text focused again, its search
# bar closed by the last key): a click on Kivra before it stops the jump.
# Says where the caret is when it does not come.
kw_wait_caret() {
  kw_wait_quietly 50 kw_jump_ended_on "$1" ||
    echo "waited in vain for Mousepad's caret on line $(( $1 + 1 )): it is on line $(( $(kw_caret_line) + 1 ))"
}

# KWin's scripting over the session bus: METHOD ARGS...
kw_scripting() {
  as_kw gdbus call --session --dest org.kde.KWin --object-path /Scripting \
    --method "org.kde.kwin.Scripting.$1" "${@:2}" 2>/dev/null
}
kwin_answers() { $SUDO test -S "$kw_runtime/kivra-kwin" && kw_scripting isScriptLoaded none >/dev/null; }
kw_script_loaded() { [ "$(kw_scripting isScriptLoaded "$1")" = "(true,)" ]; }
kw_script_unloaded() { [ "$(kw_scripting isScriptLoaded "$1")" = "(false,)" ]; }

# Runs a script of the test's own in KWin that puts Kivra's window at the
# left and Mousepad's beside it, where they do not overlap, and prints
# where Kivra's surface is: "x y" (screen coordinates), once both are up
# and in place (fails while it still moves them).
kw_place_windows() {
  # Called in a subshell: a name of its own for every script.
  local tag; tag="kivra-test-place-$(date +%s%N)"
  local script="$kw/$tag.js"
  cat >"$script" <<EOF
var list = workspace.clientList();
var kivra = null, mousepad = null;
for (var i = 0; i < list.length; ++i) {
    var w = list[i];
    if (!w.normalWindow) continue;
    var caption = String(w.caption);
    if (caption === "$kw_kivra_title") kivra = w;
    else if (/ - Mousepad\$/.test(caption)) mousepad = w;
}
if (kivra !== null && mousepad !== null) {
    var k = kivra.frameGeometry, m = mousepad.frameGeometry;
    var right = k.width + 20;
    if (k.x !== 0 || k.y !== 0) {
        kivra.frameGeometry = {x: 0, y: 0, width: k.width, height: k.height};
        print("$tag moved");
    } else if (m.x !== right || m.y !== 0) {
        mousepad.frameGeometry = {x: right, y: 0, width: m.width, height: m.height};
        print("$tag moved");
    } else {
        // Told only once nothing moves any more.
        var b = kivra.bufferGeometry;
        print("$tag " + b.x + " " + b.y);
    }
}
EOF
  chmod 644 "$script"
  kw_scripting loadScript "$script" "$tag" >/dev/null || return 1
  kw_scripting start >/dev/null
  local place="" i
  for i in $(seq 20); do
    place=$(grep -a -o "js: $tag .*\$" "$kw/kwin.log" | tail -n 1)
    [ -n "$place" ] && break
    sleep 0.05
  done
  kw_scripting unloadScript "$tag" >/dev/null
  rm -f "$script"
  place="${place#js: $tag }"
  [[ "$place" =~ ^[0-9-]+\ [0-9-]+$ ]] || return 1
  echo "$place"
}

kw_widget_lines() { as_kw python3 "$kw/atspi_widgets.py" kivra 2>/dev/null; }
# kw_widget ROLE NAME: "X Y W H WINDOW" of Kivra's control.
kw_widget() {
  kw_widget_lines | awk -F'\t' -v r="$1" -v n="$2" '$1 == r && $2 == n { print $3, $4, $5, $6, $7; exit }' \
    | grep .
}
kw_has_widget() { kw_widget "$@" >/dev/null; }
# The rows of Kivra's outline list, top to bottom: "Y H TEXT".
kw_outline_rows() {
  kw_widget_lines | awk -F'\t' -v t="$kw_kivra_title" '$1 == "list item" && $7 == t && $4 >= 88 { print $4, $6, $2 }' \
    | sort -n
}

kw_click_at() {  # kw_click_at X Y: the user's click there, once it is done
  local before; before=$(grep -c clicked "$kw/hand.out" 2>/dev/null)
  echo "$1 $2" >&"$kw_hand_in"
  kw_wait_quietly 30 kw_clicks_done_over "$before"
  sleep 0.2
}
kw_click_in_kivra() {  # kw_click_in_kivra X Y: at X Y of Kivra's window
  local origin="" i
  for i in 1 2 3 4 5; do origin=$(kw_place_windows) && break; done
  [ -n "$origin" ] || { echo "Kivra's window is not in place on KWin"; return 1; }
  kw_click_at $(( ${origin% *} + $1 )) $(( ${origin#* } + $2 ))
}
kw_click_widget() {  # kw_click_widget ROLE NAME
  local place; place=$(kw_widget "$1" "$2") || { echo "no $1 $2 in Kivra's window"; return 1; }
  set -- $place
  kw_click_in_kivra $(( $1 + $3 / 2 )) $(( $2 + $4 / 2 ))
}
kw_click_row() {  # kw_click_row N TEXT: the N-th row of the list (1-based), which must show TEXT
  local line; line=$(kw_outline_rows | sed -n "${1}p")
  case "$line" in *"$2"*) ;; *) echo "row $1 is [$line], not $2"; return 1 ;; esac
  set -- $line
  kw_click_in_kivra 40 $(( $1 + $2 / 2 ))
}
# A place in Kivra's window with no control under it.
kw_click_kivra_blank() { kw_click_in_kivra 430 45; }

# Mousepad's caret line (0-based), as the accessibility bus tells it.
kw_caret_line() { as_kw python3 "$kw/atspi_caret.py" mousepad 2>/dev/null | cut -d' ' -f1; }

# Kivra's message boxes, if any: their text goes into the log.
kw_show_alerts() {
  kw_widget_lines | awk -F'\t' -v t="$kw_kivra_title" '$7 != t && $1 == "label" && $2 != "" { print "Kivra says: " $2 }'
}

# The conditions waited for and checked.
kw_no_process_left() { ! pgrep -u "$user" >/dev/null; }
kw_no_x11_hint() { ! as_kw env | grep -qE '^(DISPLAY|QT_QPA_PLATFORM)='; }
kw_windows_up() { [ -n "$(kw_place_windows)" ]; }
kw_rows_shown() { [ "$(kw_outline_rows | wc -l)" -eq "$1" ]; }
kw_outline_read() { kw_outline_rows | grep -q "第一章" && [ "$(kw_outline_rows | grep -c "準備")" -eq 2 ]; }
kw_jump_ended_on() {
  as_kw python3 "$kw/atspi_caret.py" mousepad 2>/dev/null |
    awk -v line="$1" '$1 == line && $3 == "focused" { found = 1 } END { exit !found }'
}
kw_clipboard_is() { [ "$(as_kw wl-paste --no-newline 2>/dev/null)" = "$1" ]; }
kw_clicks_done_over() { [ "$(grep -c clicked "$kw/hand.out")" -gt "$1" ]; }
kw_refused() {  # the hand exits with 1 and says why
  local out; out=$(as_kw "$1" "$kw_width" "$kw_height" </dev/null 2>&1)
  grep -q 'no fake input' <<<"$out"
}
kw_gone() { [ ! -e "/proc/$1" ]; }
kw_kivra_running() { local p; p=$(pgrep -u "$user" -x kivra -n) && [ "$p" != "$1" ]; }
