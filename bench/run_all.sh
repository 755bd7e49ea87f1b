#!/usr/bin/env bash
# Runs every benchmark of a release build (build/bench/) from the project's
# root and prints their results as one table: each figure beside its budget
# and the naive way's figure from the same run. Each benchmark's whole
# output is kept in build/bench/NAME.log. Exits non-zero when a budget was
# missed or a benchmark could not measure.
set -uo pipefail
cd "$(dirname "$0")/.."
benches=(
  "terminal_idle"
  "terminal_latency"
  "terminal_redraw"
  "game_tick_latency"
  "game_startup build/game"
  "terminal_output"
  "game_headless build/game"
  "pack_check"
  "audio_drift"
  "terminal_paste build/game"
  "import_opentdb"
)
status=0
rows=()
for entry in "${benches[@]}"; do
  read -r name args <<<"$entry"
  log="build/bench/$name.log"
  echo "running $name ..." >&2
  # shellcheck disable=SC2086
  build/bench/"$name" $args >"$log" 2>&1
  rc=$?
  while IFS= read -r line; do rows+=("$line"); done < <(grep '^| ' "$log")
  if ! grep -q '^| ' "$log"; then
    rows+=("| $name | (no verdict of its own; see $log) | | | |")
  fi
  if [ "$rc" -ne 0 ]; then
    status=1
    [ "$rc" -ne 2 ] && rows+=("| $name | FAILED TO MEASURE (exit $rc; see $log) | | | |")
  fi
done
echo
echo "| What | Measured | Budget | Naive way, same run | |"
echo "|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
exit "$status"
