#!/usr/bin/env bash
# The PostgreSQL extension in a server of its own: initdb and pg_ctl in a
# scratch folder (as the user nobody where the test runs as root, since
# PostgreSQL refuses to run as root), on 127.0.0.1 and a free port, stopped
# and removed at the end. The extension is installed into a scratch prefix
# (cmake --install --component postgresql), and the server runs from a copy
# of its program put where it would be in that prefix: PostgreSQL finds its
# share and library folders beside its program, so CREATE EXTENSION ordivex
# finds what the install put there (the server's own files are linked in
# beside them). Where the server's folders do not lie so, the functions are
# created from the built module's path by the extension's own script.
# Then: the cases of cases.sql, a format that is none as an error of the
# statement, an index on the function, and a plan that runs it in parallel
# workers; and the README's example of PostgreSQL, in a database of its own,
# where CREATE EXTENSION works. Skips where the server's programs are
# missing.
#
#   bash postgresql_extension.sh PG_CONFIG CMAKE BUILD_DIR MODULE_DIR PKGLIBDIR EXTENSIONDIR \
#     SQL_DIR README.md
#
# MODULE_DIR holds the built module and script; PKGLIBDIR and EXTENSIONDIR
# are where the install puts them and the control file, under its prefix.
set -euo pipefail
pg_config=$1 cmake=$2 build=$3 module=$4 pkglibdir=$5 extensiondir=$6 sql=$7 readme=$8
if ! command -v "$pg_config" >/dev/null; then
  echo "pg_config not found (Debian package postgresql-server-dev-15): skipped"
  exit 77
fi
bindir=$("$pg_config" --bindir)
for program in initdb pg_ctl postgres; do
  if [ ! -x "$bindir/$program" ]; then
    echo "$bindir/$program not found (Debian package postgresql-15): skipped"
    exit 77
  fi
done
if ! command -v psql >/dev/null; then
  echo "psql not found (Debian package postgresql-client-15): skipped"
  exit 77
fi
fail() { echo "$*"; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  id nobody >/dev/null 2>&1 || { echo "no user nobody to run the server as: skipped"; exit 77; }
  as_server=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
fi
# The server's data, its socket and its log, in folders of its user.
data=$work/data run=$work/run
mkdir -m 700 "$data" "$run"
[ "$(id -u)" -ne 0 ] || chown nobody "$data" "$run"
pg_ctl() { "${as_server[@]}" "$bindir/pg_ctl" -D "$data" "$@"; }
stop() {
  [ ! -f "$data/postmaster.pid" ] || pg_ctl -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT

"${as_server[@]}" "$bindir/initdb" -D "$data" -U ordivex --auth=trust --no-sync -E UTF8 \
  --locale=C >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log"; fail "initdb failed"; }

# The extension installed into the scratch prefix, and the server's program
# copied into its place there, where the server's folders lie under /usr as
# the install's do under the prefix.
prefix=$work/prefix
"$cmake" --install "$build" --component postgresql --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "the install of the extension failed"; }
server=$bindir/postgres
pg_lib=$("$pg_config" --pkglibdir) pg_share=$("$pg_config" --sharedir)
if [ "$bindir" != "${bindir#/usr/}" ] && [ "$pkglibdir" = "${pg_lib#/usr/}" ] &&
   [ "$extensiondir" = "${pg_share#/usr/}/extension" ]; then
  server=$prefix/${bindir#/usr/}/postgres
  mkdir -p "$(dirname "$server")"
  cp "$bindir/postgres" "$server"
  # link(DIR, INTO): each entry of DIR that INTO lacks, linked into INTO.
  link() {
    for entry in "$1"/*; do
      [ -e "$2/$(basename "$entry")" ] || ln -s "$entry" "$2/"
    done
  }
  link "$pg_lib" "$prefix/$pkglibdir"
  link "$pg_share" "$prefix/${pg_share#/usr/}"
  link "$pg_share/extension" "$prefix/$extensiondir"
fi

# A free port on 127.0.0.1, and the socket in the scratch folder; tried
# again on another port where a second run took the same one meanwhile.
started=no
for attempt in 1 2 3 4 5; do
  port=$(( 20000 + (RANDOM * 32768 + RANDOM + $$ + attempt) % 40000 ))
  if pg_ctl -w -t 60 -l "$run/server.log" -p "$server" \
       -o "-c listen_addresses=127.0.0.1 -p $port -k $run -c fsync=off" start >/dev/null 2>&1; then
    started=yes
    break
  fi
done
[ "$started" = yes ] || { cat "$run/server.log"; fail "the server did not start"; }
psql_() { psql -X -q -At -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U ordivex -d postgres "$@"; }

if [ "$server" != "$bindir/postgres" ]; then
  psql_ -c "CREATE EXTENSION ordivex" || fail "CREATE EXTENSION ordivex failed"
  [ "$(psql_ -c "SELECT extversion FROM pg_extension WHERE extname = 'ordivex'")" != "" ] ||
    fail "the extension is not there after CREATE EXTENSION"
  echo "created by CREATE EXTENSION ordivex from the install into $prefix"
else
  cp "$module/ordivex.so" "$work/ordivex.so"
  sed -e "s|MODULE_PATHNAME|$work/ordivex.so|" -e '/^\\echo/d' "$module"/ordivex--*.sql |
    psql_ -f - || fail "the functions could not be created from $work/ordivex.so"
  echo "the server's folders are not under /usr: the functions created from the built module"
fi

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

if [ "$server" != "$bindir/postgres" ]; then
  psql_ -c "CREATE DATABASE readme"
  mkdir "$work/readme"
  PGHOST=127.0.0.1 PGPORT=$port PGUSER=ordivex PGDATABASE=readme \
    bash "$sql/readme_database_example.sh" "$readme" PostgreSQL "$work/readme"
else
  echo "no CREATE EXTENSION here: the README's example of PostgreSQL is not run"
fi
