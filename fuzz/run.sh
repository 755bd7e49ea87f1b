#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for a bounded time, all at once, each on
# its corpus in BUILD/corpus/NAME (seeded from the game's data files and
# kept between runs). Fails when any fuzzer finds a crash, a leak, undefined
# behaviour or a hang; the input that did it is left in BUILD/findings/.
#
#   fuzz/run.sh [BUILD [SECONDS]]        defaults: build-fuzz, 30
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-30}

# The seeds of each fuzzer, written by fuzz/CMakeLists.txt from the data
# files' one list: a line each, the fuzzer's name and then its files.
declare -A seeds=()
while read -r name files; do
  seeds[$name]=$files
done <"$build/fuzz/seeds"

# Inputs longer than libFuzzer's usual 4096 bytes, where a fuzzer's bounds
# lie beyond that: the key decoder holds up to 4096 bytes of a sequence,
# the sound probe reads the first 64 KiB of a client.conf, a pack's rules
# look across many entries. The importers' fuzzers splice in the words of
# their formats.
declare -A options=(
  [key_decoder]="-max_len=12000"
  [client_conf]="-max_len=70000"
  [pack]="-max_len=16384"
  [import_csv]="-dict=fuzz/import_seeds/csv.dict"
  [import_opentdb]="-dict=fuzz/import_seeds/opentdb.dict"
)

mkdir -p "$build/findings"
pids=()
names=()
for name in "${!seeds[@]}"; do
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  for seed in ${seeds[$name]}; do cp "$seed" "$corpus/seed-$(basename "$seed")"; done
  # shellcheck disable=SC2086
  "$build/fuzz/fuzz_$name" ${options[$name]:-} -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "$corpus" \
    >"$build/findings/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/findings/$name.log" | grep -o '[0-9]*$' || true)
    echo "fuzz $name: ${runs:-?} runs, nothing found"
  else
    echo "fuzz $name: FOUND A FAULT (log: $build/findings/$name.log)"
    tail -40 "$build/findings/$name.log"
    failed=1
  fi
done
exit $failed
