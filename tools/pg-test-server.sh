#!/usr/bin/env bash
# Starts or stops the throwaway PostgreSQL server that the database tests use.
#   pg-test-server.sh start|stop DIR PORT
# The server listens on 127.0.0.1:PORT and a socket in DIR; it trusts local
# connections and keeps no data worth keeping (fsync off). "start" writes the
# Qt connection parameters to DIR/connection.txt, and where the server's files
# are (data, socket, log).
#
# When user postgres cannot enter DIR (a checkout in a private folder, such as
# a clone in a mktemp -d folder), the server's files go to /tmp/hof-pg-HASH
# instead, HASH naming DIR; connection.txt stays in DIR.
set -euo pipefail
action=$1 dir=$2 port=$3
private=/tmp/hof-pg-$(printf '%s' "$(realpath -m "$dir")" | md5sum | cut -c1-16)
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
  "$0" stop "$dir" "$port" >/dev/null 2>&1 || true
  rm -rf "$dir"; mkdir -p "$dir"
  place=$dir
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$dir"
    if ! runuser -u postgres -- test -w "$dir" -a -x "$dir" 2>/dev/null; then
      place=$private
      rm -rf "$place"; mkdir -p "$place"; chmod 700 "$place"; chown postgres "$place"
    fi
  fi
  as_pg "$bindir/initdb" -D "$place/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$place/initdb.log" 2>&1
  # Another build's test server may hold the port: take the next free one.
  for _ in $(seq 1 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    port=$((port + 1))
  done
  as_pg "$bindir/pg_ctl" -D "$place/data" -l "$place/server.log" -w -t 60 \
     -o "-p $port -k $place -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" start >/dev/null
  as_pg "$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -qc "CREATE DATABASE hoftest" >/dev/null
  printf 'host=127.0.0.1\nport=%s\nuser=postgres\ndatabase=hoftest\ndata=%s\nsocket=%s\nlog=%s\n' \
    "$port" "$place/data" "$place" "$place/server.log" > "$dir/connection.txt"
  chmod 644 "$dir/connection.txt"
  echo "PostgreSQL test server on 127.0.0.1:$port"
  ;;
stop)
  for place in "$dir" "$private"; do
    if [ -d "$place/data" ]; then
      as_pg "$bindir/pg_ctl" -D "$place/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
  done
  rm -f "$dir/connection.txt"
  rm -rf "$private"
  ;;
*) echo "usage: $0 start|stop DIR PORT" >&2; exit 2 ;;
esac
