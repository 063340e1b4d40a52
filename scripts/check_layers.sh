#!/usr/bin/env bash
# Fails on any #include that goes up the layers, printing each such line:
#   platform/ includes only platform/; host/ only host/ and platform/; the library (fb/) nothing
#   of game/ or tools/; the machines (platform/sdl, platform/web, platform/headless) nothing of
#   each other.
# Usage: check_layers.sh [ROOT]   (ROOT defaults to this repository)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

# Includes that break a rule today and wait for the code they name to move: each is
# "FILE HEADER", under a comment that says why. One that no longer occurs is reported, so that
# it is removed; any other include of the same kind fails.
allowed=(
  # The page's test mode is the headless machine with pauses for the browser, and the replay
  # viewers of the window and the page run on its scripted clock; that clock and the run's
  # preparation have not yet left the headless machine's folder.
  "platform/web/web_test_machine.cpp platform/headless/headless_machine.h"
  "platform/web/web_replay_machine.cpp platform/headless/headless_machine.h"
  "platform/sdl/sdl_replay.h platform/headless/headless_machine.h"
  "platform/sdl/sdl_create.cpp platform/headless/headless_machine.h"
)

tops="fb|game|host|platform|tools|tests|examples|bench"

layer_of() {  # sets `layer` to the layer a file or header belongs to
  case $1 in
    platform/sdl/* | platform/web/* | platform/headless/*) layer=${1#platform/} && layer="machine:${layer%%/*}" ;;
    platform/*) layer=platform ;;
    host/*) layer=host ;;
    fb/*) layer=library ;;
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
        platform) ;;
        *) reason="platform/ includes only platform/" ;;
      esac ;;
    platform)
      case $to in platform | machine:*) ;; *) reason="platform/ includes only platform/" ;; esac ;;
    host)
      case $to in host | platform | machine:*) ;; *) reason="host/ includes only host/ and platform/" ;; esac ;;
    library)
      case $2 in game/* | tools/*) reason="the library (fb/) includes nothing of game/ or tools/" ;; esac ;;
  esac
}

is_allowed() {
  local entry
  for entry in "${allowed[@]}"; do [ "$entry" = "$1 $2" ] && return 0; done
  return 1
}

failures=0
seen=()
folders=$(for f in fb host platform; do [ -d "$f" ] && echo "$f"; done)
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
    if is_allowed "$file" "$header"; then
      seen+=("$file $header")
      continue
    fi
    echo "$file:$line: $text: $reason"
    failures=$((failures + 1))
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
done

for entry in "${allowed[@]}"; do
  found=0
  for s in "${seen[@]+"${seen[@]}"}"; do [ "$s" = "$entry" ] && found=1; done
  [ $found = 1 ] || echo "check_layers.sh: '$entry' is allowed but no longer included; remove it from the list"
done

if [ $failures -gt 0 ]; then
  echo "check_layers.sh: $failures include(s) go up the layers" >&2
  exit 1
fi
echo "the includes go down the layers"
