#!/bin/bash
# Fails when a program in the programs' folder carries a test switch: the name of an environment
# variable only the test builds read, or a whole test build copied there. The test build given
# second must carry them, or the scan itself is wrong.
#   programas_sin_interruptores.sh <programs folder> <a test build>
set -eu -o pipefail
bin=$1 control=$2
switches=(-e ORV_AUTOLOGIN -e ORV_CONSOLE_PORT -e ORV_STARTUP_TRACE -e ORV_CRASH_AT -e ORV_LOGIN_BACKOFF_MS)

grep -q -a -F "${switches[@]}" "$control" || { echo "the scan finds no switch in $control" >&2; exit 2; }
for p in Orvenda Parametros TPV Reports; do
  [ -x "$bin/$p" ] || { echo "$p is not built in $bin" >&2; exit 2; }
done

status=0
while IFS= read -r -d '' f; do
  if found=$(grep -o -a -F "${switches[@]}" "$f" | sort -u | tr '\n' ' ') && [ -n "$found" ]; then
    echo "$(basename "$f") reads $found"
    status=1
  fi
done < <(find "$bin" -maxdepth 1 -type f -perm -u+x -print0)
exit $status
