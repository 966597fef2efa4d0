#!/usr/bin/env bash
# The scan against dbview in instructions, which the host's state does not change: the
# engine's pass decoding every field with read-ahead (scan_pass in bench_table_scan,
# counted alone) and `dbview -b` writing the same table as text, whole, each under
# callgrind. Times flip with the host; these counts are the same on every run.
# Usage: bench/scan_instructions.sh BUILD_DIR; KOVA_BENCH_DIR for a table already made,
# else KOVA_BENCH_RECORDS (100000) records are generated.
set -euo pipefail
build=${1:?usage: scan_instructions.sh BUILD_DIR}
for tool in valgrind dbview; do
  command -v $tool >/dev/null || { echo "scan_instructions: $tool is missing (scripts/deps.sh bench)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/kova_scan_instr_XXXXXX)
trap 'rm -rf "$work"' EXIT
dir=${KOVA_BENCH_DIR:-}
if [ -z "$dir" ]; then
  dir=$work
  "$build/bench/kovagen" "$dir" --records "${KOVA_BENCH_RECORDS:-100000}" >/dev/null
fi
total() { sed -n 's/^==[0-9]*== Collected : *\([0-9]*\).*/\1/p' "$1"; }
KOVA_BENCH_DIR=$dir valgrind --tool=callgrind --callgrind-out-file="$work/engine.out" \
  --collect-atstart=no --toggle-collect='*scan_pass*' \
  "$build/bench/bench_table_scan" --benchmark_filter='BM_TableScanAllFields/1/' >/dev/null 2>"$work/engine.err"
valgrind --tool=callgrind --callgrind-out-file="$work/dbview.out" dbview -b "$dir/LOGHEAD.DBF" \
  >/dev/null 2>"$work/dbview.err"
engine=$(total "$work/engine.err")
peer=$(total "$work/dbview.err")
records=$(python3 -c "import struct,sys; print(struct.unpack('<I', open(sys.argv[1],'rb').read(8)[4:8])[0])" "$dir/LOGHEAD.DBF")
[ -n "$engine" ] && [ "$engine" -gt 0 ] && [ -n "$peer" ] && [ "$peer" -gt 0 ] ||
  { echo "scan_instructions: callgrind gave no count" >&2; cat "$work"/*.err >&2; exit 1; }
python3 - "$engine" "$peer" "$records" <<'PY'
import sys
engine, peer, records = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
print(f"records: {records}")
print(f"scan every field with read-ahead (engine): {engine / 1e6:.1f} M instructions, {engine / records:.0f} per record")
print(f"dbview -b (whole process): {peer / 1e6:.1f} M instructions, {peer / records:.0f} per record")
print(f"engine / dbview in instructions: {engine / peer:.3f} (target of the timed scan: <= 0.5)")
PY
