#!/usr/bin/env bash
# Runs the README's examples of "Use it from a program" as they are written
# (tests/readme_examples.sh), against the library installed in a prefix: a
# C program built with pkg-config, the same built by CMake, and the Python
# script through ctypes and NumPy. Skips where cc, pkg-config or a python3
# with NumPy is missing.
#
#   bash readme_library_examples.sh README.md PREFIX LIBDIR
#
# The environment points the tools at the prefix as installing the packages
# would point them at /usr: pkg-config, CMake's find_package and the
# dynamic loader.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
readme=$1 prefix=$(cd "$2" && pwd) libdir=$(cd "$3" && pwd)
for tool in cc pkg-config; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found (Debian packages gcc, pkg-config): skipped"
    exit 77
  fi
done
# The first python3 on the PATH that has NumPy, or the system's.
python=
for candidate in "$(command -v python3 || true)" /usr/bin/python3; do
  if [ -n "$candidate" ] && "$candidate" -c 'import numpy' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "no python3 with NumPy (Debian package python3-numpy): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$python" "$work/bin/python3"

PATH="$work/bin:$PATH" PKG_CONFIG_PATH="$libdir/pkgconfig" CMAKE_PREFIX_PATH="$prefix" \
  LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  bash "$here/../readme_examples.sh" --sections 'Use it from a program' "$readme" "$prefix/bin"
