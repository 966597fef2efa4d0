#!/usr/bin/env python3
"""The last table of make bench: every size side by side, from the medians that
compare_sqlite.sh wrote and the JSON of bench_log. Usage: bench_summary.py DIR SIZE..."""
import json
import sys

work, sizes = sys.argv[1], [int(s) for s in sys.argv[2:]]
table = {}  # (key, size) -> (engine, other, ratio, lo, hi)
try:
    for line in open(f"{work}/results.txt"):
        n, key, *values = line.split()
        table[(key, int(n))] = values
except FileNotFoundError:
    pass

tasks = [("index5", "5 log indexes vs SQLite", "s", "<= 0.4"), ("index1", "INDEX ON SHIPNAME vs SQLite", "s", "<= 1.0"),
         ("seek_excl", "SEEK, exclusive vs SQLite", "us", "<= 1.0"), ("seek_shared", "SEEK, shared vs SQLite", "us", "<= 1.0"),
         ("scan1", "scan, read-ahead vs dbview", "us/rec", "<= 0.5"), ("sum1", "SUM(WEIGHT) vs ogrinfo", "us/rec", "<= 0.5"),
         ("dump", "kovadb dump | vs dbview -b |", "s", "<= 0.5"), ("sdf", "dump --sdf | vs dbview -b |", "s", "<= 0.5"),
         ("export", "kovadb export | vs dbview -b |", "s", "<= 0.5"),
         ("dump_ogr", "kovadb dump | vs ogr2ogr CSV |", "s", "<= 0.5"),
         ("export_ogr", "kovadb export | vs ogr2ogr CSV |", "s", "<= 0.5"), ("append", "APPEND FROM vs .import", "s", "<= 1.0"),
         ("rebuild_on", "program's rebuild, visual on", "s", "<= 1.2"), ("rebuild_off", "program's rebuild, visual off", "s", "<= 1.2")]


def cell(key, n):
    out = []
    for k in (key, key + "_cpu"):
        v = table.get((k, n))
        if not v:
            out.append("-")
            continue
        _, _, ratio, lo, hi = (float(x) for x in v)
        out.append(f"{ratio:.2f} ({lo:.2f}-{hi:.2f})")
    return " / ".join(out)


head = ["ratio, median (spread): clock / CPU", "target"] + [f"{n:,}" for n in sizes]
rows = [[title, target] + [cell(key, n) for n in sizes] for key, title, _, target in tasks]
rows.append(["results checked equal", ""] + [("yes" if table.get(("checks", n), ["?"])[0] == "ok" else "NO") for n in sizes])

log_rows = [("BM_HighestLogNumber", "highest log number"), ("BM_FirstCtrlNColdIndex/iterations:20", "first Ctrl-N, cold index"),
            ("BM_CtrlNNumberedAppend/iterations:20", "Ctrl-N numbered append"), ("BM_LogOpenFirstScreen", "open the log, first screen"),
            ("BM_LogOpenAnd20PgDn", "open + 20 PgDn"), ("BM_LogOpenAndJumpToEnd", "open + Ctrl-PgDn"),
            ("BM_LogOpenAndFinderShipname", "open + F6 search by name"), ("BM_LogOpenAndFinderLogNumber", "open + F5 search by log number")]
log = {}
for n in sizes:
    try:
        for run in json.load(open(f"{work}/log.{n}.json"))["benchmarks"]:
            log[(run["name"], n)] = run
    except FileNotFoundError:
        pass
rows.append(["shipping log, CPU ms (wall ms)", ""] + [""] * len(sizes))
for name, title in log_rows:
    cells = []
    for n in sizes:
        run = log.get((name, n))
        cells.append(f"{run['cpu_time']:.3f} ({run['real_time']:.3f})" if run else "-")
    rows.append(["  " + title, "<= 5" if "Ctrl-N" in title or "highest" in title else "< 100"] + cells)
rss = [log.get(("BM_LogOpenAndFinderLogNumber", n), {}).get("max_rss_mb") for n in sizes]
rows.append(["  bench_log peak memory, MB", ""] + [f"{v:.0f}" if v else "-" for v in rss])
memory = {}  # size -> figures of log_memory.py
try:
    for line in open(f"{work}/memory.txt"):
        figures = dict(w.split("=") for w in line.split()[1:])
        memory[int(figures["records"])] = figures
except FileNotFoundError:
    pass
rows.append(["  kovalog, log open: VmRSS / VmHWM MB", "< 64"] +
            [f"{memory[n]['paged_rss_mb']} / {memory[n]['peak_mb']}" if n in memory else "-" for n in sizes])
rows.append(["  kovalog's first run (index rebuild), VmHWM MB", ""] +
            [memory[n]["first_run_peak_mb"] if n in memory else "-" for n in sizes])

widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
print()
for r in [head] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))
