#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# As root it installs them with apt-get; otherwise it prints the one line to run.
set -euo pipefail

build_packages=(cmake make g++ pkg-config libsdl2-dev libx11-dev libgtest-dev libbenchmark-dev libstb-dev dpkg-dev file)
test_packages=(clang clang-format libclang-rt-14-dev libfuzzer-14-dev imagemagick python3-pil ffmpeg lintian desktop-file-utils appstream xvfb xdotool x11-utils)
# The browser build and its tests in a real browser (npm only where no Node.js of its own
# brought one).
web_packages=(emscripten chromium)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)

wanted=("${build_packages[@]}")
case "${1:-}" in
  --tests) wanted+=("${test_packages[@]}" "${web_packages[@]}") ;;
  --web) wanted+=("${web_packages[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing Debian packages. Run this once, then try again:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
