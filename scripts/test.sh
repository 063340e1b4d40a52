#!/usr/bin/env bash
# Builds everything and runs all tests: a normal build, a sanitizer build, and short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
jobs=${GR_JOBS:-$(nproc)}
werror=${GR_WERROR:-ON}

echo "== build and tests"
cmake -S . -B build -DGR_WERROR="$werror" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== the browser build in headless Chromium"
GR_JOBS="$jobs" GR_WERROR="$werror" scripts/web.sh
if [ ! -d tests/web/node_modules ] || [ tests/web/package-lock.json -nt tests/web/node_modules ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  touch tests/web/node_modules
fi
node --test tests/web/web.test.mjs

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DGR_SANITIZE=ON -DGR_BENCH=OFF -DGR_WERROR="$werror" >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== short fuzz runs"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DGR_FUZZ=ON -DGR_SANITIZE=ON -DGR_BENCH=OFF >/dev/null
fuzzers=$(cd tests/fuzz && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//')
for name in $fuzzers; do
  cmake --build build-fuzz -j"$jobs" --target "$name"
  fuzzer=build-fuzz/$name
  corpus="tests/fuzz/corpus_${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "-- $name"
  "$fuzzer" -max_total_time="${GR_FUZZ_SECONDS:-10}" -print_final_stats=0 "$work" 2>&1 | tail -n 3
  rm -rf "$work"
done
echo "all tests passed"
