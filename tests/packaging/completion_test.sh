#!/usr/bin/env bash
# The installed bash completions: ordivex-batch's offers every long option
# that its --help lists and no other, a format after -i, nothing after -f,
# and files, and after -- files alone; ordivex's offers today's date and no file. Skips where
# bash-completion is missing.
#
#   bash completion_test.sh PREFIX BATCH_PROGRAM
set -euo pipefail
prefix=$(cd "$1" && pwd) batch=$2
library=/usr/share/bash-completion/bash_completion
if [ ! -r "$library" ]; then
  echo "$library not found (Debian package bash-completion): skipped"
  exit 77
fi
completions=$prefix/share/bash-completion/completions
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir data
: >dates.txt
: >./--odd.txt

# shellcheck disable=SC1090
source "$library"
# shellcheck disable=SC1090
source "$completions/ordivex-batch"
# shellcheck disable=SC1090
source "$completions/ordivex"
failures=0
# offers 'WORDS' FUNCTION WORD...: the function completes the last WORD of the
# command line WORD... to WORDS, sorted, one space between.
offers() {
  local expected=$1 function=$2
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  # Outside a real completion, compopt fails: its status tells nothing here.
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null || true
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed "/^$/d" | LC_ALL=C sort | tr '\n' ' ')
  got=${got% }
  if [ "$got" != "$expected" ]; then
    echo "'$*' completes to '$got', not '$expected'"
    failures=$((failures + 1))
  fi
}

# The long options of --help, each with "=" where it takes an argument.
help=$("$batch" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+(=[A-Z]+)?' |
  sed -E 's/^ +(-[a-z], )?//; s/=[A-Z]+$/=/' | LC_ALL=C sort | tr '\n' ' ')
offers "${help% }" _comp_ordivex_batch ordivex-batch --
offers "--pad --pair" _comp_ordivex_batch ordivex-batch --pa
offers "--field=" _comp_ordivex_batch ordivex-batch --fi
offers "%Y%m%d %Y-%j %Y-%m-%d" _comp_ordivex_batch ordivex-batch -i %Y
offers "%Y%m%d %Y-%j %Y-%m-%d" _comp_ordivex_batch ordivex-batch --input-format %Y
offers "%Y-%j" _comp_ordivex_batch ordivex-batch -o %Y
offers "" _comp_ordivex_batch ordivex-batch -f ""
offers "--odd.txt data dates.txt" _comp_ordivex_batch ordivex-batch --csv ""
offers "dates.txt" _comp_ordivex_batch ordivex-batch -q date
offers "--odd.txt" _comp_ordivex_batch ordivex-batch -- --
offers "$(date +%m/%d/%Y)" _comp_ordivex ordivex ""
offers "" _comp_ordivex ordivex da
offers "" _comp_ordivex ordivex 03/01/2000 ""
if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "the completions offer what they should"
