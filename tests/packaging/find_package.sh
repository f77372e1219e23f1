#!/usr/bin/env bash
# The installed library from a CMake project of its own (consumer/), which
# finds it with find_package(ordivex) in an install prefix and builds the
# checks on ordivex::ordivex and on ordivex::ordivex_static; and a version
# of another major number is not found there. Skips where cc is missing.
#
#   bash find_package.sh PREFIX CONSUMER_DIR CASES.c DATES.txt GENERATOR
set -euo pipefail
prefix=$(cd "$1" && pwd) consumer=$2 source=$3 dates=$4 generator=$5
for tool in cc readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found (Debian packages gcc, binutils): skipped"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

configure() {
  cmake -S "$consumer" -B "$1" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF -DORDIVEX_CASES="$source" "${@:2}"
}
configure "$work/build" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
# The package found is the prefix's, not one installed on the machine.
found=$(sed -n 's/^ordivex_DIR:PATH=//p' "$work/build/CMakeCache.txt")
case $found in
  "$prefix"/*) ;;
  *) echo "find_package(ordivex) found $found, not the package in $prefix"; exit 1 ;;
esac
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

if ! readelf -d "$work/build/cases_shared" | grep -q 'NEEDED.*\[libordivex\.so\.1\]'; then
  echo "cases_shared, linked to ordivex::ordivex, does not load libordivex.so.1"
  exit 1
fi
if readelf -d "$work/build/cases_static" | grep -q 'NEEDED.*libordivex'; then
  echo "cases_static, linked to ordivex::ordivex_static, loads libordivex"
  exit 1
fi
echo "ordivex::ordivex:"
"$work/build/cases_shared" "$dates"
echo "ordivex::ordivex_static:"
"$work/build/cases_static" "$dates"

if configure "$work/build2" -DORDIVEX_WANTED=2 >"$work/configure2.log" 2>&1; then
  echo "find_package(ordivex 2) found the package of version 1 in $prefix"
  exit 1
fi
echo "find_package(ordivex 2) finds no package, as it should"
