#!/usr/bin/env bash
# The program of ordivex(3) that reads a file's lines, as the page shows it
# (its roff escapes undone), built as the page builds it, with the flags of
# `pkg-config ordivex` against the library installed in a prefix, on the
# lines the page names: it prints the days the page says. Skips where cc or
# pkg-config is missing.
#
#   bash manual_library_example.sh ordivex.3 LIBDIR
set -euo pipefail
page=$1 libdir=$(cd "$2" && pwd)
for tool in cc pkg-config; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found (Debian packages gcc, pkg-config): skipped"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The first example after the words that bring it in; \e is a backslash
# and \- a minus in roff.
awk '/^The day of each line of a file/ { found = 1 }
     found && /^\.EX$/ { on = 1; next }
     on && /^\.EE$/ { exit }
     on { gsub(/\\e/, "\\"); gsub(/\\-/, "-"); print }' "$page" >"$work/days.c"
grep -q 'ordivexDaysOfLines' "$work/days.c" || { echo "no program of a file's lines in $page"; exit 1; }
printf '03/01/2000\n12/31/-1\r\n02/29/2001\n' >"$work/dates.txt"
# shellcheck disable=SC2046 # pkg-config's flags are words
PKG_CONFIG_PATH=$libdir/pkgconfig cc -std=c99 "$work/days.c" \
  $(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs ordivex) -o "$work/days"
answer=$(LD_LIBRARY_PATH=$libdir "$work/days" "$work/dates.txt" | tr '\n' ' ')
[ "$answer" = "61 366 0 " ] || { echo "the page's program printed: $answer"; exit 1; }
echo "the page's program prints 61, 366 and 0, as the page says"
