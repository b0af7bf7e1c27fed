#!/usr/bin/env bash
# Prints the memory of a process and all its descendants as two numbers in kB:
# the proportional set size (PSS) and the private memory (USS: private clean +
# private dirty pages). PSS moves with whatever else maps the same libraries;
# USS is what the program alone would give back if it ended.
# Per-process lines go to standard error.
set -euo pipefail
root=$1
pss_total=0
uss_total=0
for p in $(tools/bench/proc_tree.sh "$root"); do
  read -r pss uss < <(awk '/^Pss:/ {pss = $2} /^Private_(Clean|Dirty):/ {uss += $2} END {print pss + 0, uss + 0}' \
    /proc/"$p"/smaps_rollup 2>/dev/null || echo "0 0")
  name=$(tr -d '\0' < /proc/"$p"/comm 2>/dev/null || echo '?')
  printf '  %-22s pid %-7s PSS %8s kB   USS %8s kB\n' "$name" "$p" "${pss:-0}" "${uss:-0}" >&2
  pss_total=$((pss_total + ${pss:-0}))
  uss_total=$((uss_total + ${uss:-0}))
done
echo "$pss_total $uss_total"
