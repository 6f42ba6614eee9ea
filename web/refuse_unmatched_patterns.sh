#!/usr/bin/env bash
# Runs the link command it is given, and fails it when Asyncify says that a pattern of its lists
# matches no function: a function renamed or moved would otherwise leave the list silently, and
# the page's program would grow.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>"$log"
status=$?
cat "$log" >&2
if grep -q -e "list contained a non-matching pattern" -e "list contained a non-existing function name" "$log"; then
  echo "error: every pattern of web/asyncify_never_waits.txt must name a function of the program" >&2
  exit 1
fi
exit "$status"
