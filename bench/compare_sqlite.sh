#!/usr/bin/env bash
# The table engine side by side with SQLite, dbview and GDAL on one generated LOGHEAD
# table: index builds, prefix seeks, full scans and appends. Prints one table of
# figures. Usage: bench/compare_sqlite.sh BUILD_DIR
#   KOVA_BENCH_RECORDS          records in the table (1000000)
set -euo pipefail
build=${1:?usage: compare_sqlite.sh BUILD_DIR}
bin=$build/bench
records=${KOVA_BENCH_RECORDS:-1000000}
seeks=100000

for tool in kovagen kova_sqlite_ref bench_table_index bench_table_seek bench_table_scan bench_table_append; do
  if [ ! -x "$bin/$tool" ]; then
    echo "compare_sqlite: $bin/$tool is missing (build the Release folder first)" >&2
    exit 1
  fi
done
command -v sqlite3 >/dev/null || { echo "compare_sqlite: sqlite3 is missing (scripts/deps.sh bench)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "compare_sqlite: python3 is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/kova_compare_XXXXXX)
trap 'rm -rf "$work"' EXIT
results=$work/results.txt
: >"$results"
note() { echo "$1=$2" >>"$results"; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 < b + 0 ? a : b) }'; }
# The best of two runs of a command that prints one figure: the machine is shared, and
# the engine's programs also report their best pass.
best_of_two() {
  local a b
  a=$("$@")
  b=$("$@")
  smaller "$a" "$b"
}
sqlite_figure() { "$bin/kova_sqlite_ref" "$db" "$@" | sed -n 's/^[a-z_]*=\([0-9.]*\).*/\1/p'; }
timed() {
  local t0
  t0=$(now)
  "$@" >/dev/null
  elapsed "$t0" "$(now)"
}

echo "== data: $records records in $work"
"$bin/kovagen" --verify 2000
"$bin/kovagen" "$work" --records "$records"
# Read once so that every program finds the files in the page cache.
cat "$work"/LOGHEAD.* >/dev/null

echo "== SQLite $(sqlite3 --version | cut -d' ' -f1)"
db=$work/loghead.db
sqlite3 "$db" <<'SQL'
CREATE TABLE loghead(
  log TEXT, customer INTEGER, invoice INTEGER, shipname TEXT, attn TEXT, shipaddr1 TEXT,
  shipaddr2 TEXT, shipcity TEXT, shipstate TEXT, shipzip TEXT, phone TEXT, type TEXT,
  terms TEXT, shipper TEXT, fob TEXT, promised TEXT, date TEXT, time TEXT, shipdate TEXT,
  shiptime TEXT, by TEXT, salesper TEXT, cust_po TEXT, sc TEXT, subtotal REAL, freight REAL,
  adjust REAL, taxes REAL, paid REAL, cod REAL, taxrate REAL, class TEXT, whse INTEGER,
  zone TEXT, weight REAL, bundle TEXT, comment TEXT);
SQL
t0=$(now)
sqlite3 "$db" ".import --csv $work/LOGHEAD.CSV loghead"
note sqlite_import "$(elapsed "$t0" "$(now)")"
loaded=$(sqlite3 "$db" "SELECT count(*) FROM loghead")
[ "$loaded" = "$records" ] || { echo "compare_sqlite: SQLite loaded $loaded rows of $records" >&2; exit 1; }
note sqlite_index5 "$(best_of_two sqlite_figure index5)"
note sqlite_index1 "$(best_of_two sqlite_figure index1)"
note sqlite_seek_txn "$(best_of_two sqlite_figure seek-txn $seeks)"
note sqlite_seek_auto "$(best_of_two sqlite_figure seek-auto $seeks)"
rm -f "$db"

if command -v dbview >/dev/null; then
  echo "== dbview -b"
  note dbview_scan "$(best_of_two timed dbview -b "$work/LOGHEAD.DBF")"
fi
if command -v ogrinfo >/dev/null; then
  echo "== $(ogrinfo --version | cut -d, -f1)"
  note ogr_sum "$(best_of_two timed ogrinfo -ro -q -sql 'SELECT SUM(WEIGHT) FROM LOGHEAD' "$work/LOGHEAD.DBF")"
fi

echo "== the engine"
for b in bench_table_index bench_table_seek bench_table_scan bench_table_append; do
  KOVA_BENCH_DIR=$work \
    "$bin/$b" --benchmark_format=json --benchmark_out="$work/$b.json" --benchmark_out_format=json >/dev/null
done
rm -rf "$work/append" "$work/locked"

python3 - "$work" "$records" <<'PY'
import json, sys
work, records = sys.argv[1], int(sys.argv[2])
other = dict(line.strip().split("=", 1) for line in open(f"{work}/results.txt") if "=" in line)
other = {k: float(v) for k, v in other.items() if v}
engine = {}
for b in ("bench_table_index", "bench_table_seek", "bench_table_scan", "bench_table_append"):
    for run in json.load(open(f"{work}/{b}.json"))["benchmarks"]:
        if run.get("error_occurred"):
            print(f"engine benchmark {run['name']} failed: {run.get('error_message')}")
        engine[run["name"].split("/iterations")[0]] = run

def eng(name, counter):
    run = engine.get(name)
    return run.get(counter) if run else None

rows = []
def row(task, e, o, unit, limit, other_name):
    # ratio: the engine's cost over the other's (time, or time per record); the target
    # is met when the ratio is at most `limit`.
    if e is None or o is None:
        rows.append((task, fmt(e, unit), fmt(o, unit) if o is not None else f"({other_name} missing)", "-", f"<= {limit}", "-"))
        return
    ratio = e / o
    rows.append((task, fmt(e, unit), f"{fmt(o, unit)} {other_name}", f"{ratio:.2f}", f"<= {limit}", "yes" if ratio <= limit else "no"))

def fmt(v, unit):
    if v is None: return "-"
    if unit == "s": return f"{v:.2f} s"
    if unit == "us": return f"{v:.2f} us"
    if unit == "us/rec": return f"{v:.3f} us/rec"
    return f"{v:.2f}"

per_rec = lambda seconds: seconds * 1e6 / records if seconds else None
row("INDEX ON, 5 log indexes", eng("BM_TableIndexFive", "seconds"), other.get("sqlite_index5"), "s", 0.5, "SQLite")
row("INDEX ON SHIPNAME", eng("BM_TableIndexShipname", "seconds"), other.get("sqlite_index1"), "s", 1.0, "SQLite")
row("SEEK prefix + read, exclusive", eng("BM_TableSeekShipname/0", "us_per_op"), other.get("sqlite_seek_txn"), "us", 1.0, "SQLite 1 txn")
row("SEEK prefix + read, shared", eng("BM_TableSeekShipname/1", "us_per_op"), other.get("sqlite_seek_auto"), "us", 1.0, "SQLite autocommit")
for arg, how in (("0", "SKIP"), ("1", "SKIP, read-ahead")):
    row(f"scan every field ({how})", eng(f"BM_TableScanAllFields/{arg}", "us_per_op"), per_rec(other.get("dbview_scan")), "us/rec", 0.5, "dbview -b")
for arg, how in (("0", "SKIP"), ("1", "SKIP, read-ahead")):
    row(f"SUM(WEIGHT) ({how})", eng(f"BM_TableScanSumWeight/{arg}", "us_per_op"), per_rec(other.get("ogr_sum")), "us/rec", 0.5, "ogrinfo")
row("APPEND FROM delimited", eng("BM_TableAppendFromDelimited", "seconds"), other.get("sqlite_import"), "s", 1.0, "sqlite3 .import")
locked = eng("BM_TableAppendLocked", "us_per_op")
rows.append(("100,000 FLOCK appends, 2 indexes", fmt(locked, "us") + " each", "(reported)", "-", "-", "-"))

head = ("task", "engine", "other", "ratio", "target", "met")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
print()
print(f"{records} LOGHEAD records, best of two runs or passes; ratio = engine cost / other cost")
for r in [head] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))
PY
