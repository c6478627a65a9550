#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, only when missing.
# Arguments name further packages a script needs besides (e.g. packaging tools).
set -euo pipefail
packages=(cmake ninja-build g++ ccache pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql
          qt6-qpa-plugins libsqlite3-dev sqlite3 postgresql postgresql-client libpq-dev
          fonts-dejavu-core fonts-dejavu-extra qt6-translations-l10n "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
fi
