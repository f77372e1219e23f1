#!/usr/bin/env bash
# The Dask script of doc/scripts.md (dask_days.py) as it is written, on a real
# distributed scheduler and two worker processes on 127.0.0.1, which lack
# the module until the script sends it: over a few small CSV files, one
# gzipped, and every answer checked. Debian's python3 runs all of it; skips
# where it lacks dask.dataframe or distributed (Debian packages python3-dask,
# python3-distributed).
#
#   bash dask_workers.sh doc/scripts.md MODULE_DIR
set -euo pipefail
page=$1 module_dir=$(cd "$2" && pwd)
python=/usr/bin/python3
if ! "$python" -c 'import dask.dataframe, distributed, pandas' 2>/dev/null; then
  echo "$python has no dask.dataframe, distributed or pandas (Debian packages python3-dask, python3-distributed, python3-pandas): skipped"
  exit 77
fi
work=$(mktemp -d)
pids=()
# The scheduler and workers are asked to stop; one that is still closing
# its connections after 10 s (on a loaded machine, waiting for the others)
# is killed, so that the test never waits on them.
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for _ in $(seq 100); do
    alive=0
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$*"
  for log in "$work"/*.log; do echo "--- $log"; tail -n 20 "$log"; done
  exit 1
}

# The script, as doc/scripts.md has it.
awk '/^```python$/ { getline; if ($0 ~ /^# dask_days\.py /) on = 1 } /^```$/ { on = 0 } on' \
  "$page" >"$work/dask_days.py"
[ -s "$work/dask_days.py" ] || fail "no dask_days.py in $page"

# The files: ISO dates and what is no date, a text holding a LF in quotes,
# an empty field; one file gzipped.
mkdir "$work/dates" "$work/days"
printf 'date,amount\n2023-03-07,10\n2000-12-31,5\n2023-02-29,7\n' >"$work/dates/a.csv"
printf 'date,amount\n-1-12-31,1\n"2023-03-07\n",2\n,3\n1900-02-29,4\n' >"$work/dates/b.csv"
printf 'date,amount\n0-01-01,8\n999999999-12-31,9\n2024-02-29,11\n' | gzip -c >"$work/dates/c.csv.gz"

# The scheduler and two workers, each its own process, on ports of the
# system's choosing and no dashboard, so that runs at once keep apart. The
# workers start where no module is, and without it on their path.
env -u PYTHONPATH "$python" -m distributed.cli.dask_scheduler --host 127.0.0.1 --port 0 \
  --no-dashboard --scheduler-file "$work/scheduler.json" >"$work/scheduler.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do [ -s "$work/scheduler.json" ] && break; sleep 0.1; done
[ -s "$work/scheduler.json" ] || fail "the scheduler did not start"
for worker in 1 2; do
  mkdir "$work/worker$worker"
  (cd "$work/worker$worker" && exec env -u PYTHONPATH "$python" -m distributed.cli.dask_worker \
     --scheduler-file "$work/scheduler.json" --host 127.0.0.1 --nworkers 1 --nthreads 2 \
     --no-nanny --no-dashboard --local-directory "$work/worker$worker" \
     >"$work/worker$worker.log" 2>&1) &
  pids+=($!)
done
address=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["address"])' \
  "$work/scheduler.json")
"$python" -c '
import sys
from distributed import Client
with Client(sys.argv[1], timeout=60) as client:
    client.wait_for_workers(2, timeout=60)
    # Neither worker has the module yet.
    found = client.run(lambda: __import__("importlib.util").util.find_spec("ordivex") is not None)
    sys.exit(1 if any(found.values()) else 0)
' "$address" >"$work/wait.log" 2>&1 || fail "two workers without the module did not join"

(cd "$work" && PYTHONPATH="$module_dir" PYTHONDONTWRITEBYTECODE=1 timeout 120 \
  "$python" dask_days.py "$address" days >"$work/run.log" 2>&1) || fail "dask_days.py failed"

# Every row once, with its day (none where it is no date), whichever part
# and worker it came from.
parts=("$work"/days/part-*.csv)
[ "${#parts[@]}" -ge 2 ] || fail "fewer parts than files: ${parts[*]}"
got=$("$python" -c '
import glob, sys
import pandas as pd
rows = pd.concat(pd.read_csv(p, dtype={"date": "string", "day": "Int64"}, keep_default_na=False,
                             na_values={"day": [""]}) for p in sorted(glob.glob(sys.argv[1])))
for date, amount, day in sorted(zip(rows["date"], rows["amount"], rows["day"]), key=lambda r: r[1]):
    print(repr(date), amount, "-" if day is pd.NA else day)
' "$work/days/part-*.csv")
expected="'2023-03-07' 10 66
'2000-12-31' 5 366
'2023-02-29' 7 -
'-1-12-31' 1 366
'2023-03-07\\n' 2 -
'' 3 -
'1900-02-29' 4 60
'0-01-01' 8 -
'999999999-12-31' 9 365
'2024-02-29' 11 60"
expected=$(sort -k2 -n <<<"$expected")
[ "$got" = "$expected" ] || fail "the days of the rows are:
$got
not:
$expected"
# The module reached the workers as the script sent it.
compgen -G "$work/worker*/dask-worker-space/*/ordivex.*.so" >/dev/null ||
  fail "no worker holds the module the script sent"
echo "dask_days.py answered all 10 rows on a scheduler and two workers"
