#!/usr/bin/env bash
# The Debian packages of the game, its tools, the library and the record-table server.
#   scripts/package.sh            builds giftrelay_*.deb, giftrelay-tools_*.deb,
#                                 libgiftrelay-fb-dev_*.deb and giftrelay-server_*.deb into
#                                 build-package/packages/ (what `make package` does); the
#                                 server's carries the web site of build-web/site, built first
#                                 with scripts/web.sh where Emscripten is installed
#   scripts/package.sh roundtrip  builds them, checks them with lintian, desktop-file-validate,
#                                 appstreamcli and systemd-analyze, installs them, plays the
#                                 installed game headless from a fresh home folder, runs the
#                                 installed server and sends it a game, builds the examples/
#                                 program against the installed library, and removes them again
#
# The install goes into a throwaway root where the machine allows one: a private mount
# namespace whose /usr, /etc and /var/lib, /var/cache, /var/log are overlays in memory, so
# nothing of it reaches the machine, and packages of these names a user installed are never
# touched. Without one, the packages are installed and removed for real, but only when they
# are not installed already; otherwise the install is skipped, saying so in one line.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-package/packages

packages=(giftrelay giftrelay-tools libgiftrelay-fb-dev giftrelay-server)

build() {
  mkdir -p build-package
  if [ ! -f build-web/site/index.html ] && command -v emcmake >/dev/null; then
    scripts/web.sh >build-package/web.log 2>&1 || { tail -n 20 build-package/web.log >&2; echo "the site did not build" >&2; exit 1; }
  fi
  local site=
  if [ -f build-web/site/index.html ]; then
    site=$PWD/build-web/site
  else
    echo "no web site built (no Emscripten): the server's package goes without one" >&2
  fi
  { cmake --preset package -DGR_SERVER_SITE="$site" && cmake --build --preset package -j"${GR_JOBS:-$(nproc)}" &&
    rm -rf "$out" && (cd build-package && cpack); } >build-package/package.log 2>&1 ||
    { tail -n 40 build-package/package.log >&2; echo "the packages did not build" >&2; exit 1; }
  ls "$out"/*.deb
}

validate() {
  desktop-file-validate packaging/*.desktop
  appstreamcli validate --no-net packaging/*.metainfo.xml >/dev/null
  # Left as they are: the information-level tags (an unneeded .comment section in the objects).
  lintian --fail-on error,warning "$out"/*.deb
  # The unit as systemd reads it; the command and manual page it names come with the package.
  { systemd-analyze verify packaging/giftrelay-server.service 2>&1 || true; } |
    { grep -v -e 'giftrelay-server is not executable' -e "man giftrelay-server(8)' failed" || true; } >"$out/unit.txt"
  [ ! -s "$out/unit.txt" ] || { cat "$out/unit.txt" >&2; exit 1; }
  echo "lintian, desktop-file-validate, appstreamcli and systemd-analyze accept the packages"
}

remove() {
  apt-get remove -y -qq "${packages[@]}" >/dev/null 2>&1 || true
}

# The installed server, as its unit starts it but on a free port and a table of its own: it
# verifies a game sent to it, serves the site, and its unit names the program installed.
installed_server() {
  local work port=
  work=$(mktemp -d)
  grep -q '^ExecStart=/usr/sbin/giftrelay-server --listen 127.0.0.1:8070 ' /lib/systemd/system/giftrelay-server.service
  /usr/sbin/giftrelay-server --listen 127.0.0.1:0 --db "sqlite:$work/records.db" --workers 1 >"$work/out" 2>&1 &
  local server=$!
  for _ in $(seq 100); do
    port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/out" | sed 's/.*://' || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "the installed server did not start: $(cat "$work/out")" >&2; exit 1; }
  local code
  code=$(/usr/games/giftrelay --share tests/fixtures/recordings/level_ten.keys | sed 's/^#replay=//')
  curl -s -o "$work/made" -w '%{http_code}' -H 'Content-Type: application/json' \
    -d "{\"code\": \"$code\", \"name\": \"Ann\"}" "http://127.0.0.1:$port/api/v1/entries" >"$work/status"
  [ "$(cat "$work/status")" = 201 ] && grep -q '"gifts":48' "$work/made" ||
    { echo "the installed server did not verify a game: $(cat "$work/status") $(cat "$work/made")" >&2; exit 1; }
  if [ -d /usr/share/giftrelay-server/site ]; then
    curl -sf "http://127.0.0.1:$port/" | grep -qi '<html' || { echo "the installed server serves no page" >&2; exit 1; }
  fi
  kill -TERM $server
  wait $server || true
  echo "the installed server verified a game sent to it$([ -d /usr/share/giftrelay-server/site ] && echo ' and served the page')"
  rm -rf "$work"
}

installed_run() {
  local home work
  home=$(mktemp -d)
  work=$(mktemp -d)
  printf '500 Esc\n' >"$work/keys.txt"
  # From the game's own folder, for comparison: the same run on the pictures it was built with.
  mkdir "$work/built"
  cp build-package/pictures/*.pcx "$work/built"
  build-package/giftrelay --headless -C "$work/built" --keys "$work/keys.txt" --screenshot "200:$work/built.png"
  (cd "$work" && env -u XDG_DATA_HOME HOME="$home" /usr/games/giftrelay --headless --keys keys.txt \
    --screenshot 200:installed.png --record run.keys)
  local data=$home/.local/share/giftrelay
  [ "$(stat -c %s "$data/enkka.dat")" -eq 2 ] || { echo "the installed game kept no record in $data" >&2; exit 1; }
  [ "$(ls -A "$data")" = enkka.dat ] || { echo "the data folder holds more than the record: $(ls -A "$data")" >&2; exit 1; }
  [ -s "$work/run.keys" ] || { echo "--record did not write where the game was started" >&2; exit 1; }
  cmp "$work/built.png" "$work/installed.png" || { echo "the installed game shows another title" >&2; exit 1; }
  /usr/games/giftrelay --version | grep -q "^giftrelay [0-9]" && fbtool --version | grep -q "^fbtool [0-9]"
  (cd "$work" && fbtool --headless --screenshot 3:demo.png demo 2>demo.err)
  [ ! -s "$work/demo.err" ] || { echo "the installed fbtool demo: $(cat "$work/demo.err")" >&2; exit 1; }
  echo "the installed game ran from a fresh home and kept its record in the data folder"
  rm -rf "$home" "$work"
}

install_and_try() {
  local files=()
  for p in "${packages[@]}"; do files+=(./"$out"/"${p}"_*.deb); done
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${files[@]}" >/dev/null
  installed_run
  installed_server
  GR_FONT=/usr/share/giftrelay-fb/font8x8.fnt scripts/consumer.sh system
}

overlaid=(usr etc var/lib var/cache var/log)

# Whether this machine lets a private mount namespace lay an overlay over its folders.
throwaway_root_possible() {
  unshare --mount --propagation private sh -c '
    scratch=$(mktemp -d) && mount -t tmpfs gr-probe "$scratch" && mkdir "$scratch/u" "$scratch/w" &&
      mount -t overlay overlay -o "lowerdir=/etc,upperdir=$scratch/u,workdir=$scratch/w" /etc
    status=$?; umount -l /etc 2>/dev/null; umount -l "$scratch" 2>/dev/null; rmdir "$scratch"; exit $status' \
    >/dev/null 2>&1
}

# Run inside the private mount namespace, SCRATCH an empty folder: what is installed lands in
# memory mounted there and goes with the namespace.
in_throwaway_root() {
  local scratch=$1 folder
  mount -t tmpfs gr-roundtrip "$scratch"
  for folder in "${overlaid[@]}"; do
    mkdir -p "$scratch/$folder/upper" "$scratch/$folder/work"
    mount -t overlay overlay -o "lowerdir=/$folder,upperdir=$scratch/$folder/upper,workdir=$scratch/$folder/work" "/$folder"
  done
  install_and_try
}

installed_here() {
  dpkg-query -W -f='${db:Status-Status}\n' "${packages[@]}" 2>/dev/null | grep -qx installed
}

case "${1:-build}" in
  build) build ;;
  roundtrip)
    build
    validate
    if [ "$(id -u)" -ne 0 ]; then
      echo "skipping the install round trip: installing packages needs root"
      exit 0
    fi
    if throwaway_root_possible; then
      scratch=$(mktemp -d)
      status=0
      unshare --mount --propagation private "$PWD/scripts/package.sh" in-throwaway-root "$scratch" || status=$?
      rmdir "$scratch"
      [ "$status" -eq 0 ] || exit "$status"
      echo "the packages installed, ran and went with their throwaway root; the machine is as it was"
      exit 0
    fi
    if installed_here; then
      echo "skipping the install round trip: one of ${packages[*]} is installed on this machine, and it gives no throwaway root to install into"
      exit 0
    fi
    trap remove EXIT
    install_and_try
    remove
    trap - EXIT
    echo "the packages installed, ran and were removed" ;;
  in-throwaway-root) in_throwaway_root "$2" ;;
  *) echo "usage: scripts/package.sh [roundtrip]" >&2; exit 2 ;;
esac
