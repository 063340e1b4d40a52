#!/usr/bin/env bash
# Builds the game and starts it in the user's data folder, where the record survives rebuilds
# and cleaning the build tree. Arguments are passed on to giftrelay (e.g. --square).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build build -j"$(nproc)" --target giftrelay pictures giftrelay-datadir
# The game takes its pictures from the build, after any put in that folder; copies earlier
# launchers made there, and links an install left to nowhere, are cleared out of their way.
data=$(build/giftrelay-datadir build/pictures)
echo "Gift Relay keeps its record in: $data (its pictures come from build/pictures)"
exec build/giftrelay -C "$data" "$@"
