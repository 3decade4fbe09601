#!/usr/bin/env bash
# Runs every test through CTest; the PostgreSQL cluster is a CTest fixture (started and stopped there).
set -uo pipefail
build=${1:-build}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
