#!/usr/bin/env bash
# Builds the Debian package into build/package/ with CPack: the tools, the
# module, the DBA's SQL scripts, man pages, documentation and the scheduled
# run's systemd units. Installs what it needs from Debian first, builds only
# the shipped targets and checks the package with lintian (errors fail).
#
#   scripts/package.sh           build and check the package
#   scripts/package.sh --try     ... then install it with apt, run a demo export
#                                with the installed tools from PATH and purge it
#                                (root; the machine's own orbex-neogrid must not
#                                be installed)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
try=0
case "${1:-}" in
  --try) try=1 ;;
  "") ;;
  *) echo "usage: scripts/package.sh [--try]" >&2; exit 2 ;;
esac

# dpkg-shlibdeps (dpkg-dev) for Depends, file for CPack's strip, lintian.
bash scripts/setup.sh dpkg-dev file lintian

bash scripts/build.sh neogrid-export orbex-erp orbex-host orbex_neogrid orbex_manpages orbex_changelog >/dev/null
rm -rf "$BUILD_DIR/package"
(cd "$BUILD_DIR" && cpack -G DEB) >/dev/null
deb=$(ls "$BUILD_DIR"/package/*.deb)
echo "Package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends | sed 's/^/  /'

# lintian's verdict: errors fail; warnings and notes are shown.
# (As root it says it would rather not run as root; that note is dropped.)
lintian --fail-on error --display-level '>=warning' "$deb" 2>&1 | grep -v 'running with root privileges' || {
  echo "lintian found errors in $deb" >&2; exit 1; }
echo "lintian: no errors"

[ "$try" -eq 1 ] || exit 0

# Install as an administrator would, run a demo export with the installed
# tools from PATH, then purge and check nothing is left behind.
[ "$(id -u)" -eq 0 ] || { echo "--try installs the package: run it as root" >&2; exit 2; }
if dpkg-query -W -f='${Status}' orbex-neogrid 2>/dev/null | grep -q 'install ok installed'; then
  echo "orbex-neogrid is already installed here; --try will not touch it" >&2
  exit 2
fi
work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
  if dpkg-query -W orbex-neogrid >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq orbex-neogrid >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "$PWD/$deb" >/dev/null
dpkg -L orbex-neogrid > "$work/files"
echo "Installed $(dpkg-query -W -f='${Package} ${Version}' orbex-neogrid): $(grep -c . "$work/files") paths"

if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify /lib/systemd/system/neogrid-export.service /lib/systemd/system/neogrid-export.timer
  echo "systemd-analyze verify: the units are accepted"
else
  echo "systemd-analyze verify: not on this machine (no systemd), units not verified"
fi
for unit in neogrid-export.service neogrid-export.timer; do
  [ ! -e "/etc/systemd/system/timers.target.wants/$unit" ] || { echo "$unit was enabled by the install" >&2; exit 1; }
done

# A clean environment: the tools come from PATH, nothing from the build tree.
run() { env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
          ORBEX_ROLE_PASSWORD=TRYROLEPASSWORD0123456789ABCD ORBEX_PASSWORD= "$@"; }
for tool in neogrid-export orbex-erp orbex-host; do
  [ "$(command -v "$tool")" = "/usr/bin/$tool" ] || { echo "$tool is not /usr/bin/$tool on PATH" >&2; exit 1; }
  run "$tool" --version
done
run orbex-erp demo --server "sqlite:$work/erp" --output "$work/out" >/dev/null
run neogrid-export --server "sqlite:$work/erp" --user demo --integration 1 \
  --from 2024-06-01 --to 2024-06-30 --summary | tee "$work/export.log"
grep -q '^OK: 1 integration(s), 6 file(s)' "$work/export.log"
run orbex-host --server "sqlite:$work/erp" --user demo --company 1 --set-company 1 | tee "$work/host.log"
grep -q 'LibExit' "$work/host.log"
man -w neogrid-export orbex-erp orbex-host orbex.conf >/dev/null 2>&1 || [ ! -x /usr/bin/man ] || {
  echo "a man page is missing" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq orbex-neogrid >/dev/null
left=()
while read -r path; do
  if [ -d "$path" ]; then
    # A folder stays only when another package owns it too.
    dpkg -S "$path" >/dev/null 2>&1 || left+=("$path")
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done < "$work/files"
[ ! -e /etc/orbex ] || left+=(/etc/orbex)
if [ ${#left[@]} -gt 0 ]; then
  echo "purge left behind: ${left[*]}" >&2
  exit 1
fi
echo "Purged: nothing of the package is left"
