#!/usr/bin/env bash
# Refreshes docs/screenshots/*.png: the title, the menu with snow and parade, a game at level 10
# and the record map with markers, each taken by a headless run driven by a key script, and
# the library's showcase; and docs/screenshots/replay.gif, a replay of a golden recording. Each is shown as a player sees it: 640 x 480, 4:3, scaled as the window
# scales the 320 x 200 screen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build build -j"$(nproc)" --target giftrelay pictures fbtool
docs=$PWD/docs/screenshots
mkdir -p "$docs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/shots  # the 320 x 200 screens, enlarged into docs/ at the end
mkdir -p "$out"
cp build/pictures/*.pcx "$work"

run() {  # run NAME KEYS SCREENSHOT...: a headless run in its own folder, from a fresh record
  local name=$1 keys=$2
  shift 2
  mkdir -p "$work/$name"
  cp "$work"/*.pcx "$work/$name"
  printf '%b' "$keys" >"$work/$name/keys.txt"
  [ "$name" = map ] && printf '\x28\x00' >"$work/$name/enkka.dat"  # a record of 40 gifts
  local shots=()
  for s in "$@"; do shots+=(--screenshot "$s"); done
  build/giftrelay --headless -C "$work/$name" --keys keys.txt "${shots[@]}"
}

# The title is faded in by retrace 128 and shown until 268; the menu's first frame is at 397.
run title '1000 Esc\n' "200:$out/title.png"
# 600 menu frames: the snow has fallen for ten cycles and the parade is under way.
run menu '1100 Esc\n' "1000:$out/menu.png"
# A demo reaches level 10 after about 45 deliveries, some 15,000 frames in.
run game '450 d\n20000 Space\n20300 Esc\n' "19000:$out/game.png"
# "E" shows the record: 40 markers, 5 retraces each, after the two fades.
run map '450 e\n1000 Esc\n1200 Esc\n' "900:$out/map.png"
# The replay's GIF: the first game of the golden level-ten recording, its first 28 seconds, as
# --gif writes it (the run stopped there ends with status 3).
mkdir -p "$work/replay"
cp "$work"/*.pcx "$work/replay"
build/giftrelay --headless -C "$work/replay" --replay "$PWD/tests/fixtures/recordings/level_ten.keys" \
  --max-retraces 2300 --gif "$docs/replay.gif" 2>/dev/null || [ $? -eq 3 ]
# The library's showcase, with the project's font.
(cd build/pictures && ../fbtool --headless --screenshot "60:$out/fbtool-demo.png" demo)
for shot in "$out"/*.png; do
  build/fbtool enlarge "$shot" "$docs/$(basename "$shot")" 640x480
done
echo "Screenshots written to $docs"
