#!/usr/bin/env bash
# Runs the examples of the README's sections on bulk use and scripts as they
# are written, and checks that they print what the README shows.
#
#   bash tests/readme_examples.sh README.md DIR
#
# DIR holds the programs; it stands in for build/release. In those sections,
# a ```console block is a terminal session: lines that begin with "$ " are
# commands, the others what the terminal shows (standard output and error).
# A ```bash block whose second line is "# NAME.sh ..." is a script saved as
# NAME.sh before the sessions run. All sessions run in one shell, in order,
# in an empty directory of their own, with no input, for at most 60 seconds.
set -euo pipefail
readme=$1
programs=$(cd "$2" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/build"
ln -s "$programs" "$work/build/release"

# The two sections, from "## Bulk use" up to the next section after "## Scripts".
sections=$(awk '/^## Bulk use$/ { on = 1 } /^## / && !/^## (Bulk use|Scripts)$/ { on = 0 } on' "$readme")
[ -n "$sections" ] || { echo "no section \"## Bulk use\" in $readme" >&2; exit 1; }

# Scripts to save.
awk -v dir="$work" '
  /^```bash$/ { block = 1; n = 0; next }
  /^```$/ && block { if (name != "") close(dir "/" name); block = 0; name = ""; next }
  block {
    lines[++n] = $0
    if (n == 2 && $1 == "#" && $2 ~ /^[A-Za-z0-9_.-]+\.sh$/) name = $2
    if (n == 2 && name != "") { print lines[1] > (dir "/" name); print $0 > (dir "/" name) }
    else if (n > 2 && name != "") print $0 > (dir "/" name)
  }' <<<"$sections"

# The sessions as the README shows them, and a script that runs their commands
# and prints each one after "$ " as a terminal would.
expected=$(awk '/^```console$/ { on = 1; next } /^```$/ { on = 0 } on' <<<"$sections")
[ -n "$expected" ] || { echo "no examples in the sections of $readme" >&2; exit 1; }
awk -v q="'" '/^```console$/ { on = 1; next } /^```$/ { on = 0 } on && /^\$ / {
  command = substr($0, 3)
  shown = $0
  gsub(q, q "\\" q q, shown)
  print "printf \"%s\\n\" " q shown q
  print command
}' <<<"$sections" >"$work/session.sh"

actual=$(cd "$work" && timeout 60 bash session.sh </dev/null 2>&1) || true
if [ "$actual" != "$expected" ]; then
  echo "The README's examples print otherwise than it shows (< README, > actual):"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
  exit 1
fi
echo "$(grep -c '^\$ ' <<<"$expected") commands print what the README shows"
