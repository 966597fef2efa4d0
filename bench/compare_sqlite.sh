#!/usr/bin/env bash
# The table engine side by side with SQLite, dbview and GDAL on one generated LOGHEAD
# table: index builds, prefix seeks, full scans, text out (dump, SDF, CSV export) and
# appends, in rounds where
# each engine figure and its peer's are taken back to back; the table shows medians
# over the rounds, the spread of each ratio, and checks of the results.
# Usage: bench/compare_sqlite.sh BUILD_DIR
#   KOVA_BENCH_RECORDS   records in the table (1000000)
#   KOVA_BENCH_ROUNDS    rounds (5, at least 5 for figures to quote)
#   KOVA_BENCH_RESULTS   file to which the medians are written as key=value lines
set -euo pipefail
build=${1:?usage: compare_sqlite.sh BUILD_DIR}
bin=$build/bench
here=$(cd "$(dirname "$0")" && pwd)
records=${KOVA_BENCH_RECORDS:-1000000}
rounds=${KOVA_BENCH_ROUNDS:-5}
seeks=100000

for tool in kovagen kova_sqlite_ref bench_table_index bench_table_seek bench_table_scan bench_table_append bench_log_rebuild; do
  if [ ! -x "$bin/$tool" ]; then
    echo "compare_sqlite: $bin/$tool is missing (build the Release folder first)" >&2
    exit 1
  fi
done
for tool in sqlite3 python3 dbview ogrinfo ogr2ogr /usr/bin/time; do
  command -v $tool >/dev/null || { echo "compare_sqlite: $tool is missing (scripts/deps.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/kova_compare_XXXXXX)
trap 'rm -rf "$work"' EXIT
results=$work/results.txt
: >"$results"
# One figure of one round: name, round, seconds on the clock, CPU seconds.
note() { echo "$1 $2 $3" >>"$results"; }
sqlite_figure() { "$bin/kova_sqlite_ref" "$db" "$@" | sed -n 's/^[a-z_]*=\([0-9.]*\) cpu=\([0-9.]*\).*/\1 \2/p'; }
# A whole process writing its text to a pipe, as a reader of its output would take it:
# its time on the clock and its CPU time (user + system).
piped() {
  /usr/bin/time -o "$work/time.txt" -f "%e %U %S" "$@" | cat >/dev/null
  awk '{ printf "%.4f %.4f", $1, $2 + $3 }' "$work/time.txt"
}
engine() {  # program round: one run of a benchmark program, its JSON kept
  KOVA_BENCH_DIR=$work "$bin/$1" --benchmark_format=json --benchmark_out="$work/$1.$2.json" \
    --benchmark_out_format=json >/dev/null
}
create_table() {
  sqlite3 "$1" <<'SQL'
CREATE TABLE loghead(
  log TEXT, customer INTEGER, invoice INTEGER, shipname TEXT, attn TEXT, shipaddr1 TEXT,
  shipaddr2 TEXT, shipcity TEXT, shipstate TEXT, shipzip TEXT, phone TEXT, type TEXT,
  terms TEXT, shipper TEXT, fob TEXT, promised TEXT, date TEXT, time TEXT, shipdate TEXT,
  shiptime TEXT, by TEXT, salesper TEXT, cust_po TEXT, sc TEXT, subtotal REAL, freight REAL,
  adjust REAL, taxes REAL, paid REAL, cod REAL, taxrate REAL, class TEXT, whse INTEGER,
  zone TEXT, weight REAL, bundle TEXT, comment TEXT);
SQL
}
import() {  # db: the timed .import of the CSV
  create_table "$1"
  piped sqlite3 "$1" ".import --csv $work/LOGHEAD.CSV loghead"
}

echo "== data: $records records in $work; $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$bin/kovagen" --verify 2000
"$bin/kovagen" "$work" --records "$records"
cat "$work"/LOGHEAD.* >/dev/null  # every program finds the files in the page cache
dbf=$work/LOGHEAD.DBF
db=$work/loghead.db
import "$db" >/dev/null
loaded=$(sqlite3 "$db" "SELECT count(*) FROM loghead")
[ "$loaded" = "$records" ] || { echo "compare_sqlite: SQLite loaded $loaded rows of $records" >&2; exit 1; }

for round in $(seq 1 "$rounds"); do
  echo "== round $round of $rounds (load $(cut -d' ' -f1 /proc/loadavg))"
  engine bench_table_index "$round"
  note sqlite_index5 "$round" "$(sqlite_figure index5)"
  note sqlite_index1 "$round" "$(sqlite_figure index1)"
  engine bench_table_seek "$round"
  note sqlite_seek_txn "$round" "$(sqlite_figure seek-txn $seeks)"
  note sqlite_seek_auto "$round" "$(sqlite_figure seek-auto $seeks)"
  engine bench_table_scan "$round"
  note dbview_scan "$round" "$(piped dbview -b "$dbf")"
  note ogr_sum "$round" "$(piped ogrinfo -ro -q -sql 'SELECT SUM(WEIGHT) FROM LOGHEAD' "$dbf")"
  note kovadb_dump "$round" "$(piped "$build/kovadb" dump "$dbf")"
  note dbview_dump "$round" "$(piped dbview -b "$dbf")"
  note kovadb_sdf "$round" "$(piped "$build/kovadb" dump "$dbf" --sdf)"
  note dbview_sdf "$round" "$(piped dbview -b "$dbf")"
  note kovadb_export "$round" "$(piped "$build/kovadb" export "$dbf")"
  note dbview_export "$round" "$(piped dbview -b "$dbf")"
  note kovadb_dump2 "$round" "$(piped "$build/kovadb" dump "$dbf")"
  note ogr_csv "$round" "$(piped ogr2ogr -f CSV /vsistdout/ "$dbf")"
  note kovadb_export2 "$round" "$(piped "$build/kovadb" export "$dbf")"
  note ogr_csv2 "$round" "$(piped ogr2ogr -f CSV /vsistdout/ "$dbf")"
  engine bench_table_append "$round"
  rm -rf "$work/append" "$work/locked"
  note sqlite_import "$round" "$(import "$work/import.db")"
  rm -f "$work/import.db"
done
echo "== the program's index rebuild against the engine's, five pairs each (load $(cut -d' ' -f1 /proc/loadavg))"
KOVA_BENCH_DIR=$work "$bin/bench_log_rebuild" --benchmark_format=json \
  --benchmark_out="$work/bench_log_rebuild.json" --benchmark_out_format=json >/dev/null

echo "== checks"
checks=$work/checks.txt
{
  echo "kovadb $("$build/kovadb" dump "$dbf" | python3 "$here/check_values.py" "$dbf" kovadb)"
  echo "export $("$build/kovadb" export "$dbf" | python3 "$here/check_values.py" "$dbf" kovadb)"
  echo "dbview $(dbview -b "$dbf" | python3 "$here/check_values.py" "$dbf" dbview)"
  echo "ogr2ogr $(ogr2ogr -f CSV /vsistdout/ "$dbf" | python3 "$here/check_values.py" "$dbf" ogr)"
  echo "sqlite_sum $(sqlite3 "$db" "SELECT printf('%.3f', SUM(weight)) FROM loghead")"
  echo "ogr_sum $(ogrinfo -ro -q -sql 'SELECT SUM(WEIGHT) FROM LOGHEAD' "$dbf" | sed -n 's/.*SUM_WEIGHT[^=]*= *//p')"
} >"$checks"
rm -f "$db"

python3 "$here/compare_table.py" "$work" "$records" "$rounds" "${KOVA_BENCH_RESULTS:-}"
