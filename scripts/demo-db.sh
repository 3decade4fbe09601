#!/usr/bin/env bash
# Makes the demonstration database beside the programs for `make run`, once:
# BINDIR/database/orvenda.db, created with venue-db (operator ADMIN, password "admin") and filled
# with the demonstration venue, and config.ini told to offer that file first in the login dialog
# (and given the list of languages when it has none).
# Running it again changes nothing: an existing database and the user's config.ini are kept.
# Usage: demo-db.sh BINDIR
set -euo pipefail
bin=${1:?programs folder}
[ -d "$bin" ] || { echo "demo-db: $bin is not a folder" >&2; exit 1; }
bin=$(cd "$bin" && pwd)
tool="$bin/venue-db"
dbdir="$bin/database"
db="$dbdir/orvenda.db"
ini="$dbdir/config.ini"
password=admin

[ -x "$tool" ] || { echo "demo-db: $tool was not built" >&2; exit 1; }
mkdir -p "$dbdir"

created=0
if [ ! -e "$db" ]; then
  # Built aside and moved into place at the end, so that an interrupted run never leaves a
  # database without its venue that the next run would take as finished.
  tmp="$dbdir/.orvenda.db.new"
  rm -f "$tmp" "$tmp-wal" "$tmp-shm" "$tmp-journal"
  if ! "$tool" create --sqlite "$tmp" --admin-password "$password" >/dev/null \
     || ! "$tool" demo --sqlite "$tmp" >/dev/null; then
    rm -f "$tmp" "$tmp-wal" "$tmp-shm" "$tmp-journal"
    echo "demo-db: the demonstration database could not be made" >&2
    exit 1
  fi
  rm -f "$tmp-wal" "$tmp-shm"
  mv "$tmp" "$db"
  created=1
fi

# Does config.ini already remember at least one database file?
has_files() {
  [ -f "$ini" ] || return 1
  awk '
    { t = $0; sub(/\r$/, "", t); gsub(/^[ \t]+|[ \t]+$/, "", t) }
    t ~ /^\[.*\]$/ { s = tolower(substr(t, 2, length(t) - 2)); gsub(/^[ \t]+|[ \t]+$/, "", s); sec = s; next }
    sec == "dbofiles" && t != "" && t !~ /^;/ { found = 1 }
    END { exit found ? 0 : 1 }
  ' "$ini"
}

if [ "$created" -eq 1 ] || ! has_files; then
  # File mode, with the demonstration file first in [DBOFILES]; every other section and key of
  # the file is kept as it was. Written aside and renamed, like the programs write it.
  new="$ini.new"
  touch "$ini"
  ORV_DEMO_DB="$db" awk '
    function trim(x) { gsub(/^[ \t]+|[ \t]+$/, "", x); return x }
    function keyof(x) { sub(/=.*/, "", x); return tolower(trim(x)) }
    BEGIN { path = ENVIRON["ORV_DEMO_DB"] }
    {
      line = $0; sub(/\r$/, "", line); t = trim(line)
      if (t ~ /^\[.*\]$/) {
        if (sec == "connection" && !typeDone) { print "TYPE=0"; typeDone = 1 }
        sec = tolower(trim(substr(t, 2, length(t) - 2)))
        print line
        if (sec == "dbofiles" && !filesDone) { print path "="; filesDone = 1 }
        next
      }
      if (sec == "connection" && t !~ /^;/ && keyof(t) == "type") {
        if (!typeDone) { print "TYPE=0"; typeDone = 1 }
        next
      }
      if (sec == "dbofiles" && t !~ /^;/ && keyof(t) == tolower(path)) next
      print line
    }
    END {
      if (sec == "connection" && !typeDone) { print "TYPE=0"; typeDone = 1 }
      if (!typeDone) { print "[CONNECTION]"; print "TYPE=0" }
      if (!filesDone) { print "[DBOFILES]"; print path "=" }
    }
  ' "$ini" > "$new"
  mv "$new" "$ini"
fi

# The two languages of the shipped language files, each with its built-in flag (its position in
# flags.ini), when config.ini lists no languages yet.
has_languages() {
  awk '
    { t = $0; sub(/\r$/, "", t); gsub(/^[ \t]+|[ \t]+$/, "", t) }
    t ~ /^\[.*\]$/ { s = tolower(substr(t, 2, length(t) - 2)); gsub(/^[ \t]+|[ \t]+$/, "", s); if (s == "languages") found = 1 }
    END { exit found ? 0 : 1 }
  ' "$ini"
}
flag_number() {
  [ -f "$bin/flags.ini" ] || { echo 0; return; }
  awk -v want="$1" '
    { t = $0; sub(/\r$/, "", t); gsub(/^[ \t]+|[ \t]+$/, "", t) }
    t ~ /^\[.*\]$/ { s = tolower(substr(t, 2, length(t) - 2)); gsub(/^[ \t]+|[ \t]+$/, "", s); sec = s; next }
    sec == "ico" && t != "" && t !~ /^;/ { k = t; sub(/[ \t]*=.*/, "", k); if (k == want) { print n; found = 1; exit } n++ }
    END { if (!found) print 0 }
  ' "$bin/flags.ini"
}
if ! has_languages; then
  [ -s "$ini" ] && [ -n "$(tail -c1 "$ini")" ] && echo >> "$ini"
  printf '[Languages]\nEspañol=%s\nEnglish=%s\n' "$(flag_number "España")" "$(flag_number "Reino Unido")" >> "$ini"
fi

if [ "$created" -eq 1 ]; then
  echo "demo-db: made $db with the demonstration venue."
  echo "demo-db: log in as operator ADMIN with the password: $password"
else
  # The venue may well have changed its passwords since: none is printed.
  echo "demo-db: $db is already there; log in with the venue's own operators."
fi
