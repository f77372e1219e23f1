#!/usr/bin/env bash
# The version named where users read it is the one of src/version.h: the
# newest heading of NEWS.md, the top entry of the Debian changelog (less its
# Debian revision) and the first line of `ordivex-batch --version`.
#
#   bash tests/one_version.sh VERSION NEWS.md CHANGELOG PROGRAM [EMULATOR...]
#
# A PROGRAM built for another machine runs through the EMULATOR command.
set -euo pipefail
version=$1 news=$2 changelog=$3 program=$4
shift 4

# "## 1.2.0 (2026-12-19)": the version, then its date.
news_version=$(grep -m 1 '^## ' "$news" | sed 's/^## \([^ ]*\).*/\1/' || true)
changelog_version=$(sed -n '1s/^ordivex (\([0-9][0-9.]*\)-[^)]*) .*/\1/p' "$changelog")
program_version=$("$@" "$program" --version | sed -n '1s/^ordivex-batch (ordivex) //p' || true)

status=0
for found in "NEWS.md's newest heading:$news_version" \
    "the changelog's top entry:$changelog_version" \
    "ordivex-batch --version:$program_version"; do
  if [ "${found#*:}" != "$version" ]; then
    echo "${found%%:*} names '${found#*:}', not $version (src/version.h)"
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "NEWS.md, the changelog and ordivex-batch --version name $version"
exit "$status"
