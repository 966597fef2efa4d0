#!/usr/bin/env bash
# make bench: the micro benchmarks, then at each table size the side-by-side comparison
# (bench/compare_sqlite.sh), the shipping log's figures (bench_log) and kovalog's memory
# with the log open (bench/log_memory.py), and last one table of every size side by
# side. KOVA_BENCH_SIZES="100000 1000000 4000000" by default.
set -euo pipefail
build=${1:-build}
sizes=${KOVA_BENCH_SIZES:-100000 1000000 4000000}
out=$(mktemp -d /tmp/kova_bench_XXXXXX)
trap 'rm -rf "$out"' EXIT
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  case $(basename "$b") in bench_table_* | bench_log*) continue ;; esac
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.5
done
echo "== machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
status=0
for n in $sizes; do
  echo "== $n records: the comparison"
  KOVA_BENCH_RECORDS=$n KOVA_BENCH_RESULTS=$out/results.txt bench/compare_sqlite.sh "$build" || status=1
  echo "== $n records: the shipping log"
  KOVA_BENCH_RECORDS=$n "$build/bench/bench_log" --benchmark_out="$out/log.$n.json" --benchmark_out_format=json
  echo "== $n records: kovalog's memory with the log open (tmux)"
  python3 bench/log_memory.py "$build" "$n" "$out/memory.txt" || status=1
done
echo "== the scan's spread over ten runs beside the machine's own speed"
KOVA_BENCH_RECORDS=${KOVA_BENCH_CSV_RECORDS:-1000000} bench/scan_spread.sh "$build" 10 || status=1
echo "== the scan against dbview in instructions, which the host's state does not change"
KOVA_BENCH_RECORDS=100000 bench/scan_instructions.sh "$build" || status=1
echo "== CSV import and export side by side"
KOVA_BENCH_RECORDS=${KOVA_BENCH_CSV_RECORDS:-1000000} bench/compare_csv.sh "$build" || status=1
python3 bench/bench_summary.py "$out" $sizes
exit $status
