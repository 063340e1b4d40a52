#!/usr/bin/env bash
# Builds the examples/ program as another project would, in each way the README gives, runs each
# build headless and checks what it shows and how it answers a bad option and --help:
#   scripts/consumer.sh source          add_subdirectory of this source tree
#   scripts/consumer.sh prefix BUILD    cmake --install of BUILD into a fresh prefix, then
#                                       find_package and the plain pkg-config compiler line
#   scripts/consumer.sh system          the package installed on this machine (find_package, pkg-config)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
font=${GR_FONT:-$src/build/pictures/font8x8.fnt}

check() {  # check NAME PROGRAM: the program's answers and its picture
  local name=$1 program=$2 status=0
  "$program" --bogus >/dev/null 2>"$work/err" || status=$?
  [ "$status" -eq 2 ] && grep -q "unknown option '--bogus'" "$work/err" ||
    { echo "$name: a bad option gave status $status: $(cat "$work/err")" >&2; exit 1; }
  "$program" --help | grep -q -- "--headless" || { echo "$name: --help lists no host options" >&2; exit 1; }
  (cd "$work" && "$program" --headless --screenshot "10:$name.png" "$font")
  /usr/bin/python3 - "$work/$name.png" "$name" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
def fail(why):
    sys.exit(f"{sys.argv[2]}: {why}")
if im.size != (320, 200): fail(f"the picture is {im.size}, not 320 x 200")
background, face = im.getpixel((0, 0)), im.getpixel((60, 80))
if background == face: fail("no box drawn")
text = sum(1 for x in range(76, 236) for y in range(96, 104) if im.getpixel((x, y)) == (255, 255, 255))
if not 100 < text < 900: fail(f"{text} text pixels in the text's row, expected a line of text")
if im.getpixel((160, 100)) == face: fail("the direct write at (160, 100) is missing")
PY
  cmp -s "$work/$name.png" "$work/first.png" 2>/dev/null || [ ! -e "$work/first.png" ] ||
    { echo "$name: shows something else than the first build" >&2; exit 1; }
  [ -e "$work/first.png" ] || cp "$work/$name.png" "$work/first.png"
  echo "$name: built, ran and showed the greeting"
}

cmake_consumer() {  # cmake_consumer NAME ARGS...: configure and build examples/ in its own folder
  local name=$1
  shift
  cmake -S "$src/examples" -B "$work/$name" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" -j"${GR_JOBS:-6}" >>"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; echo "$name: the consumer did not build" >&2; exit 1; }
  check "$name" "$work/$name/fb-hello"
}

pkgconfig_consumer() {  # pkgconfig_consumer NAME: the one compiler line
  local name=$1
  # shellcheck disable=SC2046
  g++ -std=c++17 -o "$work/$name" "$src/examples/hello.cpp" $(pkg-config --cflags --libs giftrelay-fb)
  check "$name" "$work/$name"
}

case "${1:-}" in
  source)
    /usr/bin/python3 -c 'import sys; sys.exit(open(sys.argv[1]).read() not in open(sys.argv[2]).read())' \
      examples/hello.cpp README.md || { echo "README.md does not show examples/hello.cpp as it is" >&2; exit 1; }
    cmake_consumer add_subdirectory -DGIFTRELAY_SOURCE="$src" ;;
  prefix)
    build=${2:?usage: consumer.sh prefix BUILD}
    cmake --install "$build" --prefix "$work/prefix" --component dev >/dev/null
    cmake_consumer find_package -DCMAKE_PREFIX_PATH="$work/prefix"
    pc=$(dirname "$(find "$work/prefix" -name giftrelay-fb.pc)")
    PKG_CONFIG_PATH=$pc pkgconfig_consumer pkg-config ;;
  system)
    cmake_consumer installed_find_package
    pkgconfig_consumer installed_pkg-config ;;
  *)
    echo "usage: scripts/consumer.sh source | prefix BUILD | system" >&2
    exit 2 ;;
esac
