#!/usr/bin/env bash
# Installs what is missing, builds Kivra and starts it on the current X11 display.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh" run
"$top/scripts/build.sh" app kivra kivra-outline
if [ -z "${DISPLAY:-}" ]; then
  echo "Kivra needs an X11 session: DISPLAY is not set." >&2
  exit 1
fi
if [ "${XDG_SESSION_TYPE:-}" = wayland ]; then
  echo "Note: under Wayland, Kivra can outline files and the clipboard, but only X11 lets it drive other windows." >&2
fi
exec "$top/build/app/bin/kivra" "$@"
