#!/usr/bin/env python3
"""What keeping the writer's input in order costs a click and a menu command made right after typing.

    python3 bench/window_input_order.py [--pairs 10] [--loops 2] [--build build-test] [--display :153]

Opens the application (a build with the window probe, which evaluates scripts in the page) under
Xvfb with openbox on a new data folder, with a book of two chapters, "Long Night" (12,000 generated
words) and "The Quay", the first open in the Draft tab with the caret at its end. The window and
`--loops` busy loops (`sh -c 'while :; do :; done'`) share one core (taskset -c 0), as on a busy
computer, where the page works through each key long after it was typed.

Each pair times one action right after typing " Zq closes here." at ten keys a second, and the same
action with nothing typed before it, one after the other:

- click: a click on the row of "The Quay" in the binder, timed from the click to its text shown in
  the editor (the page notes the time it finds the new field; the clock is the machine's own);
- menu: Edit, then Select All, timed from the click on Select All to the whole text selected.

After each click that followed typing, the sentence must be the end of "Long Night" (kept); every
miss is counted. Prints each pair, then the median and 95th percentile of each action with and
without typing, and the load average. The probe's "keys stalled" and "keys quiet" lines, which
would mean the window gave up waiting for the page, are counted too.

Needs Xvfb, openbox, xdotool, taskset and a window built with its probe:
    cmake --build <build> --target tallowind
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

import typing_window
from typing_window import App, Desktop, load, percentile, prose, xdotool
from window_start import built

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TYPED = " Zq closes here."
ROW = "[...document.querySelectorAll('button')].find((b) => b.textContent === {!r})"
FIELD = "document.querySelector('textarea[aria-label=\"Text of {}\"]')"


def open_long_night(app):
    """Long Night in the editor, its caret at the end, focused."""
    app.evaluate(f"{ROW.format('Long Night')}.click(), true")
    app.until(f"{FIELD.format('Long Night')} !== null")
    app.evaluate(f"(() => {{ const f = {FIELD.format('Long Night')}; f.focus();"
                 " f.setSelectionRange(f.value.length, f.value.length); return true; })()")


def screen_point(app, script):
    """The screen point at the centre of the page's element `script` finds."""
    app.evaluate("window.__at = null, addEventListener('mousemove', (e) => (window.__at ??= "
                 "[e.screenX - e.clientX, e.screenY - e.clientY]), true), true")
    xdotool("mousemove", "640", "500")
    dx, dy = app.until("window.__at")
    x, y = app.evaluate(f"(() => {{ const r = ({script}).getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; }})()")
    return str(round(x + dx)), str(round(y + dy))


def menu_point(app, item):
    app.proc.stdin.write(f"locate {item}\n")
    app.proc.stdin.flush()
    line = app.next(lambda l: l.startswith(f"PROBE locate {item} "))
    parts = line.split()
    if parts[-1] == "none":
        return None
    return parts[-2], parts[-1]


def note_keys(app):
    """The page notes when it took the writer's last key."""
    app.evaluate("window.__lastKey = 0, window.__keyWatch || (window.__keyWatch = addEventListener('input',"
                 " (e) => { if (e.isTrusted) window.__lastKey = Date.now(); }, true)), true")


def keys_left(app, clicked):
    """Milliseconds the page still took keys after the click (0 when it had them all before)."""
    return max(0, app.evaluate("window.__lastKey") - clicked)


def click_time(app, quay, typed):
    """Milliseconds from the click on The Quay to its text shown, of them the page's work on keys
    typed before the click, and whether the sentence was kept."""
    open_long_night(app)
    note_keys(app)
    before = app.evaluate(f"{FIELD.format('Long Night')}.value.length")
    app.evaluate("window.__shown = null, window.__watch?.disconnect(), window.__watch = new MutationObserver(() => {"
                 f" if (window.__shown === null && {FIELD.format('The Quay')} !== null) window.__shown = Date.now(); }}),"
                 " window.__watch.observe(document.body, { subtree: true, childList: true, attributes: true }), true")
    if typed:
        xdotool("type", "--delay", "100", TYPED)
    clicked = time.time() * 1000
    xdotool("mousemove", *quay, "click", "1")
    shown = app.until("window.__shown", 120)
    left = keys_left(app, clicked)
    kept = True
    if typed:
        # The chapter left was saved on the switch; the sentence must be its end.
        open_long_night(app)
        text = app.until(f"(() => {{ const v = {FIELD.format('Long Night')}.value; return v.length > {before} ? v.slice(-40) : null; }})()", 60)
        kept = text.endswith(TYPED)
    return shown - clicked, left, kept


def menu_time(app, typed):
    """Milliseconds from the click on Edit › Select All to the whole text selected, and of them the
    page's work on keys typed before the click."""
    open_long_night(app)
    note_keys(app)
    if typed:
        xdotool("type", "--delay", "100", TYPED)
    point = menu_point(app, "edit")
    xdotool("mousemove", *point, "click", "1")
    item = None
    while item is None:
        item = menu_point(app, "select_all")
    app.evaluate(f"(() => {{ const f = {FIELD.format('Long Night')}; window.__selected = null;"
                 " const tick = () => { if (f.value.length > 0 && f.selectionStart === 0 && f.selectionEnd === f.value.length) {"
                 " window.__selected = Date.now(); return; } requestAnimationFrame(tick); }; tick(); return true; })()")
    clicked = time.time() * 1000
    xdotool("mousemove", *item, "click", "1")
    selected = app.until("window.__selected", 120)
    return selected - clicked, keys_left(app, clicked)


class WatchedApp(App):
    """The window, counting the probe's lines that say it gave up waiting for the page."""

    given_up = 0

    def next(self, match, timeout=60.0):
        def watch(line):
            if line.startswith("PROBE keys stalled") or line.startswith("PROBE keys quiet"):
                self.given_up += 1
            return match(line)
        return super().next(watch, timeout)


def summary(name, values):
    return f"{name:<24} median {statistics.median(values):7.0f} ms  p95 {percentile(values, 95):7.0f} ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--loops", type=int, default=2)
    parser.add_argument("--build", default=os.path.join(ROOT, "build-test"))
    parser.add_argument("--display", default=":153")
    args = parser.parse_args()

    (app_path,) = built(args.build, "tallowind")
    desktop = Desktop(args.display, "tallowind-order-")
    loops = []
    try:
        for _ in range(args.loops):
            loops.append(subprocess.Popen(["taskset", "-c", "0", "sh", "-c", "while :; do :; done"]))
        app = WatchedApp(["taskset", "-c", "0", app_path], typing_window.ENV, stdin=True)
        desktop.programs.append(app)
        app.next(lambda l: l.startswith("PROBE loaded tallowind://localhost/"), 120)
        app.until("document.querySelector('[data-testid=app-frame]') !== null", 120)
        app.call("update_settings", {"updates": {"onboardingCompleted": True}})
        book = app.call("create_project", {"input": {"title": "Harbour"}})
        reached = '{"first_10000_words": "2026-01-01T00:00:00.000Z"}'
        app.call("update_project", {"id": book["id"], "input": {"milestones": reached}})
        for title, content in (("Long Night", prose(12000)), ("The Quay", "The quay was empty.")):
            app.call("create_chapter", {"input": {"projectId": book["id"], "title": title, "nodeType": "CHAPTER", "content": content}})
        app.evaluate(f"location.assign('/project/{book['id']}?tab=draft'), true")
        app.until(f"{ROW.format('Long Night')} !== undefined", 120)
        open_long_night(app)
        quay = screen_point(app, ROW.format("The Quay"))
        print(f"load at the start {load()}, {args.loops} busy loops on the window's core", flush=True)

        results = {name: [] for name in ("click after typing", "  beyond the keys before", "click alone",
                                         "menu after typing", "  beyond the keys before ", "menu alone")}
        names = list(results)
        lost = 0
        for pair in range(args.pairs):
            after, left, kept = click_time(app, quay, True)
            alone, _, _ = click_time(app, quay, False)
            lost += 0 if kept else 1
            menu_after, menu_left = menu_time(app, True)
            menu_alone, _ = menu_time(app, False)
            for name, value in zip(names, (after, after - left, alone, menu_after, menu_after - menu_left, menu_alone)):
                results[name].append(value)
            print(f"pair {pair + 1:2}: click {after:6.0f} (keys {left:5.0f}) / {alone:6.0f} ms,"
                  f" Select All {menu_after:6.0f} (keys {menu_left:5.0f}) / {menu_alone:6.0f} ms"
                  f"{'' if kept else '  (sentence lost)'}  load {load()}", flush=True)
        for name, values in results.items():
            print(summary(name, values))
        app.evaluate("true")  # reads the lines up to now
        print(f"sentences lost: {lost} of {args.pairs}; waits given up: {app.given_up}; load at the end {load()}")
    finally:
        for loop in loops:
            loop.kill()
        desktop.stop()


if __name__ == "__main__":
    sys.exit(main())
