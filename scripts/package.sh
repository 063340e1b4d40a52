#!/usr/bin/env bash
# The Debian packages of the game and of the library.
#   scripts/package.sh            builds giftrelay_*.deb and libgiftrelay-fb-dev_*.deb into
#                                 build-package/packages/ (what `make package` does)
#   scripts/package.sh roundtrip  builds them, checks them with lintian, desktop-file-validate
#                                 and appstreamcli, installs them, plays the installed game
#                                 headless from a fresh home folder, builds the examples/
#                                 program against the installed library, and removes them again
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-package/packages

build() {
  mkdir -p build-package
  { cmake --preset package && cmake --build --preset package -j"${GR_JOBS:-$(nproc)}" &&
    rm -rf "$out" && (cd build-package && cpack); } >build-package/package.log 2>&1 ||
    { tail -n 40 build-package/package.log >&2; echo "the packages did not build" >&2; exit 1; }
  ls "$out"/*.deb
}

validate() {
  desktop-file-validate packaging/*.desktop
  appstreamcli validate --no-net packaging/*.metainfo.xml >/dev/null
  # Left as they are: the information-level tags (an unneeded .comment section in the objects).
  lintian --fail-on error,warning "$out"/*.deb
  echo "lintian, desktop-file-validate and appstreamcli accept the packages"
}

remove() {
  apt-get remove -y -qq giftrelay libgiftrelay-fb-dev >/dev/null 2>&1 || true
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
  (cd "$work" && env -u XDG_DATA_HOME HOME="$home" /usr/games/giftrelay --headless --keys keys.txt --screenshot 200:installed.png)
  local data=$home/.local/share/giftrelay
  [ "$(stat -c %s "$data/enkka.dat")" -eq 2 ] || { echo "the installed game kept no record in $data" >&2; exit 1; }
  [ "$(readlink "$data/ab.pcx")" = /usr/share/games/giftrelay/ab.pcx ] ||
    { echo "the installed game does not use the installed pictures" >&2; exit 1; }
  cmp "$work/built.png" "$work/installed.png" || { echo "the installed game shows another title" >&2; exit 1; }
  /usr/games/giftrelay --version | grep -q "^giftrelay [0-9]" && fbtool --version | grep -q "^fbtool [0-9]"
  echo "the installed game ran from a fresh home and kept its record in the data folder"
  rm -rf "$home" "$work"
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
    remove
    trap remove EXIT
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      ./"$out"/giftrelay_*.deb ./"$out"/libgiftrelay-fb-dev_*.deb >/dev/null
    installed_run
    GR_FONT=/usr/share/giftrelay-fb/font8x8.fnt scripts/consumer.sh system
    remove
    trap - EXIT
    echo "the packages installed, ran and were removed" ;;
  *) echo "usage: scripts/package.sh [roundtrip]" >&2; exit 2 ;;
esac
