#!/usr/bin/env bash
# Event-flood benchmark: the program, signed in and online against the brix
# stand-in, gets 400,000 small live events in one burst (once of one name,
# once of two names taking turns), then 40,000 that all differ in name, then
# 200,000 with 1 KB and 2,000 with 100 KB payloads. Prints, per flood, the peak private memory
# (USS) beside the peak PSS of all the program's processes, the baseline
# before it, how long until the program is idle again and its USS 10 s after
# that beside the baseline (goal: back within a few MB); then how long a
# SIGTERM takes to end it. FLOOD_EVENTS sets another count.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -x build/chronodeck && -x build/seed_secret ]] || scripts/build.sh
if [[ -z ${CHRONODECK_BENCH_INNER:-} ]]; then
  exec env CHRONODECK_BENCH_INNER=1 tests/run-with-keyring.sh tests/with-display.sh "$0" "$@"
fi
exec node tools/bench/flood.mjs
