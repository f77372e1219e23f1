#!/usr/bin/env bash
# Checks that a program holds instructions of AVX (VEX-encoded, or on ymm
# registers) only in its functions for AVX2, which it runs only where the
# processor has AVX2, and in the C library's own choices of the same kind:
# anywhere else, a processor without AVX would stop the program.
#
#   bash tests/avx2_confined.sh PROGRAM
#
# Exit status 77 (skipped) where objdump is missing.
set -euo pipefail
objdump=$(command -v objdump || true)
if [ -z "$objdump" ]; then
  echo "objdump not found (Debian package binutils): skipped"
  exit 77
fi
# Each function that holds such an instruction, once, but for those named
# for AVX2 (ours, Avx2; the C library's, avx and evex), the intrinsics
# themselves where an unoptimized build keeps them apart (_mm256_...), and
# the C library's string and memory functions, which choose at run time as
# well. A function that starts with a jump over 8 bytes holds data there
# (clang's -fsanitize=function puts its type's signature before its code),
# which objdump decodes as instructions: whatever they seem, they are not
# looked at.
found=$("$objdump" -d --no-show-raw-insn -C "$1" |
  awk 'function below(a, b) { return length(a) < length(b) || (length(a) == length(b) && a < b) }
    /^[0-9a-f]+ <.*>:$/ { fn = $0; first = 1; code = ""; next }
    /^ *[0-9a-f]+:\t/ {
      at = $1; sub(/:$/, "", at)
      if (first && $2 == "jmp" && $0 ~ /\+0x8>$/) code = $3
      first = 0
      if (code != "" && below(at, code)) next
    }
    /\t(v[a-z0-9]+)[ \t]|%ymm/ { print fn }' | sort -u |
  grep -Ev 'Avx2|avx|evex|<_mm(256)?_|<_?_?(mem|str|wcs|wmem|stp|rawmem)' || true)
if [ -n "$found" ]; then
  echo "$1 holds AVX instructions outside its functions for AVX2:"
  head -5 <<<"$found"
  exit 1
fi
echo "$1 holds AVX instructions only in its functions for AVX2"
