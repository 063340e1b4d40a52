#!/usr/bin/env bash
# Builds the browser version into build-web/site/: the pictures are drawn by a native build,
# then the game and the library demo are compiled to WebAssembly beside the pages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --web
jobs=${GR_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The native build draws the pictures; an existing one is used as it is configured.
[ -f build/CMakeCache.txt ] || cmake --preset default >/dev/null
cmake --build build -j"$jobs" --target pictures icons
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel -DGR_WERROR="${GR_WERROR:-OFF}" \
  -DGR_PICTURE_DIR="$PWD/build/pictures" \
  -DGR_ICON_DIR="$PWD/build/icons" >/dev/null
cmake --build build-web -j"$jobs"
scripts/site_size.py build-web/site
echo "serve it with: python3 -m http.server -d build-web/site"
