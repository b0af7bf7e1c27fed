#!/usr/bin/env bash
# CPU benchmark: runs the program for 60 s against the brix stand-in in demo
# mode (a running timer, three rows, two months of work logs, about 600
# entries), signed in from a stored refresh token, and prints the CPU seconds
# used by all its processes (native and web) and their total memory.
# Target: under 1% of one core averaged over the minute.
# With PANEL=1 the panel is opened first (the pointer rests on the hotspot) and
# stays shown while measuring. Each process's share is printed as well.
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_TO_MEASURE=${SECONDS_TO_MEASURE:-60}
[[ -x build/chronodeck && -x build/seed_secret ]] || scripts/build.sh
if [[ -z ${CHRONODECK_BENCH_INNER:-} ]]; then
  exec env CHRONODECK_BENCH_INNER=1 tests/run-with-keyring.sh tests/with-display.sh "$0" "$@"
fi
scratch=$(mktemp -d)
mkdir -p "$scratch/run" && chmod 700 "$scratch/run"
node tools/brix-standin/server.mjs --port 7311 --demo >"$scratch/standin.json" &
standin=$!
trap 'kill $standin $app 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$scratch"' EXIT
app=""
for _ in $(seq 1 100); do [[ -s $scratch/standin.json ]] && break; sleep 0.1; done
printf '%s' demo-refresh-token-chronodeck | build/seed_secret brix_refresh_token

XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run \
  build/chronodeck >"$scratch/out.txt" 2>&1 &
app=$!
sleep 10  # start-up, sign-in, first state and history
if [[ ${PANEL:-0} == 1 ]]; then
  hotspot=$(xdotool search --all --onlyvisible --pid "$app" --name '^hotspot$' | head -1)
  info=$(xwininfo -id "$hotspot")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info") y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  width=$(awk '/Width:/ {print $2}' <<<"$info")
  xdotool mousemove --sync $((x + width / 2)) $((y + 1))
  sleep 2
  xdotool search --all --onlyvisible --pid "$app" --name '^panel$' >/dev/null && echo "panel shown" || echo "panel NOT shown"
fi
hz=$(getconf CLK_TCK)
# Ticks per process: "pid name ticks" lines.
per_process() {
  for p in $(tools/bench/proc_tree.sh "$app"); do
    printf '%s %s %s\n' "$p" "$(tr -d '\0 ' < /proc/"$p"/comm 2>/dev/null)" "$(awk '{print $14 + $15}' /proc/"$p"/stat 2>/dev/null)"
  done
}
before_each=$(per_process)
before=$(tools/bench/cpu_ticks.sh "$app")
sleep "$SECONDS_TO_MEASURE"
after=$(tools/bench/cpu_ticks.sh "$app")
after_each=$(per_process)
join <(sort <<<"$before_each") <(sort <<<"$after_each") | while read -r pid name t0 _ t1; do
  printf '  %-22s pid %-7s %6s%% of one core\n' "$name" "$pid" "$(echo "scale=2; 100 * ($t1 - $t0) / $hz / $SECONDS_TO_MEASURE" | bc)"
done
read -r pss uss < <(tools/bench/memory_totals.sh "$app" 2>/dev/null)
worklogs=$(curl -s "http://127.0.0.1:7311/__standin/requests?path=/api/ext/v1/me/worklogs" | grep -o '"path"' | wc -l)
echo "work-log loads seen by the server: $worklogs"
echo "CPU over ${SECONDS_TO_MEASURE} s: $(echo "scale=2; ($after - $before) / $hz" | bc) s" \
  "($(echo "scale=2; 100 * ($after - $before) / $hz / $SECONDS_TO_MEASURE" | bc)% of one core; target < 1%)"
printf 'Memory: PSS %d kB (%.1f MB), USS %d kB (%.1f MB)\n' "$pss" "$(echo "$pss / 1024" | bc -l)" "$uss" "$(echo "$uss / 1024" | bc -l)"
