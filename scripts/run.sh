#!/usr/bin/env bash
# Builds the game and starts it in the user's data folder, where the record survives rebuilds
# and cleaning the build tree. Arguments are passed on to giftrelay (e.g. --square).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build build -j"$(nproc)" --target giftrelay pictures giftrelay-datadir
# Copies the built pictures there, in place of whatever an earlier install left (links).
data=$(build/giftrelay-datadir build/pictures)
echo "Gift Relay keeps its record and pictures in: $data"
exec build/giftrelay -C "$data" "$@"
