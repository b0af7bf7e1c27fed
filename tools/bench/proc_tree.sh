#!/usr/bin/env bash
# Lists a process and all its descendants, one pid a line.
pids() {
  echo "$1"
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do pids "$child"; done
}
pids "$1"
