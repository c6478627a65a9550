#!/usr/bin/env bash
# The 32-bit x86 (i386) build, as the ERP host loads the module: installs what
# is missing (the i386 architecture, Debian's i686 compiler, Qt 6 and SQLite
# for i386) and builds the whole project into ./build-i386.
#
#   scripts/build-i386.sh              install what is missing, build
#   scripts/build-i386.sh --test [...] also run every test on SQLite and on
#                                      PostgreSQL (extra arguments go to ctest)
#
# The PostgreSQL server of the test run is the machine's own (64-bit) server on
# port ORBEX_PG_PORT (default 55433, as scripts/test.sh); only the client side
# is 32-bit.
#
# The programs run natively where the kernel runs 32-bit programs, else under
# qemu-i386 (Debian's qemu-user) with the machine's own i386 libraries:
# CTest then starts every test through it (CMAKE_CROSSCOMPILING_EMULATOR).
# ORBEX_I386_EMULATOR=qemu forces the emulator on any kernel (to test that
# path); =native refuses it. Exits with status 3, after saying why, when this
# machine can neither build nor run i386 programs; any other failure is a
# real one.
set -euo pipefail
cd "$(dirname "$0")/.."
# Cache hits from a clone in any folder, as scripts/build.sh.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
BUILD_DIR=${BUILD_DIR:-build-i386}

run_tests=0
if [ "${1:-}" = "--test" ]; then
  run_tests=1
  shift
fi

cannot() {
  echo "i386: cannot build here: $*" >&2
  exit 3
}

case "$(uname -m)" in
  x86_64|i686) ;;
  *) cannot "the machine is $(uname -m), not x86" ;;
esac
command -v dpkg >/dev/null && command -v apt-get >/dev/null || cannot "no dpkg/apt-get (not a Debian machine)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || cannot "not root and no sudo to install packages"
  SUDO="sudo"
fi

bash scripts/setup.sh

# i386 packages are co-installed with the machine's own (multiarch): the cross
# compiler is an x86-64 program, the libraries are i386.
packages=(g++-i686-linux-gnu qt6-base-dev:i386 libqt6sql6-sqlite:i386 libqt6sql6-psql:i386
          qt6-qpa-plugins:i386 libsqlite3-dev:i386 libssl-dev:i386)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "i386: adding the i386 architecture to dpkg"
    $SUDO dpkg --add-architecture i386
  fi
  echo "i386: installing ${missing[*]} (with their i386 dependencies)"
  log=$(mktemp)
  if ! { $SUDO apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
           -o DPkg::Lock::Timeout=600 "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    rm -f "$log"
    cannot "apt-get could not install the i386 packages (see above)"
  fi
  echo "i386: $(grep -c '^Unpacking ' "$log" || true) packages unpacked"
  rm -f "$log"
fi

# How the i386 programs run here: natively (the kernel's IA-32 emulation) or
# under qemu-i386. The probe is dynamically linked, so it also shows that the
# i386 C library and loader are in place.
mode=${ORBEX_I386_EMULATOR:-auto}
case "$mode" in auto|native|qemu) ;; *) echo "ORBEX_I386_EMULATOR is auto, native or qemu, not '$mode'" >&2; exit 2 ;; esac
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT   # scripts/pg.sh sets its own later
printf '#include <stdio.h>\nint main(void) { puts("i386"); return sizeof(void *) == 4 ? 0 : 1; }\n' > "$probe/probe.c"
i686-linux-gnu-gcc -o "$probe/probe" "$probe/probe.c" || cannot "the i686 compiler cannot build a program"
emulator=""
if [ "$mode" != qemu ] && "$probe/probe" >/dev/null 2>&1; then
  echo "i386: the kernel runs 32-bit programs natively"
elif [ "$mode" = native ]; then
  cannot "this kernel does not run 32-bit x86 programs (ORBEX_I386_EMULATOR=native)"
else
  [ "$mode" = qemu ] || echo "i386: this kernel does not run 32-bit x86 programs; trying qemu-i386"
  if ! command -v qemu-i386 >/dev/null; then
    { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq \
        --no-install-recommends -o DPkg::Lock::Timeout=600 qemu-user; } >/dev/null 2>&1 || cannot "neither the kernel nor qemu-i386 (qemu-user could not be installed)"
  fi
  emulator=$(command -v qemu-i386)
  "$emulator" "$probe/probe" >/dev/null 2>&1 || cannot "neither the kernel nor $emulator runs the i386 probe"
  echo "i386: programs run under $emulator ($("$emulator" --version | head -n 1))"
fi
rm -rf "$probe"
trap - EXIT

# The emulator is a configure setting only (nothing is compiled differently),
# so one build tree serves both ways.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i386.cmake" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-2}"

[ "$run_tests" -eq 1 ] || exit 0

# Every test on both backends, against a private server of the machine's own
# PostgreSQL, as scripts/test.sh does for ./build.
. scripts/pg.sh
pg_for_build "$BUILD_DIR"
exclude=()
if [ -n "$emulator" ]; then
  # A program under qemu-user cannot start another: Qt 6.4's QProcess forks
  # with clone flags qemu 7.2 refuses (EINVAL). The suites that run the tools
  # as programs are left out here; they run in the 64-bit suite and wherever
  # the kernel runs i386 programs natively.
  spawning='tst_orbexhost|tst_neogridexport|tst_differential|tst_exportinvariants|tst_consolehost'
  echo "i386 under qemu-i386: not run (they start programs, which qemu-user cannot): ${spawning//|/, }"
  exclude=(-E "$spawning")
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j 2 "${exclude[@]}" "$@"
