#!/usr/bin/env bash
# Formats the C++ sources with the house style of .clang-format; with --check, changes nothing
# and fails when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  echo "$files" | xargs clang-format --dry-run --Werror
  echo "the sources are formatted"
else
  echo "$files" | xargs clang-format -i
fi
