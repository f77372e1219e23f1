#!/usr/bin/env bash
# Runs the README's examples of "Use it from a program" as they are written
# (tests/readme_examples.sh), against the library installed in a prefix: a
# C program built with pkg-config, the same built by CMake, and the Python
# scripts on the module, by Debian's python3. Skips where cc, pkg-config or
# /usr/bin/python3 with NumPy and pandas is missing.
#
#   bash readme_library_examples.sh README.md PREFIX LIBDIR
#
# The environment points the tools at the prefix as installing the packages
# would point them at /usr: pkg-config, CMake's find_package, the dynamic
# loader and Python.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
readme=$1 prefix=$(cd "$2" && pwd) libdir=$(cd "$3" && pwd)
for tool in cc pkg-config; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found (Debian packages gcc, pkg-config): skipped"
    exit 77
  fi
done
# The README runs its Python examples with Debian's python3, which must
# have NumPy and pandas; the module is the one installed in the prefix.
if ! /usr/bin/python3 -c 'import numpy, pandas' 2>/dev/null; then
  echo "no /usr/bin/python3 with NumPy and pandas (Debian packages python3-numpy, python3-pandas): skipped"
  exit 77
fi
module=$(ls -d "$prefix"/lib*/python3*/*-packages 2>/dev/null | head -n 1)
[ -n "$module" ] || { echo "no Python module installed in $prefix"; exit 1; }
PYTHONPATH="$module" PYTHONDONTWRITEBYTECODE=1 PKG_CONFIG_PATH="$libdir/pkgconfig" CMAKE_PREFIX_PATH="$prefix" \
  LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  bash "$here/../readme_examples.sh" --sections 'Use it from a program' "$readme" "$prefix/bin"
