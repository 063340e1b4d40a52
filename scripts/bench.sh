#!/usr/bin/env bash
# Builds and runs the benchmarks (`make bench`) and prints the speed table. Every program runs
# on the same one core, the one least busy over a second before the run, in three rounds; the
# table takes each benchmark's fastest run, so ours and the peer library's compare alike.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --bench
jobs=${GR_JOBS:-$(nproc)}
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs"

# The core with the most idle time over a second, from /proc/stat (fields 5 and 6: idle, iowait).
idlest_core() {
  local before after
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  after=$(grep '^cpu[0-9]' /proc/stat)
  paste <(echo "$before") <(echo "$after") |
    awk '{ n = NF / 2; idle = ($(n + 5) + $(n + 6)) - ($5 + $6); if (idle > best) { best = idle; core = substr($1, 4) } }
         END { print core }'
}
pin=()
if command -v taskset >/dev/null && [ -r /proc/stat ]; then
  core=$(idlest_core)
  [ -n "$core" ] && pin=(taskset -c "$core") && echo "benchmarks on core $core"
fi
# Rounds of every program in turn, so that a busy moment of the machine falls on ours and the
# peer's alike; the table takes each case's fastest run of all rounds.
rm -f build-bench/*.json
for round in 1 2 3; do
  for b in build-bench/*_bench; do
    "${pin[@]}" "$b" --benchmark_min_time=0.1 --benchmark_repetitions=2 --benchmark_out="$b.$round.json" \
      --benchmark_out_format=json
  done
done
build-bench/speed_table build-bench/*_bench.*.json

# The record table: reads at a million entries on SQLite and PostgreSQL, verifications under a flood.
bench/record_table.sh build-bench

# What the window costs, game and X server together, at the menu, in a demo and in a game.
bench/window_cpu.sh build-bench/giftrelay build-bench/pictures

# What the page's renderer costs beside the native window, from the same run: the site is built
# and played in headless Chromium.
scripts/setup.sh --tests
[ -f build/CMakeCache.txt ] || cmake --preset default >/dev/null
cmake --build build -j"$jobs" --target giftrelay
GR_JOBS=$jobs scripts/web.sh
node bench/page_cpu.mjs
