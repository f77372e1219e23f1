#!/usr/bin/env bash
# The installed library from a C99 program built with the flags of
# `pkg-config ordivex`, as the README and ordivex(3) build one: linked to the
# shared library, and with --static to the static one, by the C compiler
# alone: the library needs nothing of the C++ runtime. Skips where cc or
# pkg-config is missing.
#
#   bash pkg_config_c.sh LIBDIR CASES.c DATES.txt
#
# LIBDIR is the library directory of an install prefix (its pkgconfig/
# holds ordivex.pc), CASES.c the checks (library_cases.c), DATES.txt their
# file of lines.
set -euo pipefail
libdir=$(cd "$1" && pwd) source=$2 dates=$3
for tool in cc pkg-config readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found (Debian packages gcc, pkg-config, binutils): skipped"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PKG_CONFIG_PATH=$libdir/pkgconfig
# The file names the prefix it was installed to, wherever that is, not the
# one the build was configured for.
found=$(pkg-config --variable=libdir ordivex)
if [ "$(cd "$found" && pwd -P)" != "$(cd "$libdir" && pwd -P)" ]; then
  echo "pkg-config's libdir is $found, not $libdir"
  exit 1
fi
strict=(-std=c99 -Wall -Wextra -pedantic -Werror)

# shellcheck disable=SC2046 # pkg-config's flags are words
cc "${strict[@]}" "$source" $(pkg-config --cflags --libs ordivex) -o "$work/shared"
if ! readelf -d "$work/shared" | grep -q 'NEEDED.*\[libordivex\.so\.1\]'; then
  echo "the program built with pkg-config --libs does not load libordivex.so.1"
  exit 1
fi
echo "linked to the shared library:"
LD_LIBRARY_PATH=$libdir "$work/shared" "$dates"

# A static link, where the toolchain has the static C library.
if ! echo 'int main(void) { return 0; }' | cc -static -x c - -o "$work/probe" 2>/dev/null; then
  echo "cc cannot link statically here (no static C library): the static link is not tried"
  exit 0
fi
# shellcheck disable=SC2046
cc "${strict[@]}" -static "$source" $(pkg-config --static --cflags --libs ordivex) -o "$work/static"
if readelf -d "$work/static" | grep -q NEEDED; then
  echo "the program built with pkg-config --static --libs and -static loads a shared library"
  exit 1
fi
echo "linked statically:"
"$work/static" "$dates"
