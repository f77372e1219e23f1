#!/usr/bin/env bash
# lintian on the Debian packages that cpack made: no error. Its other tags
# are shown. Skips where lintian is missing or the packages were not made.
#
#   bash debian_packages_lintian.sh DEB_DIR
set -euo pipefail
debs=$1
if ! command -v lintian >/dev/null; then
  echo "lintian not found (Debian package lintian): skipped"
  exit 77
fi
if ! compgen -G "$debs/*.deb" >/dev/null; then
  echo "no packages in $debs (see DebianPackagesMade): skipped"
  exit 77
fi
status=0
lintian --fail-on error --display-info "$debs"/*.deb || status=$?
exit "$status"
