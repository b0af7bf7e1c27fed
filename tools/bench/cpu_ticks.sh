#!/usr/bin/env bash
# Prints the CPU time (user + system, in clock ticks) used so far by a process
# and all its descendants.
total=0
for p in $(tools/bench/proc_tree.sh "$1"); do
  t=$(awk '{print $14 + $15}' /proc/"$p"/stat 2>/dev/null || echo 0)
  total=$((total + ${t:-0}))
done
echo "$total"
