#!/usr/bin/env bash
# The PostgreSQL extension built with PGXS (lib/ext/postgresql/Makefile) on
# the library installed into the scratch prefix, as someone with
# libordivex-dev would build it: its module shows its functions alone and
# loads nothing of ordivex, and `make install` puts the module, the control
# file and the script where pg_config says. Skips where pg_config (Debian
# postgresql-server-dev-15), make or pkg-config is missing.
#
#   bash postgresql_pgxs.sh LIBDIR EXT_DIR VERSION
#
# LIBDIR is the scratch prefix's library folder, EXT_DIR lib/ext of the
# sources, VERSION the library's (1.2.0).
set -euo pipefail
libdir=$1 ext=$2 version=$3
for tool in pg_config make pkg-config nm readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found: skipped"
    exit 77
  fi
done
fail() { echo "$*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ext"
cp -r "$ext/postgresql" "$work/ext/"
cp "$ext/sql_functions.h" "$work/ext/"
PKG_CONFIG_PATH=$libdir/pkgconfig make -C "$work/ext/postgresql" >"$work/make.log" 2>&1 ||
  { cat "$work/make.log"; fail "make with PGXS failed"; }
! grep -i "warning" "$work/make.log" || fail "make with PGXS warned"
module=$work/ext/postgresql/ordivex.so
shown=$(nm -D --defined-only "$module" | awk '{ print $3 }' |
  grep -v -E '^(Pg_magic_func|pg_finfo_ordivex_[a-z_]+|ordivex_[a-z_]+)$' || true)
[ -z "$shown" ] || fail "the module shows more than its functions:" $shown
! readelf -d "$module" | grep -q 'NEEDED.*libordivex' || fail "the module loads libordivex"
PKG_CONFIG_PATH=$libdir/pkgconfig make -C "$work/ext/postgresql" install DESTDIR="$work/root" \
  >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "make install failed"; }
extension=$work/root$(pg_config --sharedir)/extension
for file in "$work/root$(pg_config --pkglibdir)/ordivex.so" "$extension/ordivex.control" \
            "$extension/ordivex--$version.sql"; do
  [ -f "$file" ] || fail "make install put no ${file#"$work/root"}"
done
grep -qx "default_version = '$version'" "$extension/ordivex.control" ||
  fail "the control file's version is not $version"
echo "the PGXS build on the installed library makes and installs the extension"
