#!/usr/bin/env bash
# Configures and builds into ./build (one build tree, ccache when present):
# everything, or only the targets given (scripts/build.sh neogrid-export ...).
set -euo pipefail
cd "$(dirname "$0")/.."
# The compiler cache sees paths inside the checkout as relative to the build
# folder, so a clone anywhere (CI's, outside the machine's base_dir) hits what
# another clone compiled. Debian's -ffile-prefix-map=<checkout>=. is then
# hashed as relative too.
export CCACHE_BASEDIR=$PWD
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "${JOBS:-2}" "${targets[@]}"
