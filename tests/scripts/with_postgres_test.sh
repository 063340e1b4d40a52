#!/usr/bin/env bash
# with_postgres.sh: the command reaches a server of its own (never run as root), its status
# comes back, and nothing is left running or on the disk after it, whether it ends or is ended.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
with=$here/tests/support/with_postgres.sh
# Private to whoever runs this, as mktemp makes it: under root the server's user cannot enter
# it, and the script must find a folder of its own elsewhere.
export TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
told=$TMPDIR/told
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The server's folder and process, as a command running beside it tells them.
folder_of() { sed -e 's/^.*host=//' -e 's/&.*$//' "$told"; }
server_of() { head -n 1 "$(folder_of)/data/postmaster.pid"; }

# The command sees a server it can use, run by someone other than root, on its own socket.
"$with" sh -c 'echo "$GR_POSTGRES_URL" >"$0"; psql "$GR_POSTGRES_URL" -Atc "SELECT 6 * 7" >"$0.answer";
  ps -o user= -p "$(head -n 1 "$(echo "$GR_POSTGRES_URL" | sed -e "s/^.*host=//" -e "s/&.*$//")/data/postmaster.pid")" >"$0.user"' "$told"
[ "$(cat "$told.answer")" = 42 ] || fail "the server answered '$(cat "$told.answer")'"
user=$(tr -d ' ' <"$told.user")
[ -n "$user" ] && [ "$user" != root ] || fail "the server ran as '$user'"
[ ! -e "$(folder_of)" ] || fail "the folder $(folder_of) is left after its command ended"

# The command's status is the script's.
status=0
"$with" sh -c 'exit 7' || status=$?
[ $status = 7 ] || fail "a command's status 7 came back as $status"

# Ended from outside while its command runs: the server stops and the folder goes.
rm -f "$told"
"$with" sh -c 'echo "$GR_POSTGRES_URL" >"$0"; exec sleep 60' "$told" &
script=$!
for _ in $(seq 100); do [ -s "$told" ] && break; sleep 0.1; done
folder=$(folder_of)
server=$(server_of)
kill -TERM $script
wait $script 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
kill -0 "$server" 2>/dev/null && fail "the server ($server) is still running after its script was ended"
[ ! -e "$folder" ] || fail "the folder $folder is left after its script was ended"

[ $failed = 0 ] && echo "with_postgres.sh: 3 passed, 0 failed"
exit $failed
