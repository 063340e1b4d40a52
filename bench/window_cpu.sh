#!/usr/bin/env bash
# The window's cost: CPU time of the game and of the X server that shows it, over a stretch of
# wall time each at the menu, in a demo and in a game, on a bare X server of its own (Xvfb, no
# graphics card, 1280 x 1024, so the window opens at its default 960 x 720). The times come from
# /proc (every thread's run time), read at the start and the end of each stretch.
#
# Before the game, the same server and the same stretches measure the floor: window_floor, a
# bare Xlib window that sends one new pixel every retrace, and again with --idle, when it only
# wakes every retrace. What the game costs is then also told as a multiple of that floor, which
# holds from one machine to the next where the percentages do not.
#
#   bench/window_cpu.sh [GAME [PICTURES [FLOOR]]]   defaults: build-bench/giftrelay, its pictures
#                                                   folder, window_floor beside the game
#   WINDOW_FLOOR=PATH                               the floor program, when not given as FLOOR
#   WINDOW_CPU_SECONDS=N                            the length of each stretch (20)
#   WINDOW_CPU_GOAL=M                               the goal for game + X server, as a multiple of
#                                                   the floor measured in the same run (1.5)
#   WINDOW_CPU_GOAL_PERCENT=P                       the goal without a floor, in % of a core (1)
#
# Prints one line a stretch, saying whether game + X server stayed within the goal, and ends
# with status 0 once the stretches were measured, met or not (1 when they could not be). Without
# a floor program it says the floor was skipped and measures the game alone.
set -euo pipefail
cd "$(dirname "$0")/.."

game=${1:-build-bench/giftrelay}
pictures=${2:-$(dirname "$game")/pictures}
floor=${3:-${WINDOW_FLOOR:-$(dirname "$game")/window_floor}}
seconds=${WINDOW_CPU_SECONDS:-20}
goal=${WINDOW_CPU_GOAL:-1.5}
goal_percent=${WINDOW_CPU_GOAL_PERCENT:-1}

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "window CPU: skipped, $tool is not installed (scripts/setup.sh --tests installs it)"
    exit 0
  fi
done
[ -x "$game" ] || { echo "window CPU: no game at $game" >&2; exit 1; }
ls "$pictures"/*.pcx >/dev/null 2>&1 || { echo "window CPU: no pictures in $pictures" >&2; exit 1; }

work=$(mktemp -d /tmp/window-cpu-XXXXXX)
xvfb_pid='' game_pid='' floor_pid=''
cleanup() {
  [ -n "$floor_pid" ] && kill "$floor_pid" 2>/dev/null && wait "$floor_pid" 2>/dev/null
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

# The CPU of process $1 and of the X server while the function named by $2 runs, each in % of a
# core over the stretch's wall time: "PROGRAM X".
cpu_while() {
  local pid=$1 drive=$2
  local p0 x0 p1 x1 start
  p0=$(cpu_ticks "$pid")
  x0=$(cpu_ticks "$xvfb_pid")
  start=$(date +%s.%N)
  "$drive"
  p1=$(cpu_ticks "$pid")
  x1=$(cpu_ticks "$xvfb_pid")
  awk -v p="$p1" -v p0="$p0" -v x="$x1" -v x0="$x0" -v hz="$clock_ticks" \
    -v start="$start" -v end="$(date +%s.%N)" 'BEGIN {
      wall = end - start
      printf "%.6f %.6f\n", 100 * (p - p0) / hz / wall, 100 * (x - x0) / hz / wall
    }'
}

# The floor's together figure, once measured; the game's lines are told against it.
floor_together=''
# Measures window_floor (with the options after $2) for a stretch, then ends it and waits until
# its window has left the server, so that nothing of it is still there when the game opens.
floor_stretch() {
  local name=$1 why=$2 title
  shift 2
  title="window floor${1:+ ${1#--}}"
  "$floor" "$@" >"$work/floor.log" 2>&1 &
  floor_pid=$!
  if ! timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" >/dev/null; then
    echo "window CPU: the floor's window did not appear:" >&2
    cat "$work/floor.log" >&2
    exit 1
  fi
  sleep 1
  local figures status=0
  figures=$(cpu_while "$floor_pid" idle)
  kill -0 "$floor_pid" 2>/dev/null || { echo "window CPU: the floor program ended early:" >&2; cat "$work/floor.log" >&2; exit 1; }
  kill "$floor_pid"
  wait "$floor_pid" || status=$?
  floor_pid=''
  [ "$status" = 0 ] || { echo "window CPU: the floor program ended with status $status:" >&2; cat "$work/floor.log" >&2; exit 1; }
  local tries=0
  while xdotool search --name "^$title\$" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 50 ] || { echo "window CPU: the floor's window stayed after the program ended" >&2; exit 1; }
    sleep 0.1
  done
  read -r pp xp <<<"$figures"
  awk -v name="$name" -v p="$pp" -v x="$xp" -v why="$why" 'BEGIN {
    printf "window CPU %-8s program %5.2f %%  X server %5.2f %%  together %5.2f %% of a core (%s)\n",
           name, p, x, p + x, why
  }'
  [ "$name" = floor ] && floor_together=$(awk -v p="$pp" -v x="$xp" 'BEGIN { printf "%.6f", p + x }')
  return 0
}

met=yes
# Measures while the function named by $2 drives the game for the stretch.
stretch() {
  local name=$1 drive=$2 figures
  figures=$(cpu_while "$game_pid" "$drive")
  read -r gp xp <<<"$figures"
  awk -v name="$name" -v gp="$gp" -v xp="$xp" -v goal="$goal" -v percent="$goal_percent" \
    -v floor="$floor_together" 'BEGIN {
      together = gp + xp
      # Against the floor where it was measured: what the machine charges any window is not ours.
      if (floor > 0) {
        ratio = together / floor
        ok = ratio <= goal
        verdict = sprintf("%.1f x the floor; goal <= %s x: %s", ratio, goal, ok ? "met" : "not met")
      } else {
        ok = together <= percent
        verdict = sprintf("goal <= %s %%: %s", percent, ok ? "met" : "not met")
      }
      printf "window CPU %-8s game %5.2f %%  X server %5.2f %%  together %5.2f %% of a core (%s)\n",
             name, gp, xp, together, verdict
      exit ok ? 0 : 1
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

if [ -x "$floor" ]; then
  floor_stretch floor "a program that shows one new pixel every retrace"
  floor_stretch idle "a program that only wakes every retrace" --idle
else
  echo "window CPU floor    skipped, no floor program at $floor (the bench build makes it)"
fi

cp "$pictures"/*.pcx "$work/"
"$game" -C "$work" >"$work/game.log" 2>&1 &
game_pid=$!
# The window appears with the title picture; the menu follows it within three seconds.
timeout 20 xdotool search --sync --onlyvisible --name '^Gift Relay' >/dev/null
sleep 4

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
load="the machine's load: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$met" = yes ]; then
  echo "window CPU: goal met at the menu, in a demo and in a game"
else
  echo "window CPU: goal not met everywhere ($load)"
fi
