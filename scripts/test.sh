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
# A parent folder that the server's user cannot enter would stop initdb.
chmod o+x "$PWD" "$PWD/build" 2>/dev/null || true
pg_stop "$PGDIR"
pg_start "$PGDIR" "$PGPORT"
trap 'pg_stop "$PGDIR"' EXIT
ctest --test-dir build --output-on-failure -j 2 "$@"
