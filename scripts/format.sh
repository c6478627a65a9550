#!/usr/bin/env bash
# Formats every C++ file in git with .clang-format (clang-format 14, Debian's:
# another major version formats differently). --check changes nothing and
# fails, listing the files, when any file is not in that form.
set -euo pipefail
cd "$(dirname "$0")/.."
FMT=clang-format-14
command -v "$FMT" >/dev/null || bash scripts/setup.sh
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  bad=()
  for f in "${files[@]}"; do
    "$FMT" --style=file "$f" | cmp -s - "$f" || bad+=("$f")
  done
  if [ ${#bad[@]} -gt 0 ]; then
    printf '  %s\n' "${bad[@]}" >&2
    echo "clang-format: ${#bad[@]} file(s) above are not formatted; run scripts/format.sh" >&2
    exit 1
  fi
  echo "clang-format: ${#files[@]} files formatted"
else
  "$FMT" --style=file -i "${files[@]}"
fi
