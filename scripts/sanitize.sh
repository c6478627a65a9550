#!/usr/bin/env bash
# AddressSanitizer and UndefinedBehaviorSanitizer over every suite that runs
# on SQLite (the PostgreSQL runs are left out: the sanitizers watch our code,
# not the server). Its own build tree, build-sanitize; ccache serves reruns.
# Any report fails the run. Extra arguments go to ctest (e.g. -R tst_dataset).
set -euo pipefail
cd "$(dirname "$0")/.."
# Cache hits from a clone in any folder, as scripts/build.sh.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
bash scripts/setup.sh
BUILD_DIR=build-sanitize
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
build_start=$SECONDS
cmake --build "$BUILD_DIR" -j "${JOBS:-2}"
build_s=$((SECONDS - build_start))
# Leaks are reported too; what system libraries keep until exit (not ours) is
# listed in scripts/lsan.supp. A program that a test starts and expects to fail
# (exit code 1, the sanitizers' default) would hide a report: so every report
# aborts, which no test expects, and AddressSanitizer's (leaks included) also go
# to files that fail the run. UBSan ignores log_path beside ASan: its reports
# stay on stderr.
reports="$PWD/$BUILD_DIR/sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
unset ORBEX_TEST_PG
test_start=$SECONDS
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${JOBS:-2}" -E ':postgresql$|^tst_differential$' "$@" || status=$?
echo "sanitizers: build $build_s s, tests $((SECONDS - test_start)) s"
if [ -n "$(ls -A "$reports")" ]; then
  for f in "$reports"/*; do echo "== $f"; cat "$f"; done
  echo "sanitizers: the reports above (files in $reports) fail the run" >&2
  exit 1
fi
exit "$status"
