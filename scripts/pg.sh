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
