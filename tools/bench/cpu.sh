#!/usr/bin/env bash
# CPU benchmark: the program, signed in against the brix stand-in in demo mode
# (a running timer, three rows, two months of work logs), beside the bare-engine
# reference (build/bare_engine: ten views with the program's engine settings,
# one 480 x 24 strip view repainting a clock each second, nine hidden), both in
# one run for 60 s (SECONDS_TO_MEASURE). Prints each process's share of one
# core, the two totals and their ratio (goal: at most 1.5), then the memory of
# both, as if alone beside USS and PSS.
# PANEL=1: the panel is opened first (the pointer rests on the hotspot) and
# stays shown. BARE_PUSH=1: the bare engine also pushes a 6 KB state into its
# nine hidden views every second.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -x build/chronodeck && -x build/seed_secret && -x build/bare_engine && -x build/sni_watcher ]] || scripts/build.sh
if [[ -z ${CHRONODECK_BENCH_INNER:-} ]]; then
  exec env CHRONODECK_BENCH_INNER=1 tests/run-with-keyring.sh tests/with-display.sh "$0" "$@"
fi
exec node tools/bench/cpu.mjs
