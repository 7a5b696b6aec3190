#!/usr/bin/env python3
"""Chapter switches in the real window against the same switches in headless Chromium, interleaved.

    python3 bench/switch_window.py [--switches 80] [--rounds 8] [--build build-test] [--display :152]
                                   [--host-build BUILD]

Opens the application (a build with the window probe, which evaluates scripts in the page) under
Xvfb with openbox on a new data folder, makes the 2,000-node, 300,000-word book inside its page with
ui/bench/book-seed.mjs (the generator of the browser benchmarks) and opens it in the Draft tab.
Beside it, ui/bench/draft-bench.mjs (DRAFT_BENCH_SWITCH_SERVER=1) seeds the same book in a test host
and opens it in headless Chromium. Both switch between the same four chapters as a writer does with
the keyboard: the row's title focused in the binder (scrolled into view first, outside the timing),
then Enter, a real key (xdotool in the window, the driver's key press in Chromium).
ui/bench/switch-page.js times each switch alike in both pages: from the keydown to the editor
labelled with the new chapter, and to a task after the first animation frame after that (painted).

The switches run in `--rounds` rounds that alternate the two (and change which goes first), so the
machine's load weighs on both alike. Prints each round with the load average, then p50 and p95 of
each, the ratio, and the window's in-page split (key to the new text in the field, then to painted,
and the animation frames in between). Targets: window p95 <= 100 ms on a quiet machine and
<= 2x Chromium's in the same run.

Needs Xvfb, openbox, xdotool, node (ui/node_modules) and:
    cmake --build <build> --target tallowind tallowind-testhost
"""

import argparse
import json
import os
import re
import signal
import subprocess
import sys
import time

import typing_window
from typing_window import App, Desktop, Program, load, percentile, xdotool

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UI = os.path.join(ROOT, "ui")


def page_script(name):
    """A script of ui/bench as one line, its comments and imports left out (the probe reads one line)."""
    text = open(os.path.join(UI, "bench", name)).read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return " ".join(line for line in text.split("\n") if not line.strip().startswith(("//", "import ")))


def seed_in_page(app, scale):
    """Makes the benchmark book through the page's own command calls; returns the switch titles."""
    # The book's generator with the prose generator it imports.
    generator = " ".join(page_script(name) for name in ("../e2e/fixtures/prose.mjs", "book-seed.mjs")).replace("export ", "")
    app.evaluate("(async () => { " + generator +
                 " const ok = async (name, args) => { const r = await fetch('/__ipc/' + name, { method: 'POST', body: JSON.stringify(args) });"
                 " const text = await r.text(); if (!r.ok) throw new Error(name + ': ' + text); return JSON.parse(text); };"
                 f" const {{ book, chapters }} = await seedBook({{ ok }}, {{ parts: {max(1, round(10 * scale))}, scenes: {round(1800 * scale)} }});"
                 " window.__seeded = { id: book.id, titles: [chapters[1].title, chapters[2].title, 'The Long Chapter', chapters[chapters.length - 1].title] };"
                 " })().catch((e) => { window.__seeded = { error: String(e) }; }), true")
    seeded = app.until("window.__seeded ?? null", 900)
    if "error" in seeded:
        raise SystemExit("seeding the book failed: " + seeded["error"])
    return seeded


class Stoppable:
    """perf, stopped with SIGINT so that it writes its file."""

    def __init__(self, proc):
        self.proc = proc

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait()


def summary(name, values):
    painted = [v["painted"] for v in values]
    return f"{name:<9} p50 {percentile(painted, 50):7.1f} ms  p95 {percentile(painted, 95):7.1f} ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--switches", type=int, default=80, help="switches in all, for each of the two")
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--pause", type=float, default=0.3, help="seconds of rest after each switch")
    parser.add_argument("--build", default=os.path.join(ROOT, "build-test"))
    parser.add_argument("--host-build", default=None, help="build holding tallowind-testhost (default: --build)")
    parser.add_argument("--display", default=":152")
    parser.add_argument("--scale", type=float, default=1.0, help="a smaller book for a quick look (0.1: a tenth of the nodes)")
    parser.add_argument("--perf", metavar="FILE", help="record the window's processes with perf (user space) while the "
                        "counted switches run; read with: perf report -i FILE --sort comm,dso")
    parser.add_argument("--detail", action="store_true",
                        help="time the layout reads and text writes inside each switch (ui/bench/switch-detail.js)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    app_path = os.path.join(build, "tallowind")
    host_path = os.path.join(os.path.abspath(args.host_build or args.build), "tallowind-testhost")
    for path in (app_path, host_path):
        if not os.path.exists(path):
            raise SystemExit(f"missing {path}: build it first (see the top of this script)")

    desktop = Desktop(args.display, "tallowind-switch-")
    programs = desktop.programs
    env = typing_window.ENV
    results = {"window": [], "chromium": []}
    try:
        print(f"load average at start: {load()}", flush=True)
        browser_env = dict(os.environ, TALLOWIND_TESTHOST=host_path, DRAFT_BENCH_SWITCH_SERVER="1")
        browser_env.pop("DISPLAY", None)
        if args.detail:
            browser_env["DRAFT_BENCH_SWITCH_DETAIL"] = "1"
        browser_env["DRAFT_BENCH_SCALE"] = str(args.scale)
        chromium = Program(["node", "bench/draft-bench.mjs"], browser_env, stdin=True, cwd=UI, stderr=None)
        programs.append(chromium)

        app = App([app_path], env, stdin=True)
        programs.append(app)
        app.next(lambda l: l.startswith("PROBE loaded tallowind://localhost/"))
        app.until("document.querySelector('[data-testid=app-frame]') !== null")
        started = time.monotonic()
        seeded = seed_in_page(app, args.scale)
        print(f"window: book seeded in {time.monotonic() - started:.1f} s", flush=True)
        app.evaluate(f"location.assign('/project/{seeded['id']}?tab=draft'), true")
        app.until("document.querySelector('[aria-label=\"Binder\"] button[data-row-title]') !== null", 120)
        app.evaluate(page_script("switch-page.js"))
        if args.detail:
            app.evaluate(page_script("switch-detail.js"))
        window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(app.proc.pid)).split()[0]

        titles = json.loads(chromium.next(lambda l: l.startswith("READY "), 900)[len("READY "):])
        if titles != seeded["titles"]:
            raise SystemExit(f"the two books differ: {titles} / {seeded['titles']}")

        def window_switch(title):
            count = app.evaluate(f"window.__switchBench.prepare({json.dumps(title)}), window.__switchBench.results.length")
            app.until("window.__switchBench.ready", 60)
            xdotool("key", "Return")
            app.until(f"window.__switchBench.results.length > {count}", 60)
            return app.evaluate("window.__switchBench.results.at(-1)")

        def chromium_switch(title):
            chromium.proc.stdin.write(f"switch {title}\n")
            chromium.proc.stdin.flush()
            return json.loads(chromium.next(lambda l: l.startswith("SWITCH "), 120)[len("SWITCH "):])

        # One pass over the four chapters in each, not counted.
        xdotool("windowactivate", "--sync", window)
        for title in titles:
            window_switch(title)
            chromium_switch(title)

        if args.perf:
            children = subprocess.run(["pgrep", "-P", str(app.proc.pid)], capture_output=True, text=True).stdout.split()
            perf = subprocess.Popen(["perf", "record", "-q", "-F", "499", "-e", "cpu-clock:u", "-p",
                                     ",".join([str(app.proc.pid), *children]), "-o", args.perf],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            programs.insert(0, Stoppable(perf))

        per_round = max(1, args.switches // args.rounds)
        done = 0
        for r in range(args.rounds):
            order = [("window", window_switch), ("chromium", chromium_switch)]
            if r % 2:
                order.reverse()
            for name, switch in order:
                if name == "window":
                    xdotool("windowactivate", "--sync", window)
                got = []
                for i in range(per_round):
                    title = titles[(done + i) % len(titles)]
                    got.append(dict(switch(title), title=title))
                    time.sleep(args.pause)
                results[name].extend(got)
                print(f"round {r + 1} {summary(name, got)}  (load {load()})", flush=True)
            done += per_round
    finally:
        desktop.stop()

    print()
    for name, values in results.items():
        print(summary(name, values) + f"  ({len(values)} switches)")
    ours = [v["painted"] for v in results["window"]]
    theirs = [v["painted"] for v in results["chromium"]]
    print(f"p50 window / chromium = {percentile(ours, 50) / percentile(theirs, 50):.2f}")
    print(f"p95 window / chromium = {percentile(ours, 95) / percentile(theirs, 95):.2f} (target <= 2.0; "
          f"window p95 target <= 100 ms on a quiet machine)")
    for name, values in results.items():
        shown = [v["shown"] for v in values]
        after = [v["painted"] - v["shown"] for v in values]
        frames = [v["frames"] for v in values]
        print(f"{name:<9} key to text in the field p50 {percentile(shown, 50):6.1f} / p95 {percentile(shown, 95):6.1f} ms;"
              f" then to painted p50 {percentile(after, 50):6.1f} / p95 {percentile(after, 95):6.1f} ms;"
              f" frames before the text p50 {percentile(frames, 50)} / max {max(frames)}")
    for name, values in results.items():
        by_title = {}
        for v in values:
            by_title.setdefault(v["title"], []).append(v["painted"])
        print(f"{name:<9} by chapter (p50 ms): " + ", ".join(f"{t} {percentile(p, 50):.1f}" for t, p in by_title.items()))
    if args.detail:
        for name, values in results.items():
            totals = {}
            for v in values:
                for what, (count, spent) in (v.get("reads") or {}).items():
                    entry = totals.setdefault(what, [0, 0.0])
                    entry[0] += count
                    entry[1] += spent
            print(f"{name:<9} inside the script, per switch (calls, ms): " + ", ".join(
                f"{what} {count / len(values):.1f} / {spent / len(values):.1f}"
                for what, (count, spent) in sorted(totals.items(), key=lambda kv: -kv[1][1])))
    print(f"load average at the end: {load()}")


if __name__ == "__main__":
    sys.exit(main())
