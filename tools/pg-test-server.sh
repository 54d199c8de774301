#!/usr/bin/env bash
# Starts or stops the throwaway PostgreSQL server that the database tests use.
#   pg-test-server.sh start|stop DIR PORT
# The server listens on 127.0.0.1:PORT and a socket in DIR; it trusts local
# connections and keeps no data worth keeping (fsync off). "start" writes the
# Qt connection parameters to DIR/connection.txt.
set -euo pipefail
action=$1 dir=$2 port=$3
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
  "$0" stop "$dir" "$port" >/dev/null 2>&1 || true
  rm -rf "$dir"; mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  as_pg "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  # Another build's test server may hold the port: take the next free one.
  for _ in $(seq 1 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    port=$((port + 1))
  done
  as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
     -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" start >/dev/null
  as_pg "$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -qc "CREATE DATABASE hoftest" >/dev/null
  printf 'host=127.0.0.1\nport=%s\nuser=postgres\ndatabase=hoftest\n' "$port" > "$dir/connection.txt"
  chmod 644 "$dir/connection.txt"
  echo "PostgreSQL test server on 127.0.0.1:$port"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_pg "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -f "$dir/connection.txt"
  ;;
*) echo "usage: $0 start|stop DIR PORT" >&2; exit 2 ;;
esac
