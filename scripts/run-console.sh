#!/usr/bin/env bash
# Starts the station console from the programs' folder.
set -euo pipefail
bin=$(cd "${1:?programs folder}" && pwd)
prog="$bin/Orvenda"
[ -x "$prog" ] || { echo "run-console: $prog was not built" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-console: no display found (DISPLAY is not set). Start it from a desktop session," >&2
  echo "or under a virtual one: xvfb-run -a $prog" >&2
  exit 1
fi
cd "$bin"
exec "$prog"
