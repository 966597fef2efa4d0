#!/usr/bin/env python3
"""The memory of kovalog with the shipping log open, in a real terminal (tmux) on a
data directory of RECORDS generated log headers. The first run builds every index
(the daily rebuild); a second run the same day opens the log, pages, jumps to the last
log and back, and its resident memory (VmRSS) and peak (VmHWM) are read from
/proc/PID/status with the log on the screen.
Usage: log_memory.py BUILD_DIR RECORDS [RESULTS_FILE]
Prints one line of key=value figures in MB and appends it to RESULTS_FILE."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

build, records = sys.argv[1], int(sys.argv[2])
results = sys.argv[3] if len(sys.argv) > 3 else ""
kovalog = os.path.abspath(os.path.join(build, "kovalog"))
kovagen = os.path.abspath(os.path.join(build, "bench", "kovagen"))
socket = ""  # a tmux server of its own per run
HEADER = " SHIPPING LOG - HEADER RECORDS "
PROMPTS = ["1  SHIPPING LOG   ", "2  REPORTS        ", "3  CONFIGURATION  ", "4  MISC ROUTINES  ", "5  EXIT           "]


def tmux(*words):
    return subprocess.run(["tmux", "-L", socket, *words], capture_output=True, text=True).stdout


def pane():
    return tmux("capture-pane", "-p", "-t", "log")


def wait_for(test, seconds, what):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if test(pane()):
            return
        time.sleep(0.1)
    raise SystemExit(f"log_memory: no {what} within {seconds} s; the screen:\n{pane()}")


def menu_standing(p):
    rows = p.split("\n")
    return len(rows) > 11 and all(PROMPTS[i] in rows[3 + 2 * i] for i in range(5)) and \
        "Enter Your Name:" not in p and "QUIT?" not in p and "ooo" not in p


def status_mb(pid):
    text = open(f"/proc/{pid}/status").read()
    return {k: int(re.search(rf"^{k}:\s+(\d+) kB", text, re.M).group(1)) / 1024 for k in ("VmRSS", "VmHWM")}


def run_once(folder, first):
    """One run of kovalog in its own tmux server: to the log, and back out."""
    global socket
    socket = f"kova-log-memory-{os.getpid()}-{'first' if first else 'second'}"
    conf = os.path.join(folder, "tmux.conf")
    with open(conf, "w") as f:
        f.write("set -g default-terminal tmux-256color\nset -sg escape-time 10\n")
    tmux("-f", conf, "new-session", "-d", "-s", "log", "-x", "80", "-y", "25", "-c", folder,
         f"env TERM=tmux-256color '{kovalog}'; echo EXIT=$?; exec sleep 600")
    try:
        shell = int(tmux("display", "-p", "-t", "log", "#{pane_pid}").strip())
        # The first run builds every index before it asks for the name.
        wait_for(lambda p: "Enter Your Name:" in p or menu_standing(p), 900 if first else 120, "sign-in or menu")
        if "Enter Your Name:" in pane():
            tmux("send-keys", "-t", "log", "BENCH", "Enter")
            time.sleep(1)
            if not menu_standing(pane()):
                tmux("send-keys", "-t", "log", "Escape")  # out of the configuration a first run opens
            wait_for(menu_standing, 30, "main menu")
        pid = int(subprocess.run(["pgrep", "-P", str(shell)], capture_output=True, text=True).stdout.split()[0])
        tmux("send-keys", "-t", "log", "1")
        wait_for(lambda p: "Enter Your Name:" in p or HEADER in p, 60, "log or sign-in")
        if "Enter Your Name:" in pane():
            tmux("send-keys", "-t", "log", "BENCH", "Enter")
            wait_for(lambda p: HEADER in p, 60, "log")
        time.sleep(0.5)
        opened = status_mb(pid)
        # The browse's last line shows where it stands: "n/count".
        for keys, where in ((["PageDown"] * 5, None), (["C-PageDown"], f" {records}/{records}"),
                            (["C-PageUp"], f" 1/{records}")):
            tmux("send-keys", "-t", "log", *keys)
            time.sleep(0.5)
            wait_for(lambda p: HEADER in p and (where is None or where in p), 30, f"log at {where}")
        paged = status_mb(pid)
        tmux("send-keys", "-t", "log", "Escape")
        wait_for(menu_standing, 30, "main menu after the log")
        tmux("send-keys", "-t", "log", "5")
        wait_for(lambda p: "QUIT? (Y/N)" in p, 30, "QUIT?")
        tmux("send-keys", "-t", "log", "Y")
        wait_for(lambda p: "EXIT=0" in p, 60, "the end of the program")
        return opened, paged
    finally:
        tmux("kill-server")


folder = tempfile.mkdtemp(prefix="kova_log_memory_")
try:
    subprocess.run([kovagen, folder, "--records", str(records)], check=True, stdout=subprocess.DEVNULL)
    for extra in ("LOGHEAD.CSV", "LOGHEAD.TXT"):
        os.remove(os.path.join(folder, extra))
    _, first = run_once(folder, True)
    opened, paged = run_once(folder, False)
finally:
    shutil.rmtree(folder, ignore_errors=True)

line = (f"log_memory records={records} open_rss_mb={opened['VmRSS']:.1f} paged_rss_mb={paged['VmRSS']:.1f} "
        f"peak_mb={paged['VmHWM']:.1f} first_run_peak_mb={first['VmHWM']:.1f}")
print(line)
if results:
    with open(results, "a") as out:
        out.write(line + "\n")
