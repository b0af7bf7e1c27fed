#!/usr/bin/env bash
# Memory benchmark: starts the program under a private X server, waits 10 s
# with all ten pages loaded, and prints the total PSS and private memory (USS)
# of the program's processes (native and web). Target: at most 160 MB PSS.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -x build/chronodeck ]] || scripts/build.sh
if [[ -z ${CHRONODECK_BENCH_INNER:-} ]]; then
  exec env CHRONODECK_BENCH_INNER=1 tests/run-with-keyring.sh tests/with-display.sh "$0" "$@"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/run" && chmod 700 "$scratch/run"
XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run \
  build/chronodeck >"$scratch/out.txt" 2>&1 &
pid=$!
sleep 10
read -r pss uss < <(tools/bench/memory_totals.sh "$pid")
kill "$pid"
wait "$pid" 2>/dev/null || true
printf 'After 10 s: PSS %d kB (%.1f MB; target <= 160 MB), USS %d kB (%.1f MB)\n' \
  "$pss" "$(echo "$pss / 1024" | bc -l)" "$uss" "$(echo "$uss / 1024" | bc -l)"
