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

# The window manager is up once it names itself on the root window.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts Xvfb, which picks a free display and writes its number to the pipe,
# and openbox on it. On a busy machine, with other desktops starting and
# ending beside this one, that can take a while: poll until openbox is up or
# has ended, within a minute. When openbox cannot open the display it was
# given (seen once among many desktops on a loaded machine), the pair is
# started again, three times at most.
start_desktop() {
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 60 -u "$fd" display || { echo "with-desktop: Xvfb did not start" >&2; return 1; }
  exec {fd}<&-
  export DISPLAY=":$display"
  openbox --sm-disable >"$wm_log" 2>&1 &
  wm_pid=$!
  local deadline=$((SECONDS + 60))
  until wm_up; do
    if ! kill -0 "$wm_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "with-desktop: openbox did not start on $DISPLAY" >&2
      cat "$wm_log" >&2
      return 1
    fi
    sleep 0.1
  done
}

unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
wm_log="$(mktemp)"
for attempt in 1 2 3; do
  start_desktop && break
  cleanup
  xvfb_pid="" wm_pid=""
  [ "$attempt" -lt 3 ] || { rm -f "$wm_log"; exit 1; }
done
rm -f "$wm_log"

"$@"
