#!/usr/bin/env bash
# scripts/check_layers.sh on small trees: each include that goes up the layers fails the check
# and is printed with its file and line; includes down the layers, within a machine, from a
# machine into the rooms the machines share, from the chooser of machines, from the game and the
# tools into the rooms named for them, and of system headers pass.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# run_case NAME FILE LINE EXPECT: a tree with one good file per layer and FILE holding LINE;
# EXPECT is "pass" or the reason the check must print.
run_case() {
  local name=$1 file=$2 line=$3 expect=$4 tree="$work/$1" out status=0
  mkdir -p "$tree"/{fb/core,fb/input,host,platform/sdl,platform/web,platform/headless,platform/select,platform/window,platform/run,game,tools/fbtool/web,tools/artgen,tools/demo,tools/datadir,tools/fontfile}
  printf '#include "platform/machine/platform.h"\n#include <vector>\n' >"$tree/host/host.cpp"
  printf '#include "host/host.h"\n#include "platform/machine/platform.h"\n' >"$tree/fb/core/startup.cpp"
  printf '#include "fb/fb.h"\n' >"$tree/game/play.cpp"
  printf '// a header of its own folder\n' >"$tree/tools/fbtool/session.h"
  printf '// a header of its own folder\n' >"$tree/platform/sdl/sdl_keys.h"
  printf '// a header of its own folder\n' >"$tree/platform/headless/headless_machine.h"
  printf '%s\n' "// first line" "$line" >>"$tree/$file"
  out=$("$check" "$tree" 2>&1) || status=$?
  if [ "$expect" = pass ]; then
    [ $status = 0 ] || { echo "FAIL $name: expected to pass, got: $out"; failed=1; }
  else
    if [ $status = 0 ]; then
      echo "FAIL $name: expected a failure, got: $out"
      failed=1
    elif ! grep -qF "$file:2: $line: $expect" <<<"$out"; then
      echo "FAIL $name: expected '$file:2: $line: $expect' in: $out"
      failed=1
    fi
  fi
}

run_case platform-up platform/dos.cpp '#include "host/host.h"' "platform/ includes only platform/"
run_case machine-up platform/sdl/sdl_video.cpp '#include "fb/frame.h"' "platform/ includes only platform/"
run_case host-up host/heap.cpp '#include "fb/fb.h"' "host/ includes only host/ and platform/"
run_case host-to-game host/heap.cpp '#include <game/globals.h>' "host/ includes only host/ and platform/"
run_case library-to-game fb/core/palette.cpp '#include "game/globals.h"' \
  "the library (fb/) includes nothing of game/ or tools/"
run_case library-to-tools fb/fb.h '  #  include "tools/fbtool/commands.h"' \
  "the library (fb/) includes nothing of game/ or tools/"
run_case input-to-game fb/input/keyboard.cpp '#include "game/keys.h"' \
  "the library (fb/) includes nothing of game/ or tools/"
run_case sdl-to-headless platform/sdl/sdl_machine.cpp '#include "platform/headless/headless_machine.h"' \
  "the sdl machine includes the headless machine"
run_case headless-to-web platform/headless/headless.cpp '#include "platform/web/web_keys.h"' \
  "the headless machine includes the web machine"
run_case relative-up platform/web/web_extra.cpp '#include "../sdl/sdl_keys.h"' \
  "the web machine includes the sdl machine"
run_case shared-window platform/web/web_machine.cpp '#include "platform/window/sdl_keys.h"' pass
run_case shared-run platform/sdl/sdl_replay.h '#include "platform/run/scripted_run.h"' pass
run_case shared-to-machine platform/window/layout.cpp '#include "platform/sdl/sdl_video.h"' \
  "a room the machines share includes the sdl machine"
run_case shared-to-machine-relative platform/run/scripted_run.cpp '#include "../headless/headless_machine.h"' \
  "a room the machines share includes the headless machine"
run_case not-listed platform/web/web_machine.cpp '#include "platform/sdl/sdl_video.h"' \
  "the web machine includes the sdl machine"
run_case machine-down platform/sdl/sdl_create.cpp '#include "platform/select/machines.h"' pass
run_case own-machine platform/sdl/sdl_input.cpp '#include "sdl_keys.h"' pass
run_case chooser platform/select/create_machine.cpp '#include "platform/web/web_machines.h"' pass
run_case library-down fb/fb.h '#include "fb/input/keyboard.h"' pass
run_case game-to-tools game/main.cpp '#include "tools/artgen/pictures.h"' \
  "game/ includes only game/, fb/, host/ and the rooms of platform/ named for it"
run_case game-to-server game/record.cpp '#include "server/names.h"' \
  "game/ includes only game/, fb/, host/ and the rooms of platform/ named for it"
run_case game-to-machine game/screen.cpp '#include "platform/sdl/sdl_video.h"' "the game includes no machine"
run_case game-to-chooser game/main.cpp '#include "platform/select/machines.h"' "the game includes no machine"
run_case game-unnamed-room game/screen.cpp '#include "platform/window/layout.h"' \
  "game/ includes only game/, fb/, host/ and the rooms of platform/ named for it"
run_case game-named-room game/trace.cpp '#include "platform/run/key_script.h"' pass
run_case game-named-header game/screen.cpp '#include "platform/machine/platform.h"' pass
run_case game-beside-named game/screen.cpp '#include "platform/machine/pc.h"' \
  "game/ includes only game/, fb/, host/ and the rooms of platform/ named for it"
run_case game-prefix-of-named game/trace.cpp '#include "platform/runner/key_script.h"' \
  "game/ includes only game/, fb/, host/ and the rooms of platform/ named for it"
run_case game-down game/play.cpp '#include "host/keys_clock.h"' pass
run_case game-own game/play.cpp '#include "game/globals.h"' pass
run_case tool-own tools/fbtool/main.cpp '#include "tools/fbtool/session.h"' pass
run_case tool-own-relative tools/fbtool/main.cpp '#include "session.h"' pass
run_case tool-library tools/demo/fade_demo.cpp '#include "fb/fb.h"' pass
run_case tool-across tools/artgen/main.cpp '#include "tools/fbtool/session.h"' \
  "tools/artgen/ includes only its own folder, fb/ and what is named for it"
run_case tool-named-across tools/fontfile/make_font.cpp '#include "tools/artgen/font_bytes.h"' pass
run_case tool-named-folder tools/fbtool/main.cpp '#include "platform/command_line/options.h"' pass
run_case tool-named-header-only tools/datadir/main.cpp '#include "platform/command_line/options.h"' \
  "tools/datadir/ includes only its own folder, fb/ and what is named for it"
run_case tool-to-host tools/demo/fade_demo.cpp '#include "host/keys_clock.h"' \
  "tools/demo/ includes only its own folder, fb/ and what is named for it"
run_case tool-named-for-another tools/demo/fade_demo.cpp '#include "game/art_contract.h"' \
  "tools/demo/ includes only its own folder, fb/ and what is named for it"
run_case tool-deeper tools/fbtool/web/showcase_only.cpp '#include "tools/artgen/canvas.h"' \
  "tools/fbtool/ includes only its own folder, fb/ and what is named for it"
run_case system-header host/heap.cpp '#include "stdio.h"' pass

[ $failed = 0 ] && echo "the layer check passes its cases"
exit $failed
