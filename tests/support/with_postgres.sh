#!/usr/bin/env bash
# Runs a command beside a PostgreSQL server of its own: a new cluster in a temporary folder,
# reached only through a Unix socket there, run as the user "nobody" when this runs as root, and
# stopped and removed when the command ends or this script is ended. The command finds the
# connection URI in GR_POSTGRES_URL (database "postgres", superuser "giftrelay").
# Usage: with_postgres.sh COMMAND [ARGS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with_postgres.sh COMMAND [ARGS...]" >&2; exit 2; }

bin=${GR_POSTGRES_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "with_postgres.sh: no PostgreSQL server programs (install Debian's postgresql: scripts/setup.sh --tests)" >&2
  exit 1
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/gr_pg_sh.XXXXXX")
as_server_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_server_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown nobody: "$folder"
  # A TMPDIR private to root is closed to the server's user: /tmp then.
  if ! "${as_server_user[@]}" test -w "$folder"; then
    rm -rf "$folder"
    folder=$(mktemp -d /tmp/gr_pg_sh.XXXXXX)
    chown nobody: "$folder"
  fi
fi
server=
command=
stop() {
  if [ -n "$command" ]; then kill -TERM "$command" 2>/dev/null || true; fi
  if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then
    kill -INT "$server" 2>/dev/null || true  # a fast shutdown: its clients are told, nothing waits
    for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

if ! "${as_server_user[@]}" "$bin/initdb" -D "$folder/data" -U giftrelay --auth=trust --no-sync \
  --encoding=UTF8 --locale=C >"$folder/initdb.log" 2>&1; then
  echo "with_postgres.sh: initdb failed:" >&2
  tail -n 5 "$folder/initdb.log" >&2
  exit 1
fi
"${as_server_user[@]}" "$bin/postgres" -D "$folder/data" -k "$folder" -c listen_addresses= -c fsync=off \
  -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 >"$folder/postgres.log" 2>&1 &
server=$!
export GR_POSTGRES_URL="postgresql:///postgres?host=$folder&user=giftrelay"
for _ in $(seq 300); do
  pg_isready -q -d "$GR_POSTGRES_URL" && break
  kill -0 "$server" 2>/dev/null || { echo "with_postgres.sh: postgres ended at its start:" >&2; tail -n 5 "$folder/postgres.log" >&2; exit 1; }
  sleep 0.1
done
pg_isready -q -d "$GR_POSTGRES_URL" || { echo "with_postgres.sh: postgres did not answer within 30 s" >&2; exit 1; }

# Not exec, and waited for rather than run in the foreground, so that the traps stop the server
# at once when this script is ended (and end the command too); stdin stays the command's.
"$@" <&0 &
command=$!
status=0
wait "$command" || status=$?
command=
exit "$status"
