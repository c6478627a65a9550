#!/usr/bin/env bash
# clang-tidy (Debian's, major version 14) over every C++ file the build
# compiles, with the checks in .clang-tidy; any finding fails. Uses the build
# tree's compile_commands.json, building first so the generated headers (moc,
# uic) exist. Files may be given to check only those.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
TIDY=clang-tidy-14
command -v "$TIDY" >/dev/null || bash scripts/setup.sh
bash scripts/build.sh >/dev/null
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  # The project's own sources: not the build tree's generated ones.
  mapfile -t files < <(python3 -c '
import json, os, sys
root = os.getcwd()
for e in json.load(open(sys.argv[1])):
    f = os.path.realpath(os.path.join(e["directory"], e["file"]))
    if f.startswith(root + "/") and "/" + sys.argv[2] + "/" not in f[len(root):] + "/" and f.endswith(".cpp"):
        print(os.path.relpath(f, root))
' "$BUILD_DIR/compile_commands.json" "$BUILD_DIR" | sort -u)
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${files[@]}" | xargs -P "${JOBS:-2}" -n 4 "$TIDY" -p "$BUILD_DIR" --quiet 2>/dev/null >"$log" || true
if grep -E '^[^ ].*: (warning|error): ' "$log" | sort -u | tee /dev/stderr | grep -q .; then
  echo "clang-tidy: $(grep -cE '^[^ ].*: (warning|error): ' "$log" | head -1) finding(s) above" >&2
  exit 1
fi
echo "clang-tidy: no findings in ${#files[@]} files"
