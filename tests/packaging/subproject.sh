#!/usr/bin/env bash
# The library built from its sources inside another CMake project
# (consumer/, with add_subdirectory), as a project that vendors it or takes
# it with FetchContent builds it: the targets ordivex::ordivex and
# ordivex::ordivex_static are there as the installed package has them, the
# first the shared library and the second the static one, and both carry
# <ordivex/ordivex.h> alone. Skips where cc is missing.
#
#   bash subproject.sh SOURCE_DIR CONSUMER_DIR CASES.c DATES.txt GENERATOR
set -euo pipefail
sources=$(cd "$1" && pwd) consumer=$2 source=$3 dates=$4 generator=$5
for tool in cc readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found (Debian packages gcc, binutils): skipped"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$consumer" -B "$work/build" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DORDIVEX_SOURCE_DIR="$sources" -DORDIVEX_CASES="$source" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
# The checks take the header's directory from the targets, and nothing else
# of the sources: the rules' own headers are not on their include path.
commands=$(grep '"command".*library_cases\.c' "$work/build/compile_commands.json")
if ! grep -q -- "-I$sources/include" <<<"$commands"; then
  echo "the checks are built without the header's directory on their include path"
  exit 1
fi
if grep -qE -- "-I[^ ]*/(src|readings|batch|lib)( |\")" <<<"$commands"; then
  echo "the checks are built with the library's own headers on their include path"
  exit 1
fi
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
