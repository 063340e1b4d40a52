#!/usr/bin/env bash
# The scale-out as the README gives it: three giftrelay-server processes on one PostgreSQL
# behind haproxy with docs/scale-out/haproxy.cfg, its addresses changed to ports the system
# chose, so that no fixed port is taken. A game sent through the proxy is one entry that every
# server shows, and a client cannot name its own address to the servers' limit.
# Usage: scale_out_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
if [ -z "${GR_POSTGRES_URL:-}" ]; then exec "$here/tests/support/with_postgres.sh" "$0" "$@"; fi
command -v haproxy >/dev/null || { echo "FAIL: no haproxy (scripts/setup.sh --tests installs it)"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

ports=()
for n in 1 2 3; do
  "$build/giftrelay-server" --listen 127.0.0.1:0 --db "$GR_POSTGRES_URL" --pictures "$build/pictures" \
    --site "$work" --workers 1 --trust-proxy --rate 2 >"$work/server$n.log" 2>&1 &
  pids+=($!)
done
for n in 1 2 3; do
  port=
  for _ in $(seq 200); do
    port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server$n.log" | sed 's/.*://' || true)
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "FAIL: server $n did not start: $(cat "$work/server$n.log")"; exit 1; }
  ports+=("$port")
done

# A port for the front that the system hands out as free (another program may take it before
# haproxy binds it: then another is tried).
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The repository's configuration, pointed at these servers and at the front's port.
front=
for _ in 1 2 3; do
  front=$(free_port)
  sed -e "s|bind 127.0.0.1:8070|bind 127.0.0.1:$front|" -e "s|127.0.0.1:8071|127.0.0.1:${ports[0]}|" \
    -e "s|127.0.0.1:8072|127.0.0.1:${ports[1]}|" -e "s|127.0.0.1:8073|127.0.0.1:${ports[2]}|" \
    "$here/docs/scale-out/haproxy.cfg" >"$work/haproxy.cfg"
  [ "$(grep -c "127.0.0.1:$front\|127.0.0.1:${ports[0]}\|127.0.0.1:${ports[1]}\|127.0.0.1:${ports[2]}" "$work/haproxy.cfg")" = 4 ] ||
    { echo "FAIL: docs/scale-out/haproxy.cfg no longer has the front and the three servers the README names"; exit 1; }
  haproxy -c -q -f "$work/haproxy.cfg" || { echo "FAIL: haproxy refuses the configuration"; exit 1; }
  haproxy -f "$work/haproxy.cfg" >"$work/haproxy.log" 2>&1 &
  proxy_pid=$!
  for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$front/healthz" && break; sleep 0.05; done
  if kill -0 $proxy_pid 2>/dev/null; then pids+=($proxy_pid); break; fi
  front=
done
[ -n "$front" ] || { echo "FAIL: haproxy did not start: $(cat "$work/haproxy.log")"; exit 1; }
proxy() {
  local path=${*: -1}
  curl -s "${@:1:$#-1}" "http://127.0.0.1:$front${path#http://proxy}"
}

code=$("$build/giftrelay" --share "$here/tests/fixtures/recordings/level_ten.keys" | sed 's/^#replay=//')
made=$(proxy -w ' %{http_code}' -H 'Content-Type: application/json' -d "{\"code\": \"$code\", \"name\": \"Ann\"}" \
  http://proxy/api/v1/entries)
case $made in *'"gifts":48'*' 201') ;; *) fail "a game through the proxy: $made" ;; esac
again=$(proxy -w ' %{http_code}' -H 'Content-Type: application/json' -d "{\"code\": \"$code\", \"name\": \"Bo\"}" \
  http://proxy/api/v1/entries)
case $again in *'"duplicate":true'*' 200') ;; *) fail "the same game again through the proxy: $again" ;; esac
for port in "${ports[@]}"; do
  top=$(curl -s "http://127.0.0.1:$port/api/v1/top?limit=5")
  case $top in *'"name":"Ann"'*'"rank":1'*) ;; *) fail "the server on $port shows: $top" ;; esac
done
# Each request through the proxy is answered by any of the three: a few in a row all answer.
for _ in $(seq 6); do
  [ "$(proxy -o /dev/null -w '%{http_code}' http://proxy/api/v1/top?limit=1)" = 200 ] || fail "a read through the proxy was not answered"
done

# The servers limit the address the proxy saw, not one a client writes: with two submissions a
# minute for each server, this client has six through the three, however it names itself.
# (The game above was one of them, its duplicate another.)
limited=0
for n in $(seq 8); do
  status=$(proxy -o /dev/null -w '%{http_code}' -H "X-Forwarded-For: 203.0.113.$n" -H 'Content-Type: application/json' \
    -d '{}' http://proxy/api/v1/entries)
  [ "$status" = 429 ] && limited=$((limited + 1))
done
[ $limited -ge 4 ] || fail "a client that names itself in X-Forwarded-For escaped the limit ($limited of 8 refused)"

[ $failed = 0 ] && echo "the scale-out: 5 passed, 0 failed"
exit $failed
