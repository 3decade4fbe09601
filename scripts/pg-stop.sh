#!/usr/bin/env bash
# Stops the throw-away cluster named in STATEFILE and removes it.
set -uo pipefail
state=${1:?state file}
[ -s "$state" ] || exit 0
dir=$(cat "$state")
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
as_pg=()
[ "$(id -u)" -eq 0 ] && as_pg=(runuser -u postgres --)
if [ -d "$dir/data" ]; then
  "${as_pg[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
fi
case "$dir" in /tmp/orv-pg.*) rm -rf "$dir" ;; esac
rm -f "$state"
echo "pg-stop: cluster stopped"
