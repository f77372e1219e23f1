# A PostgreSQL server of its own, with the extension ordivex in a database,
# for the tests and the bench; sourced. Where the caller runs as root, the
# server runs as the user nobody, since PostgreSQL refuses to run as root.
# Its data, socket and log are in a scratch folder, it listens on 127.0.0.1
# and a free port, and it is stopped and the folder removed when the caller
# exits. The extension is installed into a scratch prefix (cmake --install
# --component postgresql), and the server runs from a copy of its program
# put where it would be in that prefix: PostgreSQL finds its share and
# library folders beside its program, so CREATE EXTENSION ordivex finds
# what the install put there (the server's own files are linked in beside
# them). Where the server's folders do not lie so, the functions are created
# from the built module's path by the extension's own script. Exits with 77
# where a program it needs is missing.
#
# Takes: pg_config, cmake, build (the build folder), module (the folder of
# the built module and script), pkglibdir and extensiondir (where the
# install puts them and the control file, under its prefix).
# Gives: work (the scratch folder), port, psql_ (psql in the database
# postgres, as the superuser ordivex), created_by_extension (yes where
# CREATE EXTENSION made the functions), fail.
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
created_by_extension=no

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
  created_by_extension=yes
  echo "created by CREATE EXTENSION ordivex from the install into $prefix"
else
  cp "$module/ordivex.so" "$work/ordivex.so"
  sed -e "s|MODULE_PATHNAME|$work/ordivex.so|" -e '/^\\echo/d' "$module"/ordivex--*.sql |
    psql_ -f - || fail "the functions could not be created from $work/ordivex.so"
  echo "the server's folders are not under /usr: the functions created from the built module"
fi

