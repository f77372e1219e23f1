#!/usr/bin/env bash
# Runs the example of one database in the README's "From a database", as
# written, in DIR, and checks that it prints what the README shows. Called
# by each database's test, once that database is at hand (a server started,
# PG* variables set), with the built extensions where the README's commands
# look for them (DIR/build/release/lib/ext/...).
#
#   bash readme_database_example.sh README.md NAME DIR
#
# NAME is the heading of the example's part ("SQLite", "PostgreSQL",
# "DuckDB"). A ```console block is a terminal session: lines that begin
# with "$ " are commands, the others what the terminal shows (standard
# output and error); a ```js block whose first line is "// NAME.js: ..." is
# saved as NAME.js when the reader comes to it.
set -euo pipefail
readme=$1 name=$2 dir=$3
part=$(awk -v name="### $name" '
  /^## / { in_section = ($0 == "## From a database"); on = 0; next }
  in_section && /^### / { on = ($0 == name); next }
  on' "$readme")
[ -n "$part" ] || { echo "no part \"### $name\" in \"## From a database\" of $readme"; exit 1; }
expected=$(awk '/^```console$/ { on = 1; next } /^```$/ { on = 0 } on' <<<"$part")
[ -n "$expected" ] || { echo "no session in \"### $name\" of $readme"; exit 1; }
session=$(awk -v q="'" '
  /^```console$/ { console = 1; next }
  /^```js$/ { script = 1; n = 0; next }
  /^```$/ {
    if (script && file != "") {
      print "cat >" q file q " <<" q "ORDIVEX_README_SCRIPT" q
      for (i = 1; i <= n; ++i) print lines[i]
      print "ORDIVEX_README_SCRIPT"
    }
    console = 0; script = 0; file = ""; next
  }
  console && /^\$ / {
    shown = $0
    gsub(q, q "\\" q q, shown)
    print "printf \"%s\\n\" " q shown q
    print substr($0, 3)
  }
  script {
    lines[++n] = $0
    if (n == 1 && $1 == "//" && $2 ~ /^[A-Za-z0-9_.-]+\.js:$/) file = substr($2, 1, length($2) - 1)
  }' <<<"$part")
answer=$(cd "$dir" && timeout 60 bash -c "$session" 2>&1 </dev/null) || true
if [ "$answer" != "$expected" ]; then
  echo "the README's example of $name printed:"
  diff <(echo "$expected") <(echo "$answer") || true
  exit 1
fi
echo "the README's example of $name prints what it shows"
