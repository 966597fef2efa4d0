#!/usr/bin/env bash
# The scan's speed over ten runs, each beside the machine's own speed in the same
# process (BM_MachineSpeed: integer steps in registers, copies through memory), and the
# scan cut into slices that are each followed by a 64 KiB copy inside the core's cache
# (BM_TableScanByMachineState): the slices that ran while that copy was slowed show the
# host's share of the flips, the others the scan's own cost.
# Usage: bench/scan_spread.sh BUILD_DIR [RUNS]; KOVA_BENCH_DIR for a table already made,
# else KOVA_BENCH_RECORDS (1000000) records are generated.
set -euo pipefail
build=${1:?usage: scan_spread.sh BUILD_DIR [RUNS]}
runs=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/kova_scan_spread_XXXXXX)
trap 'rm -rf "$work"' EXIT
dir=${KOVA_BENCH_DIR:-}
if [ -z "$dir" ]; then
  dir=$work
  "$build/bench/kovagen" "$dir" --records "${KOVA_BENCH_RECORDS:-1000000}" >/dev/null
  cat "$dir/LOGHEAD.DBF" >/dev/null
fi
for run in $(seq 1 "$runs"); do
  KOVA_BENCH_DIR=$dir "$build/bench/bench_table_scan" --benchmark_filter='BM_TableScanAllFields|BM_TableScanByMachineState|BM_MachineSpeed' \
    --benchmark_format=json --benchmark_out="$work/run.$run.json" --benchmark_out_format=json >/dev/null
  echo "$(cut -d' ' -f1 /proc/loadavg)" >"$work/load.$run"
done
python3 - "$work" "$runs" <<'PY'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
rows = []
for r in range(1, runs + 1):
    b = {x["name"].split("/iterations")[0]: x for x in json.load(open(f"{work}/run.{r}.json"))["benchmarks"]}
    m = b["BM_MachineSpeed"]
    st = b["BM_TableScanByMachineState"]
    rows.append((b["BM_TableScanAllFields/0"]["cpu_us_per_op"], b["BM_TableScanAllFields/1"]["cpu_us_per_op"],
                 m["step_ns"], m["copy_gb_s"], float(open(f"{work}/load.{r}").read()),
                 st["cpu_us_per_op"], st["fast_us_per_op"], st["slow_us_per_op"], st["slow_share"],
                 st["probe_fast_gb_s"], st["probe_slow_gb_s"]))
print("run  scan us/rec  scan+ahead us/rec  step ns  copy GB/s  scan / step  scan+ahead / step  load")
for i, r in enumerate(rows, 1):
    s0, s1, st, cp, ld = r[:5]
    print(f"{i:3d}  {s0:11.3f}  {s1:17.3f}  {st:7.3f}  {cp:9.2f}  {s0 / st:11.2f}  {s1 / st:17.2f}  {ld:4.0f}")
print()
print("the scan with read-ahead in slices, by the state the cache probe found after each slice:")
print("run  all us/rec  full-speed us/rec  slowed us/rec  slowed share  probe full-speed GB/s  probe slowed GB/s")
for i, r in enumerate(rows, 1):
    print(f"{i:3d}  {r[5]:10.3f}  {r[6]:17.3f}  {r[7]:13.3f}  {r[8]:12.2f}  {r[9]:21.1f}  {r[10]:17.1f}")
def spread(name, v):
    print(f"{name}: median {statistics.median(v):.3f}, {min(v):.3f} to {max(v):.3f} (max/min {max(v) / min(v):.2f})")
def corr(a, b):
    ma, mb = statistics.mean(a), statistics.mean(b)
    num = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    den = (sum((x - ma) ** 2 for x in a) * sum((y - mb) ** 2 for y in b)) ** 0.5
    return num / den if den else 0.0
s0, s1, st, cp = ([r[k] for r in rows] for k in range(4))
spread("scan in slices, all, CPU us per record", [r[5] for r in rows])
spread("scan in slices, full-speed state, CPU us per record", [r[6] for r in rows])
spread("cache probe in the full-speed state, GB/s", [r[9] for r in rows])
spread("scan, CPU us per record", s0)
spread("scan with read-ahead, CPU us per record", s1)
spread("integer step, CPU ns", st)
spread("memory copy, GB/s", cp)
spread("scan / step", [a / b for a, b in zip(s0, st)])
spread("scan with read-ahead / step", [a / b for a, b in zip(s1, st)])
print(f"correlation over the runs: scan with step {corr(s0, st):.2f}, scan with read-ahead with step {corr(s1, st):.2f}, "
      f"scan with 1 / copy {corr(s0, [1 / c for c in cp]):.2f}")
PY
