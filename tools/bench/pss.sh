#!/usr/bin/env bash
# Prints the proportional set size (PSS) of a process and all its descendants, in kB.
set -euo pipefail
root=$1
total=0
for p in $(tools/bench/proc_tree.sh "$root"); do
  kb=$(awk '/^Pss:/ {print $2}' /proc/"$p"/smaps_rollup 2>/dev/null || echo 0)
  name=$(tr -d '\0' < /proc/"$p"/comm 2>/dev/null || echo '?')
  printf '  %-22s pid %-7s %8s kB\n' "$name" "$p" "${kb:-0}" >&2
  total=$((total + ${kb:-0}))
done
echo "$total"
