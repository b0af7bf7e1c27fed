#!/usr/bin/env bash
# Runs a command with a private X server (Xvfb, 1920x1080) and a window manager
# (openbox, for keep-above and focus), then stops both.
set -euo pipefail
# Xvfb picks a free display number itself and writes it to the given fd, so
# several runs on one machine never race for the same number.
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo_dir/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 number <"$fifo_dir/displayfd" || true
rm -rf "$fifo_dir"
: "${number:?Xvfb did not start}"
display=":$number"
cleanup() {
  [[ -n ${wm_pid:-} ]] && kill "$wm_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!
# The window manager is ready once it announces itself on the root window.
for _ in $(seq 1 100); do
  DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
DISPLAY=$display "$@"
