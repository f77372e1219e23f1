#!/usr/bin/env bash
# The Debian packages that cpack made: each holds what it should and nothing
# that another one holds, with its dependencies computed, its copyright and
# its changelog; unpacked with dpkg-deb -x into a scratch root, both
# programs run from there, and a C program builds on the library there with
# pkg-config. Skips where the packages were not made (dpkg-dev missing) or
# dpkg-deb is missing.
#
#   bash debian_packages_run.sh DEB_DIR VERSION LIBDIR CASES.c DATES.txt PYTHON \
#     [PG_PACKAGE PG_PKGLIBDIR PG_EXTENSIONDIR]
#
# VERSION is the packages' (1.2.0-1), LIBDIR the library directory under
# /usr (lib/x86_64-linux-gnu); PYTHON 1 where the build has the Python
# module, whose package python3-ordivex is then made, and its module
# imported from the root by Debian's python3. Where the build has the
# PostgreSQL extension, PG_PACKAGE names its package (postgresql-15-ordivex),
# and the folders under /usr say where it puts the module and the control
# file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
debs=$1 version=$2 libdir=$3 cases=$4 dates=$5 python=${6:-0}
pg_package=${7:-} pg_pkglibdir=${8:-} pg_extensiondir=${9:-}
if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb not found (Debian package dpkg): skipped"
  exit 77
fi
if ! compgen -G "$debs/*.deb" >/dev/null; then
  echo "no packages in $debs (see DebianPackagesMade): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

arch=$(dpkg --print-architecture)
ls "$debs"/*.deb | xargs -n 1 basename | sort >"$work/made"
packages="ordivex libordivex1 libordivex-dev"
[ "$python" = 1 ] && packages+=" python3-ordivex"
[ -n "$pg_package" ] && packages+=" $pg_package"
for package in $packages; do echo "${package}_${version}_$arch.deb"; done | sort >"$work/expected"
diff "$work/expected" "$work/made" || fail "cpack made other packages than these: $packages"

# What each package holds: these paths, among others (its doc directory,
# the directories themselves).
declare -A holds=(
  [ordivex]="usr/bin/ordivex usr/bin/ordivex-batch usr/share/man/man1/ordivex.1.gz
    usr/share/man/man1/ordivex-batch.1.gz usr/share/bash-completion/completions/ordivex
    usr/share/bash-completion/completions/ordivex-batch"
  [libordivex1]="usr/$libdir/libordivex.so.1 usr/$libdir/libordivex.so.1.2.0"
  [libordivex-dev]="usr/include/ordivex/ordivex.h usr/$libdir/libordivex.a usr/$libdir/libordivex.so
    usr/$libdir/cmake/ordivex/ordivexConfig.cmake usr/$libdir/cmake/ordivex/ordivexConfigVersion.cmake
    usr/$libdir/cmake/ordivex/ordivexTargets.cmake usr/$libdir/pkgconfig/ordivex.pc
    usr/share/man/man3/ordivex.3.gz"
  [python3-ordivex]="usr/lib"
)
if [ -n "$pg_package" ]; then
  holds[$pg_package]="usr/$pg_pkglibdir/ordivex.so usr/$pg_extensiondir/ordivex.control
    usr/$pg_extensiondir/ordivex--${version%-*}.sql"
fi
for package in $packages; do
  deb=$debs/${package}_${version}_$arch.deb
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "$deb is not the package $package"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$package is not of version $version"
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||; s|/$||' | grep -v '^$' | sort >"$work/$package.files"
  for path in ${holds[$package]} usr/share/doc/$package/copyright usr/share/doc/$package/changelog.Debian.gz; do
    grep -qx "$path" "$work/$package.files" || fail "$package does not hold $path"
  done
  dpkg-deb -x "$deb" "$work/root"
done
# No file is in two packages (directories are shared).
cat "$work"/*.files | sort | uniq -d | while read -r path; do
  [ -d "$work/root/$path" ] || fail "$path is in two packages"
done

# Dependencies: computed from the libraries the programs and the library
# load, and the development files on the library of the same version.
depends() { dpkg-deb -f "$debs/${1}_${version}_$arch.deb" Depends; }
[[ $(depends ordivex) == *libc6* ]] || fail "ordivex depends on no C library: $(depends ordivex)"
[[ $(depends libordivex1) == *libc6* && $(depends libordivex1) != *libstdc++* ]] ||
  fail "libordivex1 does not depend on the C library alone: $(depends libordivex1)"
[[ $(depends libordivex-dev) == *"libordivex1 (= $version)"* ]] ||
  fail "libordivex-dev does not depend on libordivex1 (= $version): $(depends libordivex-dev)"
if [ -n "$pg_package" ]; then
  [[ $(depends "$pg_package") == *libc6* && $(depends "$pg_package") == *"${pg_package%-ordivex}"* &&
     $(depends "$pg_package") != *libordivex1* ]] ||
    fail "$pg_package does not depend on the C library and its server alone: $(depends "$pg_package")"
fi
dpkg-deb --ctrl-tarfile "$debs/libordivex1_${version}_$arch.deb" | tar -xO ./shlibs >"$work/shlibs" ||
  fail "libordivex1 has no shlibs file"
grep -qx "libordivex 1 libordivex1 (>= $version)" "$work/shlibs" ||
  fail "libordivex1's shlibs file says: $(cat "$work/shlibs")"

# The module's: its C library, the Python it was built for and NumPy's ABI,
# and not the shared library, which it holds.
if [ "$python" = 1 ]; then
  module=$(depends python3-ordivex)
  [[ $module == *libc6* && $module == *"python3 (<< 3."* && $module == *python3-numpy* &&
     $module != *libordivex1* ]] || fail "python3-ordivex depends on: $module"
  grep -qE '^usr/lib/python3.*/ordivex\.cpython-[^/]*\.so$' "$work/python3-ordivex.files" ||
    fail "python3-ordivex holds no module: $(cat "$work/python3-ordivex.files")"
fi

# The library's package runs ldconfig by its trigger alone, and removing it
# leaves nothing: a maintainer script would keep it in dpkg's config-files
# state after apt remove. Tried in a dpkg database of the test's own.
dpkg-deb --ctrl-tarfile "$debs/libordivex1_${version}_$arch.deb" | tar -xO ./triggers |
  grep -qx 'activate-noawait ldconfig' || fail "libordivex1 does not trigger ldconfig"
db=$work/dpkg-root
mkdir -p "$db/var/lib/dpkg/info" "$db/var/lib/dpkg/updates"
: >"$db/var/lib/dpkg/status"
private_dpkg() { dpkg --root="$db" --force-not-root --force-depends --force-script-chrootless "$@"; }
private_dpkg -i "$debs/libordivex1_${version}_$arch.deb" >"$work/dpkg.log" 2>&1 &&
  private_dpkg -r libordivex1 >>"$work/dpkg.log" 2>&1 ||
  fail "libordivex1 could not be installed and removed: $(tail -n 3 "$work/dpkg.log")"
left=$(dpkg-query --root="$db" -W -f '${db:Status-Abbrev}' libordivex1 2>/dev/null || true)
[ -z "$left" ] || fail "libordivex1 is left in the state '$left' after dpkg -r"

# The changelog's last entry is this version, and the man pages are
# compressed as the changelog is.
entry=$(gzip -dc "$work/root/usr/share/doc/ordivex/changelog.Debian.gz" | head -n 1)
[ "$entry" = "ordivex ($version) unstable; urgency=medium" ] ||
  fail "the changelog's last entry is $entry, not of $version"

# Both programs, from the root.
day=$("$work/root/usr/bin/ordivex" 03/01/2000; echo x)
[ "$day" = $'\nDay 61\nx' ] || fail "ordivex 03/01/2000 printed $(printf '%q' "${day%x}")"
days=$(printf '03/01/2000\n12/31/-1\r\n' | "$work/root/usr/bin/ordivex-batch" --pad)
[ "$days" = $'061\n366' ] || fail "ordivex-batch printed $(printf '%q' "$days")"
# A program that reads gzip through ISA-L depends on its library's package.
if "$work/root/usr/bin/ordivex-batch" --version | grep -q 'gzip: yes (ISA-L'; then
  [[ $(depends ordivex) == *libisal2* ]] || fail "ordivex reads gzip through ISA-L but depends on: $(depends ordivex)"
fi
echo "ordivex and ordivex-batch run from the unpacked packages"

# The module from the root, by Debian's python3, where it has NumPy.
if [ "$python" = 1 ] && /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
  answer=$(cd "$work" && PYTHONPATH="$(dirname "$work"/root/usr/lib/python3*/*-packages/ordivex.*.so)" \
    /usr/bin/python3 -c 'import ordivex; print(ordivex.__file__.startswith("'"$work"'/root/"), ordivex.days(["03/01/2000", "12/31/-1", None]).tolist())')
  [ "$answer" = "True [61, 366, 0]" ] || fail "the packaged module answered $answer"
  echo "the module of python3-ordivex runs from the unpacked package"
fi

# A C program on the library of the packages, where cc and pkg-config are.
if command -v cc >/dev/null && command -v pkg-config >/dev/null; then
  bash "$here/pkg_config_c.sh" "$work/root/usr/$libdir" "$cases" "$dates"
else
  echo "cc or pkg-config not found: no program built on the packages' library"
fi
