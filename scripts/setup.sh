#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, only when missing.
# Arguments name further packages a script needs besides (e.g. packaging tools).
set -euo pipefail
packages=(cmake ninja-build g++ ccache pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql
          qt6-qpa-plugins libsqlite3-dev libssl-dev sqlite3 postgresql postgresql-client libpq-dev
          fonts-dejavu-core fonts-dejavu-extra qt6-translations-l10n clang-format-14 clang-tidy-14 "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node runs the Oracle parse check. Asked by command, not package: a node
# that ships its own npm must not pull Debian's npm over it.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
fi

# The PL/SQL grammar, at the versions package-lock.json pins; installed again
# only when the lockfile changed since the last install.
oracle="$(dirname "$0")/../tests/oracle"
if ! cmp -s "$oracle/package-lock.json" "$oracle/node_modules/.orbex-installed-lock" 2>/dev/null; then
  echo "Installing the Oracle parse check's npm packages (tests/oracle)"
  (cd "$oracle" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$oracle/package-lock.json" "$oracle/node_modules/.orbex-installed-lock"
fi
