#!/usr/bin/env bash
# Builds the two Debian packages into build-package/package/ with CPack:
# orbex-neogrid (headless: neogrid-export, orbex-erp, the DBA's SQL scripts,
# man pages, the scheduled run's systemd units and account) and
# orbex-neogrid-console (the module with its console, orbex-host). Installs
# what it needs from Debian first, builds only the shipped targets with
# Debian's hardening flags (dpkg-buildflags) in a build tree of its own, and
# checks both packages with lintian (errors and hardening tags fail).
#
#   scripts/package.sh           build and check the packages, count what
#                                each would install on a minimal Debian
#   scripts/package.sh --try     ... then install both with apt, run the
#                                headless tool from PATH as the service
#                                account, enable the timer, purge, and check
#                                nothing is left (root; neither package may
#                                be installed on this machine already)
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${PACKAGE_BUILD_DIR:-build-package}
try=0
case "${1:-}" in
  --try) try=1 ;;
  "") ;;
  *) echo "usage: scripts/package.sh [--try]" >&2; exit 2 ;;
esac
packages=(orbex-neogrid orbex-neogrid-console)
account=orbex-neogrid

# dpkg-shlibdeps and dpkg-buildflags (dpkg-dev), file for CPack's strip,
# lintian, and systemd's pkg-config file (where the units go).
bash scripts/setup.sh dpkg-dev file lintian systemd

# Debian's hardening flags, as debhelper passes them to CMake: CPPFLAGS go
# with the compiler flags (CMake does not read them); bindnow is asked for.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flag() { dpkg-buildflags --get "$1"; }
# Debian's prefix; CPack's install builds nothing (the shipped targets are
# built below), so a package never waits for the tests to compile.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  "-DCMAKE_C_FLAGS=$(flag CFLAGS) $(flag CPPFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(flag CXXFLAGS) $(flag CPPFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flag LDFLAGS)" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$(flag LDFLAGS)" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$(flag LDFLAGS)" >/dev/null
bash scripts/build.sh neogrid-export orbex-erp orbex-host orbex_neogrid orbex_manpages orbex_changelog >/dev/null
rm -rf "$BUILD_DIR/package"
(cd "$BUILD_DIR" && cpack -G DEB) >/dev/null
debs=()
for p in "${packages[@]}"; do
  deb=$(ls "$BUILD_DIR"/package/"${p}"_*.deb)
  debs+=("$deb")
  echo "Package: $deb"
  dpkg-deb --field "$deb" Package Version Architecture Depends Suggests | sed 's/^/  /'
done

# The server's package must not bring the GUI stack: what its programs link
# and what it depends on.
for lib in $(dpkg-deb --field "${debs[0]}" Depends | tr ',|' '\n\n' | awk '{print $1}'); do
  case "$lib" in
    libqt6gui6|libqt6widgets6|qt6-qpa-plugins|libgl*|libx11*|libwayland*)
      echo "${packages[0]} depends on $lib, a GUI package" >&2; exit 1 ;;
  esac
done

# lintian's verdict: errors and any hardening tag fail; warnings and notes are
# shown. (As root it says it would rather not run as root; that note is dropped.)
# One log per package (<package>.lintian.log), so the first one's stays.
for deb in "${debs[@]}"; do
  log="$BUILD_DIR/package/$(basename "$deb" .deb).lintian.log"
  lintian --display-level '>=info' "$deb" 2>&1 | grep -v 'running with root privileges' > "$log" || true
  grep -E '^(E|W): ' "$log" || true
  if grep -qE '^E: |hardening-' "$log"; then
    grep -E '^E: |hardening-' "$log" >&2
    echo "lintian found errors or hardening tags in $deb (see $log)" >&2; exit 1
  fi
done
echo "lintian: no errors, no hardening tags"

# What apt would install for each package on a minimal Debian: from an
# empty dpkg status, apt's simulation of this machine's Essential and
# "Priority: required" packages (what debootstrap's minbase installs), with
# and without the package; the difference is the package's own share.
empty=$(mktemp)
base=$(dpkg-query -W -f='${Package}\t${Essential}\t${Priority}\n' | awk -F'\t' '$2 == "yes" || $3 == "required" {print $1}')
simulate() { apt-get install --simulate "$@" -o Dir::State::status="$empty" $base 2>/dev/null | grep -c '^Inst ' || true; }
for deb in "${debs[@]}"; do
  counts=()
  for recommends in --no-install-recommends --install-recommends; do
    counts+=($(( $(simulate "$recommends" "$PWD/$deb") - $(simulate "$recommends") )))
  done
  echo "On a minimal Debian, $(basename "$deb") installs ${counts[0]} packages, itself included" \
       "(${counts[1]} with Recommends)"
done
rm -f "$empty"

[ "$try" -eq 1 ] || exit 0

# Install as an administrator would, run the headless tool from PATH as the
# service account, enable the timer, then remove, purge and check that
# nothing is left behind.
[ "$(id -u)" -eq 0 ] || { echo "--try installs the packages: run it as root" >&2; exit 2; }
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    echo "$p is already installed here; --try will not touch it" >&2
    exit 2
  fi
done
had_account=0
getent passwd "$account" >/dev/null && had_account=1
had_state=0
[ -e /var/lib/orbex ] && had_state=1
work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  rm -rf "$work"
  local known
  known=$(dpkg-query -W -f='${Package}\n' "${packages[@]}" 2>/dev/null || true)
  if [ -n "$known" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $known >/dev/null 2>&1 || true
  fi
  # The account stays after a purge, as Debian's do; one made here goes.
  if [ "$had_account" -eq 0 ] && getent passwd "$account" >/dev/null; then
    deluser --system --quiet "$account" >/dev/null 2>&1 || true
    getent group "$account" >/dev/null && delgroup --system --quiet "$account" >/dev/null 2>&1 || true
  fi
  if [ "$had_state" -eq 0 ]; then rm -rf /var/lib/orbex; fi
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "${debs[@]/#/$PWD/}" >/dev/null
: > "$work/files"
for p in "${packages[@]}"; do dpkg -L "$p" >> "$work/files"; done
echo "Installed $(dpkg-query -W -f='${Package} ${Version}  ' "${packages[@]}"): $(grep -c . "$work/files") paths"

# The account and its state folder, as the unit expects them.
getent passwd "$account" >/dev/null || { echo "the postinst made no account $account" >&2; exit 1; }
[ "$(stat -c '%U %a' /var/lib/orbex)" = "$account 750" ] || [ "$had_state" -eq 1 ] || {
  echo "/var/lib/orbex is $(stat -c '%U %a' /var/lib/orbex), not $account 750" >&2; exit 1; }

if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify /lib/systemd/system/neogrid-export.service /lib/systemd/system/neogrid-export.timer
  echo "systemd-analyze verify: the units are accepted"
  systemd-analyze security --offline=yes /lib/systemd/system/neogrid-export.service 2>/dev/null | tail -1
else
  echo "systemd-analyze: not on this machine (no systemd), units not verified"
fi
for unit in neogrid-export.service neogrid-export.timer; do
  [ ! -e "/etc/systemd/system/timers.target.wants/$unit" ] || { echo "$unit was enabled by the install" >&2; exit 1; }
done

# A clean environment: the tools come from PATH, nothing from the build tree.
run() { env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
          ORBEX_ROLE_PASSWORD=TRYROLEPASSWORD0123456789ABCD ORBEX_PASSWORD= "$@"; }
# As the service runs it: the account, its umask, its home, and the state
# folder systemd's StateDirectory= hands it (where the folder locks go).
run_as_service() { (cd / && umask 0027 && runuser -u "$account" -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
          HOME=/var/lib/orbex STATE_DIRECTORY=/var/lib/orbex LANG=C.UTF-8 ORBEX_ROLE_PASSWORD=TRYROLEPASSWORD0123456789ABCD ORBEX_PASSWORD= "$@"); }
for tool in neogrid-export orbex-erp orbex-host; do
  [ "$(command -v "$tool")" = "/usr/bin/$tool" ] || { echo "$tool is not /usr/bin/$tool on PATH" >&2; exit 1; }
  run "$tool" --version
done

# The set-up the README gives: a SQLite ERP in the account's state folder,
# the output folders listed by the tool and owned by the account.
erp=/var/lib/orbex/try-erp
run orbex-erp demo --server "sqlite:$erp" --output "$work/out" >/dev/null
chown -R "$account:" "$erp"
run_as_service neogrid-export --server "sqlite:$erp" --user demo --list-folders > "$work/folders"
[ -s "$work/folders" ] || { echo "--list-folders listed nothing" >&2; exit 1; }
while read -r folder; do
  chown "$account:" "$folder"
  chmod 2750 "$folder"
done < "$work/folders"
echo "Output folders owned by $account: $(wc -l < "$work/folders")"
run_as_service neogrid-export --server "sqlite:$erp" --user demo --integration 1 \
  --from 2024-06-01 --to 2024-06-30 --summary | tee "$work/export.log"
grep -q '^OK: 1 integration(s), 6 file(s)' "$work/export.log"
run orbex-host --server "sqlite:$erp" --user demo --company 1 --set-company 1 | tee "$work/host.log"
grep -q 'LibExit' "$work/host.log"
man -w neogrid-export orbex-erp orbex-host orbex.conf >/dev/null 2>&1 || [ ! -x /usr/bin/man ] || {
  echo "a man page is missing" >&2; exit 1; }
rm -rf "$erp"

# The administrator enables the timer: with no systemd running here, the link
# "systemctl enable" makes. The postinst recorded it, so a purge removes it.
if [ -d /run/systemd/system ]; then
  systemctl enable neogrid-export.timer
else
  mkdir -p /etc/systemd/system/timers.target.wants
  ln -s /lib/systemd/system/neogrid-export.timer /etc/systemd/system/timers.target.wants/neogrid-export.timer
fi

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "${packages[@]}" >/dev/null
# A package with nothing left to purge is already gone from dpkg's records.
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $(dpkg-query -W -f='${Package}\n' "${packages[@]}" 2>/dev/null) >/dev/null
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
[ "$had_state" -eq 1 ] || [ ! -e /var/lib/orbex ] || left+=(/var/lib/orbex)
while read -r path; do left+=("$path"); done < <(
  find /etc/systemd /var/lib/systemd -name '*neogrid-export*' 2>/dev/null
  grep -rl 'neogrid-export' /var/lib/systemd/deb-systemd-helper-enabled /var/lib/systemd/deb-systemd-helper-masked 2>/dev/null)
if [ ${#left[@]} -gt 0 ]; then
  echo "purge left behind: ${left[*]}" >&2
  exit 1
fi
echo "Purged: nothing of the packages is left, the timer's enabling included (the account $account stays, as Debian's system accounts do)"
