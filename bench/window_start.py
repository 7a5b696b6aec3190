#!/usr/bin/env python3
"""The window's start against the platform's floor and a baseline program, under Xvfb.

    python3 bench/window_start.py [--runs 7] [--build build-release] [--no-manuskript]

Starts, interleaved, `--runs` times each: the minimal GTK 3 + WebKitGTK 4.1 window
(tallowind_floor_window, bench/floor_window.c: one web view painting a static page from a custom
scheme) with the engine's defaults ("floor") and with its compositing turned off
(WEBKIT_DISABLE_COMPOSITING_MODE=1, "floor-nocomp", the policy the application takes where there
is no GPU), the application (tallowind), and Manuskript (Debian package manuskript, a Python/Qt
novel-writing program) when it is installed. Each start is measured the same way:

- first paint: from the moment the program is started to the first poll of the screen
  (tallowind_paint_probe, every 10 ms) in which the area below the menu bar shows text, that is at
  least 12 distinct colors; an empty window or a plain background has fewer;
- memory: 2 s after the first paint, the proportional set size (PSS, /proc/<pid>/smaps_rollup)
  summed over the program and every process it started (the web engine's helpers).

Each program runs once before the measured runs (caches warm, the application's data folder made
and migrated), and the order of the three changes from round to round. The machine's load average
is printed at the start and the end. Targets: first paint at most 1.1x the floor and at most
Manuskript's; PSS at most 1.2x the floor's.

Needs Xvfb, and the two helper programs built:
    cmake --build build-release --target tallowind tallowind_floor_window tallowind_paint_probe
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def all_processes():
    """pid -> (ppid, session) for every process."""
    out = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2 :].split()
        out[int(name)] = (int(fields[1]), int(fields[3]))
    return out


def family(pid):
    """The process, every descendant, and every process of its session."""
    procs = all_processes()
    members = {p for p, (_, session) in procs.items() if session == pid}
    members.add(pid)
    grew = True
    while grew:
        grew = False
        for p, (ppid, _) in procs.items():
            if ppid in members and p not in members:
                members.add(p)
                grew = True
    return sorted(p for p in members if p in procs)


def pss_kib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


def stop(proc):
    pids = family(proc.pid)
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for p in pids:
            try:
                os.kill(p, sig)
            except OSError:
                pass
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and any(os.path.exists(f"/proc/{p}") for p in pids):
            try:
                proc.wait(timeout=0.05)
            except subprocess.TimeoutExpired:
                pass
            pids = [p for p in pids if os.path.exists(f"/proc/{p}")]
        if not pids:
            break
    try:
        proc.wait(timeout=1)
    except subprocess.TimeoutExpired:
        pass


def isolated_env(display, home):
    """The environment for a program on `display` with its own home, data, settings and caches."""
    env = dict(os.environ)
    env.update({
        "DISPLAY": display,
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "NO_AT_BRIDGE": "1",
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(home, "no-bus"),
    })
    env.pop("WAYLAND_DISPLAY", None)
    return env


def built(build, *names):
    """The paths of `names` in the build folder; stops with a hint when one is missing."""
    paths = [os.path.join(os.path.abspath(build), name) for name in names]
    for path in paths:
        if not os.path.exists(path):
            raise SystemExit(f"missing {path}: build it first (see the top of this script)")
    return paths


def virtual_display(display, prefix, screen="1600x1000x24"):
    """Xvfb on `display` and a new home folder: answers the Xvfb process, the home and the environment."""
    home = tempfile.mkdtemp(prefix=prefix)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", screen, "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return xvfb, home, isolated_env(display, home)


def start_once(command, env, probe):
    """Starts `command`, answers (first paint in seconds or None, PSS in MiB)."""
    watcher = subprocess.Popen([probe], stdout=subprocess.PIPE, text=True, env=env)
    if watcher.stdout.readline().strip() != "ready":
        raise SystemExit("the paint probe could not watch the screen")
    started = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    line = watcher.stdout.readline().strip()
    watcher.wait()
    paint = float(line) - started if line else None
    time.sleep(2.0)
    pss = pss_kib(family(proc.pid)) / 1024.0
    stop(proc)
    time.sleep(0.3)
    return paint, pss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--build", default=os.path.join(ROOT, "build-release"))
    parser.add_argument("--no-manuskript", action="store_true")
    parser.add_argument("--display", default=":77")
    args = parser.parse_args()

    probe, floor, app = built(args.build, "tallowind_paint_probe", "tallowind_floor_window", "tallowind")
    programs = {
        "floor": [floor],
        # The same floor painting without the engine's compositing, which the application turns
        # off where there is no GPU: the floor under the application's own policy.
        "floor-nocomp": ["env", "WEBKIT_DISABLE_COMPOSITING_MODE=1", floor],
        "tallowind": [app],
    }
    if not args.no_manuskript and os.path.exists("/usr/bin/manuskript"):
        programs["manuskript"] = ["/usr/bin/manuskript"]
    xvfb, _, env = virtual_display(args.display, "tallowind-window-start-")
    results = {name: {"paint": [], "pss": []} for name in programs}
    try:
        load_before = os.getloadavg()
        print(f"load average before: {load_before[0]:.1f} {load_before[1]:.1f} {load_before[2]:.1f}", flush=True)
        names = list(programs)
        for name in names:  # warm-up, not counted
            start_once(programs[name], env, probe)
        for run in range(args.runs):
            order = names[run % len(names):] + names[:run % len(names)]
            for name in order:
                paint, pss = start_once(programs[name], env, probe)
                results[name]["paint"].append(paint)
                results[name]["pss"].append(pss)
                shown = f"{paint:.3f} s" if paint is not None else "no paint"
                print(f"run {run + 1} {name:<12} first paint {shown:>9}   PSS {pss:6.1f} MiB", flush=True)
        load_after = os.getloadavg()
        print(f"load average after: {load_after[0]:.1f} {load_after[1]:.1f} {load_after[2]:.1f}")
    finally:
        xvfb.terminate()
        xvfb.wait()

    def median(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else float("nan")

    print()
    print(f"{'program':<12} {'first paint (median, min-max)':>32} {'PSS MiB (median)':>18}")
    summary = {}
    for name, r in results.items():
        painted = [v for v in r["paint"] if v is not None]
        summary[name] = (median(r["paint"]), median(r["pss"]))
        span = f"{min(painted):.3f}-{max(painted):.3f}" if painted else "-"
        print(f"{name:<12} {summary[name][0]:>10.3f} s ({span:>13}) {summary[name][1]:>18.1f}")
    ours_paint, ours_pss = summary["tallowind"]
    floor_paint, floor_pss = summary["floor"]
    print()
    print(f"first paint: tallowind / floor = {ours_paint / floor_paint:.2f} (target <= 1.10)")
    if "manuskript" in summary:
        print(f"first paint: tallowind / manuskript = {ours_paint / summary['manuskript'][0]:.2f} (target <= 1.00)")
        print(f"PSS: tallowind / manuskript = {ours_pss / summary['manuskript'][1]:.2f}")
    print(f"PSS: tallowind / floor = {ours_pss / floor_pss:.2f} (target <= 1.20)")
    nocomp_paint, nocomp_pss = summary["floor-nocomp"]
    print(f"first paint: tallowind / floor-nocomp = {ours_paint / nocomp_paint:.2f}")
    print(f"PSS: tallowind / floor-nocomp = {ours_pss / nocomp_pss:.2f}")


if __name__ == "__main__":
    sys.exit(main())
