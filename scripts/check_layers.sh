#!/usr/bin/env bash
# Fails on any #include that goes up the layers, printing each such line:
#   platform/ includes only platform/; host/ only host/ and platform/; the library (fb/) nothing
#   of game/ or tools/; the machines (platform/sdl, platform/web, platform/headless) nothing of
#   each other, and the rooms they share (platform/window, platform/run, ...) nothing of any
#   machine, which would make a way from one machine into another. Only the chooser of the
#   machine, platform/select, includes them all.
#   The game (game/) includes game/, the library and host/, and of platform/ only the rooms named
#   in `reaches` below, never a machine; each tool (tools/NAME/) includes its own folder and the
#   library, and anything else only as named in `reaches`.
# Usage: check_layers.sh [ROOT]   (ROOT defaults to this repository)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

tops="fb|game|host|platform|tools|server|tests|examples|bench"

# Where a room must reach lower (or across) than its layer lets it: the including file's folder
# and a header, or a folder of headers when it ends in "/".
reaches="
game/ platform/command_line/
game/ platform/dos/
game/ platform/encoders/
game/ platform/files/
game/ platform/machine/platform.h
game/ platform/machine/user_data_folder.h
game/ platform/png/
game/ platform/run/
tools/artgen/ game/art_contract.h
tools/artgen/ game/geometry.h
tools/artgen/ platform/png/png_writer.h
tools/artgen/ platform/window/font_glyphs.inc
tools/datadir/ platform/command_line/quoted_field.h
tools/datadir/ platform/machine/user_data_folder.h
tools/fbtool/ platform/command_line/
tools/fbtool/ platform/dos/posix_io.h
tools/fbtool/ platform/files/regular_file.h
tools/fbtool/ platform/machine/platform.h
tools/fbtool/ platform/png/png_writer.h
tools/fbtool/ platform/window/layout.h
tools/fbtool/ platform/window/window_picture.h
tools/fontfile/ tools/artgen/font_bytes.h
tools/manpage/ game/options.h
tools/manpage/ server/server_options.h
tools/manpage/ tools/fbtool/command_line.h
"

# Succeeds when `reaches` lets FILE include HEADER.
reach_named() {
  local from to
  while read -r from to; do
    [ -n "$from" ] || continue
    case $1 in "$from"*) ;; *) continue ;; esac
    case $to in
      */) case $2 in "$to"*) return 0 ;; esac ;;
      *) [ "$2" = "$to" ] && return 0 ;;
    esac
  done <<<"$reaches"
  return 1
}

layer_of() {  # sets `layer` to the layer a file or header belongs to
  case $1 in
    platform/sdl/* | platform/web/* | platform/headless/*) layer=${1#platform/} && layer="machine:${layer%%/*}" ;;
    platform/select/*) layer=chooser ;;
    platform/*) layer=platform ;;
    host/*) layer=host ;;
    fb/*) layer=library ;;
    game/*) layer=game ;;
    tools/*/*) layer=${1#tools/} && layer="tool:${layer%%/*}" ;;
    *) layer=other ;;
  esac
}

# Sets `reason` to why FILE may not include HEADER, or to nothing when it may.
breaks_rule() {
  local from to
  layer_of "$1" && from=$layer
  layer_of "$2" && to=$layer
  reason=
  case $from in
    machine:*)
      case $to in
        machine:*) [ "$to" = "$from" ] || reason="the ${from#machine:} machine includes the ${to#machine:} machine" ;;
        platform | chooser) ;;
        *) reason="platform/ includes only platform/" ;;
      esac ;;
    platform)
      case $to in
        platform | chooser) ;;
        machine:*) reason="a room the machines share includes the ${to#machine:} machine" ;;
        *) reason="platform/ includes only platform/" ;;
      esac ;;
    chooser)
      case $to in platform | chooser | machine:*) ;; *) reason="platform/ includes only platform/" ;; esac ;;
    host)
      case $to in host | platform | chooser | machine:*) ;; *) reason="host/ includes only host/ and platform/" ;; esac ;;
    library)
      case $2 in game/* | tools/*) reason="the library (fb/) includes nothing of game/ or tools/" ;; esac ;;
    game)
      case $to in
        game | library | host) ;;
        machine:* | chooser) reason="the game includes no machine" ;;
        *) reach_named "$1" "$2" || reason="game/ includes only game/, fb/, host/ and the rooms of platform/ named for it" ;;
      esac ;;
    tool:*)
      [ "$to" = "$from" ] || [ "$to" = library ] || reach_named "$1" "$2" ||
        reason="tools/${from#tool:}/ includes only its own folder, fb/ and what is named for it" ;;
  esac
}

failures=0
folders=$(for f in fb host platform game tools; do [ -d "$f" ] && echo "$f"; done)
files=$(find $folders -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' \
  -o -name '*.hpp' -o -name '*.inc' -o -name '*.in' \) | sort)
for file in $files; do
  while IFS=: read -r line text; do
    [[ $text =~ include[[:space:]]*[\<\"]([^\>\"]+) ]] || continue
    header=${BASH_REMATCH[1]}
    if [[ ! $header =~ ^($tops)/ ]]; then
      # A header named from the including file's own folder, or a system header.
      [ -e "$(dirname "$file")/$header" ] || continue
      header=$(realpath -m --relative-to="$root" "$(dirname "$file")/$header")
    fi
    breaks_rule "$file" "$header"
    [ -n "$reason" ] || continue
    echo "$file:$line: $text: $reason"
    failures=$((failures + 1))
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
done

if [ $failures -gt 0 ]; then
  echo "check_layers.sh: $failures include(s) go up the layers" >&2
  exit 1
fi
echo "the includes go down the layers"
