#!/usr/bin/env bash
# Builds Chronodeck against the local brix stand-in and runs both: the stand-in
# in demo mode on 127.0.0.1:7311 (a demo user, tasks, a running timer and two
# months of work logs) and the program on the current X display, signed in as
# the demo user. The program's data and the credential store are private to
# this run (a throw-away keyring in its own D-Bus session), so nothing of the
# user's own keyring or program data is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z ${CHRONODECK_DEMO_INNER:-} ]]; then
  scripts/setup-deps.sh
  scripts/build.sh -DBRIX_URL="http://127.0.0.1:${BRIX_STANDIN_PORT:-7311}"
  if [[ -z ${DISPLAY:-} ]]; then
    echo "No X display: running under a private Xvfb (nothing will be visible)."
    exec env CHRONODECK_DEMO_INNER=1 tests/run-with-keyring.sh tests/with-display.sh "$0"
  fi
  # The private keyring session moves HOME; the display's credentials stay where they are.
  export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
  exec env CHRONODECK_DEMO_INNER=1 tests/run-with-keyring.sh "$0"
fi

PORT=${BRIX_STANDIN_PORT:-7311}
ready=$(mktemp)
node tools/brix-standin/server.mjs --port "$PORT" --demo >"$ready" &
standin=$!
trap 'kill $standin 2>/dev/null || true; rm -f "$ready"' EXIT
for _ in $(seq 1 100); do [[ -s $ready ]] && break; sleep 0.1; done
echo "brix stand-in: $(cat "$ready")"
printf '%s' demo-refresh-token-chronodeck | build/seed_secret brix_refresh_token
build/chronodeck
