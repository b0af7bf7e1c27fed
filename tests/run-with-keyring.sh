#!/usr/bin/env bash
# Runs the given command inside a private D-Bus session whose Secret Service is
# a freshly created, unlocked gnome-keyring. Nothing of the user's own session
# or keyrings is touched: the keyring lives in a temporary data folder that is
# removed afterwards. The command runs with HOME, XDG_DATA_HOME and
# XDG_RUNTIME_DIR pointing into that temporary folder too. Its exit code is
# passed through.
#
#   tests/run-with-keyring.sh build/native_tests --gtest_filter='Secret*'
set -euo pipefail

if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi

if [ -z "${CHRONODECK_KEYRING_SESSION:-}" ]; then
  for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
  done
  exec env CHRONODECK_KEYRING_SESSION=1 dbus-run-session -- "$0" "$@"
fi

scratch=$(mktemp -d)
chmod 700 "$scratch"
keyring_pid=""
cleanup() {
  if [ -n "$keyring_pid" ]; then
    kill "$keyring_pid" 2>/dev/null || true
    wait "$keyring_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# gnome-keyring keeps its keyrings under XDG_DATA_HOME and its control socket
# under XDG_RUNTIME_DIR; both point into the scratch folder.
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# --unlock reads the password of the login keyring from standard input and
# creates that keyring unlocked when it does not exist yet.
printf '%s' "chronodeck-test" |
  gnome-keyring-daemon --foreground --unlock --components=secrets >"$scratch/keyring.out" 2>"$scratch/keyring.err" &
keyring_pid=$!

secrets_registered() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}

for _ in $(seq 1 100); do
  if secrets_registered; then
    break
  fi
  if ! kill -0 "$keyring_pid" 2>/dev/null; then
    echo "$0: gnome-keyring-daemon ended early:" >&2
    cat "$scratch/keyring.err" >&2
    exit 2
  fi
  sleep 0.1
done
if ! secrets_registered; then
  echo "$0: gnome-keyring-daemon did not register the Secret Service within 10 s" >&2
  exit 2
fi

set +e
"$@"
status=$?
set -e
exit "$status"
