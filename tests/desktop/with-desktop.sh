#!/usr/bin/env bash
# Runs a command on a desktop of its own: an X server (Xvfb) with a real
# window manager (openbox), so that focus, activation and stacking behave as
# on a user's screen. Both are stopped when the command ends.
set -euo pipefail

xvfb_pid="" wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the pipe.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 60 -u "$fd" display || { echo "with-desktop: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

wm_log="$(mktemp)"
openbox --sm-disable >"$wm_log" 2>&1 &
wm_pid=$!
# The window manager is up once it names itself on the root window. On a
# busy machine, with other desktops starting beside this one, that can take
# a while: poll until it is up or has ended, within a minute.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
deadline=$((SECONDS + 60))
until wm_up; do
  if ! kill -0 "$wm_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    echo "with-desktop: openbox did not start" >&2
    cat "$wm_log" >&2
    rm -f "$wm_log"
    exit 1
  fi
  sleep 0.1
done
rm -f "$wm_log"

"$@"
