#!/usr/bin/env bash
# Runs the examples of the README's quick start, bulk use and scripts, or
# of the sections NAMES of another page (doc/scripts.md), as they are
# written, and checks that they print what the page shows.
#
#   bash tests/readme_examples.sh [--sections NAMES] PAGE.md DIR [EMULATOR...]
#
# NAMES is an awk pattern of the sections' names: "Quick start|Bulk use|Scripts"
# unless given.
# DIR holds the programs; it is put first on the PATH, as the README has the
# reader do. Programs built for another machine (a cross build's) run
# through the EMULATOR command: then a directory of scripts named as the
# programs, each running its program through the emulator, is put there
# instead. In those sections, a ```console block is a terminal session:
# lines that begin with "$ " are commands, the others what the terminal
# shows (standard output and error). A ```bash block whose second line is
# "# NAME.sh ..." is a script that the reader saves as NAME.sh where they
# are, when they come to it; so is a ```c, ```cmake or ```python block
# whose first line is "/* NAME.c ...", "# CMakeLists.txt: ..." or
# "# NAME.py ...". All sessions run in one shell, in order, with no input,
# for at most 60 seconds, in a directory of their own that also holds every
# temporary directory they make, and that is removed at the end.
set -euo pipefail
names="Quick start|Bulk use|Scripts"
if [ "${1-}" = --sections ]; then
  names=$2
  shift 2
fi
readme=$1
programs=$(cd "$2" && pwd)
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
  mkdir "$work/emulated"
  for program in ordivex ordivex-batch; do
    printf '#!/bin/sh\nexec %s %q "$@"\n' "$(printf '%q ' "$@")" "$programs/$program" \
      >"$work/emulated/$program"
    chmod +x "$work/emulated/$program"
  done
  programs=$work/emulated
fi

# Each section named is there: one renamed would leave its examples untested.
IFS='|' read -ra wanted <<<"$names"
for name in "${wanted[@]}"; do
  grep -qx "## $name" "$readme" || { echo "no section \"## $name\" in $readme" >&2; exit 1; }
done

# The sections, each from its heading up to the next section that is none
# of them.
sections=$(awk -v names="^## ($names)\$" '$0 ~ names { on = 1; next } /^## / { on = 0 } on' "$readme")
[ -n "$sections" ] || { echo "no section \"## $names\" in $readme" >&2; exit 1; }

# What the terminal shows, and a session that runs each command after
# printing it after "$ ", as a terminal would, and saves each script at its
# place.
expected=$(awk '/^```console$/ { on = 1; next } /^```$/ { on = 0 } on' <<<"$sections")
[ -n "$expected" ] || { echo "no examples in the sections of $readme" >&2; exit 1; }
awk -v q="'" '
  /^```console$/ { console = 1; next }
  /^```(bash|c|cmake|python)$/ { script = 1; n = 0; next }
  /^```$/ {
    if (script && name != "") print "ORDIVEX_README_SCRIPT"
    console = 0; script = 0; name = ""; next
  }
  console && /^\$ / {
    shown = $0
    gsub(q, q "\\" q q, shown)
    print "printf \"%s\\n\" " q shown q
    print substr($0, 3)
  }
  script {
    lines[++n] = $0
    file = $2
    sub(/:$/, "", file)
    if (name == "" && n <= 2 && ($1 == "#" || $1 == "/*") &&
        (file ~ /^[A-Za-z0-9_.-]+\.(sh|c|py)$/ || file == "CMakeLists.txt") &&
        (file !~ /\.sh$/ || n == 2)) {
      name = file
      print "cat > " name " <<" q "ORDIVEX_README_SCRIPT" q
      for (i = 1; i < n; i++) print lines[i]
    }
    if (name != "") print $0
  }' <<<"$sections" >"$work/session.sh"

actual=$(cd "$work" && PATH="$programs:$PATH" TMPDIR="$work" timeout 60 bash session.sh </dev/null 2>&1) || true
if [ "$actual" != "$expected" ]; then
  echo "The examples of $(basename "$readme") print otherwise than it shows (< page, > actual):"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
  exit 1
fi
echo "$(grep -c '^\$ ' <<<"$expected") commands print what $(basename "$readme") shows"
