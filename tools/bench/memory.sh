#!/usr/bin/env bash
# Memory benchmark: the program, signed in against the brix stand-in in demo
# mode (a running timer), beside the bare-engine reference (build/bare_engine,
# see cpu.sh) in one run. Prints both trees' memory 10 s after the start and
# again 300 s (LATER_SECONDS; 0 skips it) later, the panel opened and closed
# every minute meanwhile: per process USS, PSS and anonymous memory, the
# totals as if alone (private pages plus each shared file mapping once: the
# figure to judge by, goal at most the bare engine's + 20 MB) beside USS
# (which falls while another WebKit program shares pages) and PSS, then where
# the difference as if alone lies: by file, and by process for the heap and
# anonymous memory.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -x build/chronodeck && -x build/seed_secret && -x build/bare_engine && -x build/sni_watcher ]] || scripts/build.sh
if [[ -z ${CHRONODECK_BENCH_INNER:-} ]]; then
  exec env CHRONODECK_BENCH_INNER=1 tests/run-with-keyring.sh tests/with-display.sh "$0" "$@"
fi
exec node tools/bench/memory.mjs
