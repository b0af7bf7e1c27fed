#!/usr/bin/env bash
# Soak benchmark: the program, signed in against the brix stand-in in demo mode
# (a running timer), with its main window shown (chosen from the tray menu) for
# 10 minutes (SOAK_MINUTES). Prints the UI process's and all processes' USS
# every minute and their growth per minute once warmed up (goal: under 0.2 MB
# a minute).
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -x build/chronodeck && -x build/seed_secret && -x build/sni_watcher ]] || scripts/build.sh
if [[ -z ${CHRONODECK_BENCH_INNER:-} ]]; then
  exec env CHRONODECK_BENCH_INNER=1 tests/run-with-keyring.sh tests/with-display.sh "$0" "$@"
fi
exec node tools/bench/soak.mjs
