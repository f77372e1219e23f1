#!/usr/bin/env bash
# The installed library needs nothing of the C++ runtime: the shared one
# loads the C library alone and takes only its symbols, and every symbol the
# static one leaves undefined is the C library's. So a program in C links
# either with the C compiler alone. Skips where readelf or nm is missing.
#
#   bash library_needs_no_cxx_runtime.sh LIBDIR
set -euo pipefail
libdir=$1
for tool in readelf nm; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found (Debian package binutils): skipped"
    exit 77
  fi
done
shared=$libdir/libordivex.so.1 archive=$libdir/libordivex.a
status=0
needed=$(readelf -d "$shared" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ "$needed" != "libc.so.6" ]; then
  echo "libordivex.so.1 loads $(echo $needed), not libc.so.6 alone"
  status=1
fi
# Its undefined symbols, but the weak ones the C runtime's start files leave.
foreign=$(nm -D --undefined-only "$shared" | awk '$1 == "U" && $2 !~ /@GLIBC_/ { print $2 }')
if [ -n "$foreign" ]; then
  echo "libordivex.so.1 takes symbols from other than the C library:" $foreign
  status=1
fi
# The archive's: those none of its objects defines, in the C++ runtime's
# names (mangled ones, and the runtime's own __cxa_, __gxx_ and _Unwind_).
defined=$(nm --defined-only "$archive" 2>/dev/null | awk 'NF == 3 { print $3 }' | sort -u)
undefined=$(nm --undefined-only "$archive" 2>/dev/null | awk '$1 == "U" { print $2 }' | sort -u)
foreign=$(comm -23 <(echo "$undefined") <(echo "$defined") | grep -E '^(_Z|__cxa_|__gxx_|_Unwind_)' || true)
if [ -n "$foreign" ]; then
  echo "libordivex.a leaves symbols of the C++ runtime undefined:" $foreign
  status=1
fi
[ "$status" -eq 0 ] && echo "libordivex.so.1 loads libc.so.6 alone, and neither library takes a symbol of the C++ runtime"
exit "$status"
