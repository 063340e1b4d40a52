#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# As root it installs them with apt-get; otherwise it prints the one line to run. With --tests
# it also installs the browser tests' npm packages (puppeteer-core, which drives Debian's
# chromium, never downloading a browser of its own; omggif, which reads GIFs back). With --web
# or --tests, the browser build's own npm package too (gifenc, the page's GIF encoder). With
# --bench it also installs the peer library the benchmarks compare with (Allegro 4.4), which
# nothing else uses, and what the record table's bench drives it with (wrk, sqlite3, PostgreSQL).
set -euo pipefail

build_packages=(cmake make g++ pkg-config libsdl2-dev libx11-dev libxext-dev libgtest-dev libbenchmark-dev libstb-dev zlib1g-dev libgif-dev dpkg-dev file
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libssl-dev libpq-dev)
test_packages=(clang clang-format libclang-rt-14-dev libfuzzer-14-dev imagemagick python3-pil ffmpeg lintian desktop-file-utils appstream xvfb xdotool x11-utils postgresql haproxy nginx-light curl systemd strace openssl)
# The browser build and its tests in a real browser (npm only where no Node.js of its own
# brought one).
web_packages=(emscripten chromium)
# The record table's bench: wrk for the reads, the databases' own clients to fill the table.
bench_packages=(liballegro4-dev wrk sqlite3 postgresql)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)

wanted=("${build_packages[@]}")
case "${1:-}" in
  --tests) wanted+=("${test_packages[@]}" "${web_packages[@]}") ;;
  --web) wanted+=("${web_packages[@]}") ;;
  --bench) wanted+=("${bench_packages[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  :
elif [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing Debian packages. Run this once, then try again:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

# A folder's npm packages, from its package-lock.json, when they are not there yet or the lock
# file is newer.
npm_packages() {
  local folder=$1
  if [ ! -d "$folder/node_modules" ] || [ "$folder/package-lock.json" -nt "$folder/node_modules" ]; then
    (cd "$folder" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    touch "$folder/node_modules"
  fi
}
here="$(dirname "$0")/.."
# The browser build's own (the page's GIF encoder, put into the site), and the browser tests'.
case "${1:-}" in
  --tests) npm_packages "$here/platform/web" && npm_packages "$here/tests/web" ;;
  --web) npm_packages "$here/platform/web" ;;
esac
