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
#   scripts/consumer.sh web             a copy of examples/ outside the tree, built with emcmake,
#                                       add_subdirectory and giftrelay_add_web_page, its page run
#                                       in headless Chromium against the same program run natively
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
  fb/input/keyboard.h fb/input/mouse.h input/keyboard.h input/mouse.h platform/options.h platform/frame_size.h \
  platform/platform.h platform/command_line/options.h platform/dos/frame_size.h platform/machine/platform.h; do
  mkdir -p "$own/$(dirname "$header")"
  echo "#error the program's own $header was taken for the library's" >"$own/$header"
done

check_archive_alone() {  # check_archive_alone PREFIX: the library needs neither giflib nor zlib
  local archive wants
  archive=$(find "$1" -name libgiftrelay-fb.a)
  [ -n "$archive" ] || { echo "no libgiftrelay-fb.a under $1" >&2; exit 1; }
  # The game's GIFs and links are written by encoders of the game's own, never the library's.
  wants=$(nm -u "$archive" | grep -owE '(EGif|DGif|Gif)[A-Za-z]*|deflate[A-Za-z0-9_]*|inflate[A-Za-z0-9_]*|compress[A-Za-z0-9_]*|uncompress[A-Za-z0-9_]*' |
    sort -u || true)
  [ -z "$wants" ] || { echo "libgiftrelay-fb.a wants what only the game links:" $wants >&2; exit 1; }
  echo "libgiftrelay-fb.a wants nothing of giflib or zlib"
}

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
  # A font file that is not there: the greeting without its text, and one line that says so.
  local said
  status=0
  said=$(cd "$work" && "$program" --headless no-such-font.fnt 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 0 ] && [ "$said" = "fb-hello: no-such-font.fnt is no font file: the greeting has no text" ] ||
    { echo "$name: without its font it ended with status $status, saying: $said" >&2; exit 1; }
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
  # The library built inside the project makes its font for it, and names it.
  local made
  made=$(sed -n 's/^GIFTRELAY_FONT:INTERNAL=//p' "$work/$name/CMakeCache.txt")
  if [ -n "$made" ]; then
    [ -f "$made" ] && [ "$(stat -c %s "$made")" = 1792 ] ||
      { echo "$name: the library's build names the font $made, which it did not make" >&2; exit 1; }
    font=$made
    echo "$name: the library's build made its font, $made"
  fi
  check "$name" "$work/$name/fb-hello"
}

pkgconfig_consumer() {  # pkgconfig_consumer NAME: the one compiler line
  local name=$1
  # shellcheck disable=SC2046
  g++ -std=c++17 -I"$own" -o "$work/$name" "$src/examples/hello.cpp" $(pkg-config --cflags --libs giftrelay-fb)
  check "$name" "$work/$name"
}

url_encoded() { /usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$1"; }

web_consumer() {  # the example as a page: the same statuses, messages and screenshot bytes
  cp -r "$src/examples" "$work/project"
  cmake -S "$work/project" -B "$work/native" -DGIFTRELAY_SOURCE="$src" >"$work/native.log" 2>&1 &&
    cmake --build "$work/native" -j"${GR_JOBS:-6}" --target fb-hello >>"$work/native.log" 2>&1 ||
    { cat "$work/native.log" >&2; echo "web: the native program did not build" >&2; exit 1; }
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  emcmake cmake -S "$work/project" -B "$work/web" -DGIFTRELAY_SOURCE="$src" -DHELLO_FONT="$font" \
    -DCMAKE_BUILD_TYPE=MinSizeRel >"$work/web.log" 2>&1 &&
    cmake --build "$work/web" -j"${GR_JOBS:-6}" >>"$work/web.log" 2>&1 ||
    { cat "$work/web.log" >&2; echo "web: the page did not build" >&2; exit 1; }
  local page=$work/web/fb-hello-web
  # The program's own page and the library's script and style: none of the game's files.
  local files
  files=$(cd "$page" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
  [ "$files" = "data.data data.js fb-hello.js fb-hello.wasm files.json index.html page.css page.js " ] ||
    { echo "web: the page's folder holds $files" >&2; exit 1; }
  cp "$font" "$work/native/"
  # name | keys | screenshots | run limit: a key ends the greeting early, a limit stops it.
  local cases=("typed|60 x|1,10,59|" "limit|||5" "whole second||30,69|")
  for c in "${cases[@]}"; do
    IFS='|' read -r name keys shots limit <<<"$c"
    local native=(--headless) query=() out=$work/case-${name// /-}
    mkdir -p "$out/native"
    if [ -n "$keys" ]; then
      printf '%s\n' "$keys" >"$out/keys.txt"
      native+=(--keys "$out/keys.txt")
      query+=("keys=$(url_encoded "$keys"$'\n')")
    fi
    for n in ${shots//,/ }; do native+=(--screenshot "$n:$out/native/shot-$n.png"); done
    [ -z "$shots" ] || query+=("screenshots=$shots")
    if [ -n "$limit" ]; then
      native+=(--max-retraces "$limit")
      query+=("max-retraces=$limit")
    fi
    local status=0
    (cd "$work/native" && ./fb-hello "${native[@]}" "$(basename "$font")") >/dev/null 2>"$out/native/message.txt" || status=$?
    (IFS='&'; node "$src/tests/web/page_run.mjs" "$page" "${query[*]}" "$out/page") ||
      { echo "web: $name: the page did not finish" >&2; exit 1; }
    [ "$(cat "$out/page/status")" = "$status" ] ||
      { echo "web: $name: the page ended with status $(cat "$out/page/status"), natively $status" >&2; exit 1; }
    cmp -s "$out/page/message.txt" "$out/native/message.txt" ||
      { echo "web: $name: the page says '$(cat "$out/page/message.txt")', natively '$(cat "$out/native/message.txt")'" >&2; exit 1; }
    for n in ${shots//,/ }; do
      cmp -s "$out/page/shot-$n.png" "$out/native/shot-$n.png" ||
        { echo "web: $name: the page's screenshot at retrace $n is not the native one" >&2; exit 1; }
    done
    echo "web: $name: the page ended as the native run, status $status${shots:+, screenshots $shots byte for byte}"
  done
  # A visit asks for nothing the folder does not hold, under the program's own name.
  [ ! -s "$work/case-typed/page/failed.txt" ] ||
    { echo "web: the page asked for what is not there: $(tr '\n' ' ' <"$work/case-typed/page/failed.txt")" >&2; exit 1; }
  [ "$(cat "$work/case-typed/page/title.txt")" = "Hello, frame buffer" ] ||
    { echo "web: the page is called '$(cat "$work/case-typed/page/title.txt")'" >&2; exit 1; }
  echo "web: the page has its program's name, and every request of a visit is answered"
  # What a visitor sees half way through the greeting's second: the box, drawn on the canvas.
  GR_CANVAS_AT=500 node "$src/tests/web/page_run.mjs" "$page" "" "$work/visit" >/dev/null ||
    { echo "web: the page did not finish a visit" >&2; exit 1; }
  /usr/bin/python3 - "$work/visit/canvas.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
face, corner = im.getpixel((w // 2, h * 2 // 5)), im.getpixel((w // 2, h // 10))
if face != (0, 170, 170) or corner != (0, 0, 170):
    sys.exit(f"web: half way through its second the page shows {face} in the box and {corner} above it")
PY
  echo "web: a visitor sees the greeting on the canvas"
}

web_page_options() {  # what giftrelay_add_web_page makes of its options, and what it refuses
  local p=$work/pages
  mkdir -p "$p/fonts"
  cp "$font" "$p/fonts/"
  cp "$font" "$p/"
  cp "$src/examples/hello.cpp" "$p/"
  cat >"$p/own.html" <<'HTML'
<!doctype html>
<title>@GR_PAGE_TITLE@</title>
<body data-program="@GR_PAGE_PROGRAM@" data-args="@GR_PAGE_ARGS@">
<canvas id="screen"></canvas><div id="message"></div><button id="again" hidden></button>
<button id="fullscreen"></button>
<script src="page.js"></script>
HTML
  cp "$p/own.html" "$p/clash.html"
  # Two pages in one folder, sharing a data folder; CLASH adds a third that may not be there.
  cat >"$p/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Pages CXX)
add_subdirectory(${GIFTRELAY_SOURCE} giftrelay)
foreach(name touch own bare clash)
  add_executable(hello-${name} hello.cpp)
  target_link_libraries(hello-${name} PRIVATE GiftRelayFb::framebuffer)
endforeach()
giftrelay_add_web_page(hello-touch FOLDER site DATA fonts ARGS fonts/font8x8.fnt TITLE "Touch & go"
                       TOUCH_KEYS KeyX=X Escape=Esc Space)
giftrelay_add_web_page(hello-own FOLDER site DATA fonts ARGS fonts/font8x8.fnt PAGE own.html)
# No data at all: the program starts in an empty /data, and finds no font there.
giftrelay_add_web_page(hello-bare ARGS font8x8.fnt)
if(CLASH STREQUAL "data")
  giftrelay_add_web_page(hello-clash FOLDER site DATA hello.cpp PAGE clash.html)
elseif(CLASH STREQUAL "page")
  giftrelay_add_web_page(hello-clash FOLDER site DATA fonts)
elseif(CLASH STREQUAL "names")
  giftrelay_add_web_page(hello-clash DATA fonts/font8x8.fnt font8x8.fnt)
endif()
CMAKE
  local clash message
  for clash in "data|share one data package; hello-clash names other DATA" \
               "page|has a page index.html already" "names|names two data files font8x8.fnt"; do
    IFS='|' read -r clash message <<<"$clash"
    if emcmake cmake -S "$p" -B "$work/pages-$clash" -DGIFTRELAY_SOURCE="$src" -DCLASH="$clash" >"$work/pages-$clash.log" 2>&1; then
      echo "web: a page clashing in its $clash was accepted" >&2
      exit 1
    fi
    tr -s ' \n' ' ' <"$work/pages-$clash.log" | grep -qF "$message" ||
      { cat "$work/pages-$clash.log" >&2; echo "web: a clash in $clash did not say '$message'" >&2; exit 1; }
  done
  echo "web: pages clashing in their data, their names or their data's names are refused at configure time"

  emcmake cmake -S "$p" -B "$work/pages" -DGIFTRELAY_SOURCE="$src" -DCMAKE_BUILD_TYPE=MinSizeRel >"$work/pages.log" 2>&1 &&
    cmake --build "$work/pages" -j"${GR_JOBS:-6}" --target hello-touch hello-own hello-bare >>"$work/pages.log" 2>&1 ||
    { cat "$work/pages.log" >&2; echo "web: the two pages did not build" >&2; exit 1; }
  local site=$work/pages/site
  # The list of the folder follows every file's content, whatever the build remade: here only
  # the data package, when a file joins the data folder.
  local version
  version=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["version"])' "$site/files.json")
  echo "one more file" >"$p/fonts/extra.txt"
  cmake --build "$work/pages" -j"${GR_JOBS:-6}" >>"$work/pages.log" 2>&1 ||
    { cat "$work/pages.log" >&2; echo "web: the pages did not build again" >&2; exit 1; }
  python3 - "$site" "$version" <<'PY' || exit 1
import json, os, sys
site, old = sys.argv[1:]
listed = json.load(open(os.path.join(site, "files.json")))
if listed["version"] == old or listed["files"]["data.data"] != os.path.getsize(os.path.join(site, "data.data")):
    sys.exit("web: files.json did not follow the new data package")
PY
  rm "$p/fonts/extra.txt"
  echo "web: a data file added makes a new version of the folder's list"
  for want in '<title>Touch &amp; go</title>' 'data-program="hello-touch" data-args="-C /data fonts/font8x8.fnt"' \
              '<button type="button" data-code="KeyX" data-key="x">X</button>' '<button type="button" data-code="Escape" data-key="Escape">Esc</button>' \
              '<button type="button" data-code="Space" data-key=" ">Space</button>'; do
    grep -qF "$want" "$site/index.html" || { echo "web: the touch page has no $want" >&2; exit 1; }
  done
  grep -qF 'data-program="hello-own" data-args="-C /data fonts/font8x8.fnt"' "$site/own.html" ||
    { echo "web: the page of one's own was not filled in" >&2; exit 1; }
  local name
  for name in index.html own.html; do
    node "$src/tests/web/page_run.mjs" "$site" "screenshots=10" "$work/pages-$name" "$name" ||
      { echo "web: $name did not finish" >&2; exit 1; }
    cmp -s "$work/pages-$name/shot-10.png" "$work/case-typed/native/shot-10.png" ||
      { echo "web: $name, with its font from a data folder, does not show the greeting" >&2; exit 1; }
  done
  mkdir "$work/empty"
  (cd "$work/empty" && "$work/native/fb-hello" --headless --screenshot "10:$work/bare-native.png" font8x8.fnt)
  node "$src/tests/web/page_run.mjs" "$work/pages/hello-bare-web" "screenshots=10" "$work/bare" ||
    { echo "web: the page without data did not finish" >&2; exit 1; }
  [ "$(cat "$work/bare/status")" = 0 ] && cmp -s "$work/bare/shot-10.png" "$work/bare-native.png" ||
    { echo "web: the page without data does not show what the program shows in an empty folder" >&2; exit 1; }
  echo "web: two pages in one folder share a data folder; the touch buttons and a page of one's own are filled in; a page without data starts in an empty folder"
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
    check_archive_alone "$work/prefix"
    cmake_consumer find_package -DCMAKE_PREFIX_PATH="$work/prefix"
    pc=$(dirname "$(find "$work/prefix" -name giftrelay-fb.pc)")
    PKG_CONFIG_PATH=$pc pkgconfig_consumer pkg-config ;;
  web)
    web_consumer
    web_page_options ;;
  system)
    [ -f /usr/include/giftrelay-fb/fb.h ] || { echo "the installed package has no giftrelay-fb/fb.h" >&2; exit 1; }
    cmake_consumer installed_find_package
    pkgconfig_consumer installed_pkg-config ;;
  *)
    echo "usage: scripts/consumer.sh source | prefix BUILD | system | web" >&2
    exit 2 ;;
esac
