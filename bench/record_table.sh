#!/usr/bin/env bash
# The record table's speed, from one run (`make bench`): reads with wrk at a million entries on
# SQLite and on PostgreSQL (the top 20, and an entry with its rank at the top, the middle and the
# bottom of the table), then verifications under a flood of submissions against the replays one
# core plays, with the reads' latency during the flood. Each goal is printed as met or not met.
# Everything talks to 127.0.0.1 only, runs for a bounded time and stops by itself.
# Usage: bench/record_table.sh BUILD_DIR   (GR_TABLE_ENTRIES changes the million)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
entries=${GR_TABLE_ENTRIES:-1000000}
seconds=${GR_TABLE_SECONDS:-4}
recording=$here/tests/fixtures/recordings/level_ten.keys
for tool in wrk sqlite3 psql taskset; do
  command -v $tool >/dev/null || { echo "record_table.sh: $tool is missing (scripts/setup.sh --bench)" >&2; exit 1; }
done

# With the PostgreSQL of its own first: the rest runs beside it.
if [ -z "${GR_POSTGRES_URL:-}" ]; then exec "$here/tests/support/with_postgres.sh" "$0" "$@"; fi

work=$(mktemp -d)
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=
}
trap 'stop_server; rm -rf "$work"' EXIT

# Cores: the eight least busy over a second before the run (the machine may be shared), two
# for the server, two for wrk, the rest for the flood.
cores=$(nproc)
if [ "$cores" -lt 8 ]; then
  echo "record_table.sh: $cores cores; the figures want 8 (two for the server, the rest for its clients)" >&2
fi
before=$(grep '^cpu[0-9]' /proc/stat)
sleep 1
after=$(grep '^cpu[0-9]' /proc/stat)
idlest=($(paste <(echo "$before") <(echo "$after") |
  awk '{ n = NF / 2; print ($(n + 5) + $(n + 6)) - ($5 + $6), substr($1, 4) }' | sort -rn | awk '{ print $2 }'))
core() { echo "${idlest[$(($1 % ${#idlest[@]}))]}"; }
server_cores="$(core 0),$(core 1)"
wrk_cores="$(core 2),$(core 3)"
flood_server_cores="$(core 0),$(core 1),$(core 2)"  # two workers and the server's own threads
flood_cores="$(core 4),$(core 5),$(core 6)"
flood_wrk_cores="$(core 7)"

# Starts the server on CORES with --db DB and further options; sets `port`.
start_server() {
  local cores=$1 db=$2
  shift 2
  : >"$work/server.log"
  taskset -c "$cores" "$build/giftrelay-server" --listen 127.0.0.1:0 --db "$db" --pictures "$build/pictures" \
    --site "$work" --rate 0 "$@" >"$work/server.log" 2>&1 &
  server_pid=$!
  port=
  for _ in $(seq 200); do
    port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server.log" | sed 's/.*://' || true)
    [ -n "$port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "record_table.sh: the server did not start: $(cat "$work/server.log")" >&2
  exit 1
}

# "REQUESTS_A_SECOND P99_MS" of wrk on URL with CONNECTIONS for SECONDS on CORES.
wrk_figures() {
  local url=$1 connections=$2 seconds=$3 cores=$4 threads=$(( $2 < 2 ? 1 : 2 ))
  taskset -c "$cores" wrk -t$threads -c"$connections" -d"${seconds}s" --latency "$url" >"$work/wrk.txt"
  awk '/Requests\/sec:/ { rps = $2 }
       $1 == "99%" { v = $2; if (v ~ /us$/) ms = v / 1000; else if (v ~ /ms$/) ms = v + 0; else if (v ~ /s$/) ms = v * 1000; }
       END { printf "%.0f %.2f\n", rps, ms }' "$work/wrk.txt"
}

verdict() { if awk "BEGIN { exit !($1) }"; then echo met; else echo "NOT met"; fi; }

# The table's rows, made by the database itself: games spread over the gifts, levels and
# lengths a table of real players would hold, each with a hash of its own.
fill_sql() {  # $1: the row source of the numbers 1..N in this database's words
  cat <<SQL
INSERT INTO entries (name, gifts, level, game_length, version, submitted_ms, code, hash, delete_token_hash, sort_key)
SELECT 'player ' || i, gifts, level, len, 1, 1700000000000 + i, '$code', $2, $2,
       ((1048575 - gifts) * 4398046511104) + ((65535 - level) * 67108864) + len
FROM (SELECT i, (i * 7919) % 211 AS gifts, 1 + ((i * 104729) % 223) % 15 AS level,
             2000 + (i * 15485863) % 60000 AS len FROM $1) AS g;
SQL
}
code=$("$build/giftrelay" --share "$recording" | sed 's/^#replay=//')

# Reads on one database: DB is the --db argument, ASK runs a query on it.
reads() {
  local name=$1 db=$2 ask=$3
  start_server "$server_cores" "$db" --workers 1
  local base=http://127.0.0.1:$port
  read -r rps p99 < <(wrk_figures "$base/api/v1/top?limit=20" 16 "$seconds" "$wrk_cores")
  if [ "$name" = sqlite ]; then
    printf '  %-10s top 20: %6s requests/s, p99 %6s ms; goal >= 20000 requests/s, p99 <= 5 ms: %s\n' \
      "$name" "$rps" "$p99" "$(verdict "$rps >= 20000 && $p99 <= 5")"
  else  # the goal is the embedded database's; PostgreSQL's figures are for comparing
    printf '  %-10s top 20: %6s requests/s, p99 %6s ms\n' "$name" "$rps" "$p99"
  fi
  local worst=0 line=""
  for depth in top middle bottom; do
    local id
    case $depth in
      top) id=$($ask "SELECT id FROM entries ORDER BY sort_key, id LIMIT 1") ;;
      middle) id=$($ask "SELECT id FROM entries ORDER BY sort_key, id LIMIT 1 OFFSET $((entries / 2))") ;;
      bottom) id=$($ask "SELECT id FROM entries ORDER BY sort_key DESC, id DESC LIMIT 1") ;;
    esac
    read -r rps p99 < <(wrk_figures "$base/api/v1/entries/$id" 1 2 "$wrk_cores")
    line+=" $depth $p99 ms ($rps/s);"
    worst=$(awk -v a="$worst" -v b="$p99" 'BEGIN { print (b > a ? b : a) }')
  done
  printf '  %-10s an entry and its rank, p99:%s goal <= 5 ms at any depth: %s\n' "$name" "$line" \
    "$(verdict "$worst <= 5")"
  stop_server
}

echo "== the record table at $entries entries: the server on cores $server_cores, wrk on $wrk_cores (16 connections)"

# SQLite: the schema from the server's own start, the rows from sqlite3.
sqlite_db=$work/table.db
start_server "$server_cores" "sqlite:$sqlite_db" --workers 1
stop_server
sqlite3 "$sqlite_db" "$(fill_sql "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $entries) SELECT i FROM n)" "printf('%064x', i)") PRAGMA wal_checkpoint(TRUNCATE); ANALYZE;" >/dev/null
ask_sqlite() { sqlite3 "$sqlite_db" "$1"; }
reads sqlite "sqlite:$sqlite_db" ask_sqlite

# PostgreSQL: a database of its own on the bench's server.
psql -q -d "$GR_POSTGRES_URL" -c "CREATE DATABASE bench_table" >/dev/null
pg_db=${GR_POSTGRES_URL/\/postgres\?/\/bench_table?}
start_server "$server_cores" "$pg_db" --workers 1
stop_server
# Filled with the triggers off (a million upserts of a count, one a row, take minutes), the
# counts then made whole at once, as the schema's migration makes them.
psql -q -d "$pg_db" -c "SET session_replication_role = replica" \
  -c "$(fill_sql "(SELECT generate_series(1::bigint, $entries) AS i) AS n" "lpad(to_hex(i), 64, '0')")" \
  -c "DELETE FROM entry_counts" -c "INSERT INTO entry_counts SELECT sort_key >> 26, count(*) FROM entries GROUP BY 1" \
  -c "VACUUM ANALYZE" >/dev/null
ask_pg() { psql -Atq -d "$pg_db" -c "$1"; }
reads postgresql "$pg_db" ask_pg

# Verification: the replays one core plays in a second, then a server with two workers (and a
# core of its own for HTTP) under a flood that keeps its queue full, with reads of the top 20
# meanwhile; on a fresh SQLite table.
read -r _ _ _ _ _ single < <(taskset -c "$(core 0)" "$build/table_flood" replay-rate "$build/pictures" "$recording" 3)
workers=2
start_server "$flood_server_cores" "sqlite:$work/flood.db" --workers $workers
taskset -c "$flood_wrk_cores" wrk -t1 -c4 -d"$((seconds + 1))s" --latency "http://127.0.0.1:$port/api/v1/top?limit=20" >"$work/flood_wrk.txt" &
reader=$!
read -r _ verified _ took _ rate _ busy _ refused < <(taskset -c "$flood_cores" "$build/table_flood" flood "$port" "$recording" 32 "$seconds")
wait $reader
stop_server
flood_p99=$(awk '$1 == "99%" { v = $2; if (v ~ /us$/) ms = v / 1000; else if (v ~ /ms$/) ms = v + 0; else ms = v * 1000; printf "%.2f", ms }' "$work/flood_wrk.txt")
ratio=$(awk -v r="$rate" -v s="$single" -v w=$workers 'BEGIN { printf "%.2f", r / (w * s) }')
printf '  verification: one core replays %s a second (the game to level ten); %s workers verified %s in %s s, %s a second, %s x workers x one core (%s answered busy); goal >= 0.8: %s\n' \
  "$single" $workers "$verified" "$took" "$rate" "$ratio" "$busy" "$(verdict "$ratio >= 0.8")"
printf '  reads of the top 20 during the flood: p99 %s ms; goal <= 20 ms: %s\n' "$flood_p99" "$(verdict "$flood_p99 <= 20")"
