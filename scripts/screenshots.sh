#!/usr/bin/env bash
# Renders each base screen, the lookup dialog and the console's screens over
# the demo database, offscreen, into build/screenshots/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh >/dev/null
OUT="$PWD/build/screenshots"
DB="$OUT/erp"
mkdir -p "$OUT"
rm -f "$OUT"/*.png
# A demo database of its own, with a role password made for it.
export ORBEX_ROLE_PASSWORD="${ORBEX_ROLE_PASSWORD:-$(tr -dc 'A-Z0-9' </dev/urandom | head -c 29)}"
rm -rf "$DB" "$OUT/out"
./build/tools/orbex-erp demo --server "sqlite:$DB" --output "$OUT/out" >/dev/null
QT_QPA_PLATFORM=offscreen ./build/tests/framework/framework-screenshots \
  --server "sqlite:$DB" --user demo --output "$OUT"
# The console: list, editor (each tab), period screen, a run's progress, a
# cancelled run and its message, a failed run's error box.
LC_ALL=pt_BR.UTF-8 QT_QPA_PLATFORM=offscreen ./build/tests/console/console-screenshots \
  --server "sqlite:$DB" --user demo --output "$OUT"
