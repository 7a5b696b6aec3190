#!/usr/bin/env python3
"""Typing in the window against typing in a bare textarea, under Xvfb with xdotool.

    python3 bench/typing_window.py [--keys 300] [--rounds 6] [--build build-test] [--display :152]
                                   [--bare-policy default] [--app-policy default] [--undo 0]

Opens the application (the test build: its window probe evaluates scripts in the page) on a new
data folder, makes a book whose chapter "The Long Chapter" holds 10,000 generated words, opens it in
the Draft tab and puts the caret in the middle of the text. Beside it runs the bare window
(tallowind_textarea_window, bench/textarea_window.c): one textarea holding the same text in a GTK 3
+ WebKitGTK 4.1 window of the same size and acceleration policy.

Both pages time each key the same way: from the keydown event (caught first, on the window) to a task
after the first animation frame that follows the input event, kept in the page (read through the probe) or printed by the bare window. The keys are
typed by xdotool into the active window, `--keys` in all for each program, in `--rounds` rounds that
alternate the two programs (and change which goes first), so a loaded machine weighs on both alike.
Prints each round with the load average, then p50 and p95 for each program and the ratios, and
every DOM change the application's page made outside the editor while the keys went in.
Targets: p50 <= 1.5x and p95 <= 2x the bare textarea.

`--undo N` also times the application's field history: after each round's typing in the application,
N Ctrl+Z then N Ctrl+Shift+Z, `--delay` apart, timed as a typed key and printed beside the typed keys
of the same run. The window's menu takes Ctrl+Z as its Undo item's accelerator, so the page never sees
the Z; its keydown is the Control's (and the Shift's), pressed together with it.

`--bare-policy` and `--app-policy` choose the engine's hardware-acceleration policy (never,
on-demand, always; "default" is what the program does by itself: never without a GPU render node).
The application takes its policy from TALLOWIND_PROBE_ACCELERATION, read only by the test build.

Needs Xvfb, openbox, xdotool and:
    cmake --build build-test --target tallowind tallowind_textarea_window
"""

import argparse
import json
import os
import queue
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

from window_start import built, virtual_display

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VOCABULARY = ("the lamp harbour tide salt wind keeper door stair light green pulse ship night rope stone window "
              "boat gull shore cold voice hand waited turned listened slowly again under above before after quiet "
              "storm").split()


def prose(words, seed=7):
    """Generated prose of `words` words in sentences and paragraphs (ui/bench/book.mjs's generator)."""
    state = seed

    def random():
        nonlocal state
        state = (state * 1103515245 + 12345) % 2147483648
        return state / 2147483648

    out = []
    sentence = 0
    for _ in range(words):
        word = VOCABULARY[int(random() * len(VOCABULARY))]
        if sentence == 0:
            word = word[0].upper() + word[1:]
        sentence += 1
        if sentence > 8 + int(random() * 14):
            word += "."
            sentence = 0
        out.append(word)
        if sentence == 0 and random() < 0.15:
            out.append("\n\n")
    return " ".join(out).replace(" \n\n ", "\n\n")


# The in-page timer, the same in both pages (bench/textarea_window.c holds the bare window's copy).
TIMER = ("(() => { const field = document.activeElement; let pressed = null;"
         " addEventListener('keydown', () => { pressed = performance.now(); }, true);"
         " field.addEventListener('input', () => { const at = pressed; pressed = null; if (at === null) return;"
         " requestAnimationFrame(() => setTimeout(() => window.__keylat.push(performance.now() - at), 0)); });"
         " window.__keylat = []; return true; })()")

# The application's slow keys, looked at closer: for each key its name, the time from the keydown to
# the input event (the page's script before the field changes), from the input event to the next
# animation frame, and whether a command call (an autosave) was in flight then.
LOOK = ("(() => { const field = document.activeElement; let key = null; let at = 0; let inFlight = 0;"
        " const fetched = window.fetch; window.fetch = (...args) => { inFlight += 1;"
        " return fetched(...args).finally(() => { inFlight -= 1; }); };"
        " addEventListener('keydown', (e) => { key = e.key; at = performance.now(); }, true);"
        " field.addEventListener('input', () => { if (key === null) return; const k = key; const down = at; key = null;"
        " const input = performance.now(); const saving = inFlight > 0;"
        " requestAnimationFrame(() => { const frame = performance.now(); setTimeout(() => window.__keylook.push({ key: k,"
        " total: performance.now() - down, script: input - down, toFrame: frame - input, saving }), 0); }); });"
        " window.__keylook = []; return true; })()")

# What else the page changes while the keys go in: every DOM change outside the editor, by where it
# happened (the changed node's nearest element with its classes, and its text), for the report.
WATCH = ("(() => { const field = FIELD; window.__changes = new Map();"
         " const name = (n) => { const e = n.nodeType === 1 ? n : n.parentElement; if (!e) return '?';"
         " return e.tagName.toLowerCase() + (e.getAttribute('data-testid') ? '[' + e.getAttribute('data-testid') + ']' : '')"
         " + ' \"' + (e.textContent || '').slice(0, 40) + '\"'; };"
         " new MutationObserver((records) => { for (const r of records) { if (field.contains(r.target)) continue;"
         " const key = r.type + (r.attributeName ? ':' + r.attributeName : '') + ' ' + name(r.target);"
         " window.__changes.set(key, (window.__changes.get(key) || 0) + 1); } })"
         ".observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });"
         " return true; })()")


class Program:
    """A started program whose standard output is read line by line on a thread."""

    def __init__(self, command, env, stdin=False, cwd=None, stderr=subprocess.DEVNULL):
        self.proc = subprocess.Popen(command, env=env, stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=stderr, text=True,
                                     start_new_session=True, cwd=cwd)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def next(self, match, timeout=60.0):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise SystemExit(f"timed out waiting for {match!r}")
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise SystemExit(f"the program ended while waiting for {match!r}")
            if os.environ.get("TYPING_BENCH_DEBUG"):
                print("|", line[:200], file=sys.stderr)
            if match(line):
                return line

    def latencies(self, count, timeout=120.0):
        found = []
        while len(found) < count:
            line = self.next(lambda l: "KEYLAT " in l, timeout)
            found.append(float(line.split("KEYLAT ", 1)[1].split()[0].strip("\"'")))
        return found

    def stop(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except OSError:
            pass
        self.proc.wait()


class App(Program):
    def latencies(self, count, timeout=120.0):
        # The page keeps its timings; the probe reads them once all keys are in.
        try:
            self.until(f"window.__keylat.length >= {count}", timeout)
        except SystemExit:
            print(self.evaluate("[window.__keylat.length, document.activeElement.outerHTML.slice(0, 300), document.hasFocus()]"), file=sys.stderr)
            self.proc.stdin.write("shot /tmp/i42b_fail.png\n")
            self.proc.stdin.flush()
            self.next(lambda l: l.startswith("PROBE shot"))
            raise
        return self.evaluate("window.__keylat.splice(0)")

    def evaluate(self, script):
        self.proc.stdin.write("eval " + script.replace("\n", " ") + "\n")
        self.proc.stdin.flush()
        line = self.next(lambda l: l.startswith("PROBE eval ") or l.startswith("PROBE eval-error "))
        if line.startswith("PROBE eval-error "):
            raise SystemExit("page script failed: " + line)
        return json.loads(line[len("PROBE eval "):])

    def until(self, script, timeout=60.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(script)
            if value:
                return value
            time.sleep(0.1)
        raise SystemExit(f"the page never answered {script!r}")

    def call(self, name, args):
        key = "__bench" + str(int(time.monotonic() * 1e6))
        self.evaluate(f"fetch('/__ipc/{name}', {{ method: 'POST', body: {json.dumps(json.dumps(args))} }})"
                      f".then((r) => r.text()).then((t) => (window.{key} = t)), true")
        return json.loads(self.until(f"window.{key} ?? null"))


class Desktop:
    """Xvfb with openbox on `display` and a fresh home, set in ENV for the programs started on it.
    `stop` stops the programs in `programs` (in order), then the desktop, and removes the home."""

    def __init__(self, display, prefix):
        self.xvfb, self.home, env = virtual_display(display, prefix, "1280x800x24")
        ENV.update(env)
        self.programs = []
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=ENV, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)

    def stop(self):
        for prog in self.programs:
            prog.stop()
        self.wm.terminate()
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, env=ENV).stdout.strip()


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def load():
    one, five, _ = os.getloadavg()
    return f"{one:.1f}/{five:.1f}"


ENV = dict(os.environ)
KEEP_GOING = "[...document.querySelectorAll('button')].find((b) => b.textContent === 'Keep Going!')"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--keys", type=int, default=300)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--delay", type=int, default=100, help="milliseconds between keys")
    parser.add_argument("--build", default=os.path.join(ROOT, "build-test"))
    parser.add_argument("--display", default=":152")
    parser.add_argument("--bare-policy", default="default")
    parser.add_argument("--app-policy", default="default")
    parser.add_argument("--undo", type=int, default=0, help="Ctrl+Z and Ctrl+Shift+Z steps after each round's typing")
    args = parser.parse_args()

    app_path, bare_path = built(args.build, "tallowind", "tallowind_textarea_window")
    desktop = Desktop(args.display, "tallowind-typing-")
    programs = desktop.programs
    text = prose(10000)
    text_file = os.path.join(desktop.home, "chapter.txt")
    with open(text_file, "w") as f:
        f.write(text)
    if args.app_policy != "default":
        ENV["TALLOWIND_PROBE_ACCELERATION"] = args.app_policy
    try:
        app = App([app_path], ENV, stdin=True)
        programs.append(app)
        app.next(lambda l: l.startswith("PROBE loaded tallowind://localhost/"))
        app.until("document.querySelector('[data-testid=app-frame]') !== null")
        book = app.call("create_project", {"input": {"title": "Typing"}})
        app.call("create_chapter", {"input": {"projectId": book["id"], "title": "The Long Chapter",
                                               "nodeType": "CHAPTER", "content": text}})
        app.evaluate(f"location.assign('/project/{book['id']}?tab=draft'), true")
        row = "[...document.querySelectorAll('button')].find((b) => b.textContent === 'The Long Chapter')"
        app.until(f"{row} !== undefined")
        app.evaluate(f"{row}.click(), true")
        field = "document.querySelector('textarea[aria-label=\"Text of The Long Chapter\"]')"
        app.until(f"{field} !== null && {field}.value.length > 1000")
        app.evaluate(f"{field}.focus(), {field}.setSelectionRange({field}.value.length >> 1, {field}.value.length >> 1), true")
        app.evaluate(TIMER)
        app.evaluate(LOOK)
        app_window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(app.proc.pid)).split()[0]

        bare_command = [bare_path, text_file] + ([] if args.bare_policy == "default" else [args.bare_policy])
        bare = Program(bare_command, ENV)
        programs.append(bare)
        bare.next(lambda l: "KEYREADY" in l)
        bare_window = xdotool("search", "--sync", "--onlyvisible", "--name", "Bare textarea").split()[0]

        # A short warm-up in each, not counted; the app's first save then shows the milestone dialog.
        for prog, window in ((app, app_window), (bare, bare_window)):
            xdotool("windowactivate", "--sync", window)
            time.sleep(0.5)
            xdotool("type", "--delay", str(args.delay), "warm up ")
            prog.latencies(8)
        app.until(f"{KEEP_GOING} !== undefined", 30)

        print(f"policy: application {args.app_policy}, bare {args.bare_policy}; {args.keys} keys each, "
              f"{args.delay} ms apart", flush=True)
        app.evaluate(WATCH.replace("FIELD", field))
        results = {"tallowind": [], "bare": []}
        if args.undo:
            results.update({"undo": [], "redo": []})
        per_round = max(1, args.keys // args.rounds)
        words = prose(per_round * args.rounds // 4, seed=11).lower().replace(".", "").replace("\n", " ")
        for r in range(args.rounds):
            chunk = words[r * per_round:(r + 1) * per_round]
            order = [("tallowind", app, app_window), ("bare", bare, bare_window)]
            if r % 2:
                order.reverse()
            for name, prog, window in order:
                xdotool("windowactivate", "--sync", window)
                time.sleep(0.5)
                if prog is app:
                    # The first save past a word milestone shows its dialog; put it away.
                    app.evaluate(f"{KEEP_GOING}?.click(), true")
                    app.evaluate(f"{field}.focus(), true")
                xdotool("type", "--delay", str(args.delay), chunk)
                got = prog.latencies(len(chunk))
                results[name].extend(got)
                if prog is app:
                    app_keys = len(results[name])
                print(f"round {r + 1} {name:<9} p50 {percentile(got, 50):6.1f} ms  p95 {percentile(got, 95):6.1f} ms"
                      f"  ({len(got)} keys, load {load()})", flush=True)
                if prog is app and args.undo:
                    # Undo the round's last words and redo them, leaving the text as typed.
                    for step, combo in (("undo", "ctrl+z"), ("redo", "ctrl+shift+z")):
                        xdotool("key", "--delay", str(args.delay), *[combo] * args.undo)
                        got = app.latencies(args.undo)
                        results[step].extend(got)
                        print(f"round {r + 1} {step:<9} p50 {percentile(got, 50):6.1f} ms  p95 {percentile(got, 95):6.1f} ms"
                              f"  ({len(got)} steps, load {load()})", flush=True)
        changes = app.evaluate("[...window.__changes].sort((a, b) => b[1] - a[1]).slice(0, 20)")
        looks = app.evaluate("window.__keylook.slice(8)")
    finally:
        desktop.stop()

    print()
    print(f"{'program':<10} {'p50 ms':>8} {'p95 ms':>8} {'keys':>6}")
    for name, values in results.items():
        print(f"{name:<10} {percentile(values, 50):8.1f} {percentile(values, 95):8.1f} {len(values):6d}")
    ours, bare_values = results["tallowind"], results["bare"]
    print(f"p50 tallowind / bare = {percentile(ours, 50) / percentile(bare_values, 50):.2f} (target <= 1.5)")
    print(f"p95 tallowind / bare = {percentile(ours, 95) / percentile(bare_values, 95):.2f} (target <= 2.0)")
    for step in ("undo", "redo"):
        if results.get(step):
            print(f"p50 / p95 {step} / tallowind's typed key = {percentile(results[step], 50) / percentile(ours, 50):.2f}"
                  f" / {percentile(results[step], 95) / percentile(ours, 95):.2f}")
    print(f"load average at the end: {load()}")
    print()
    # An undo or redo step's keydown is its Control's or Shift's (the menu takes the Z).
    steps = [k for k in looks if k["key"] in ("Control", "Shift")]
    looks = [k for k in looks if k["key"] not in ("Control", "Shift")]
    if steps:
        print(f"the application's undo and redo steps ({len(steps)}), p50 / p95: keydown to input "
              f"{percentile([k['script'] for k in steps], 50):.1f} / {percentile([k['script'] for k in steps], 95):.1f} ms, "
              f"input to frame {percentile([k['toFrame'] for k in steps], 50):.1f} / {percentile([k['toFrame'] for k in steps], 95):.1f} ms;"
              f" its typed keys: {percentile([k['script'] for k in looks], 50):.1f} / {percentile([k['script'] for k in looks], 95):.1f} ms, "
              f"{percentile([k['toFrame'] for k in looks], 50):.1f} / {percentile([k['toFrame'] for k in looks], 95):.1f} ms")
        print()
    cut = percentile([k["total"] for k in looks], 95)
    slow = [k for k in looks if k["total"] >= cut]
    rest = [k for k in looks if k["total"] < cut]

    def share(keys, test):
        return f"{100 * sum(1 for k in keys if test(k)) / max(1, len(keys)):.0f} %"

    print(f"the application's slowest keys (>= p95, {cut:.0f} ms; {len(slow)} of {len(looks)}):")
    for k in sorted(slow, key=lambda k: -k["total"]):
        print(f"  {k['key']!r:8} {k['total']:6.0f} ms: keydown to input {k['script']:5.1f} ms, input to frame "
              f"{k['toFrame']:6.1f} ms{', a save in flight' if k['saving'] else ''}")
    print(f"  spaces among them {share(slow, lambda k: k['key'] == ' ')} (the rest {share(rest, lambda k: k['key'] == ' ')}), "
          f"a save in flight {share(slow, lambda k: k['saving'])} (the rest {share(rest, lambda k: k['saving'])})")
    print()
    print(f"DOM changes outside the editor while {app_keys} keys went in (most first):")
    for where, count in changes:
        print(f"{count:6d}  {where}")


if __name__ == "__main__":
    sys.exit(main())
