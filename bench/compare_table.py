#!/usr/bin/env python3
"""Prints compare_sqlite.sh's table: per task the engine's and the peer's medians over
the rounds, the median of the per-round ratios (engine / peer, lower is better) with
its min-max spread, by the clock and by CPU time, the target and whether each median
meets it; then the checks of the results.
Usage: compare_table.py WORK RECORDS ROUNDS [RESULTS_FILE]"""
import glob
import json
import statistics
import sys

work, records, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
results_file = sys.argv[4] if len(sys.argv) > 4 else ""

peer, peer_cpu = {}, {}  # name -> {round: seconds}
for line in open(f"{work}/results.txt"):
    name, rnd, wall, cpu = line.split()
    peer.setdefault(name, {})[int(rnd)] = float(wall)
    peer_cpu.setdefault(name, {})[int(rnd)] = float(cpu)

engine = {}  # benchmark name -> {round: run}
for path in glob.glob(f"{work}/bench_table_*.json"):
    rnd = int(path.rsplit(".", 2)[1])
    for run in json.load(open(path))["benchmarks"]:
        if run.get("error_occurred"):
            print(f"engine benchmark {run['name']} failed: {run.get('error_message')}")
            continue
        engine.setdefault(run["name"].split("/iterations")[0], {})[rnd] = run


def eng(name, counter):
    return {r: run[counter] for r, run in engine.get(name, {}).items() if counter in run}


def per_record(values):
    return {r: v * 1e6 / records for r, v in values.items()}


def fmt(v, unit):
    if v is None:
        return "-"
    return {"s": f"{v:.3f} s", "us": f"{v:.2f} us", "us/rec": f"{v:.3f} us/rec"}[unit]


rows, summary = [], {}


def ratios_of(e, o):
    pairs = sorted(set(e) & set(o))
    ratios = [e[r] / o[r] for r in pairs if o[r] > 0]
    return pairs, ratios


def row(key, task, e, o, unit, limit, other_name, e_cpu=None, o_cpu=None):
    pairs, ratios = ratios_of(e, o)
    if not ratios:
        rows.append((task, "-", f"({other_name} missing)", "-", "-", "-", f"<= {limit}", "-"))
        return
    med = statistics.median(ratios)
    em, om = statistics.median(e[r] for r in pairs), statistics.median(o[r] for r in pairs)
    _, cpu_ratios = ratios_of(e_cpu or {}, o_cpu or {})
    cpu_med = statistics.median(cpu_ratios) if cpu_ratios else None
    summary[key] = (em, om, med, min(ratios), max(ratios))
    if cpu_ratios:
        summary[key + "_cpu"] = (0, 0, cpu_med, min(cpu_ratios), max(cpu_ratios))
    cpu_cell = f"{cpu_med:.2f} ({min(cpu_ratios):.2f}-{max(cpu_ratios):.2f})" if cpu_ratios else "-"
    met = ("yes" if med <= limit else "no") + ("/" + ("yes" if cpu_med <= limit else "no") if cpu_ratios else "")
    rows.append((task, fmt(em, unit), f"{fmt(om, unit)} {other_name}", f"{med:.2f}",
                 f"{min(ratios):.2f}-{max(ratios):.2f}", cpu_cell, f"<= {limit}", met))


def both(engine_name, wall, cpu, peer_name, per_rec=False):
    conv = per_record if per_rec else (lambda v: v)
    return (eng(engine_name, wall), conv(peer.get(peer_name, {})), eng(engine_name, cpu), conv(peer_cpu.get(peer_name, {})))


def pair(engine_peer, peer_name):
    return (peer.get(engine_peer, {}), peer.get(peer_name, {}), peer_cpu.get(engine_peer, {}), peer_cpu.get(peer_name, {}))


def put(key, task, figures, unit, limit, other_name):
    e, o, ec, oc = figures
    row(key, task, e, o, unit, limit, other_name, ec, oc)


put("index5", "INDEX ON, 5 log indexes", both("BM_TableIndexFive", "seconds", "cpu_seconds", "sqlite_index5"), "s", 0.4, "SQLite")
put("index1", "INDEX ON SHIPNAME", both("BM_TableIndexShipname", "seconds", "cpu_seconds", "sqlite_index1"), "s", 1.0, "SQLite")
put("seek_excl", "SEEK prefix + read, exclusive", both("BM_TableSeekShipname/0", "us_per_op", "cpu_us_per_op", "sqlite_seek_txn"), "us", 1.0, "SQLite 1 txn")
put("seek_shared", "SEEK prefix + read, shared", both("BM_TableSeekShipname/1", "us_per_op", "cpu_us_per_op", "sqlite_seek_auto"), "us", 1.0, "SQLite autocommit")
for arg, how in (("0", "SKIP"), ("1", "SKIP, read-ahead")):
    put(f"scan{arg}", f"scan every field ({how})", both(f"BM_TableScanAllFields/{arg}", "us_per_op", "cpu_us_per_op", "dbview_scan", True),
        "us/rec", 0.5, "dbview -b")
for arg, how in (("0", "SKIP"), ("1", "SKIP, read-ahead")):
    put(f"sum{arg}", f"SUM(WEIGHT) ({how})", both(f"BM_TableScanSumWeight/{arg}", "us_per_op", "cpu_us_per_op", "ogr_sum", True),
        "us/rec", 0.5, "ogrinfo")
put("dump", "kovadb dump | (CSV)", pair("kovadb_dump", "dbview_dump"), "s", 0.5, "dbview -b |")
put("sdf", "kovadb dump --sdf |", pair("kovadb_sdf", "dbview_sdf"), "s", 0.5, "dbview -b |")
put("export", "kovadb export | (CSV)", pair("kovadb_export", "dbview_export"), "s", 0.5, "dbview -b |")
put("dump_ogr", "kovadb dump | (CSV)", pair("kovadb_dump2", "ogr_csv"), "s", 0.5, "ogr2ogr CSV |")
put("export_ogr", "kovadb export | (CSV)", pair("kovadb_export2", "ogr_csv2"), "s", 0.5, "ogr2ogr CSV |")
put("append", "APPEND FROM delimited", both("BM_TableAppendFromDelimited", "seconds", "cpu_seconds", "sqlite_import"), "s", 1.0, "sqlite3 .import")
locked = eng("BM_TableAppendLocked", "us_per_op")
if locked:
    rows.append(("100,000 FLOCK appends, 2 indexes", fmt(statistics.median(locked.values()), "us") + " each",
                 "(reported)", "-", "-", "-", "-", "-"))

rebuild = {}
try:
    for run in json.load(open(f"{work}/bench_log_rebuild.json"))["benchmarks"]:
        visual = "on" if "visual:1" in run["name"] else "off"
        rebuild[visual] = run
        rows.append((f"program's rebuild, visual {visual}", fmt(run["program_s"], "s"),
                     f"{fmt(run['engine_s'], 's')} engine INDEX ON", f"{run['ratio']:.2f}",
                     f"{run['ratio_min']:.2f}-{run['ratio_max']:.2f}",
                     f"{run['cpu_ratio']:.2f} ({run['cpu_ratio_min']:.2f}-{run['cpu_ratio_max']:.2f})", "<= 1.2",
                     ("yes" if run["ratio"] <= 1.2 else "no") + "/" + ("yes" if run["cpu_ratio"] <= 1.2 else "no")
                     + ("" if run.get("same_files", 1) else ", index files differ")))
        summary[f"rebuild_{visual}"] = (run["program_s"], run["engine_s"], run["ratio"], run["ratio_min"], run["ratio_max"])
        summary[f"rebuild_{visual}_cpu"] = (0, 0, run["cpu_ratio"], run["cpu_ratio_min"], run["cpu_ratio_max"])
except FileNotFoundError:
    pass

head = ("task", "engine", "other", "ratio", "spread", "CPU ratio (spread)", "target", "met clock/CPU")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
print()
print(f"{records} LOGHEAD records; medians of {rounds} rounds, each ratio taken per pair (engine, then peer, back to back);")
print("engine and other: medians on the clock; ratio = engine / other, lower is better")
for r in [head] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))

# The checks: the same values from every reader, the same sum to the cent.
checks = dict(line.split(" ", 1) for line in open(f"{work}/checks.txt").read().splitlines() if " " in line)
scan = engine.get("BM_TableScanAllFields/0", {})
scan_crc = next((run.get("label", "") for run in scan.values()), "")
sums = {"engine": next((run.get("label", "") for run in engine.get("BM_TableScanSumWeight/0", {}).values()), "")}
print()
failed = []
want = f"records={records} "
texts = {k: checks.get(k, "") for k in ("kovadb", "export", "dbview", "ogr2ogr")}
crcs = {k: v.split("crc32=")[-1].split()[0] if "crc32=" in v else "" for k, v in texts.items()}
crcs["engine scan"] = scan_crc.replace("crc32=", "")
for k, v in texts.items():
    if not v.startswith(want):
        failed.append(f"{k} gave {v or 'nothing'}")
if len(set(crcs.values())) != 1:
    failed.append("values differ: " + ", ".join(f"{k} {v}" for k, v in crcs.items()))
print("values: " + ", ".join(f"{k} {v}" for k, v in crcs.items()) + f" over {records} records")


# To the cent: within half a cent of the exact sum of the stored values.
exact = checks.get("kovadb", "").split("weight=")[-1]


def number(text):
    try:
        return float(text.replace("sum=", "").strip())
    except ValueError:
        return None


sum_values = {"engine": number(sums["engine"]), "SQLite": number(checks.get("sqlite_sum", "")),
              "ogrinfo": number(checks.get("ogr_sum", ""))}
print(f"SUM(WEIGHT): exact {exact}, " + ", ".join(f"{k} {v:.5f}" if v is not None else f"{k} -" for k, v in sum_values.items()))
exact_value = number(exact)
if exact_value is None or any(v is None or abs(v - exact_value) >= 0.005 for v in sum_values.values()):
    failed.append("SUM(WEIGHT) differs from the exact sum by a cent or more")
print("checks: " + ("all equal" if not failed else "FAILED: " + "; ".join(failed)))

if results_file:
    with open(results_file, "a") as out:
        for key, (e, o, med, lo, hi) in summary.items():
            out.write(f"{records} {key} {e} {o} {med} {lo} {hi}\n")
        out.write(f"{records} checks {'ok' if not failed else 'failed'} 0 0 0 0\n")
sys.exit(1 if failed else 0)
