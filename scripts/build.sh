#!/usr/bin/env bash
# Configures and builds into ./build (one build tree, ccache when present):
# everything, or only the targets given (scripts/build.sh neogrid-export ...).
# Under CI=true compiler warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
# The compiler cache sees paths inside the checkout as relative to the build
# folder, so a clone anywhere (CI's, outside the machine's base_dir) hits what
# another clone compiled. Debian's -ffile-prefix-map=<checkout>=. is then
# hashed as relative too.
export CCACHE_BASEDIR=$PWD
# Debug information names the build folder; the cache need not.
export CCACHE_NOHASHDIR=1
BUILD_DIR=${BUILD_DIR:-build}
# CI (CI=true) builds with warnings as errors; a tree configured otherwise is
# switched over.
werror=()
if [ "${CI:-}" = true ]; then
  werror=(-DORBEX_WERROR=ON)
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" >/dev/null
elif [ ${#werror[@]} -gt 0 ] && ! grep -qx 'ORBEX_WERROR:BOOL=ON' "$BUILD_DIR/CMakeCache.txt"; then
  cmake "$BUILD_DIR" "${werror[@]}" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "${JOBS:-2}" "${targets[@]}"
