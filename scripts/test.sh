#!/usr/bin/env bash
# Installs what is missing, builds, starts a private PostgreSQL server and runs
# every test through CTest on both backends (SQLite and PostgreSQL).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
. scripts/pg.sh
pg_for_build build
ctest --test-dir build --output-on-failure -j "${JOBS:-2}" "$@"
