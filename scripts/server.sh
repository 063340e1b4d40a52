#!/usr/bin/env bash
# Builds the game, the web site and the record-table server, and starts the server in the
# foreground: the page and the table on http://127.0.0.1:8070/. Arguments are passed on to
# giftrelay-server (e.g. --listen 0.0.0.0:8070).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build build -j"$(nproc)" --target giftrelay giftrelay-server pictures
scripts/web.sh
exec build/giftrelay-server --site build-web/site "$@"
