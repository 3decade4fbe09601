#!/usr/bin/env bash
# Runs every benchmark executable of a build (BUILD/bench/bench_*) with repetitions and prints
# their medians. A throw-away PostgreSQL cluster is started around them (ORV_PG_STATE).
# Usage: run-bench.sh BUILD [benchmark options...]
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export ORV_BIN_DIR=${ORV_BIN_DIR:-$build/bin}
export ORV_SOURCE_DIR=${ORV_SOURCE_DIR:-$(dirname "$here")}

state=$(mktemp /tmp/orv-bench-pg.XXXXXX)
trap 'bash "$here/pg-stop.sh" "$state" >/dev/null; rm -f "$state"' EXIT
if bash "$here/pg-start.sh" "$state" >/dev/null; then
  export ORV_PG_STATE=$state
else
  echo "run-bench: no PostgreSQL cluster; its benchmarks are skipped" >&2
fi

status=0
failed=()
out=$(mktemp /tmp/orv-bench-out.XXXXXX)
trap 'bash "$here/pg-stop.sh" "$state" >/dev/null; rm -f "$state" "$out"' EXIT
shopt -s nullglob
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  name=$(basename "$exe")
  echo "== $name"
  # A benchmark that stops with an error still exits 0: its figures are missing, so say so.
  if ! "$exe" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true "$@" 2>&1 | tee "$out" \
     || grep -q "ERROR OCCURRED" "$out"; then
    status=1
    failed+=("$name")
  fi
done
[ ${#failed[@]} -eq 0 ] || echo "run-bench: with errors (no figure for those lines): ${failed[*]}" >&2
exit $status
