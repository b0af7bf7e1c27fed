#!/usr/bin/env bash
# Builds Chronodeck against the local brix stand-in and runs both: the stand-in
# in demo mode on 127.0.0.1:7311 (a demo user, tasks, a running timer and two
# months of work logs) and the program on the current X display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
PORT=${BRIX_STANDIN_PORT:-7311}
scripts/build.sh -DBRIX_URL="http://127.0.0.1:$PORT"

node tools/brix-standin/server.mjs --port "$PORT" --demo >/tmp/chronodeck-standin.json &
standin=$!
trap 'kill $standin 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do [[ -s /tmp/chronodeck-standin.json ]] && break; sleep 0.1; done
echo "brix stand-in: $(cat /tmp/chronodeck-standin.json)"

if [[ -z ${DISPLAY:-} ]]; then
  echo "No X display: running the program under a private Xvfb (nothing will be visible)."
  exec tests/with-display.sh build/chronodeck
fi
build/chronodeck
