#!/usr/bin/env bash
# Installs what is missing, builds, starts a private PostgreSQL server and runs
# every test through CTest on both backends (SQLite and PostgreSQL).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
. scripts/pg.sh
PGDIR="$PWD/build/pgdata"
PGPORT=${ORBEX_PG_PORT:-55433}
# The server runs as the postgres user: when it cannot reach the build tree
# (a checkout under a private home folder), its data goes to a temporary folder.
chmod o+x "$PWD" "$PWD/build" 2>/dev/null || true
PGTMP=""
if [ "$(id -u)" -eq 0 ] && ! (cd / && runuser -u postgres -- test -x "$PWD/build"); then
  PGTMP=$(mktemp -d /tmp/orbex-pgdata.XXXXXX); chmod 755 "$PGTMP"; PGDIR=$PGTMP/data
fi
pg_stop "$PGDIR"
pg_start "$PGDIR" "$PGPORT"
trap 'pg_stop "$PGDIR"; [ -n "$PGTMP" ] && rm -rf "$PGTMP"' EXIT
ctest --test-dir build --output-on-failure -j 2 "$@"
