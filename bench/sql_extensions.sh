#!/usr/bin/env bash
# What the SQL extensions cost inside their databases: for each of SQLite,
# PostgreSQL and DuckDB, the nanoseconds a row that ordivex_day adds to a
# count over a million rows of texts, with and without a format, against
# what the database's own reading of the same dates adds (SQLite
# strftime('%j', iso), PostgreSQL extract(doy from iso::date), DuckDB
# try_cast(iso AS DATE)), each the median of its timed runs, in one thread
# (PostgreSQL without parallel workers, DuckDB with threads = 1); and
# PostgreSQL and DuckDB with four workers or threads.
#
#   bash bench/sql_extensions.sh [rounds]
#
# rounds (default 5) is the number of timed runs of each query. Uses the
# release build's extensions (build/release/lib/ext), which compare.sh
# builds; the sqlite3 shell, PostgreSQL 15's server (started as the tests
# start it, tests/sql/postgresql_server.sh) and DuckDB through the npm package
# @duckdb/node-api, installed into build/bench/duckdb-node where npm is;
# skips what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
rows=1000000
ext=build/release/lib/ext
[ -d "$ext" ] || cmake --workflow --preset release >/dev/null

have() { command -v "$1" >/dev/null 2>&1; }
# The median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else printf "%.9g\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# ns_a_row SECONDS FLOOR: (SECONDS - FLOOR) / rows, in nanoseconds.
ns_a_row() {
  awk -v a="$1" -v b="$2" -v n="$rows" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.1f", (a - b) * 1e9 / n; else printf "n/a" }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.1f", a / b; else printf "n/a" }'; }
target() {
  awk -v v="$1" -v op="$2" -v t="$3" 'BEGIN {
    s = "target " op " " t
    if (v == "n/a" || v == "") print "(" s ")"
    else if ((op == "<=" && v + 0 <= t + 0) || (op == ">=" && v + 0 >= t + 0)) print "(" s ": met)"
    else print "(" s ": missed)" }'
}
row() { printf '  %-58s %s\n' "$1" "$2${3:+ $3}"; }

# report DATABASE THEIRS_LABEL LIMIT RATIO FLOOR PLAIN FORMATTED THEIRS:
# the figures of one database from the median seconds of each query.
report() {
  local plain formatted theirs
  plain=$(ns_a_row "$6" "$5") formatted=$(ns_a_row "$7" "$5") theirs=$(ns_a_row "$8" "$5")
  row "$1: count(*), the floor" "$(awk -v t="$5" 'BEGIN { printf "%.1f ms", t * 1000 }')"
  row "$1: ns a row, ordivex_day(d)" "$plain" "$(target "$plain" "<=" "$3")"
  row "$1: ns a row, ordivex_day(iso, '%Y-%m-%d')" "$formatted" "$(target "$formatted" "<=" "$3")"
  row "$1: ns a row, $2" "$theirs"
  row "$1: $2 / ordivex_day(iso, format)" "$(ratio "$theirs" "$formatted")" \
    "$(target "$(ratio "$theirs" "$formatted")" ">=" "$4")"
}

# The texts of each database: d the date as mm/dd/yyyy, iso as yyyy-mm-dd,
# over the years 1950 to 2029, every one a date.
echo "The SQL extensions, $rows rows, the median of $rounds runs"

if have sqlite3 && [ -f "$ext/sqlite/ordivex.so" ]; then
  # .timer prints each statement's real time after it.
  times=$(
    {
      echo ".load $ext/sqlite/ordivex"
      echo "CREATE TABLE t AS WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i < $rows - 1)
        SELECT printf('%02d/%02d/%d', 1 + i % 12, 1 + i % 28, 1950 + i % 80) AS d,
               printf('%d-%02d-%02d', 1950 + i % 80, 1 + i % 12, 1 + i % 28) AS iso FROM r;"
      echo ".timer on"
      for _ in $(seq "$rounds"); do
        echo "SELECT 'floor', count(*) FROM t;"
        echo "SELECT 'plain', count(ordivex_day(d)) FROM t;"
        echo "SELECT 'formatted', count(ordivex_day(iso, '%Y-%m-%d')) FROM t;"
        echo "SELECT 'theirs', count(strftime('%j', iso)) FROM t;"
      done
    } | sqlite3 :memory: | awk -F'|' '/^[a-z]+\|/ { name = $1 } /^Run Time:/ { print name, $0 }')
  seconds() { awk -v n="$1" '$1 == n { print $5 }' <<<"$times" | median; }
  report SQLite "strftime('%j', iso)" 30 5 "$(seconds floor)" "$(seconds plain)" \
    "$(seconds formatted)" "$(seconds theirs)"
  # Instructions, which the machine's load does not move: each query's
  # whole run less the floor's, on 100,000 rows.
  if have valgrind; then
    instructions() {
      valgrind --tool=callgrind --callgrind-out-file=/dev/null sqlite3 :memory: \
        ".load $ext/sqlite/ordivex" "CREATE TABLE t AS WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i < 100000 - 1)
          SELECT printf('%02d/%02d/%d', 1 + i % 12, 1 + i % 28, 1950 + i % 80) AS d,
                 printf('%d-%02d-%02d', 1950 + i % 80, 1 + i % 12, 1 + i % 28) AS iso FROM r" \
        "SELECT $1 FROM t" 2>&1 >/dev/null | awk '/refs:/ { gsub(",", "", $NF); print $NF }'
    }
    floor=$(instructions "count(*)")
    for query in "count(ordivex_day(d))" "count(ordivex_day(iso, '%Y-%m-%d'))" "count(strftime('%j', iso))"; do
      row "SQLite: instructions a row, $query" \
        "$(awk -v a="$(instructions "$query")" -v b="$floor" 'BEGIN { printf "%.0f", (a - b) / 100000 }')"
    done
  fi
else
  echo "  no sqlite3 or no SQLite extension (Debian packages sqlite3, libsqlite3-dev): no SQLite figures"
fi

# PostgreSQL, in a server of the bench's own, in a subshell that stops it.
pg_config=$(command -v pg_config || true)
if [ -n "$pg_config" ] && [ -f "$ext/postgresql/ordivex.so" ]; then
  (
    cmake=$(command -v cmake) build=build/release module=$ext/postgresql
    pkglibdir=$(sed -n 's/^ORDIVEX_PG_PKGLIBDIR:STRING=//p' build/release/CMakeCache.txt)
    extensiondir=$(sed -n 's/^ORDIVEX_PG_EXTENSIONDIR:STRING=//p' build/release/CMakeCache.txt)
    . tests/sql/postgresql_server.sh >/dev/null
    psql_ -c "CREATE TABLE t AS SELECT
        lpad((1 + i % 12)::text, 2, '0') || '/' || lpad((1 + i % 28)::text, 2, '0') || '/' || (1950 + i % 80) AS d,
        (1950 + i % 80) || '-' || lpad((1 + i % 12)::text, 2, '0') || '-' || lpad((1 + i % 28)::text, 2, '0') AS iso
      FROM generate_series(0, $rows - 1) AS i" -c "VACUUM ANALYZE t" >/dev/null
    # times WORKERS: each query's name and time in ms, with that many workers.
    times() {
      {
        echo "SET max_parallel_workers_per_gather = $1;"
        echo "SET parallel_setup_cost = 0;"
        echo "SET parallel_tuple_cost = 0;"
        echo "SELECT count(*) FROM t;"  # warm the cache
        echo '\timing on'
        for _ in $(seq "$rounds"); do
          echo "SELECT 'floor', count(*) FROM t;"
          echo "SELECT 'plain', count(ordivex_day(d)) FROM t;"
          echo "SELECT 'formatted', count(ordivex_day(iso, '%Y-%m-%d')) FROM t;"
          echo "SELECT 'theirs', count(extract(doy from iso::date)) FROM t;"
        done
      } | psql_ | awk '/^[a-z]+\|/ { split($0, f, "|"); name = f[1] } /^Time:/ { print name, $2 / 1000 }'
    }
    one=$(times 0)
    four=$(times 4)
    seconds() { awk -v n="$2" '$1 == n { print $2 }' <<<"$1" | median; }
    report PostgreSQL "extract(doy from iso::date)" 20 3 "$(seconds "$one" floor)" \
      "$(seconds "$one" plain)" "$(seconds "$one" formatted)" "$(seconds "$one" theirs)"
    row "PostgreSQL: ordivex_day(iso, format), 1 worker / 4 workers" \
      "$(ratio "$(seconds "$one" formatted)" "$(seconds "$four" formatted)")"
  ) || echo "  PostgreSQL's server could not be started: no PostgreSQL figures"
else
  echo "  no pg_config or no PostgreSQL extension (Debian package postgresql-server-dev-15): no PostgreSQL figures"
fi

# DuckDB, through Node and @duckdb/node-api.
node_api=build/bench/duckdb-node
if [ -f "$ext/duckdb/ordivex.duckdb_extension" ] && have node && have npm; then
  [ -f "$node_api/node_modules/@duckdb/node-api/package.json" ] ||
    npm install --silent --no-audit --no-fund --prefix "$node_api" @duckdb/node-api@1.5.6-r.1 >/dev/null
  times=$(node bench/sql_duckdb.js "$node_api/node_modules" "$ext/duckdb/ordivex.duckdb_extension" \
    "$rows" "$rounds")
  seconds() { awk -v t="$1" -v n="$2" '$1 == t && $2 == n { print $3 }' <<<"$times" | median; }
  report DuckDB "try_cast(iso AS DATE)" 20 2 "$(seconds 1 floor)" "$(seconds 1 plain)" \
    "$(seconds 1 formatted)" "$(seconds 1 theirs)"
  row "DuckDB: ordivex_day(iso, format), 1 thread / 4 threads" \
    "$(ratio "$(seconds 1 formatted)" "$(seconds 4 formatted)")"
else
  echo "  no DuckDB extension, node or npm (Debian package npm): no DuckDB figures"
fi
