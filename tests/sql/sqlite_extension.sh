#!/usr/bin/env bash
# The SQLite extension, loaded by the sqlite3 shell (Debian package sqlite3)
# into a database in memory: the cases of cases.sql, a format that is none
# as an error of the statement, and the functions in a generated column, an
# index and a view of a schema that is not trusted; then loaded from Python
# (conn.load_extension) where Debian's python3 can; then the README's
# example of SQLite. Skips where the shell is missing.
#
#   bash sqlite_extension.sh MODULE SQL_DIR README.md
#
# MODULE is the built ordivex.so, SQL_DIR this folder.
set -euo pipefail
module=$1 sql=$2 readme=$3
if ! command -v sqlite3 >/dev/null; then
  echo "sqlite3 not found (Debian package sqlite3): skipped"
  exit 77
fi
fail() { echo "$*"; exit 1; }
shell() { sqlite3 -bail -batch :memory: ".load ${module%.so}" "$@"; }

diff -u "$sql/checks.expected" <(shell ".read $sql/cases.sql" ".read $sql/checks.sql") ||
  fail "the functions did not answer the cases as checks.expected says"

while IFS=$'\t' read -r statement message; do
  if error=$(shell ".read $sql/cases.sql" "$statement;" 2>&1 >/dev/null); then
    fail "$statement did not fail"
  fi
  [[ $error == *"$message"* ]] || fail "$statement failed with $error, not $message"
done <"$sql/bad_formats.tsv"

# Deterministic and innocuous: in a generated column, in an index that a
# query searches, and in a view of a schema that is not trusted.
expected="61 60
QUERY PLAN
\`--SEARCH orders USING INDEX orders_by_day (<expr>=?)
02/29/1900
02/29/1900|60"
answer=$(shell "
  CREATE TABLE orders (placed TEXT, doy INTEGER GENERATED ALWAYS AS (ordivex_day(placed)));
  CREATE INDEX orders_by_day ON orders (ordivex_day(placed));
  CREATE VIEW leap_days AS SELECT placed, ordivex_day_of_date(1900, 2, 29) AS doy FROM orders
    WHERE ordivex_reason(placed) IS NULL AND ordivex_day(placed, '%m/%d/%Y') = 60;
  INSERT INTO orders (placed) VALUES ('03/01/2000'), ('02/29/1900'), ('02/29/2001');
  SELECT group_concat(doy, ' ') FROM orders;
  EXPLAIN QUERY PLAN SELECT placed FROM orders WHERE ordivex_day(placed) = 60;
  SELECT placed FROM orders WHERE ordivex_day(placed) = 60;
  PRAGMA trusted_schema = OFF;
  SELECT * FROM leap_days;" 2>&1) || fail "the functions in a schema failed: $answer"
[ "$answer" = "$expected" ] || fail "the functions in a schema gave
$answer
not
$expected"

# From Python's sqlite3 module, where it may load extensions.
python=/usr/bin/python3
if [ -x "$python" ] && "$python" -c 'import sqlite3; sqlite3.connect(":memory:").enable_load_extension(True)' 2>/dev/null; then
  answer=$("$python" - "$module" <<'PYTHON'
import sqlite3, sys
connection = sqlite3.connect(":memory:")
connection.enable_load_extension(True)
connection.load_extension(sys.argv[1].removesuffix(".so"))
print(connection.execute("SELECT ordivex_day('03/01/2000'), ordivex_day('2023-03-07', '%Y-%m-%d')").fetchone())
PYTHON
)
  [ "$answer" = "(61, 66)" ] || fail "from Python: $answer"
else
  echo "$python cannot load SQLite extensions: not loaded from Python"
fi
echo "the SQLite extension answers as it should"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/release/lib/ext/sqlite"
ln -s "$module" "$work/build/release/lib/ext/sqlite/ordivex.so"
bash "$sql/readme_database_example.sh" "$readme" SQLite "$work"
