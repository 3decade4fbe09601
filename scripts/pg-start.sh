#!/usr/bin/env bash
# Starts a throw-away PostgreSQL cluster for the tests: unix socket only, trust, no fsync.
# Usage: pg-start.sh STATEFILE   (STATEFILE receives the cluster's folder, which is also its socket folder)
set -euo pipefail
state=${1:?state file}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$bindir/initdb" ] || { echo "pg-start: PostgreSQL server binaries not found" >&2; exit 1; }

# Stop a cluster left over by an earlier run with the same state file.
if [ -s "$state" ]; then bash "$(dirname "$0")/pg-stop.sh" "$state" || true; fi

dir=$(mktemp -d /tmp/orv-pg.XXXXXX)
chmod 755 "$dir"
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$dir"
  as_pg=(runuser -u postgres --)
fi
"${as_pg[@]}" "$bindir/initdb" -D "$dir/data" -U postgres -A trust --no-sync -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
  || { cat "$dir/initdb.log" >&2; exit 1; }
"${as_pg[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
  -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
  start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
echo "$dir" > "$state"
echo "pg-start: cluster at $dir"
