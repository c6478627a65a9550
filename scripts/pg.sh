#!/usr/bin/env bash
# A private PostgreSQL server for tests and benchmarks: its own data folder and
# port, run as a non-root user (initdb refuses root), trust auth on loopback only.
# Source it, then: pg_start DIR PORT; ... pg_stop DIR
pg_bin() {
  local v; v=$(ls /usr/lib/postgresql 2>/dev/null | sort -V | tail -1)
  echo "/usr/lib/postgresql/$v/bin"
}
pg_as() {
  # From / so that a working folder the server's user cannot enter is no matter.
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}
pg_start() {
  local dir=$1 port=$2 bin; bin=$(pg_bin)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir" && chmod 700 "$dir"
  if [ ! -f "$dir/PG_VERSION" ]; then
    pg_as "$bin/initdb" -D "$dir" -U orbex --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  fi
  pg_as "$bin/pg_ctl" -D "$dir" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories='$dir' -c fsync=off -c max_connections=200" start >/dev/null
  export ORBEX_TEST_PG="postgresql://127.0.0.1:$port/postgres"
  export ORBEX_TEST_PG_USER=orbex
}
pg_stop() {
  local dir=$1 bin; bin=$(pg_bin)
  [ -f "$dir/postmaster.pid" ] && pg_as "$bin/pg_ctl" -D "$dir" -m fast -w stop >/dev/null || true
}
# A private server for the tests of one build tree (ORBEX_PG_PORT, default
# 55433), stopped when the shell exits. The server runs as the postgres user:
# when it cannot reach the build tree (a checkout under a private home
# folder), its data goes to a temporary folder.
pg_for_build() {  # pg_for_build BUILD_DIR
  local build=$1
  PGDIR="$PWD/$build/pgdata"
  chmod o+x "$PWD" "$PWD/$build" 2>/dev/null || true
  PGTMP=""
  if [ "$(id -u)" -eq 0 ] && ! (cd / && runuser -u postgres -- test -x "$PWD/$build"); then
    PGTMP=$(mktemp -d /tmp/orbex-pgdata.XXXXXX); chmod 755 "$PGTMP"; PGDIR=$PGTMP/data
  fi
  pg_stop "$PGDIR"
  pg_start "$PGDIR" "${ORBEX_PG_PORT:-55433}"
  trap 'pg_stop "$PGDIR"; [ -n "$PGTMP" ] && rm -rf "$PGTMP"' EXIT
}
