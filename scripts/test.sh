#!/usr/bin/env bash
# Builds everything and runs all tests: a normal build, the browser site in headless Chromium, a
# sanitizer build, short fuzz runs, the library built by another project (natively and as a web
# page), and the Debian packages' round trip. The builds are the presets of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
jobs=${GR_JOBS:-$(nproc)}
werror=${GR_WERROR:-ON}

skip_reasons() {  # why each skipped test of the last CTest run in $1 was skipped, from its log
  awk '/^\[ RUN      \] /{name=$4} /: Skipped$/{getline reason; print "  " name ": skipped: " reason}' \
    "$1/Testing/Temporary/LastTest.log"
}

echo "== build and tests"
cmake --preset default -DGR_WERROR="$werror" >/dev/null
cmake --build --preset default -j"$jobs"
ctest --preset default -j"$jobs"
skip_reasons build

echo "== the browser build in headless Chromium"
GR_JOBS="$jobs" GR_WERROR="$werror" scripts/web.sh
node --test tests/web/web.test.mjs tests/web/replay.test.mjs tests/web/server.test.mjs tests/web/records.test.mjs tests/web/visit.test.mjs

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitizers -DGR_WERROR="$werror" >/dev/null
cmake --build --preset sanitizers -j"$jobs"
ctest --preset sanitizers -j"$jobs"
skip_reasons build-asan

echo "== short fuzz runs"
cmake --preset fuzz >/dev/null
fuzzers=$(cd tests/fuzz && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//')
# Every input a run tries is written to a file: in a folder in memory when there is one, so
# that the runs are not bound by the disk. The targets make their own folders under TMPDIR.
memory=/dev/shm
if [ ! -d "$memory" ] || [ ! -w "$memory" ]; then memory=${TMPDIR:-/tmp}; fi
for name in $fuzzers; do
  cmake --build --preset fuzz -j"$jobs" --target "$name"
  fuzzer=build-fuzz/$name
  corpus="build-fuzz/corpus_${name#fuzz_}"  # its seeds, gathered by the build with the target
  work=$(mktemp -d -p "$memory" gr-fuzz.XXXXXX)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "-- $name"
  # Memory is held flat: a run that grows past the limit, or one allocation past its own, fails.
  TMPDIR=$memory "$fuzzer" -max_total_time="${GR_FUZZ_SECONDS:-10}" -rss_limit_mb=400 -malloc_limit_mb=64 \
    -print_final_stats=0 "$work" 2>&1 | tail -n 3
  rm -rf "$work"
done

echo "== the library in another project"
GR_JOBS=$jobs scripts/consumer.sh source
GR_JOBS=$jobs scripts/consumer.sh prefix build
GR_JOBS=$jobs scripts/consumer.sh web

echo "== the Debian packages"
GR_JOBS=$jobs scripts/package.sh roundtrip
echo "all tests passed"
