#!/usr/bin/env bash
# Makes the Debian packages of a build with cpack, into a directory of their
# own, for the tests that check them. Skips where dpkg-shlibdeps (Debian
# package dpkg-dev), which computes their dependencies, is missing.
#
#   bash debian_packages_make.sh CPACK BUILD_DIR OUT_DIR
set -euo pipefail
cpack=$1 build=$2 out=$3
rm -rf "$out"
if ! command -v dpkg-shlibdeps >/dev/null; then
  echo "dpkg-shlibdeps not found (Debian package dpkg-dev): skipped"
  exit 77
fi
mkdir -p "$out"
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
ls "$out"/*.deb
