#!/usr/bin/env python3
"""The window's memory once the dashboard has settled, against the minimal WebKitGTK window.

    python3 bench/window_memory.py [--rounds 5] [--build build-rel] [--display :171]

Starts, interleaved under one Xvfb, `--rounds` times each: the application (tallowind; a build with
the window probe, -DTALLOWIND_WINDOW_PROBE=ON, so the page can be asked whether the dashboard is
shown) on a data folder holding three books, and the minimal GTK 3 + WebKitGTK 4.1 window
(tallowind_floor_window, bench/floor_window.c) with the engine's compositing off
(WEBKIT_DISABLE_COMPOSITING_MODE=1, the policy the application takes where there is no GPU:
"floor-nocomp", the target's floor) and with the engine's defaults ("floor").

Settled means: for the application, the dashboard lists the books (no loading cards); for every
program, the summed PSS then moved by less than 1 MiB over 2 s (sampled every 0.5 s, at most 20 s).
PSS (/proc/<pid>/smaps_rollup) is summed over the program and every process it started (the web
engine's network and web processes), and split by process and by kind: anonymous memory (the
heaps: malloc, the JavaScript engine's heap, the DOM and style data), file-backed pages (code and
read-only data of the program and its libraries, fonts, the locale) and shared memory (the buffers
the web process paints into for the window). A previous program's processes have all ended before
the next one starts, so no shared page is divided with a leftover. Other programs of the machine
that map the same libraries (another WebKitGTK window) still divide their file-backed pages, so
PSS moves with what else runs; USS (the pages no other process maps: what ending the program
would free) does not, and is printed beside it.

Prints each start with the load average, then the medians per program and process, and the ratio
to each floor. Target: PSS at most 1.2x the floor without compositing.

Needs Xvfb and:
    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIND_WINDOW_PROBE=ON
    cmake --build build-rel --target tallowind tallowind_floor_window
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

from typing_window import App
from window_start import built, family, stop, virtual_display

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIELDS = ("Pss", "Pss_Anon", "Pss_File", "Pss_Shmem", "Private_Clean", "Private_Dirty")
DASHBOARD = ("document.querySelector('[data-testid=dashboard-page]') !== null"
             " && document.querySelector('[data-testid=projects-loading]') === null"
             " && document.querySelectorAll('[data-testid=project-card]').length >= 3")


def kind(pid):
    """The part a process plays: the web engine's helpers by name, anything else is the window."""
    try:
        with open(f"/proc/{pid}/comm") as f:
            comm = f.read().strip()
    except OSError:
        return None
    if comm.startswith("WebKitWebProces"):
        return "web"
    if comm.startswith("WebKitNetworkPr"):
        return "network"
    return "window"


def rollup(pid):
    """The PSS fields of one process in KiB, or None once it has ended."""
    out = dict.fromkeys(FIELDS, 0)
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                name, _, rest = line.partition(":")
                if name in out:
                    out[name] = int(rest.split()[0])
    except OSError:
        return None
    return out


def measure(root):
    """{process kind: {field: KiB}} summed over the program's processes."""
    parts = {}
    for pid in family(root):
        part, fields = kind(pid), rollup(pid)
        if part is None or fields is None:
            continue
        into = parts.setdefault(part, dict.fromkeys(FIELDS, 0))
        for name in FIELDS:
            into[name] += fields[name]
    return parts


def total(parts):
    return sum(p["Pss"] for p in parts.values()) / 1024.0


def uss(parts):
    return sum(p["Private_Clean"] + p["Private_Dirty"] for p in parts.values()) / 1024.0


def settle(root, has_web_process=True):
    """Samples until the summed PSS stays within 1 MiB over 2 s; answers the last measurement."""
    samples = []
    deadline = time.monotonic() + 20.0
    while time.monotonic() < deadline:
        parts = measure(root)
        samples.append(total(parts))
        ready = "web" in parts or not has_web_process
        if ready and len(samples) >= 5 and max(samples[-5:]) - min(samples[-5:]) < 1.0:
            return parts
        time.sleep(0.5)
    print("  (not settled within 20 s; the last sample is used)", flush=True)
    return parts


def load():
    one, five, _ = os.getloadavg()
    return f"{one:.1f}/{five:.1f}"


def run_app(path, env, make_books=False):
    app = App([path], env, stdin=True)
    try:
        app.next(lambda l: l.startswith("PROBE loaded tallowind://localhost/"))
        if make_books:
            app.until("document.querySelector('[data-testid=app-frame]') !== null")
            for title in ("The Salt Door", "Lantern River", "Ash and Morning"):
                app.call("create_project", {"input": {"title": title}})
            app.evaluate("location.reload(), true")
            app.next(lambda l: l.startswith("PROBE loaded tallowind://localhost/"))
        app.until(DASHBOARD, 60)
        return settle(app.proc.pid)
    finally:
        stop(app.proc)


def run_floor(command, env):
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        return settle(proc.pid)
    finally:
        stop(proc)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build-rel"))
    parser.add_argument("--display", default=":171")
    args = parser.parse_args()

    app_path, floor = built(args.build, "tallowind", "tallowind_floor_window")
    xvfb, home, env = virtual_display(args.display, "tallowind-window-memory-")
    programs = {
        "tallowind": lambda: run_app(app_path, env),
        "floor-nocomp": lambda: run_floor(["env", "WEBKIT_DISABLE_COMPOSITING_MODE=1", floor], env),
        "floor": lambda: run_floor([floor], env),
    }
    results = {name: [] for name in programs}
    try:
        print(f"build: {os.path.abspath(args.build)}; load average before: {load()}", flush=True)
        run_app(app_path, env, make_books=True)  # the data folder made, migrated and given its books
        run_floor([floor], env)
        names = list(programs)
        for r in range(args.rounds):
            order = names[r % len(names):] + names[:r % len(names)]
            for name in order:
                parts = programs[name]()
                results[name].append(parts)
                split = "  ".join(f"{k} {v['Pss'] / 1024:.1f}" for k, v in sorted(parts.items()))
                print(f"round {r + 1} {name:<13} PSS {total(parts):6.1f} MiB  ({split}; load {load()})", flush=True)
        print(f"load average after: {load()}")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)

    def median_of(name, part, field):
        return statistics.median(r.get(part, {}).get(field, 0) for r in results[name]) / 1024.0

    print()
    columns = ("Pss", "Pss_Anon", "Pss_File", "Pss_Shmem")
    print(f"{'program':<13} {'process':<8} " + " ".join(f"{f + ' MiB':>14}" for f in columns) + f"{'USS MiB':>14}")
    medians, private = {}, {}
    for name in results:
        for part in ("window", "network", "web"):
            row = [median_of(name, part, f) for f in columns]
            row.append(median_of(name, part, "Private_Clean") + median_of(name, part, "Private_Dirty"))
            print(f"{name:<13} {part:<8} " + " ".join(f"{v:14.1f}" for v in row))
        medians[name] = statistics.median(total(r) for r in results[name])
        private[name] = statistics.median(uss(r) for r in results[name])
        print(f"{name:<13} {'all':<8} {medians[name]:14.1f}   (median of the totals, {len(results[name])} starts;"
              f" USS {private[name]:.1f})")
    print()
    for floor_name in ("floor-nocomp", "floor"):
        print(f"PSS tallowind / {floor_name} = {medians['tallowind'] / medians[floor_name]:.2f}"
              + ("  (target <= 1.20)" if floor_name == "floor-nocomp" else "")
              + f";  USS {private['tallowind'] / private[floor_name]:.2f}")


if __name__ == "__main__":
    sys.exit(main())
