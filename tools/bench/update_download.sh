#!/usr/bin/env bash
# Update-download memory benchmark: the peak memory a package download takes
# beside the package's own size, with and without an announced length, and the
# memory after the refused package is let go. UPDATE_BENCH_MB sets the size.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -x build/chronodeck ]] || scripts/build.sh
if [[ -z ${CHRONODECK_BENCH_INNER:-} ]]; then
  exec env CHRONODECK_BENCH_INNER=1 tests/run-with-keyring.sh tests/with-display.sh "$0" "$@"
fi
exec node tools/bench/update_download.mjs
