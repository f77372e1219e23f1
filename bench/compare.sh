#!/usr/bin/env bash
# What ordivex and ordivex-batch cost, each figure beside its target.
#
# One call of ordivex: its user-space instructions against a static C
# program that does nothing (the floor of any process) and against a
# dynamically linked build of ordivex, and what each byte of the longest
# argument adds; its wall time against `date -d 2000-03-01 +%j` (what a user
# would reach for otherwise), the no-op and the dynamic build; the wall time
# of the longest argument against a short one.
#
# ordivex-batch: its instructions a line on three mixes of dates, with and
# without --pair, and a record of a CSV file with --csv, beside what libcsv
# spends to read that record alone; its mispredicted conditional branches a
# line; its wall time with and without --pair against `cat` into a pipe; on
# a CSV file against dateutils' `dconv -S` and Miller; its wall time against `wc -l`,
# against `parallel --pipepart` running it on every processor, and against
# the other programs that answer a file of dates (GNU `date -f`, dateutils'
# `dconv`), with their instructions a line beside its own; and the peak
# memory it takes on each of its inputs, with and without --pair; its
# instructions a line on answers in the form asked (-o '%Y-%j' of ISO
# dates, -i '%Y-%j' -o %F), a second date column and NULLs, and its wall
# time on ordinal dates beside dconv and Miller. And the
# same filter cross-compiled for aarch64: its instructions a line on the
# modern and wide mixes, on the modern one with --pair, and a record of CSV,
# counted under qemu-user.
#
# The library: ordivexDaysOfLines' instructions a line on modern dates, its
# arrays of texts and of dates, its compiled formats; the Python module on
# a Series, dates as numbers and lines, against pandas and cftime.
#
# The SQL extensions inside SQLite, PostgreSQL and DuckDB, against each
# database's own reading of dates: bench/sql_extensions.sh.
#
#   bash bench/compare.sh [rounds]
#
# rounds (default 10) is the number of rounds of the one-call timings and the
# number of timed runs of each command in the ordivex-batch timings.
#
# Builds build/release/ordivex and ordivex-batch (static),
# build/bench/ordivex-dynamic, build/bench/noop, build/bench/stdin_from
# (bench/stdin_from.c: starts a command with a file as its standard input,
# for hyperfine -N) and build/bench/make_dates, which writes the seeded
# inputs to build/bench/data once (again only when bench/make_dates.cpp
# changes); with the aarch64 cross compiler and qemu-user (Debian packages
# g++-aarch64-linux-gnu and qemu-user), build/aarch64-release/ordivex-batch;
# and build/bench/days_of_lines and days_of_arrays (bench/*.c) on the
# release build's static library.
# Uses valgrind, hyperfine, perf, GNU parallel, GNU time, dateutils,
# Miller, libcsv, and a python3 with NumPy, pandas and cftime where
# installed (Debian packages valgrind, hyperfine, linux-perf, parallel,
# time, dateutils, miller, libcsv-dev, python3-numpy, python3-pandas and
# python3-cftime),
# skips what is not, and prints "n/a" for a figure it could not take.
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
cmake --build build/bench --target ordivex ordivex-batch >/dev/null
cp build/bench/ordivex build/bench/ordivex-dynamic
if ! printf 'int main(void) { return 0; }\n' | cc -O2 -static -x c - -o build/bench/noop 2>/dev/null; then
  echo "cc cannot link statically: the no-op below is dynamically linked"
  printf 'int main(void) { return 0; }\n' | cc -O2 -x c - -o build/bench/noop
fi
cc -O2 -static bench/stdin_from.c -o build/bench/stdin_from 2>/dev/null ||
  cc -O2 bench/stdin_from.c -o build/bench/stdin_from
c++ -O2 -std=c++20 bench/make_dates.cpp -o build/bench/make_dates
# libcsv's reading of the same records, where Debian's libcsv-dev is installed.
libcsv=
if printf '#include <csv.h>\nint main(void) { return 0; }\n' | cc -x c - -lcsv -o /dev/null 2>/dev/null; then
  cc -O2 bench/libcsv_rows.c -lcsv -o build/bench/libcsv_rows && libcsv=build/bench/libcsv_rows
fi

ordivex=build/release/ordivex
batch=build/release/ordivex-batch
dynamic=build/bench/ordivex-dynamic
bench_batch=build/bench/ordivex-batch  # linked dynamically: with ISA-L where installed
noop=build/bench/noop
from=build/bench/stdin_from
# The programs that also answer a file of dates, where installed.
date=$(command -v date || true)
dconv=$(command -v dateutils.dconv || command -v dconv || true)
short=12/31/-1
# The longest argument Linux passes: 131071 bytes, the same date as $short.
long="12/31/-$(head -c 131063 /dev/zero | tr '\0' 0)1"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

have() { command -v "$1" >/dev/null 2>&1; }
# count N THING: "1 THING", "N THINGs".
count() { if [ "$1" -eq 1 ]; then echo "1 $2"; else echo "$1 $2s"; fi; }

# a / b printed with the format $3 (default %.3f), or "n/a" when a
# measurement came back empty or zero.
ratio() {
  awk -v a="$1" -v b="$2" -v f="${3:-%.3f}" \
    'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf f, a / b; else printf "n/a" }'
}
# The median of the numbers on standard input, "n/a" among them left out.
median() {
  { grep -v -e n/a -e '^$' || true; } | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else printf "%.9g\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# A time given in seconds, rounded to what a median of a few runs can tell.
duration() {
  awk -v t="$1" 'BEGIN {
    if (t + 0 <= 0) print "n/a"
    else if (t < 0.01) printf "%.2f ms\n", t * 1000
    else if (t < 0.1) printf "%.1f ms\n", t * 1000
    else if (t < 1) printf "%.0f ms\n", t * 1000
    else printf "%.2f s\n", t }'
}
# target VALUE <=|>= LIMIT: the target, and whether the value as printed
# meets it.
target() {
  awk -v v="$1" -v op="$2" -v t="$3" 'BEGIN {
    s = "target " op " " t
    if (v == "n/a" || v == "") print "(" s ")"
    else if ((op == "<=" && v + 0 <= t + 0) || (op == ">=" && v + 0 >= t + 0)) print "(" s ": met)"
    else print "(" s ": missed)" }'
}
# per_line A B LINES [FORMAT]: (A - B) / LINES, or "n/a".
per_line() {
  awk -v a="$1" -v b="$2" -v n="$3" -v f="${4:-%.0f}" \
    'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf f, (a - b) / n; else printf "n/a" }'
}
# A figure: label, value, and what follows it.
row() { printf '  %-58s %s\n' "$1" "$2${3:+ $3}"; }
# ratio_row LABEL A B FORMAT [TARGET_OP LIMIT]: A / B with both times.
ratio_row() {
  local r
  r=$(ratio "$2" "$3" "$4")
  row "$1" "$r" "($(duration "$2") against $(duration "$3"))${5:+ $(target "$r" "$5" "$6")}"
}

echo "ordivex: $(file -b "$ordivex" | grep -oE '(static-pie|statically|dynamically) linked' || echo "linked somehow")"
echo "ordivex-batch: $(file -b "$batch" | grep -oE '(static-pie|statically|dynamically) linked' || echo "linked somehow")"
echo

if have valgrind; then
  valgrind=$(command -v valgrind)
  # instructions [VAR=VALUE]... PROGRAM [ARG]...: the user-space instructions
  # of one run. They are counted, not timed: the same on every run. An
  # environment emptied but for the given variables keeps the C library's
  # start-up scan of it equal.
  instructions() {
    local -a vars=()
    while [[ $# -gt 0 && $1 =~ ^[A-Z_][A-Z0-9_]*= ]]; do vars+=("$1"); shift; done
    { env -i "${vars[@]}" "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
      sed -n 's/.*Collected : *//p'
  }
  # The same run's mispredicted conditional branches, from callgrind's
  # simulation of a branch predictor (the Bcm column).
  mispredicts() {
    rm -f "$tmp/branches"
    { env -i "$valgrind" --tool=callgrind --branch-sim=yes --callgrind-out-file="$tmp/branches" "$@" \
        >/dev/null 2>&1 || true; }
    { callgrind_annotate "$tmp/branches" 2>/dev/null || true; } | awk '
      /^Events shown:/ { for (i = 3; i <= NF; i++) if ($i == "Bcm") col = i - 2 }
      col && /PROGRAM TOTALS/ { gsub(/\([^)]*\)/, ""); gsub(/,/, ""); print $col; exit }'
  }
  i_noop=$(instructions "$noop")
  i_ordivex=$(instructions "$ordivex" 03/01/2000)
  i_dynamic=$(instructions "$dynamic" 03/01/2000)
  i_short=$(instructions "$ordivex" "$short")
  i_long=$(instructions "$ordivex" "$long")
  echo "ordivex, user-space instructions (valgrind --tool=callgrind, env -i)"
  row "static no-op C program" "${i_noop:-n/a}"
  r=$(ratio "$i_ordivex" "$i_noop" %.3f)
  row "ordivex 03/01/2000" "${i_ordivex:-n/a}" "= $r x the no-op $(target "$r" "<=" 1.02)"
  row "dynamically linked ordivex 03/01/2000" "${i_dynamic:-n/a}" "= $(ratio "$i_dynamic" "$i_ordivex" %.1f) x static ordivex"
  row "ordivex $short" "${i_short:-n/a}"
  r=$(ratio $((${i_long:-0} - ${i_short:-0})) $((${#long} - ${#short})) %.1f)
  [ -n "$i_long" ] && [ -n "$i_short" ] || r=n/a
  row "ordivex, longest argument (${#long} bytes)" "${i_long:-n/a}" "= $r more per added byte $(target "$r" "<=" 24)"
else
  echo "valgrind not installed: no instruction counts"
fi
echo

# hyperfine_medians CSV [OPTION]... COMMAND...: runs hyperfine -N and prints
# the median time of each command, in seconds, one a line in their order;
# nothing when hyperfine fails. A command may hold commas, which the export
# quotes, so the median is read from the end of each row: the fields after
# the command are mean, stddev, median, user, system, min and max.
hyperfine_medians() {
  local csv=$1
  shift
  if hyperfine -N --style none --export-csv "$csv" "$@" >/dev/null 2>&1; then
    tail -n +2 "$csv" | awk -F, '{ print $(NF - 4) }'
  fi
}

if have hyperfine; then
  # Each round times every command in turn, 200 runs each; the median of
  # each command's medians over the rounds is reported, and the ratio of
  # those, so that drift in the machine's speed falls alike on both sides.
  declare -a t_ordivex=() t_date=() t_noop=() t_dynamic=()
  for ((r = 0; r < rounds; r++)); do
    mapfile -t m < <(hyperfine_medians "$tmp/oneshot.csv" --warmup 20 --runs 200 \
      "$ordivex 03/01/2000" "date -d 2000-03-01 +%j" "$noop" "$dynamic 03/01/2000")
    t_ordivex+=("${m[0]:-n/a}") t_date+=("${m[1]:-n/a}") t_noop+=("${m[2]:-n/a}") t_dynamic+=("${m[3]:-n/a}")
  done
  m_ordivex=$(printf '%s\n' "${t_ordivex[@]}" | median)
  m_date=$(printf '%s\n' "${t_date[@]}" | median)
  m_noop=$(printf '%s\n' "${t_noop[@]}" | median)
  m_dynamic=$(printf '%s\n' "${t_dynamic[@]}" | median)
  echo "ordivex, wall time (hyperfine -N, 200 runs a round; ratio of the medians over $(count "$rounds" round))"
  ratio_row "ordivex 03/01/2000 / date -d 2000-03-01 +%j" "$m_ordivex" "$m_date" %.2f "<=" 0.7
  ratio_row "ordivex 03/01/2000 / static no-op" "$m_ordivex" "$m_noop" %.2f
  ratio_row "dynamically linked / static ordivex" "$m_dynamic" "$m_ordivex" %.1f
else
  echo "hyperfine not installed: no wall times"
fi
echo

# An argument of 131071 bytes cannot go through hyperfine's own command line,
# and a shell loop spends more on copying it than the program does, so the
# longest argument is timed with perf stat, which starts the program itself.
if have perf && perf stat -e task-clock true >/dev/null 2>&1; then
  elapsed() {
    { perf stat -e task-clock -r 200 "$ordivex" "$1" 2>&1 >/dev/null || true; } |
      awk '/seconds time elapsed/ { print $1; found = 1 } END { if (!found) print "n/a" }'
  }
  declare -a t_short=() t_long=()
  for ((r = 0; r < rounds; r++)); do
    t_short+=("$(elapsed "$short")")
    t_long+=("$(elapsed "$long")")
  done
  echo "ordivex, wall time of the longest argument (perf stat -r 200: the mean of each round;"
  echo "ratio of the medians of those means over $(count "$rounds" round))"
  ratio_row "longest argument (${#long} bytes) / $short" \
    "$(printf '%s\n' "${t_long[@]}" | median)" "$(printf '%s\n' "${t_short[@]}" | median)" %.2f
else
  echo "perf not installed or not allowed to count (Debian package linux-perf): no wall time for the longest argument"
fi
echo

# ordivex-batch: the same seeded inputs on every machine, written once. A
# file's name says its kind and length; a change to the generator writes
# them again.
data=build/bench/data
mkdir -p "$data"
generated=(mixed-10000000.txt mixed-200000.txt wide-200000.txt modern-200000.txt peers-1000000.txt
  peers-20000.txt long-200x300000.txt empty-lines-20000000.txt csv-1000000.csv csv-200000.csv
  us-200000.txt iso-200000.txt european-200000.txt sheet-1000000.csv sheet-200000.csv
  csv-1000000.csv.gz csv-1000000.csv.zst rows-200000.csv rows-1000000.csv rows-1000000.csv.gz
  stamps-200000.txt offsets-200000.txt log-200000.txt log-1000000.txt)
if ! cmp -s bench/make_dates.cpp "$data/make_dates.cpp"; then
  for f in "${generated[@]}"; do rm -f "$data/$f"; done
  cp bench/make_dates.cpp "$data/make_dates.cpp"
fi
# generate NAME COMMAND...: the command's output as $data/NAME, unless there.
generate() {
  local file=$data/$1
  shift
  [ -s "$file" ] && return
  "$@" >"$file.part"
  mv "$file.part" "$file"
}
generate mixed-10000000.txt build/bench/make_dates mixed 10000000
generate mixed-200000.txt build/bench/make_dates mixed 200000
generate wide-200000.txt build/bench/make_dates wide 200000
generate modern-200000.txt build/bench/make_dates modern 200000
generate peers-1000000.txt build/bench/make_dates peers 1000000
generate peers-20000.txt build/bench/make_dates peers 20000
generate long-200x300000.txt build/bench/make_dates long 200 300000
generate empty-lines-20000000.txt sh -c 'head -c 20000000 /dev/zero | tr "\0" "\n"'
generate us-200000.txt build/bench/make_dates us 200000
generate iso-200000.txt build/bench/make_dates iso 200000
generate european-200000.txt build/bench/make_dates european 200000
generate sheet-1000000.csv build/bench/make_dates sheet 1000000
generate sheet-200000.csv build/bench/make_dates sheet 200000
generate csv-1000000.csv build/bench/make_dates csv 1000000
generate stamps-200000.txt build/bench/make_dates stamps 200000
generate offsets-200000.txt build/bench/make_dates offsets 200000
generate log-200000.txt build/bench/make_dates log 200000
generate log-1000000.txt build/bench/make_dates log 1000000
generate csv-200000.csv build/bench/make_dates csv 200000
have gzip && generate csv-1000000.csv.gz gzip -c -n -6 "$data/csv-1000000.csv"
have zstd && generate csv-1000000.csv.zst zstd -q -c "$data/csv-1000000.csv"
generate rows-200000.csv build/bench/make_dates rows 200000
generate rows-1000000.csv build/bench/make_dates rows 1000000
have gzip && generate rows-1000000.csv.gz gzip -c -n -6 "$data/rows-1000000.csv"
# Ordinal dates of those ISO dates, and two date columns of CSV (each row's
# date again after its last field), made by the filter itself.
generate ordinal-200000.txt "$batch" -q -i %Y-%m-%d -o %Y-%j "$data/iso-200000.txt"
generate ordinal-1000000.txt sh -c "for i in 1 2 3 4 5; do '$batch' -q -i %Y-%m-%d -o %Y-%j '$data/iso-200000.txt'; done"
generate two-dates-200000.csv awk -F, 'NR == 1 { print $0 ",shipped"; next } { print $0 "," $1 }' \
  "$data/csv-200000.csv"
: >"$data/empty.txt"
mixed=$data/mixed-10000000.txt
peers=$data/peers-1000000.txt
echo "ordivex-batch inputs in $data (bench/make_dates.cpp):"
echo "  mixed: 10,000,000 lines, most of them dates of the years -3000..3000, 8 % of any year, 2 % no date"
echo "  wide: 200,000 lines as mixed, but 33 % of the years of any size, most of them nine digits"
echo "  modern: 200,000 dates of the years 1900..2100"
echo "  peers: 1,000,000 dates of the years 1601..4095 that date -f and dconv take too"
echo "  200 lines of 300,000 bytes; 20,000,000 empty lines"
echo "  csv: a header and 1,000,000 rows such as 05/24/2060,\"Store 46, Main St\",904.99, the"
echo "  dates as in peers"
echo "  rows: a header and rows such as 17,05/24/2060,46,904.99,Y, the date in field 2"
echo

if have valgrind; then
  i_empty=$(instructions "$batch" "$data/empty.txt")
  i_mixed=$(instructions "$batch" "$data/mixed-200000.txt")
  i_wide=$(instructions "$batch" "$data/wide-200000.txt")
  i_modern=$(instructions "$batch" "$data/modern-200000.txt")
  echo "ordivex-batch, user-space instructions a line (valgrind --tool=callgrind, env -i;"
  echo "200,000 lines of each mix, less the run on an empty input)"
  r=$(per_line "$i_mixed" "$i_empty" 200000)
  row "mixed: 8 % of the years of any size" "$r" "$(target "$r" "<=" 160)"
  r=$(per_line "$i_wide" "$i_empty" 200000)
  row "wide: 33 % of the years of any size" "$r" "$(target "$r" "<=" 180)"
  r=$(per_line "$i_modern" "$i_empty" 200000)
  row "modern: the years 1900..2100" "$r" "$(target "$r" "<=" 140)"
  i_pair_empty=$(instructions "$batch" --pair "$data/empty.txt")
  r=$(per_line "$(instructions "$batch" --pair "$data/mixed-200000.txt")" "$i_pair_empty" 200000)
  row "mixed, --pair" "$r" "$(target "$r" "<=" 160)"
  r=$(per_line "$(instructions "$batch" --pair "$data/modern-200000.txt")" "$i_pair_empty" 200000)
  row "modern, --pair" "$r" "$(target "$r" "<=" 60)"
  i_csv_empty=$(instructions "$batch" --csv -f 1 -p "$data/empty.txt")
  i_csv=$(per_line "$(instructions "$batch" --csv -f 1 -p "$data/csv-200000.csv")" "$i_csv_empty" 200001)
  row "a record of csv, --csv -f 1 -p" "$i_csv" "$(target "$i_csv" "<=" 120)"
  r=$(per_line "$(instructions "$batch" --csv --header -f date -p "$data/csv-200000.csv")" \
    "$(instructions "$batch" --csv --header -f date -p "$data/empty.txt")" 200001)
  row "the same, the column named: --csv --header -f date -p" "$r" "$(target "$r" "<=" 125)"
  # The date in field 2: its field found off the record's masks, and the
  # date read off its bytes.
  for p in "" "-p"; do
    r=$(per_line "$(instructions "$batch" --csv -f 2 $p "$data/rows-200000.csv")" \
      "$(instructions "$batch" --csv -f 2 $p "$data/empty.txt")" 200001)
    row "a row with the date in field 2, --csv -f 2${p:+ $p}" "$r" \
      "$(target "$r" "<=" "$([ -z "$p" ] && echo 130 || echo 140)")"
  done
  # The readings of records over AVX2 where the processor has it (the rows
  # above), and with SSE2 alone.
  if grep -qw avx2 /proc/cpuinfo 2>/dev/null; then
    for p in "" "-p"; do
      r=$(per_line "$(instructions ORDIVEX_NO_AVX2=1 "$batch" --csv -f 2 $p "$data/rows-200000.csv")" \
        "$(instructions ORDIVEX_NO_AVX2=1 "$batch" --csv -f 2 $p "$data/empty.txt")" 200001)
      row "  the same with SSE2 alone (ORDIVEX_NO_AVX2=1)${p:+, $p}" "$r"
    done
    row "a record of csv, --csv -f 1 -p, with AVX2 (above)" "$i_csv" "$(target "$i_csv" "<=" 95)"
    r=$(per_line "$(instructions ORDIVEX_NO_AVX2=1 "$batch" --csv -f 1 -p "$data/csv-200000.csv")" \
      "$(instructions ORDIVEX_NO_AVX2=1 "$batch" --csv -f 1 -p "$data/empty.txt")" 200001)
    row "a record of csv, --csv -f 1 -p, SSE2 alone (above: AVX2)" "$r"
  fi
  # Each layout under -i, 200,000 dates of the years 1900..2100 each, plain
  # and paired.
  layout_rows() {  # layout_rows FORMAT FILE LABEL [LIMIT]
    local r e
    e=$(instructions "$batch" -q -i "$1" "$data/empty.txt")
    r=$(per_line "$(instructions "$batch" -q -i "$1" "$data/$2")" "$e" 200000)
    row "$3, -i '$1'" "$r" "${4:+$(target "$r" "<=" "$4")}"
    e=$(instructions "$batch" -q -p -i "$1" "$data/empty.txt")
    r=$(per_line "$(instructions "$batch" -q -p -i "$1" "$data/$2")" "$e" 200000)
    row "  the same, -p" "$r" "${4:+$(target "$r" "<=" "$4")}"
  }
  layout_rows %m/%d/%Y us-200000.txt "m/d/yyyy (3/7/2023)" 90
  layout_rows %Y-%m-%d iso-200000.txt "yyyy-mm-dd" 50
  layout_rows %d.%m.%Y european-200000.txt "dd.mm.yyyy"
  # Timestamps under -i iso, as written and in UTC, a log's first field,
  # and three formats tried in turn, the text read by the first or the third.
  layout_rows iso stamps-200000.txt "timestamps (2023-03-07T14:30:00Z)" 70
  layout_rows iso offsets-200000.txt "the same, .123+01:00" 90
  r=$(per_line "$(instructions "$batch" -q --utc -i iso "$data/offsets-200000.txt")" \
    "$(instructions "$batch" -q --utc -i iso "$data/empty.txt")" 200000)
  row "  the same, --utc" "$r" "$(target "$r" "<=" 90)"
  # The same timestamps under a format of their own.
  layout_rows %Y-%m-%dT%H:%M:%S%z stamps-200000.txt "timestamps (2023-03-07T14:30:00Z)"
  layout_rows %Y-%m-%dT%H:%M:%S.%f%z offsets-200000.txt "the same, .123+01:00"
  r=$(per_line "$(instructions "$batch" -q -d ' ' -f 1 -i iso "$data/log-200000.txt")" \
    "$(instructions "$batch" -q -d ' ' -f 1 -i iso "$data/empty.txt")" 200000)
  row "a log's lines of about 80 bytes, -d ' ' -f 1 -i iso" "$r" "$(target "$r" "<=" 120)"
  three=(-q -i %Y-%m-%d -i %d.%m.%Y -i %m/%d/%Y)
  e=$(instructions "$batch" "${three[@]}" "$data/empty.txt")
  r=$(per_line "$(instructions "$batch" "${three[@]}" "$data/iso-200000.txt")" "$e" 200000)
  row "three formats, yyyy-mm-dd read by the first" "$r" "(target <= 6 more than -i '%Y-%m-%d' alone)"
  r=$(per_line "$(instructions "$batch" "${three[@]}" "$data/us-200000.txt")" "$e" 200000)
  row "three formats, m/d/yyyy read by the third" "$r" "$(target "$r" "<=" 150)"
  r=$(per_line "$(instructions "$batch" -q --csv --header -i %m/%d/%Y -f order_date -p "$data/sheet-200000.csv")" \
    "$(instructions "$batch" -q --csv --header -i %m/%d/%Y -f order_date -p "$data/empty.txt")" 200001)
  row "a spreadsheet's row, m/d/yyyy in a named column, -p" "$r"
  # Answers in the form asked, ordinal dates read, several date fields and
  # NULLs.
  output_rows() {  # output_rows FILE LABEL LIMIT ARG...
    local file=$1 label=$2 limit=$3 r e
    shift 3
    e=$(instructions "$batch" -q "$@" "$data/empty.txt")
    r=$(per_line "$(instructions "$batch" -q "$@" "$data/$file")" "$e" 200000)
    row "$label" "$r" "$(target "$r" "<=" "$limit")"
    e=$(instructions "$batch" -q -p "$@" "$data/empty.txt")
    r=$(per_line "$(instructions "$batch" -q -p "$@" "$data/$file")" "$e" 200000)
    row "  the same, -p" "$r" "$(target "$r" "<=" "$limit")"
  }
  output_rows iso-200000.txt "the ordinal date of yyyy-mm-dd, -i %Y-%m-%d -o %Y-%j" 60 \
    -i %Y-%m-%d -o %Y-%j
  output_rows ordinal-200000.txt "the date of yyyy-jjj, -i %Y-%j -o %F" 60 -i %Y-%j -o %F
  output_rows ordinal-200000.txt "the day of yyyy-jjj, -i %Y-%j" 60 -i %Y-%j
  r=$(per_line "$(instructions "$batch" --csv --header -f date,shipped -p "$data/two-dates-200000.csv")" \
    "$(instructions "$batch" --csv --header -f date,shipped -p "$data/empty.txt")" 200001)
  r1=$(per_line "$(instructions "$batch" --csv --header -f date -p "$data/two-dates-200000.csv")" \
    "$(instructions "$batch" --csv --header -f date -p "$data/empty.txt")" 200001)
  row "two date columns, --csv --header -f date,shipped -p" "$r" \
    "(one: $r1; the second $(awk -v a="$r" -v b="$r1" 'BEGIN { printf "%.0f", a - b }') more, $(target "$(awk -v a="$r" -v b="$r1" 'BEGIN { printf "%.0f", a - b }')" "<=" 120))"
  r=$(per_line "$(instructions "$batch" --csv -f 1 -p --null= "$data/csv-200000.csv")" "$i_csv_empty" 200001)
  row "a record of csv with --null=, --csv -f 1 -p" "$r"
  if [ -n "$libcsv" ]; then
    r=$(per_line "$(instructions "$libcsv" "$data/csv-200000.csv")" "$(instructions "$libcsv" "$data/empty.txt")" 200001)
    row "the same records read by libcsv alone (bench/libcsv_rows.c)" "$r" "= $(ratio "$r" "$i_csv" %.1f) x ordivex-batch"
  else
    echo "  libcsv not installed (Debian package libcsv-dev): no figure for it"
  fi
  if have callgrind_annotate; then
    b_empty=$(mispredicts "$batch" "$data/empty.txt")
    b_mixed=$(mispredicts "$batch" "$data/mixed-200000.txt")
    echo "ordivex-batch, mispredicted conditional branches a line (callgrind --branch-sim=yes,"
    echo "Bcm, env -i; 200,000 mixed lines less the run on an empty input)"
    r=$(per_line "$b_mixed" "$b_empty" 200000 %.3f)
    row "mixed" "$r" "$(target "$r" "<=" 0.5)"
  else
    echo "callgrind_annotate not found: no mispredicted branches"
  fi
  echo
fi

if have aarch64-linux-gnu-g++ && have qemu-aarch64; then
  # The filter cross-compiled for aarch64 (the release build's options), its
  # instructions counted under qemu-user: with -singlestep each block it
  # translates is one instruction, and with nochain every block it executes
  # is logged, one line each.
  cmake --workflow --preset aarch64-release >/dev/null
  arm_batch=build/aarch64-release/ordivex-batch
  qemu=$(command -v qemu-aarch64)
  # arm_instructions PROGRAM [ARG]...: the aarch64 instructions of one run,
  # env -i as above. The log, some 100 bytes an instruction, goes through a
  # pipe rather than into gigabytes of file.
  arm_instructions() {
    { env -i "$qemu" -singlestep -d exec,nochain -D /dev/fd/3 "$@" 3>&1 >/dev/null 2>&1 || true; } |
      grep -c '^Trace' || true
  }
  # The first 20,000 lines of each input: a shorter run of the same kind.
  for f in modern-200000.txt wide-200000.txt csv-200000.csv; do
    head -n 20000 "$data/$f" >"$tmp/${f/200000/20000}"
  done
  echo "ordivex-batch on aarch64, instructions a line (qemu-aarch64 -singlestep -d exec,nochain,"
  echo "env -i; 20,000 lines of each input, less the run on an empty input)"
  i_arm_empty=$(arm_instructions "$arm_batch" "$data/empty.txt")
  r=$(per_line "$(arm_instructions "$arm_batch" "$tmp/modern-20000.txt")" "$i_arm_empty" 20000)
  row "modern: the years 1900..2100" "$r" "$(target "$r" "<=" 60)"
  r=$(per_line "$(arm_instructions "$arm_batch" "$tmp/wide-20000.txt")" "$i_arm_empty" 20000)
  row "wide: 33 % of the years of any size" "$r" "$(target "$r" "<=" 160)"
  r=$(per_line "$(arm_instructions "$arm_batch" -p "$tmp/modern-20000.txt")" \
    "$(arm_instructions "$arm_batch" -p "$data/empty.txt")" 20000)
  row "modern, -p" "$r" "$(target "$r" "<=" 65)"
  r=$(per_line "$(arm_instructions "$arm_batch" --csv -f 1 -p "$tmp/csv-20000.csv")" \
    "$(arm_instructions "$arm_batch" --csv -f 1 -p "$data/empty.txt")" 20000)
  row "a record of csv, --csv -f 1 -p" "$r" "$(target "$r" "<=" 150)"
  echo
else
  echo "aarch64-linux-gnu-g++ or qemu-aarch64 not found (Debian packages g++-aarch64-linux-gnu,"
  echo "qemu-user): no aarch64 instruction counts"
  echo
fi

if have hyperfine; then
  # One hyperfine run a comparison, every command in it timed $rounds times
  # after a warm-up run, so that a change in the machine's speed falls on the
  # commands alike; medians, and the ratio of the medians.
  timed=(-i --warmup 1 --runs "$rounds")
  echo "ordivex-batch, wall time (hyperfine -N; medians of $(count "$rounds" run), one hyperfine run a comparison)"
  cmds=("$batch $mixed" "wc -l $mixed")
  if have parallel; then
    # The file cut into one part a processor, each part answered by its own
    # ordivex-batch, the answers put back in order.
    cmds+=("parallel --pipepart --block -1 -a $mixed -k $PWD/$batch")
  fi
  mapfile -t m < <(hyperfine_medians "$tmp/batch.csv" "${timed[@]}" "${cmds[@]}")
  ratio_row "10,000,000 mixed lines, ordivex-batch / wc -l" "${m[0]:-}" "${m[1]:-}" %.1f "<=" 5
  if have parallel; then
    row "the same, parallel --pipepart -k, $(nproc) processes" "$(duration "${m[2]:-}")" \
      "against $(duration "${m[0]:-}") for one process"
  else
    echo "  GNU parallel not installed (Debian package parallel): no time for it"
  fi

  # date and dconv against ordivex-batch on dates that each of them takes.
  # dconv reads dates only from standard input, and hyperfine -N cannot
  # redirect it, so every command of this comparison is started by the same
  # static build/bench/stdin_from, which opens the file as its standard input
  # and executes the command (a shell would cost each of them more). Each
  # pays the same start; that start is also given on its own, as the no-op
  # behind stdin_from less the no-op, and taken off in a second set of ratios.
  # ordivex-batch writes its days as three digits, as the others do.
  echo "1,000,000 dates of the years 1601..4095, each program reading them from its standard"
  echo "input as stdin_from FILE COMMAND, in one hyperfine run with TZ unset but where given"
  # peer_ok COMMAND...: says so when the command does not answer every line
  # of the file without complaint.
  peer_ok() {
    local lines status=0
    lines=$("$@" <"$peers" 2>/dev/null | wc -l) || status=$?
    if [ "$status" -ne 0 ] || [ "$lines" -ne 1000000 ]; then
      echo "  $*: $lines lines of 1,000,000 answered, status $status; timed all the same"
    fi
  }
  # Each command with its label, the format of its ratio and its target.
  cmds=("$from $peers $batch --pad" "$noop" "$from $peers $noop")
  labels=() formats=() limits=()
  if [ -n "$date" ]; then
    peer_ok env TZ=UTC "$date" -f - +%j
    cmds+=("$from $peers TZ=UTC $date -f - +%j")
    labels+=("TZ=UTC date -f - +%j") formats+=(%.0f) limits+=(">= 80")
  else
    echo "  date not installed: no time for it"
  fi
  if [ -n "$dconv" ]; then
    peer_ok "$dconv" -i %m/%d/%Y -f %j
    cmds+=("$from $peers $dconv -i %m/%d/%Y -f %j")
    labels+=("$(basename "$dconv") -i %m/%d/%Y -f %j") formats+=(%.1f) limits+=(">= 15")
  else
    echo "  dateutils not installed (Debian package dateutils): no time for dconv"
  fi
  if [ -n "$date" ]; then
    cmds+=("$from $peers $date -f - +%j")
    labels+=("date -f - +%j, TZ unset") formats+=(%.0f) limits+=("")
  fi
  mapfile -t m < <(unset TZ; hyperfine_medians "$tmp/peers.csv" "${timed[@]}" "${cmds[@]}")
  for ((i = 0; i < ${#labels[@]}; i++)); do
    # shellcheck disable=SC2086 # the target's operator and limit, or nothing
    ratio_row "${labels[i]} / ordivex-batch --pad" "${m[i + 3]:-}" "${m[0]:-}" "${formats[i]}" ${limits[i]}
  done
  start=$(awk -v w="${m[2]:-}" -v n="${m[1]:-}" 'BEGIN { if (n + 0 > 0 && w + 0 > n + 0) printf "%.9g", w - n }')
  echo "  the same ratios, less stdin_from's own start (stdin_from FILE no-op, less the no-op:" \
    "$(duration "${start:-0}"))"
  for ((i = 0; i < ${#labels[@]}; i++)); do
    r=$(awk -v a="${m[i + 3]:-}" -v b="${m[0]:-}" -v w="${start:-}" -v f="${formats[i]}" \
      'BEGIN { if (a + 0 > 0 && b - w > 0 && w != "") printf f, (a - w) / (b - w); else printf "n/a" }')
    row "  ${labels[i]}" "$r"
  done
  if [ -n "$date" ]; then
    echo "  (with TZ unset, date asks the kernel about /etc/localtime again for every line, a"
    echo "  stat call each, to see whether the local time zone changed; TZ=UTC spares it that)"
  fi
  echo
fi

if have hyperfine; then
  # The UTC day of each of a log's 1,000,000 lines, against its peers: GNU
  # date on the first fields cut out, Python's datetime, and DuckDB where
  # installed.
  log=$data/log-1000000.txt
  echo "the UTC day of each line of a log of 1,000,000 lines (hyperfine, median of $rounds)"
  logs=("$batch --utc -q -d ' ' -f 1 -i iso $log")
  log_labels=()
  if [ -n "$date" ]; then
    logs+=("cut -d ' ' -f 1 $log | TZ=UTC $date -f - +%j")
    log_labels+=("cut | TZ=UTC date -f - +%j")
  fi
  if [ -x /usr/bin/python3 ]; then
    cat >"$tmp/utc_days.py" <<'PY'
import datetime, sys
for line in open(sys.argv[1]):
    t = datetime.datetime.fromisoformat(line.split(" ", 1)[0].replace("Z", "+00:00"))
    print(t.astimezone(datetime.timezone.utc).timetuple().tm_yday)
PY
    logs+=("/usr/bin/python3 $tmp/utc_days.py $log")
    log_labels+=("Python, datetime.fromisoformat")
  fi
  if have duckdb; then
    logs+=("duckdb -noheader -list -c \"select dayofyear(timezone('UTC', cast(split_part(column0, ' ', 1) as timestamptz))) from read_csv('$log', header = false, delim = '\t', columns = {'column0': 'varchar'})\"")
    log_labels+=("DuckDB, cast as timestamptz")
  else
    echo "  duckdb not installed: no time for it"
  fi
  hyperfine -i --style none --runs "$rounds" --export-csv "$tmp/log.csv" "${logs[@]}" \
    >/dev/null 2>&1 || true
  mapfile -t lm < <(awk -F, 'NR > 1 { print $(NF - 4) }' "$tmp/log.csv" 2>/dev/null)
  row "ordivex-batch --utc -d ' ' -f 1 -i iso" "$(duration "${lm[0]:-}")"
  for ((i = 0; i < ${#log_labels[@]}; i++)); do
    row "  ${log_labels[i]} / ordivex-batch" "$(ratio "${lm[i + 1]:-}" "${lm[0]:-}" %.0f)" \
      "($(duration "${lm[i + 1]:-}"))"
  done
  echo
fi

if have hyperfine; then
  # The floor of a filter: cat, and ordivex-batch with and without --pair,
  # each writing into a pipe that hyperfine reads, as a filter in a pipeline
  # does (--pair writes the dates too, 1.36 times the bytes cat writes).
  mapfile -t m < <(hyperfine_medians "$tmp/pipe.csv" "${timed[@]}" --output=pipe \
    "$batch --pair $peers" "$batch $peers" "cat $peers")
  echo "1,000,000 dates of the years 1601..4095 into a pipe (hyperfine -N --output=pipe, medians)"
  ratio_row "ordivex-batch --pair / cat" "${m[0]:-}" "${m[2]:-}" %.2f "<=" 1.5
  ratio_row "ordivex-batch / cat" "${m[1]:-}" "${m[2]:-}" %.2f
  # Between two pipes, as in cat FILE | ordivex-batch --pair | cat: the pipes
  # it reads and writes are widened to 1 MiB, those of cat | cat stay 64 KiB.
  mapfile -t m < <(hyperfine_medians "$tmp/pipes.csv" "${timed[@]}" \
    "sh -c 'cat $peers | $batch --pair | cat >/dev/null'" "sh -c 'cat $peers | cat | cat >/dev/null'")
  ratio_row "cat | ordivex-batch --pair | cat / cat | cat | cat" "${m[0]:-}" "${m[1]:-}" %.2f "<=" 1.2

  # A date column of a CSV file: the day of each row beside it, by dconv,
  # Miller and ordivex-batch, on the same rows, in one hyperfine run, each
  # started by stdin_from with the file as its standard input and writing
  # to /dev/null, as the others are timed above. dconv -S finds the date in
  # each line and writes it back with the day after it; Miller reads the CSV
  # and adds a column. Both follow the Gregorian calendar, which these dates
  # share with ordivex's.
  csv=$data/csv-1000000.csv
  echo "a header and 1,000,000 rows of CSV, from standard input (hyperfine -N, medians)"
  cmds=("$from $csv $batch --csv -f 1 -p" "$from $csv cat")
  labels=() limits=()
  if [ -n "$dconv" ]; then
    cmds+=("$from $csv $dconv -S -i %m/%d/%Y -f %m/%d/%Y,%j")
    labels+=("$(basename "$dconv") -S -i %m/%d/%Y -f %m/%d/%Y,%j") limits+=(">= 10")
  else
    echo "  dateutils not installed (Debian package dateutils): no time for dconv"
  fi
  if have mlr; then
    cmds+=("$from $csv mlr --csv put '\$doy = strftime(strptime(\$date, \"%m/%d/%Y\"), \"%j\")'")
    labels+=("mlr --csv put '\$doy = strftime(strptime(\$date, \"%m/%d/%Y\"), \"%j\")'") limits+=(">= 100")
  else
    echo "  Miller not installed (Debian package miller): no time for mlr"
  fi
  mapfile -t m < <(hyperfine_medians "$tmp/csv.csv" -i --warmup 1 --runs "$rounds" "${cmds[@]}")
  row "ordivex-batch --csv -f 1 -p" "$(duration "${m[0]:-}")" "(cat: $(duration "${m[1]:-}"))"
  for ((i = 0; i < ${#labels[@]}; i++)); do
    # shellcheck disable=SC2086 # the target's operator and limit
    ratio_row "${labels[i]} / ordivex-batch" "${m[i + 2]:-}" "${m[0]:-}" %.0f ${limits[i]}
  done

  # Ordinal dates both ways on the same lines, beside dconv and Miller (both
  # Gregorian, which these dates share with this calendar from 1900 to 2100
  # but for February 29 of 1900 and the days after it).
  ordinal=$data/ordinal-1000000.txt
  echo "1,000,000 ordinal dates yyyy-jjj to yyyy-mm-dd, from standard input (hyperfine -N, medians)"
  cmds=("$from $ordinal $batch -q -i %Y-%j -o %F") labels=()
  if [ -n "$dconv" ]; then
    cmds+=("$from $ordinal $dconv -i %Y-%j -f %F")
    labels+=("$(basename "$dconv") -i %Y-%j -f %F")
  fi
  if have mlr; then
    cmds+=("$from $ordinal mlr --inidx --onidx put '\$1 = strftime(strptime(\$1, \"%Y-%j\"), \"%Y-%m-%d\")'")
    labels+=("mlr --inidx --onidx put strftime(strptime(\$1, \"%Y-%j\"), ...)")
  fi
  mapfile -t m < <(hyperfine_medians "$tmp/ordinal.csv" -i --warmup 1 --runs "$rounds" "${cmds[@]}")
  row "ordivex-batch -i %Y-%j -o %F" "$(duration "${m[0]:-}")"
  for ((i = 0; i < ${#labels[@]}; i++)); do
    ratio_row "${labels[i]} / ordivex-batch" "${m[i + 1]:-}" "${m[0]:-}" %.0f
  done
  echo
fi

if have valgrind; then
  # The same comparison in instructions, on the first 20,000 of those dates.
  slice=$data/peers-20000.txt
  echo "instructions a line on 20,000 of those dates (valgrind --tool=callgrind, env -i;"
  echo "less each program's run on an empty input)"
  i_batch=$(per_line "$(instructions "$batch" --pad "$slice")" "$(instructions "$batch" --pad "$data/empty.txt")" 20000)
  row "ordivex-batch --pad" "$i_batch"
  # peer_row LABEL [VAR=VALUE]... PROGRAM [ARG]...: the program's
  # instructions a line on the slice less those on an empty input. An
  # argument FILE stands for the input; without one, the input is the
  # program's standard input.
  peer_row() {
    local label=$1 input on_slice on_empty r
    shift
    for input in "$slice" "$data/empty.txt"; do
      local -a args=()
      local arg named=no
      for arg in "$@"; do
        if [ "$arg" = FILE ]; then args+=("$input") named=yes; else args+=("$arg"); fi
      done
      if [ $named = yes ]; then
        r=$(instructions "${args[@]}" </dev/null)
      else
        r=$(instructions "${args[@]}" <"$input")
      fi
      if [ "$input" = "$slice" ]; then on_slice=$r; else on_empty=$r; fi
    done
    r=$(per_line "$on_slice" "$on_empty" 20000)
    row "$label" "$r" "= $(ratio "$r" "$i_batch" %.0f) x ordivex-batch"
  }
  if [ -n "$date" ]; then peer_row "TZ=UTC date -f FILE +%j" TZ=UTC "$date" -f FILE +%j; fi
  if [ -n "$dconv" ]; then peer_row "$(basename "$dconv") -i %m/%d/%Y -f %j" "$dconv" -i %m/%d/%Y -f %j; fi
  if [ -n "$date" ]; then peer_row "date -f FILE +%j, TZ unset" "$date" -f FILE +%j; fi
  echo
fi

if have hyperfine; then
  # Compressed input read as it is, against its decompressor in a pipe
  # before ordivex-batch: wall time, and the processor time of all the
  # processes (user and system), medians of one hyperfine run.
  echo "a header and 1,000,000 rows of CSV, compressed, --csv -f 1 -p (hyperfine -N, medians)"
  csv=$data/csv-1000000.csv
  for kind in gz zst; do
    [ -s "$csv.$kind" ] || { echo "  no $csv.$kind (gzip, zstd): no time for it"; continue; }
    decompress=$([ "$kind" = gz ] && echo "zcat" || echo "zstdcat")
    if hyperfine -N --style none --export-csv "$tmp/$kind.csv" -i --warmup 1 --runs "$rounds" \
        "$batch --csv -f 1 -p $csv.$kind" "sh -c '$decompress $csv.$kind | $batch --csv -f 1 -p'" \
        >/dev/null 2>&1; then
      # The fields after the command: mean, stddev, median, user, system, min, max.
      mapfile -t wall < <(tail -n +2 "$tmp/$kind.csv" | awk -F, '{ print $(NF - 4) }')
      mapfile -t cpu < <(tail -n +2 "$tmp/$kind.csv" | awk -F, '{ print $(NF - 3) + $(NF - 2) }')
      ratio_row "ordivex-batch FILE.$kind / $decompress FILE.$kind | ordivex-batch" \
        "${wall[0]:-}" "${wall[1]:-}" %.2f "<=" 1.1
      ratio_row "  processor time, the same" "${cpu[0]:-}" "${cpu[1]:-}" %.2f "<=" 1
    fi
  done

  # gzip through ISA-L, in the dynamically linked build (Debian ships no
  # static ISA-L), against igzip -dc alone, the decoder's own floor.
  gz=$data/rows-1000000.csv.gz
  if [ -s "$gz" ] && have igzip && "$bench_batch" --version | grep -q 'gzip: yes (ISA-L'; then
    mapfile -t m < <(hyperfine_medians "$tmp/igzip.csv" -i --warmup 1 --runs "$rounds" \
      "$bench_batch --csv -f 2 -p $gz" "igzip -dc $gz")
    ratio_row "ordivex-batch FILE.gz --csv -f 2 -p (ISA-L) / igzip -dc FILE.gz" "${m[0]:-}" "${m[1]:-}" %.2f "<=" 1.6
  else
    echo "  no ISA-L build or no igzip (Debian packages libisal-dev, isal): no time for them"
  fi

  # A spreadsheet's export: a header and 1,000,000 rows, the dates
  # m/d/yyyy in the column order_date, CR LF; the day of each added as a
  # column, by ordivex-batch and by the tools people use on such a file.
  sheet=$data/sheet-1000000.csv
  echo "a spreadsheet's export, 1,000,000 rows of m/d/yyyy dates (hyperfine -N, medians;"
  echo "slower peers timed once)"
  mapfile -t m < <(hyperfine_medians "$tmp/sheet.csv" -i --warmup 1 --runs "$rounds" \
    "$from $sheet $batch --csv --header -i %m/%d/%Y -f order_date -p")
  base=${m[0]:-}
  row "ordivex-batch --csv --header -i %m/%d/%Y -f order_date -p" "$(duration "$base")"
  peer_time() {  # peer_time LABEL COMMAND: its wall time against ordivex-batch's, one run
    mapfile -t m < <(hyperfine_medians "$tmp/peer.csv" -i --runs 1 "$2")
    ratio_row "$1 / ordivex-batch" "${m[0]:-}" "$base" %.0f
  }
  if have mlr; then
    peer_time "mlr --icsv --ocsv put strftime(strptime(...))" \
      "$from $sheet mlr --icsv --ocsv put '\$doy = strftime(strptime(\$order_date, \"%m/%d/%Y\"), \"%j\")'"
  fi
  if [ -n "$dconv" ]; then
    peer_time "$(basename "$dconv") -S -i %m/%d/%Y -f %m/%d/%Y,%j" \
      "$from $sheet $dconv -S -i %m/%d/%Y -f %m/%d/%Y,%j"
  fi
  if have python3; then
    cat >"$tmp/days.py" <<'PY'
import csv, sys, datetime
rows = csv.reader(sys.stdin)
out = csv.writer(sys.stdout, lineterminator="\r\n")
header = next(rows)
column = header.index("order_date")
out.writerow(header + ["day"])
for row in rows:
    try:
        day = datetime.datetime.strptime(row[column], "%m/%d/%Y").timetuple().tm_yday
    except ValueError:
        day = ""
    out.writerow(row + [day])
PY
    peer_time "python3 csv + datetime.strptime" "$from $sheet python3 $tmp/days.py"
  fi
  if have csvsql && [ "${ORDIVEX_BENCH_SLOW:-}" = 1 ]; then
    peer_time "csvsql (csvkit)" \
      "$from $sheet csvsql --query 'select *, strftime(\"%j\", order_date) as day from stdin'"
  else
    echo "  csvkit: timed only with ORDIVEX_BENCH_SLOW=1 (a minute or more a run)"
  fi
  echo "  (the peers follow the Gregorian calendar: from March 1 of 1700, 1800, 1900, 2100, ..."
  echo "  their days are one lower than ordivex's on the rows of those years)"
  echo
fi

# Threads over a big regular file: CSV rows such as 17,05/24/2060,46,904.99,Y
# (make_dates rows), about 1 GB of them (ORDIVEX_BENCH_THREAD_ROWS rows), the
# date in field 2, written to $tmp and removed at the end: 8 threads against
# one, the day column, then -p into a file; the same beside a busy loop on
# each of 8 processors, the program on those 8 (taskset); and the peak
# memory of 8 threads.
if have hyperfine && have taskset && [ "$(nproc)" -ge 8 ]; then
  big=$tmp/rows-big.csv
  build/bench/make_dates rows "${ORDIVEX_BENCH_THREAD_ROWS:-33000000}" >"$big"
  echo "threads over $(($(stat -c %s "$big") / 1000000)) MB of CSV rows, --csv --header -f 2 (hyperfine -N, medians)"
  day=(--csv --header -f 2 "$big")
  mapfile -t m < <(hyperfine_medians "$tmp/threads.csv" --warmup 1 --runs "$rounds" \
    "$batch -j 8 ${day[*]}" "$batch -j 1 ${day[*]}" "cat $big")
  ratio_row "8 threads / 1 thread, the day column" "${m[0]:-}" "${m[1]:-}" %.2f "<=" 0.3
  row "cat of the file" "$(duration "${m[2]:-}")"
  mapfile -t m < <(hyperfine_medians "$tmp/threads-pair.csv" --warmup 1 --runs "$rounds" \
    "sh -c '$batch -j 8 -p ${day[*]} > $tmp/pair.out'" "sh -c '$batch -j 1 -p ${day[*]} > $tmp/pair.out'")
  rm -f "$tmp/pair.out"
  ratio_row "8 threads / 1 thread, -p into a file" "${m[0]:-}" "${m[1]:-}" %.2f "<=" 0.7
  busy=()
  for cpu in 0 1 2 3 4 5 6 7; do
    taskset -c "$cpu" sh -c 'while :; do :; done' &
    busy+=($!)
  done
  mapfile -t m < <(hyperfine_medians "$tmp/threads-busy.csv" --warmup 1 --runs "$rounds" \
    "taskset -c 0-7 $batch -j 8 ${day[*]}" "taskset -c 0-7 $batch -j 1 ${day[*]}")
  kill "${busy[@]}"
  wait "${busy[@]}" 2>/dev/null || true
  ratio_row "8 threads / 1 thread, beside 8 busy loops on their 8 processors" "${m[0]:-}" "${m[1]:-}" %.2f "<=" 1.05
  if [ -x /usr/bin/time ]; then
    for pair in "" -p; do
      v=$({ /usr/bin/time -f 'peak %M' "$batch" -j 8 $pair "${day[@]}" 2>&1 >/dev/null || true; } |
        awk '/^peak [0-9]+$/ { v = $2 } END { print v ? v : "n/a" }')
      row "peak memory of 8 threads${pair:+, $pair}, KiB" "$v" "$(target "$v" "<=" 32768)"
    done
  fi
  rm -f "$big"
  echo
else
  echo "hyperfine, taskset or 8 processors missing: no figures of threads"
  echo
fi

if [ -x /usr/bin/time ]; then
  # The peak resident size of the process, in KiB; "n/a" when time says none.
  peak() {
    { /usr/bin/time -f 'peak %M' "$@" 2>&1 >/dev/null || true; } |
      awk '/^peak [0-9]+$/ { v = $2 } END { print v ? v : "n/a" }'
  }
  # peak_row LABEL [OPTION]... [FILE]: one row of the table below.
  peak_row() {
    local label=$1 v
    shift
    v=$(peak "$batch" "$@")
    row "$label" "$v" "$(target "$v" "<=" 2048)"
  }
  echo "ordivex-batch, peak memory in KiB (/usr/bin/time -f %M; one thread, -j 1, where the"
  echo "file is big enough for threads: their rows are below)"
  peak_row "10,000,000 mixed lines" -j 1 "$mixed"
  peak_row "the same, --pair" -j 1 --pair "$mixed"
  peak_row "1,000,000 dates of the years 1601..4095" "$peers"
  peak_row "200,000 lines of the wide mix" "$data/wide-200000.txt"
  peak_row "20,000,000 empty lines, each a message" "$data/empty-lines-20000000.txt"
  peak_row "200 lines of 300,000 bytes" "$data/long-200x300000.txt"
  peak_row "one 200 MB line without LF, from a pipe" < <(head -c 200000000 /dev/zero | tr '\0' 7)
  peak_row "the same, --pair" --pair < <(head -c 200000000 /dev/zero | tr '\0' 7)
  peak_row "100,000,000 lines from a pipe" < <(yes 03/01/2000 | head -n 100000000)
  peak_row "a header and 1,000,000 rows of CSV, --csv -f 1 -p" --csv -f 1 -p "$data/csv-1000000.csv"
  # A quoted field of 200 MB, in a record of CSV that comes from a pipe.
  quoted() { printf '01/02/2000,"'; head -c 200000000 /dev/zero | tr '\0' a; printf '",1\n'; }
  peak_row "a quoted field of 200 MB from a pipe, --csv -p" --csv -p < <(quoted)
  if [ -n "$libcsv" ]; then
    row "the same read by libcsv alone (bench/libcsv_rows.c)" "$(peak "$libcsv" < <(quoted))"
  fi
  # 1 GB of lines, gzip-compressed to about 1 MB, read from a pipe.
  if have gzip; then
    # yes ends on the broken pipe, which pipefail would take for a failure.
    gigabyte() { { yes 03/01/2000 || true; } | head -c 1000000000 | gzip -9; }
    generate gigabyte.txt.gz gigabyte
    v=$(peak "$batch" -q < <(cat "$data/gigabyte.txt.gz"))
    row "1 GB of lines from $(du -k "$data/gigabyte.txt.gz" | cut -f1) KiB of gzip, from a pipe" "$v" \
      "$(target "$v" "<=" 4096)"
  fi
else
  echo "GNU time not installed (Debian package time): no peak memory"
fi

echo

# The library: ordivexDaysOfLines' instructions a line, in a small C program
# (bench/days_of_lines.c) linked to the release build's static library, on
# the modern dates.
cc -O2 -std=c99 -Iinclude bench/days_of_lines.c build/release/libordivex.a \
  -o build/bench/days_of_lines
if have valgrind; then
  i_lib_empty=$(instructions build/bench/days_of_lines "$data/empty.txt")
  i_lib_modern=$(instructions build/bench/days_of_lines "$data/modern-200000.txt")
  echo "ordivexDaysOfLines, instructions a line (valgrind --tool=callgrind, env -i;"
  echo "bench/days_of_lines.c on 200,000 lines, less its run on an empty file)"
  r=$(per_line "$i_lib_modern" "$i_lib_empty" 200000)
  row "modern: the years 1900..2100" "$r" "$(target "$r" "<=" 45)"
  echo
fi

# The arrays of the library, its compiled formats and its dates as numbers:
# instructions a date of bench/days_of_arrays.c on the release build's
# static library, each call less a run that makes the same arrays and calls
# nothing.
cc -O2 -std=c99 -Iinclude bench/days_of_arrays.c build/release/libordivex.a \
  -o build/bench/days_of_arrays
if have valgrind; then
  arrays=build/bench/days_of_arrays
  # per_date MODE FILE [FORMAT]: the instructions a date of MODE on FILE's 200,000 lines.
  per_date() {
    local base run
    base=$(instructions "$arrays" none "$2")
    run=$(instructions "$arrays" "$@")
    per_line "$run" "$base" 200000
  }
  echo "libordivex, instructions a date (valgrind --tool=callgrind, env -i; bench/days_of_arrays.c"
  echo "on 200,000 texts, less its run that makes them and calls nothing)"
  r=$(per_date pairs "$data/modern-200000.txt")
  row "ordivexDaysOfTexts, pairs, mm/dd/yyyy 1900..2100" "$r" "$(target "$r" "<=" 60)"
  r=$(per_date arrow "$data/modern-200000.txt")
  row "ordivexDaysOfArrow32, the same" "$r" "$(target "$r" "<=" 60)"
  r=$(per_date pairs "$data/iso-200000.txt" %Y-%m-%d)
  row "ordivexDaysOfTextsWith, pairs, ISO under %Y-%m-%d" "$r" "$(target "$r" "<=" 60)"
  r=$(per_date arrow "$data/iso-200000.txt" %Y-%m-%d)
  row "ordivexDaysOfArrow32With, the same" "$r" "$(target "$r" "<=" 60)"
  i_text=$(per_date one "$data/modern-200000.txt")
  i_with=$(per_date one "$data/iso-200000.txt" %Y-%m-%d)
  i_as=$(per_date as "$data/iso-200000.txt" %Y-%m-%d)
  row "ordivexDayOfText, a call a text, mm/dd/yyyy" "$i_text"
  r=$(ratio "$i_with" "$i_text" %.2f)
  row "ordivexDayOfTextWith, a call a text, ISO" "$i_with" "= $r x ordivexDayOfText $(target "$r" "<=" 1.2)"
  row "ordivexDayOfTextAs, a call a text, ISO (compiles each time)" "$i_as"
  r=$(per_date dates "$data/modern-200000.txt")
  row "ordivexDaysOfDates, three arrays of int32_t" "$r" "$(target "$r" "<=" 15)"
  echo
fi

# Python, on the release build's module: Debian's python3, which has NumPy
# (and pandas and cftime where installed), or the PATH's where it has them.
python=
for candidate in /usr/bin/python3 "$(command -v python3 || true)"; do
  if [ -n "$candidate" ] && "$candidate" -c 'import numpy, pandas, cftime' 2>/dev/null; then
    python=$candidate
    break
  fi
done
module_dir=build/release/python
if [ -n "$python" ] && compgen -G "$module_dir/ordivex.*.so" >/dev/null; then
  echo "Python, the module ordivex (time.perf_counter in one process, the data made beforehand;"
  echo "medians of $(count $((5 * rounds)) run) of the module's calls, of $(count $((rounds < 3 ? rounds : 3)) run) of the others)"
  PYTHONPATH=$module_dir "$python" - "$peers" "$rounds" <<'PYTHON' |
import statistics, sys, time
import cftime, numpy as np, pandas as pd
import ordivex

peers = open(sys.argv[1], "rb").read()
rounds = int(sys.argv[2])

def median_time(function, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = function()
        times.append(time.perf_counter() - start)
    return statistics.median(times), result

few = min(rounds, 3)
# A million ISO dates of 1901..2099, whose days the Julian and the
# Gregorian calendars agree on (both have 2000 a leap year, and 1900 and
# 2100 lie outside), within pandas' timestamps.
rng = np.random.default_rng(2026)
years = rng.integers(1901, 2100, 1_000_000).astype(np.int32)
months = rng.integers(1, 13, 1_000_000).astype(np.int32)
days = rng.integers(1, 29, 1_000_000).astype(np.int32)
series = pd.Series([f"{y:04d}-{m:02d}-{d:02d}" for y, m, d in zip(years, months, days)])
ours, answers = median_time(lambda: ordivex.days(series, format="%Y-%m-%d"), 5 * rounds)
theirs, pandas_answers = median_time(
    lambda: pd.to_datetime(series, format="%Y-%m-%d").dt.dayofyear, few)
def from_strings():
    fields = [[int(f) for f in text.split("-")] for text in series]
    return np.array([cftime.DatetimeJulian(y, m, d).dayofyr for y, m, d in fields], dtype=np.uint16)
julian, julian_answers = median_time(from_strings, few)
same = "same" if (np.array_equal(answers.to_numpy(dtype=np.uint16), pandas_answers.to_numpy())
                  and np.array_equal(answers.to_numpy(dtype=np.uint16), julian_answers)) else "OTHER"
numbers, _ = median_time(lambda: ordivex.days_of_dates(years, months, days), 5 * rounds)
# Ten million dates: the peers' million, ten times over.
many = peers * 10
lines, line_answers = median_time(lambda: ordivex.days_of_lines(many), 5 * rounds)
peer_lines, peer_answers = median_time(lambda: ordivex.days_of_lines(peers), 5 * rounds)
def split():
    return [[int(field) for field in line.split("/")] for line in peers.decode().splitlines()]
cut, fields = median_time(split, few)
peer_julian, peer_julian_answers = median_time(
    lambda: np.array([cftime.DatetimeJulian(y, m, d).dayofyr for m, d, y in fields], dtype=np.uint16), few)
peer_same = "same" if np.array_equal(peer_answers, peer_julian_answers) else "OTHER"
print(ours, theirs, julian, same, numbers, lines, len(line_answers), peer_lines, cut, peer_julian, peer_same)
PYTHON
  {
    read -r t_ours t_pandas t_julian same t_numbers t_lines n_lines t_peers t_cut t_theirs peer_same
    days_were() { if [ "$1" = same ]; then echo "the same days"; else echo "OTHER DAYS"; fi; }
    same=$(days_were "$same") peer_same=$(days_were "$peer_same")
    ns() { awk -v t="$1" -v n="$2" 'BEGIN { if (t + 0 > 0) printf "%.1f", t * 1e9 / n; else printf "n/a" }'; }
    r=$(ns "$t_ours" 1000000)
    row "ordivex.days(Series of 1,000,000 ISO texts), ns a date" "$r" "($(duration "$t_ours")) $(target "$r" "<=" 25)"
    r=$(ratio "$t_pandas" "$t_ours" %.1f)
    row "pd.to_datetime(...).dt.dayofyear / ordivex.days" "$r" "($(duration "$t_pandas"); $same) $(target "$r" ">=" 8)"
    r=$(ratio "$t_julian" "$t_ours" %.0f)
    row "cftime.DatetimeJulian from the texts / ordivex.days" "$r" "($(duration "$t_julian")) $(target "$r" ">=" 100)"
    r=$(ns "$t_numbers" 1000000)
    row "ordivex.days_of_dates, 1,000,000 dates, ns a date" "$r" "($(duration "$t_numbers")) $(target "$r" "<=" 10)"
    r=$(ns "$t_lines" "$n_lines")
    row "ordivex.days_of_lines, $n_lines dates of 1601..4095, ns a line" "$r" "($(duration "$t_lines")) $(target "$r" "<=" 3.5)"
    row "ordivex.days_of_lines, 1,000,000 dates of 1601..4095" "$(duration "$t_peers")"
    row "splitting the text into [m, d, y] of ints" "$(duration "$t_cut")"
    row "cftime.DatetimeJulian(y, m, d).dayofyr on those" "$(duration "$t_theirs")" "($peer_same)"
    r=$(ratio "$t_theirs" "$t_peers" %.0f)
    row "cftime after splitting / days_of_lines" "$r" "$(target "$r" ">=" 100)"
  }
else
  echo "no python3 with NumPy, pandas and cftime (Debian packages python3-numpy, python3-pandas,"
  echo "python3-cftime), or no module in $module_dir: no Python figures"
fi

echo
bash bench/sql_extensions.sh "$rounds"
