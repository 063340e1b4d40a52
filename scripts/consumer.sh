#!/usr/bin/env bash
# Builds the examples/ program as another project would, in each way the README gives, runs each
# build headless and checks what it shows and how it answers a bad option and --help. Each build
# has, first on its include path, headers of its own named as the library's tree names its
# headers (platform/options.h, input/keyboard.h, fb/frame.h, ...), which stop the compiler when
# included: the library's headers must reach only their own, under giftrelay-fb/.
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

# What an installed library puts under include/: its public headers and nothing else.
public_headers="giftrelay-fb/fb.h giftrelay-fb/fb/frame.h giftrelay-fb/fb/machine.h giftrelay-fb/fb/memory.h
giftrelay-fb/fb/program.h giftrelay-fb/fb/version.h giftrelay-fb/fb/input/keyboard.h giftrelay-fb/fb/input/mouse.h
giftrelay-fb/platform/frame_size.h giftrelay-fb/platform/options.h"

# The program's own headers of the names the library's tree uses, each one a stop.
own=$work/own-headers
for header in fb/fb.h fb/frame.h fb/machine.h fb/memory.h fb/program.h fb/version.h fb/fb_internal.h \
  fb/input/keyboard.h fb/input/mouse.h input/keyboard.h input/mouse.h platform/options.h platform/frame_size.h platform/platform.h; do
  mkdir -p "$own/$(dirname "$header")"
  echo "#error the program's own $header was taken for the library's" >"$own/$header"
done

check_installed_headers() {  # check_installed_headers PREFIX: only the public headers are installed
  local found expected
  found=$(cd "$1/include" && find . -type f | sed 's|^\./||' | sort)
  expected=$(tr ' ' '\n' <<<"$public_headers" | sed '/^$/d' | sort)
  [ "$found" = "$expected" ] ||
    { echo "include/ holds other files than the public headers:" >&2; diff <(echo "$expected") <(echo "$found") >&2; exit 1; }
  echo "include/ holds the public headers under giftrelay-fb/ and nothing else"
}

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
  cmake -S "$src/examples" -B "$work/$name" -DCMAKE_CXX_FLAGS="-I$own" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" -j"${GR_JOBS:-6}" >>"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; echo "$name: the consumer did not build" >&2; exit 1; }
  check "$name" "$work/$name/fb-hello"
}

pkgconfig_consumer() {  # pkgconfig_consumer NAME: the one compiler line
  local name=$1
  # shellcheck disable=SC2046
  g++ -std=c++17 -I"$own" -o "$work/$name" "$src/examples/hello.cpp" $(pkg-config --cflags --libs giftrelay-fb)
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
    check_installed_headers "$work/prefix"
    cmake_consumer find_package -DCMAKE_PREFIX_PATH="$work/prefix"
    pc=$(dirname "$(find "$work/prefix" -name giftrelay-fb.pc)")
    PKG_CONFIG_PATH=$pc pkgconfig_consumer pkg-config ;;
  system)
    [ -f /usr/include/giftrelay-fb/fb.h ] || { echo "the installed package has no giftrelay-fb/fb.h" >&2; exit 1; }
    cmake_consumer installed_find_package
    pkgconfig_consumer installed_pkg-config ;;
  *)
    echo "usage: scripts/consumer.sh source | prefix BUILD | system" >&2
    exit 2 ;;
esac
