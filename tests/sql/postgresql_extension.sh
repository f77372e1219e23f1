#!/usr/bin/env bash
# The PostgreSQL extension in a server of its own, which
# postgresql_server.sh starts and stops (CREATE EXTENSION from a scratch
# install, where the server allows it): the cases of cases.sql, a format
# that is none as an error of the statement, an index on the function, and
# a plan that runs it in parallel workers; and the README's example of
# PostgreSQL, in a database of its own, where CREATE EXTENSION works. Skips
# where the server's programs are missing.
#
#   bash postgresql_extension.sh PG_CONFIG CMAKE BUILD_DIR MODULE_DIR PKGLIBDIR EXTENSIONDIR \
#     SQL_DIR README.md
#
# MODULE_DIR holds the built module and script; PKGLIBDIR and EXTENSIONDIR
# are where the install puts them and the control file, under its prefix.
set -euo pipefail
pg_config=$1 cmake=$2 build=$3 module=$4 pkglibdir=$5 extensiondir=$6 sql=$7 readme=$8
# shellcheck source=postgresql_server.sh
. "$sql/postgresql_server.sh"

diff -u "$sql/checks.expected" <(psql_ -f "$sql/cases.sql" -f "$sql/checks.sql" 2>&1) ||
  fail "the functions did not answer the cases as checks.expected says"

# The cases stay in the database, for the statements that must fail.
while IFS=$'\t' read -r statement message; do
  if error=$(psql_ -c "$statement" 2>&1 >/dev/null); then
    fail "$statement did not fail"
  fi
  [[ $error == *"ERROR:  $message"* ]] || fail "$statement failed with $error, not $message"
done <"$sql/bad_formats.tsv"

# IMMUTABLE: an index on the function, which a query uses; STRICT and
# PARALLEL SAFE: a parallel scan with the function in its workers' filter,
# which counts right.
answer=$(psql_ <<'SQL'
CREATE TABLE orders (placed text);
INSERT INTO orders SELECT CASE WHEN i % 3 = 0 THEN '02/29/1900' WHEN i % 3 = 1 THEN NULL ELSE '02/29/2001' END
  FROM generate_series(1, 30000) AS i;
CREATE INDEX orders_by_day ON orders (ordivex_day(placed));
ANALYZE orders;
SET enable_seqscan = off;
SET enable_bitmapscan = off;
EXPLAIN (COSTS OFF) SELECT placed FROM orders WHERE ordivex_day(placed) = 60;
RESET enable_seqscan;
RESET enable_bitmapscan;
DROP INDEX orders_by_day;
SET max_parallel_workers_per_gather = 2;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
EXPLAIN (COSTS OFF) SELECT count(*) FROM orders WHERE ordivex_day(placed, '%m/%d/%Y') = 60;
SELECT count(*) FROM orders WHERE ordivex_day(placed, '%m/%d/%Y') = 60;
SQL
) || fail "the index or the parallel scan failed: $answer"
expected="Index Scan using orders_by_day on orders
  Index Cond: (ordivex_day(placed) = 60)
Finalize Aggregate
  ->  Gather
        Workers Planned: 2
        ->  Partial Aggregate
              ->  Parallel Seq Scan on orders
                    Filter: (ordivex_day(placed, '%m/%d/%Y'::text) = 60)
10000"
[ "$answer" = "$expected" ] || fail "the index and the parallel scan gave
$answer
not
$expected"
echo "the PostgreSQL extension answers as it should"

if [ "$created_by_extension" = yes ]; then
  psql_ -c "CREATE DATABASE readme"
  mkdir "$work/readme"
  PGHOST=127.0.0.1 PGPORT=$port PGUSER=ordivex PGDATABASE=readme \
    bash "$sql/readme_database_example.sh" "$readme" PostgreSQL "$work/readme"
else
  echo "no CREATE EXTENSION here: the README's example of PostgreSQL is not run"
fi
