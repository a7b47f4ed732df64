#!/usr/bin/env bash
# Runs a GoogleTest program under Wine (see run.sh) and passes only when it exits 0
# and printed GoogleTest's closing summary with no failure: a program that dies
# silently under Wine must not count as passed.
# run-gtest.sh STATEDIR DPI PROGRAM [ARGS...]
set -uo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$(dirname "$0")/run.sh" "$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "run-gtest: exit code $status" >&2
  exit 1
fi
if ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?' "$out" || grep -q '^\[  FAILED  \]' "$out"; then
  echo "run-gtest: no passing GoogleTest summary" >&2
  exit 1
fi
