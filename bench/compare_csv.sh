#!/usr/bin/env bash
# kovadb's CSV import and export side by side with their peers on one generated
# LOGHEAD table: import against sqlite3's .import of the same file, export against
# ogr2ogr -f CSV, and export on a terminal with its progress line against --quiet (the
# progress line must not slow the work). Rounds take each pair back to back; the table
# shows medians, spreads and ratios per pair, and the checks compare the results.
# Usage: bench/compare_csv.sh BUILD_DIR
#   KOVA_BENCH_RECORDS   records in the table (1000000)
#   KOVA_BENCH_ROUNDS    rounds (5)
set -euo pipefail
build=${1:?usage: compare_csv.sh BUILD_DIR}
records=${KOVA_BENCH_RECORDS:-1000000}
rounds=${KOVA_BENCH_ROUNDS:-5}
kovadb=$build/kovadb
for tool in sqlite3 ogr2ogr script python3; do
  command -v $tool >/dev/null || { echo "compare_csv: $tool is missing (scripts/deps.sh bench)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/kova_csv_XXXXXX)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
timed() {  # name round command...: the whole process, its output to a pipe
  local t0
  t0=$(now)
  "${@:3}" | cat >/dev/null
  echo "$1 $2 $(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.4f", b - a }')" >>"$work/figures"
}
"$build/bench/kovagen" "$work" --records "$records" >/dev/null
dbf=$work/LOGHEAD.DBF
"$kovadb" export "$dbf" >"$work/L.csv"
# The structure of LOGHEAD for an empty table to import into, and SQLite's columns.
"$kovadb" info "$dbf" | awk 'NF == 4 && $2 ~ /^[CNDLM]$/ { print $1 "," $2 "," $3 "," $4 }' >"$work/s.txt"
columns=$(awk -F, '{ printf "%s%s TEXT", (NR > 1 ? ", " : ""), $1 }' "$work/s.txt")
echo "== CSV: $records records, $(du -h "$work/L.csv" | cut -f1) of CSV; $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$rounds"); do
  rm -f "$work"/T.DBF "$work"/T.DBT "$work/i.db"
  "$kovadb" create "$work/T.DBF" "$work/s.txt" >/dev/null
  timed kovadb_import "$round" "$kovadb" import "$work/T.DBF" FROM "$work/L.csv"
  sqlite3 "$work/i.db" "CREATE TABLE loghead($columns);"
  timed sqlite_import "$round" sqlite3 "$work/i.db" ".import --csv --skip 1 $work/L.csv loghead"
  timed kovadb_export "$round" "$kovadb" export "$dbf"
  timed ogr_csv "$round" ogr2ogr -f CSV /vsistdout/ "$dbf"
  timed export_progress "$round" script -qec "$kovadb export $dbf >/dev/null" /dev/null
  timed export_quiet "$round" script -qec "$kovadb export $dbf --quiet >/dev/null" /dev/null
done
imported=$("$kovadb" info "$work/T.DBF" | sed -n 's/^records: //p')
sqlite_rows=$(sqlite3 "$work/i.db" "SELECT count(*) FROM loghead")
if "$kovadb" export "$work/T.DBF" | cmp -s - "$work/L.csv"; then same=yes; else same=NO; fi
python3 - "$work/figures" <<PY
import collections, statistics, sys
runs = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    name, rnd, secs = line.split()
    runs[name][int(rnd)] = float(secs)
def row(engine, peer, what):
    e, p = runs[engine], runs[peer]
    ratios = [e[r] / p[r] for r in e if r in p and p[r] > 0]
    print(f"{what:<38} {statistics.median(e.values()):8.3f} s ({min(e.values()):.3f}-{max(e.values()):.3f})"
          f"  {statistics.median(p.values()):8.3f} s  ratio {statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})")
print(f"{'':<38} {'kovadb, median (min-max)':>28}  {'peer':>10}  engine / peer per round")
row("kovadb_import", "sqlite_import", "import of the CSV vs sqlite3 .import")
row("kovadb_export", "ogr_csv", "export to a pipe vs ogr2ogr -f CSV")
row("export_progress", "export_quiet", "export on a terminal: progress vs quiet")
PY
echo "checks: kovadb imported $imported records, SQLite $sqlite_rows, of $records; export of the imported table equals the CSV: $same"
[ "$imported" = "$records" ] && [ "$sqlite_rows" = "$records" ] && [ "$same" = yes ]
