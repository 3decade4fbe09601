#!/bin/bash
# Fails when a logic library calls into Qt Widgets or into a window library: the symbols its
# objects need from elsewhere must not be ones those define.
#   logica_sin_ventanas.sh <libQt6Widgets.so> --logic <archives...> --ui <archives...>
set -eu -o pipefail
widgets=$1; shift
logic=(); ui=(); into=
for a in "$@"; do
  case $a in
    --logic) into=logic ;;
    --ui) into=ui ;;
    *) if [ "$into" = logic ]; then logic+=("$a"); else ui+=("$a"); fi ;;
  esac
done
[ ${#logic[@]} -gt 0 ] && [ ${#ui[@]} -gt 0 ] || { echo "usage: $0 widgets.so --logic a... --ui a..." >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# What the windows side defines: Qt Widgets' exported symbols and the window libraries' own.
{
  nm -D --defined-only "$widgets" | awk '{sub(/@.*/, "", $3); print $3}'
  for a in "${ui[@]}"; do nm --defined-only "$a" 2>/dev/null | awk 'NF == 3 && $2 ~ /[TDBR]/ {print $3}'; done
} | sort -u > "$tmp/windows"
[ -s "$tmp/windows" ] || { echo "no symbols read from $widgets" >&2; exit 2; }

status=0
for a in "${logic[@]}"; do
  [ -f "$a" ] || { echo "missing library $a" >&2; exit 2; }
  nm -u "$a" 2>/dev/null | awk '{print $NF}' | sort -u > "$tmp/needs"
  comm -12 "$tmp/needs" "$tmp/windows" > "$tmp/bad"
  if [ -s "$tmp/bad" ]; then
    status=1
    echo "$(basename "$a") calls into windows:"
    c++filt < "$tmp/bad" | sed 's/^/  /'
    # The objects that do it.
    nm -A -u "$a" 2>/dev/null | grep -F -w -f "$tmp/bad" | sed 's/:.*//' | sort -u | sed 's/^/    in /'
  fi
done
[ $status -eq 0 ] && echo "${#logic[@]} logic libraries, no window symbol used"
exit $status
