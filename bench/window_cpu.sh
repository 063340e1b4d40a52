#!/usr/bin/env bash
# The window's cost: CPU time of the game and of the X server that shows it, over a stretch of
# wall time each at the menu, in a demo and in a game, on a bare X server of its own (Xvfb, no
# graphics card, 1280 x 1024, so the window opens at its default 960 x 720). The times come from
# /proc (every thread's run time), read at the start and the end of each stretch.
#
#   bench/window_cpu.sh [GAME [PICTURES]]   defaults: build-bench/giftrelay, its pictures folder
#   WINDOW_CPU_SECONDS=N                    the length of each stretch (20)
#   WINDOW_CPU_GOAL=P                       the goal for game + X server, in % of a core (1)
#
# Prints one line a stretch, saying whether game + X server stayed within the goal, and ends
# with status 0 once the stretches were measured, met or not (1 when they could not be).
set -euo pipefail
cd "$(dirname "$0")/.."

game=${1:-build-bench/giftrelay}
pictures=${2:-$(dirname "$game")/pictures}
seconds=${WINDOW_CPU_SECONDS:-20}
goal=${WINDOW_CPU_GOAL:-1}

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "window CPU: skipped, $tool is not installed (scripts/setup.sh --tests installs it)"
    exit 0
  fi
done
[ -x "$game" ] || { echo "window CPU: no game at $game" >&2; exit 1; }
ls "$pictures"/*.pcx >/dev/null 2>&1 || { echo "window CPU: no pictures in $pictures" >&2; exit 1; }

work=$(mktemp -d /tmp/window-cpu-XXXXXX)
xvfb_pid='' game_pid=''
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number itself and writes it to the pipe once it listens.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r number <"$work/display"
export DISPLAY=":$number"

cp "$pictures"/*.pcx "$work/"
"$game" -C "$work" >"$work/game.log" 2>&1 &
game_pid=$!
# The window appears with the title picture; the menu follows it within three seconds.
timeout 20 xdotool search --sync --onlyvisible --name '^Gift Relay' >/dev/null
sleep 4

# The run time the scheduler counts for each thread, in nanoseconds, where the kernel keeps it
# (/proc/PID/task/TID/schedstat): the user + system times of /proc/PID/stat count in whole
# clock ticks, 10 ms, too coarse for a stretch that costs a few hundred milliseconds.
if [ -r "/proc/$$/schedstat" ]; then
  clock_ticks=1000000000
  cpu_ticks() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.0f\n", t }'; }
else
  clock_ticks=$(getconf CLK_TCK)
  cpu_ticks() {  # user + system time of a process, in clock ticks
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
  }
fi
key() { xdotool key --delay 0 "$@"; }

met=yes
# Measures while the function named by $2 drives the game for the stretch.
stretch() {
  local name=$1 drive=$2
  local game0 x0 game1 x1 start
  game0=$(cpu_ticks "$game_pid")
  x0=$(cpu_ticks "$xvfb_pid")
  start=$(date +%s.%N)
  "$drive"
  game1=$(cpu_ticks "$game_pid")
  x1=$(cpu_ticks "$xvfb_pid")
  awk -v name="$name" -v g="$game1" -v g0="$game0" -v x="$x1" -v x0="$x0" -v hz="$clock_ticks" \
    -v start="$start" -v end="$(date +%s.%N)" -v goal="$goal" 'BEGIN {
      wall = end - start
      gp = 100 * (g - g0) / hz / wall; xp = 100 * (x - x0) / hz / wall
      printf "window CPU %-8s game %5.2f %%  X server %5.2f %%  together %5.2f %% of a core (goal <= %s %%: %s)\n",
             name, gp, xp, gp + xp, goal, (gp + xp <= goal) ? "met" : "not met"
      exit (gp + xp <= goal) ? 0 : 1
    }' || met=no
}

idle() { sleep "$seconds"; }
# Arrows as a player presses them; "u" starts the next game when one has ended (it closes the
# map and leaves the menu), and does nothing during a game.
play() {
  local end=$((SECONDS + seconds)) n=0
  while [ "$SECONDS" -lt "$end" ]; do
    case $((n % 8)) in
      0 | 1) key Left ;;
      4 | 5) key Right ;;
      7) key u ;;
    esac
    n=$((n + 1))
    sleep 0.4
  done
}

stretch menu idle
key d
sleep 2
stretch demo idle
key Escape  # any key ends the demo
sleep 2
key u
sleep 1
stretch game play
kill -0 "$game_pid" 2>/dev/null || { echo "window CPU: the game ended early:" >&2; cat "$work/game.log" >&2; exit 1; }
if [ "$met" = yes ]; then
  echo "window CPU: goal met at the menu, in a demo and in a game"
else
  echo "window CPU: goal not met everywhere (the machine's load: $(cut -d' ' -f1-3 /proc/loadavg))"
fi
