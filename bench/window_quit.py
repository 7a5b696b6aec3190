#!/usr/bin/env python3
"""How long the window takes to quit, under Xvfb.

    python3 bench/window_quit.py [--runs 7] [--window build-test/tallowind]

Starts the window `--runs` times (plus one warm-up run that also makes and migrates the data
folder), waits for the interface, opens File and clicks Quit as a person would (xdotool), and
measures from the click on Quit to

- "flushed": the probe line that says the page answered the flush request (or that the wait for it
  ran out, "waited", or that no page was there to ask, "no-page");
- "exited": the end of the process.

The page's answer should come well inside the host's 2 s wait, so "how" should read "flushed" on
every run; the window test checks that on every run of the test command, without a clock. The
machine's load average is printed at the start and the end: the figures swing with it.

Needs Xvfb, openbox, xdotool and a window built with its probe (-DTALLOWIND_WINDOW_PROBE=ON, as
the test build `build-test` is).
"""

import argparse
import os
import queue
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def start_display():
    """Xvfb on a free display number, openbox on it; answers (processes, environment)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        raise SystemExit("Xvfb did not start")
    env = dict(os.environ, DISPLAY=f":{number}")
    openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    return [openbox, xvfb], env


class Window:
    """One run of the window, driven through its probe."""

    def __init__(self, path, env):
        self.proc = subprocess.Popen([path], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            if line.startswith("PROBE "):
                self.lines.put((time.monotonic(), line[6:].rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def next(self, prefix, timeout=60):
        """The first probe line from now on that starts with `prefix`, with the moment it came."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                at, line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise SystemExit(f"no probe line '{prefix}' within {timeout} s")
            if line is None:
                raise SystemExit(f"the window ended before the probe line '{prefix}'")
            if line.startswith(prefix):
                return at, line

    def command(self, text, answer):
        self.proc.stdin.write(text + "\n")
        return self.next(answer)[1]

    def until(self, script, accept="eval true", timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.command(f"eval {script}", "eval") == accept:
                return
            time.sleep(0.1)
        raise SystemExit(f"{script} never held")

    def click(self, item, env):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            where = self.command(f"locate {item}", f"locate {item} ").split()
            if where[2] != "none":
                subprocess.run(["xdotool", "mousemove", where[2], where[3], "click", "1"], env=env, check=True)
                return
            time.sleep(0.05)
        raise SystemExit(f"the menu item {item} never showed")


def quit_once(path, env):
    """Starts the window and quits it; answers (how, seconds to the probe's exit line, seconds to the end)."""
    window = Window(path, env)
    try:
        window.next("loaded tallowind://localhost/")
        window.until("document.querySelector('[data-testid=app-frame]') !== null")
        window.click("file", env)
        window.click("quit", env)
        clicked = time.monotonic()
        at, line = window.next("exit ", timeout=30)
        window.proc.wait(timeout=30)
        ended = time.monotonic()
        if window.proc.returncode != 0:
            raise SystemExit(f"the window ended with {window.proc.returncode}")
        return line.split()[1], at - clicked, ended - clicked
    finally:
        if window.proc.poll() is None:
            window.proc.kill()
            window.proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--window", default=os.path.join(ROOT, "build-test", "tallowind"))
    args = parser.parse_args()
    path = os.path.abspath(args.window)
    if not os.path.exists(path):
        raise SystemExit(f"missing {path}: build the test build first (cmake --build build-test)")

    home = tempfile.mkdtemp(prefix="tallowind-window-quit-")
    display, env = start_display()
    env.update({
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
        "NO_AT_BRIDGE": "1",
    })
    flushed, ended, hows = [], [], []
    try:
        load = os.getloadavg()
        print(f"load average before: {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} cores", flush=True)
        quit_once(path, env)  # warm-up: the data folder is made and migrated
        for run in range(args.runs):
            how, to_flush, to_end = quit_once(path, env)
            hows.append(how)
            flushed.append(to_flush)
            ended.append(to_end)
            print(f"run {run + 1}  {how:<8} flushed {to_flush * 1000:7.0f} ms   exited {to_end * 1000:7.0f} ms", flush=True)
        load = os.getloadavg()
        print(f"load average after: {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
    finally:
        for proc in display:
            proc.terminate()
            proc.wait()

    print()
    print(f"quit, click to flushed: median {statistics.median(flushed) * 1000:.0f} ms "
          f"({min(flushed) * 1000:.0f}-{max(flushed) * 1000:.0f})")
    print(f"quit, click to exited:  median {statistics.median(ended) * 1000:.0f} ms "
          f"({min(ended) * 1000:.0f}-{max(ended) * 1000:.0f})")
    print(f"runs the page answered: {hows.count('flushed')} of {len(hows)}")


if __name__ == "__main__":
    sys.exit(main())
