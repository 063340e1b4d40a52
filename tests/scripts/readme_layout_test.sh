#!/usr/bin/env bash
# The README's layout names every room of platform/ (each folder of it), and every platform/
# folder it names exists, so that the table and the tree cannot drift apart unseen.
# Usage: readme_layout_test.sh [ROOT]   (ROOT defaults to this repository)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$root"

# The rows of the "## Layout" table.
layout=$(awk '/^## Layout$/{on=1; next} on && /^## /{exit} on && /^\|/' README.md)
[ -n "$layout" ] || { echo "README.md has no layout table"; exit 1; }
named=$(grep -oE '`platform/[a-z_]+(/[a-z_]+)*/`' <<<"$layout" | tr -d '`' | sed 's|/$||' | sort -u)
failed=0
for folder in $(find platform -mindepth 1 -maxdepth 1 -type d | sort); do
  grep -qx "$folder" <<<"$named" || { echo "the README's layout does not name $folder/"; failed=1; }
done
for folder in $named; do
  [ -d "$folder" ] || { echo "the README's layout names $folder/, which does not exist"; failed=1; }
done
[ $failed = 0 ] && echo "the README's layout names each folder of platform/"
exit $failed
