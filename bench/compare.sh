#!/usr/bin/env bash
# What one call of ordivex costs, as ratios: against a static C program that
# does nothing (the floor of any process), against `date -d 2000-03-01 +%j`
# (what a user would reach for otherwise) and against a dynamically linked
# build of ordivex; and what the longest argument adds. Then what
# ordivex-batch costs a line, against `wc -l` and `date -f`, the time of
# `parallel --pipepart` beside one process, and the memory it takes.
#
#   bash bench/compare.sh [rounds]
#
# Builds build/release/ordivex and ordivex-batch (static),
# build/bench/ordivex-dynamic, build/bench/noop and build/bench/make_dates,
# which writes the seeded inputs to build/bench/data once. Uses valgrind,
# hyperfine, perf, GNU parallel and GNU time where installed (Debian packages
# valgrind, hyperfine, linux-perf, parallel and time).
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

# a / b printed with the format $3 (default %.3f), or "n/a" when a
# measurement came back empty or zero.
ratio() {
  awk -v a="$1" -v b="$2" -v f="${3:-%.3f}" \
    'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf f, a / b; else printf "n/a" }'
}
median() {
  grep -v n/a | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else printf "%.2f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "ordivex: $(file -b "$ordivex" | grep -oE '(static-pie|statically|dynamically) linked')"
echo

if command -v valgrind >/dev/null; then
  # Instructions are counted, not timed: the same on every run. A fixed,
  # empty environment keeps the C library's start-up scan of it equal.
  instructions() {
    { env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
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
    "$(ratio "$i_ordivex" "$i_noop" %.2f)"
  printf '  %-36s %9d   %s x static ordivex\n' "dynamically linked ordivex" "$i_dynamic" \
    "$(ratio "$i_dynamic" "$i_ordivex" %.0f)"
  printf '  %-36s %9d\n' "ordivex $short" "$i_short"
  printf '  %-36s %9d   %s more per added byte (target <= 24)\n' "ordivex, longest argument" \
    "$i_long" "$(ratio $((i_long - i_short)) $((${#long} - ${#short})) %.1f)"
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
  printf '  %-36s %s ms\n' "ordivex 03/01/2000, last round" "$(awk -v s="${m[0]}" 'BEGIN { printf "%.2f", s * 1000 }')"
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
    "$(awk -v t="$t_long" 'BEGIN { printf "%.2f", t * 1000 }')" \
    "$(awk -v t="$t_short" 'BEGIN { printf "%.2f", t * 1000 }')"
else
  echo "perf not installed (Debian package linux-perf): no wall time for the longest argument"
fi

# ordivex-batch: the same seeded inputs on every machine.
echo
batch=build/release/ordivex-batch
data=build/bench/data
mkdir -p "$data"
c++ -O2 -std=c++20 bench/make_dates.cpp -o build/bench/make_dates
[ -s "$data/mixed.txt" ] || build/bench/make_dates mixed 10000000 >"$data/mixed.txt"
[ -s "$data/modern.txt" ] || build/bench/make_dates modern 1000000 >"$data/modern.txt"
[ -s "$data/long.txt" ] || build/bench/make_dates long 200 300000 >"$data/long.txt"
[ -s "$data/empty-lines.txt" ] || head -c 20000000 /dev/zero | tr '\0' '\n' >"$data/empty-lines.txt"
head -n 200000 "$data/mixed.txt" >"$data/slice.txt"
build/bench/make_dates wide 200000 >"$data/wide-slice.txt"
: >"$data/empty.txt"
echo "ordivex-batch inputs: 10,000,000 mixed lines, 1,000,000 dates of 1900..2100, 200 lines of"
echo "300,000 bytes, 20,000,000 empty lines; 200,000 lines of each mix for instruction counts"

# A time in seconds, rounded to what a median of a few runs can tell.
seconds() { awk -v t="$1" 'BEGIN { if (t + 0 <= 0) print "n/a"; else if (t < 1) printf "%.0f ms", t * 1000; else printf "%.2f s", t }'; }

if command -v valgrind >/dev/null; then
  i_empty=$(instructions "$batch" "$data/empty.txt")
  i_slice=$(instructions "$batch" "$data/slice.txt")
  i_wide=$(instructions "$batch" "$data/wide-slice.txt")
  echo "user-space instructions a line (valgrind --tool=callgrind, less an empty input)"
  printf '  %-44s %6s   (target <= 500)\n' "mixed: 8 % of the years of any size" \
    "$(ratio $((i_slice - i_empty)) 200000 %.0f)"
  printf '  %-44s %6s   (target <= 500)\n' "wide: 33 % of the years of any size" \
    "$(ratio $((i_wide - i_empty)) 200000 %.0f)"
fi

if command -v hyperfine >/dev/null; then
  # The median time of one command.
  median_of() {
    hyperfine -N -i --style none --export-csv "$csv" "$@" >/dev/null 2>&1
    tail -n +2 "$csv" | cut -d, -f4
  }
  echo "wall time (hyperfine -N, medians)"
  t_batch=$(median_of --warmup 3 --runs 20 "$batch $data/mixed.txt")
  t_wc=$(median_of --warmup 3 --runs 20 "wc -l $data/mixed.txt")
  printf '  %-44s %s (%s against %s) (target <= 20)\n' "10,000,000 lines, ordivex-batch / wc -l" \
    "$(ratio "$t_batch" "$t_wc" %.1f)" "$(seconds "$t_batch")" "$(seconds "$t_wc")"
  # date takes seconds, ordivex-batch hundredths: each gets the runs it
  # needs for a steady median.
  t_date=$(median_of --warmup 1 --runs 5 "date -f $data/modern.txt +%j")
  t_modern=$(median_of --warmup 3 --runs 40 "$batch $data/modern.txt")
  printf '  %-44s %s (%s against %s) (target >= 50)\n' "1,000,000 dates, date -f / ordivex-batch" \
    "$(ratio "$t_date" "$t_modern" %.0f)" "$(seconds "$t_date")" "$(seconds "$t_modern")"
  if command -v parallel >/dev/null; then
    # The file cut into one part a processor, each part answered by its own
    # ordivex-batch, the answers put back in order.
    t_parallel=$(median_of --warmup 1 --runs 10 \
      "parallel --pipepart --block -1 -a $data/mixed.txt -k $PWD/$batch")
    printf '  %-44s %s against %s for one process\n' "10,000,000 lines, parallel --pipepart -k" \
      "$(seconds "$t_parallel")" "$(seconds "$t_batch")"
  else
    echo "  GNU parallel not installed (Debian package parallel): no time for it"
  fi
fi

if [ -x /usr/bin/time ]; then
  peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
  echo "peak memory, KiB (/usr/bin/time -f %M; target <= 2048)"
  printf '  %-44s %s\n' "10,000,000 mixed lines" "$(peak "$batch" "$data/mixed.txt")"
  printf '  %-44s %s\n' "20,000,000 empty lines, each a message" "$(peak "$batch" "$data/empty-lines.txt")"
  printf '  %-44s %s\n' "200 lines of 300,000 bytes" "$(peak "$batch" "$data/long.txt")"
  printf '  %-44s %s\n' "one 200 MB line without LF, from a pipe" \
    "$(head -c 200000000 /dev/zero | tr '\0' 7 | peak "$batch")"
  printf '  %-44s %s\n' "100,000,000 lines from a pipe" \
    "$(yes 03/01/2000 | head -n 100000000 | peak "$batch")"
else
  echo "GNU time not installed (Debian package time): no peak memory"
fi
