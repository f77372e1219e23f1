#!/usr/bin/env bash
# A plugin (a shared object, as a database's module or a Python extension
# is) linked with the installed static archive shows the functions of the
# header and its own, and no other name of the library: nm lists its
# dynamic symbols. The plugin also answers, through a program linked to it.
# Skips where nm or cc is missing.
#
#   bash static_archive_symbols.sh LIBDIR INCLUDEDIR HEADER
set -euo pipefail
libdir=$1 includedir=$2 header=$3
for tool in nm cc; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found (Debian packages binutils, gcc): skipped"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/plugin.c" <<'C'
#include <ordivex/ordivex.h>
int pluginDayOf(const char *text, size_t size) { return ordivexDayOfText(text, size); }
C
cat >"$work/main.c" <<'C'
#include <stddef.h>
int pluginDayOf(const char *text, size_t size);
int main(void) { return pluginDayOf("03/01/2000", 10) == 61 ? 0 : 1; }
C
cc -std=c99 -fPIC -shared -I"$includedir" "$work/plugin.c" "$libdir/libordivex.a" -o "$work/plugin.so"
cc "$work/main.c" "$work/plugin.so" -Wl,-rpath,"$work" -o "$work/main"
"$work/main" || { echo "the plugin linked with libordivex.a does not answer"; exit 1; }
api=$(grep -oE '^[a-z][a-z_0-9 ]*[ *]ordivex[A-Za-z0-9]+\(' "$header" | grep -oE 'ordivex[A-Za-z0-9]+' | sort)
# The plugin's own names, and those every shared object has.
shown=$(nm -D --defined-only "$work/plugin.so" | awk '{ print $NF }' |
  grep -vxE 'pluginDayOf|_init|_fini|_edata|_end|__bss_start' | sort)
others=$(comm -23 <(echo "$shown") <(echo "$api"))
if [ -n "$others" ]; then
  echo "a plugin linked with libordivex.a shows names of the library besides its functions:"
  echo "$others"
  exit 1
fi
echo "a plugin linked with libordivex.a shows $(echo "$shown" | grep -c .) of the header's functions and nothing else of it"
