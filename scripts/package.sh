#!/usr/bin/env bash
# The Debian packages of the game and of the library.
#   scripts/package.sh            builds giftrelay_*.deb and libgiftrelay-fb-dev_*.deb into
#                                 build-package/packages/ (what `make package` does)
#   scripts/package.sh roundtrip  builds them, checks them with lintian, desktop-file-validate
#                                 and appstreamcli, installs them, plays the installed game
#                                 headless from a fresh home folder, builds the examples/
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
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    ./"$out"/giftrelay_*.deb ./"$out"/libgiftrelay-fb-dev_*.deb >/dev/null
  installed_run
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
  dpkg-query -W -f='${db:Status-Status}\n' giftrelay libgiftrelay-fb-dev 2>/dev/null | grep -qx installed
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
      echo "skipping the install round trip: giftrelay or libgiftrelay-fb-dev is installed on this machine, and it gives no throwaway root to install into"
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
