#!/usr/bin/env bash
# What one call of ordivex costs, as ratios: against a static C program that
# does nothing (the floor of any process), against `date -d 2000-03-01 +%j`
# (what a user would reach for otherwise) and against a dynamically linked
# build of ordivex; and what the longest argument adds.
#
#   bash bench/compare.sh [rounds]
#
# Builds build/release/ordivex (static), build/bench/ordivex-dynamic and
# build/bench/noop. Uses valgrind, hyperfine and perf where installed (Debian
# packages valgrind, hyperfine and linux-perf).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-10}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash bench/compare.sh [rounds, at least 1]" >&2
  exit 2
fi

cmake --workflow --preset release >/dev/null
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORDIVEX_STATIC=OFF \
  -DORDIVEX_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target ordivex >/dev/null
cp build/bench/ordivex build/bench/ordivex-dynamic
if ! printf 'int main(void) { return 0; }\n' | cc -O2 -static -x c - -o build/bench/noop 2>/dev/null; then
  echo "cc cannot link statically: the no-op below is dynamically linked"
  printf 'int main(void) { return 0; }\n' | cc -O2 -x c - -o build/bench/noop
fi

ordivex=build/release/ordivex
dynamic=build/bench/ordivex-dynamic
noop=build/bench/noop
short=12/31/-1
# The longest argument Linux passes: 131071 bytes, the same date as $short.
long="12/31/-$(head -c 131063 /dev/zero | tr '\0' 0)1"

# a / b, or "n/a" when a measurement came back empty or zero.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.3f", a / b; else printf "n/a" }'; }
median() {
  grep -v n/a | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "ordivex: $(file -b "$ordivex" | grep -oE '(static-pie|statically|dynamically) linked')"
echo

if command -v valgrind >/dev/null; then
  # Instructions are counted, not timed: the same on every run. A fixed,
  # empty environment keeps the C library's start-up scan of it equal.
  instructions() {
    env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      sed -n 's/.*Collected : *//p'
  }
  i_noop=$(instructions "$noop")
  i_ordivex=$(instructions "$ordivex" 03/01/2000)
  i_dynamic=$(instructions "$dynamic" 03/01/2000)
  i_short=$(instructions "$ordivex" "$short")
  i_long=$(instructions "$ordivex" "$long")
  echo "user-space instructions (valgrind --tool=callgrind)"
  printf '  %-36s %9d\n' "static no-op C program" "$i_noop"
  printf '  %-36s %9d   %s x the no-op (target <= 1.25)\n' "ordivex 03/01/2000" "$i_ordivex" \
    "$(ratio "$i_ordivex" "$i_noop")"
  printf '  %-36s %9d   %s x static ordivex\n' "dynamically linked ordivex" "$i_dynamic" \
    "$(ratio "$i_dynamic" "$i_ordivex")"
  printf '  %-36s %9d\n' "ordivex $short" "$i_short"
  printf '  %-36s %9d   %s more per added byte (target <= 24)\n' "ordivex, longest argument" \
    "$i_long" "$(ratio $((i_long - i_short)) $((${#long} - ${#short})))"
else
  echo "valgrind not installed: no instruction counts"
fi
echo

if command -v hyperfine >/dev/null; then
  # Each round times every command in turn; a ratio is taken within a round,
  # and the median over rounds is reported, so that drift in the machine's
  # speed falls on both sides of each ratio.
  csv=$(mktemp)
  trap 'rm -f "$csv"' EXIT
  declare -a r_date r_noop r_dynamic
  for ((r = 0; r < rounds; r++)); do
    hyperfine -N --style none --warmup 20 --runs 200 --export-csv "$csv" \
      "$ordivex 03/01/2000" "date -d 2000-03-01 +%j" "$noop" "$dynamic 03/01/2000" >/dev/null 2>&1
    mapfile -t m < <(tail -n +2 "$csv" | cut -d, -f4)
    r_date+=("$(ratio "${m[0]}" "${m[1]}")")
    r_noop+=("$(ratio "${m[0]}" "${m[2]}")")
    r_dynamic+=("$(ratio "${m[3]}" "${m[0]}")")
  done
  echo "wall time (hyperfine -N, median time ratio over $rounds rounds of 200 runs each)"
  printf '  %-36s %s (target <= 0.7)\n' "ordivex / date" "$(printf '%s\n' "${r_date[@]}" | median)"
  printf '  %-36s %s\n' "ordivex / static no-op" "$(printf '%s\n' "${r_noop[@]}" | median)"
  printf '  %-36s %s\n' "dynamically linked / static ordivex" "$(printf '%s\n' "${r_dynamic[@]}" | median)"
  printf '  %-36s %s ms\n' "ordivex 03/01/2000, last round" "$(awk -v s="${m[0]}" 'BEGIN { printf "%.3f", s * 1000 }')"
else
  echo "hyperfine not installed: no wall times"
fi

# An argument of 131071 bytes cannot go through hyperfine's own command line,
# and a shell loop spends more on copying it than the program does, so the
# longest argument is timed with perf stat, which starts the program itself.
echo
if command -v perf >/dev/null; then
  elapsed() {
    perf stat -e task-clock -r 200 "$ordivex" "$1" 2>&1 >/dev/null |
      awk '/seconds time elapsed/ { print $1 }'
  }
  declare -a r_long
  for ((r = 0; r < rounds; r++)); do
    t_short=$(elapsed "$short")
    t_long=$(elapsed "$long")
    r_long+=("$(ratio "$t_long" "$t_short")")
  done
  echo "wall time of the longest argument (perf stat -r 200, median ratio over $rounds rounds)"
  printf '  %-36s %s (%s against %s ms in the last round)\n' "longest argument / $short" \
    "$(printf '%s\n' "${r_long[@]}" | median)" \
    "$(awk -v t="$t_long" 'BEGIN { printf "%.3f", t * 1000 }')" \
    "$(awk -v t="$t_short" 'BEGIN { printf "%.3f", t * 1000 }')"
else
  echo "perf not installed (Debian package linux-perf): no wall time for the longest argument"
fi
