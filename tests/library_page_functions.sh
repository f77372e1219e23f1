#!/usr/bin/env bash
# Every function that <ordivex/ordivex.h> declares has its line in the
# synopsis of ordivex(3), and the page names no function the header lacks.
#
#   bash library_page_functions.sh ordivex.h ordivex.3
set -euo pipefail
header=$1 page=$2
declared=$(grep -oE '^[a-z][a-z_0-9 ]*[ *]ordivex[A-Za-z]+\(' "$header" | grep -oE 'ordivex[A-Za-z]+' | sort)
# The synopsis: from .SH SYNOPSIS to the next section, its .BI and .B lines.
shown=$(awk '/^\.SH SYNOPSIS/ { on = 1; next } /^\.SH / { on = 0 } on && /^\.BI? / && /ordivex[A-Za-z]+\(/' "$page" |
  grep -oE 'ordivex[A-Za-z]+\(' | tr -d '(' | sort)
[ -n "$declared" ] || { echo "no function found in $header"; exit 1; }
if [ "$declared" != "$shown" ]; then
  echo "the header declares (<) and the synopsis of ordivex(3) shows (>) other functions:"
  diff <(echo "$declared") <(echo "$shown") || true
  exit 1
fi
echo "ordivex(3) shows the header's $(wc -l <<<"$declared") functions"
