#!/usr/bin/env bash
# Runs a command on Wayland: a Weston compositor nested in the X desktop that
# with-desktop.sh made, as a window of its own that gets the X server's keys.
# The command gets WAYLAND_DISPLAY and QT_QPA_PLATFORM=wayland; DISPLAY stays
# for the tools that send the keys (xdotool) to Weston's window. Without
# Weston or Qt's Wayland plugin the test is skipped (status 77), saying why.
set -euo pipefail

command -v weston >/dev/null || { echo "with-weston: skipped: Weston is not installed"; exit 77; }
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
compgen -G "$plugins/platforms/libqwayland*.so" >/dev/null ||
  { echo "with-weston: skipped: Qt's Wayland plugin (qt6-wayland) is not installed"; exit 77; }

runtime=$(mktemp -d)
weston_pid=""
cleanup() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"

weston --backend=x11-backend.so --socket=wayland-zeq --width=1280 --height=1000 \
  --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 300); do
  [ -S "$runtime/wayland-zeq" ] && break
  sleep 0.1
done
[ -S "$runtime/wayland-zeq" ] || { echo "with-weston: Weston did not start" >&2; cat "$runtime/weston.log" >&2; exit 1; }
# Weston's window has the X server's keyboard focus.
window=$(xdotool search --sync --onlyvisible --class weston | head -n 1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"

export WAYLAND_DISPLAY=wayland-zeq QT_QPA_PLATFORM=wayland
"$@"
