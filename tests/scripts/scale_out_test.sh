#!/usr/bin/env bash
# The scale-out as the README gives it: three giftrelay-server processes on one PostgreSQL
# behind haproxy with docs/scale-out/haproxy.cfg, and behind nginx with docs/scale-out/nginx.conf,
# their addresses changed to ports the system chose, so that no fixed port is taken. A game sent
# through the proxy is one entry that every server shows, and a client cannot name its own
# address to the servers' limit.
# Usage: scale_out_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
if [ -z "${GR_POSTGRES_URL:-}" ]; then exec "$here/tests/support/with_postgres.sh" "$0" "$@"; fi
for tool in haproxy nginx python3 curl; do
  command -v $tool >/dev/null || { echo "FAIL: no $tool (scripts/setup.sh --tests installs it)"; exit 1; }
done

work=$(mktemp -d)
chmod 755 "$work"  # nginx's workers run as nobody and read its folder
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT
failed=0
passed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

# A port that the system hands out as free (another program may take it before the proxy binds
# it: then another is tried).
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Three servers on a new database of their own; sets `ports`.
start_servers() {
  local db=$1 n port
  psql -q -d "$GR_POSTGRES_URL" -c "CREATE DATABASE $db" >/dev/null
  ports=()
  for n in 1 2 3; do
    "$build/giftrelay-server" --listen 127.0.0.1:0 --db "${GR_POSTGRES_URL/\/postgres\?/\/$db?}" \
      --pictures "$build/pictures" --site "$work" --workers 1 --trust-proxy --rate 2 >"$work/$db.$n.log" 2>&1 &
    pids+=($!)
  done
  for n in 1 2 3; do
    port=
    for _ in $(seq 200); do
      port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/$db.$n.log" | sed 's/.*://' || true)
      [ -n "$port" ] && break
      sleep 0.05
    done
    [ -n "$port" ] || { echo "FAIL: server $n did not start: $(cat "$work/$db.$n.log")"; exit 1; }
    ports+=("$port")
  done
}

# The repository's configuration for KIND, pointed at the servers and a free front; sets `front`.
start_proxy() {
  local kind=$1 config source
  case $kind in
    haproxy) source=$here/docs/scale-out/haproxy.cfg config=$work/haproxy.cfg ;;
    nginx) source=$here/docs/scale-out/nginx.conf config=$work/nginx/nginx.conf ;;
  esac
  mkdir -p "$work/nginx/temp" "$work/nginx/logs"
  front=
  for _ in 1 2 3; do
    front=$(free_port)
    sed -e "s|127.0.0.1:8070|127.0.0.1:$front|" -e "s|127.0.0.1:8071|127.0.0.1:${ports[0]}|" \
      -e "s|127.0.0.1:8072|127.0.0.1:${ports[1]}|" -e "s|127.0.0.1:8073|127.0.0.1:${ports[2]}|" "$source" >"$config"
    for address in "$front" "${ports[@]}"; do
      grep -q "127.0.0.1:$address" "$config" ||
        { echo "FAIL: $source no longer has the front and the three servers the README names"; exit 1; }
    done
    case $kind in
      haproxy) haproxy -f "$config" >"$work/$kind.log" 2>&1 & ;;
      nginx) nginx -p "$work/nginx" -c "$config" >"$work/$kind.log" 2>&1 & ;;
    esac
    local pid=$!
    for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$front/healthz" && break; sleep 0.05; done
    if kill -0 $pid 2>/dev/null && curl -s -o /dev/null "http://127.0.0.1:$front/healthz"; then
      pids+=($pid)
      return 0
    fi
    kill -TERM $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
  done
  echo "FAIL: $kind did not start: $(cat "$work/$kind.log")"
  exit 1
}

code=$("$build/giftrelay" --share "$here/tests/fixtures/recordings/level_ten.keys" | sed 's/^#replay=//')
for kind in haproxy nginx; do
  start_servers "scale_$kind"
  start_proxy $kind
  base=http://127.0.0.1:$front
  submit() { curl -s -w ' %{http_code}' -H 'Content-Type: application/json' "$@" "$base/api/v1/entries"; }

  made=$(submit -d "{\"code\": \"$code\", \"name\": \"Ann\"}")
  case $made in *'"gifts":48'*' 201') pass ;; *) fail "$kind: a game through the proxy: $made" ;; esac
  again=$(submit -d "{\"code\": \"$code\", \"name\": \"Bo\"}")
  case $again in *'"duplicate":true'*' 200') pass ;; *) fail "$kind: the same game again through the proxy: $again" ;; esac
  shown=0
  for port in "${ports[@]}"; do
    top=$(curl -s "http://127.0.0.1:$port/api/v1/top?limit=5")
    case $top in *'"name":"Ann"'*'"rank":1'*) shown=$((shown + 1)) ;; *) fail "$kind: the server on $port shows: $top" ;; esac
  done
  [ $shown = 3 ] && pass
  # The servers limit the address the proxy saw, not one a client writes: with two submissions
  # a minute for each server, this client has six through the three, however it names itself
  # (the game above was one of them, its duplicate another).
  limited=0
  for n in $(seq 8); do
    status=$(curl -s -o /dev/null -w '%{http_code}' -H "X-Forwarded-For: 203.0.113.$n" \
      -H 'Content-Type: application/json' -d '{}' "$base/api/v1/entries")
    [ "$status" = 429 ] && limited=$((limited + 1))
  done
  if [ $limited -ge 4 ]; then pass; else fail "$kind: a client that names itself in X-Forwarded-For escaped the limit ($limited of 8 refused)"; fi
  stop_all
done

echo "the scale-out: $passed passed, $failed failed"
[ $failed = 0 ]
