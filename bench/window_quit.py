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

With `--busy-model`, each run first opens a chapter in the Draft tab and asks for a Polish from a
fake model server (tests/fake-model-server) that holds the request without a word (or answers after
`--model-delay-ms`), and the window is then closed by the window manager (Alt+F4, as the title
bar's X): the time to the end of the process shows whether closing waits for the model.

Needs Xvfb, openbox, xdotool and a window built with its probe (-DTALLOWIND_WINDOW_PROBE=ON, as
the test build `build-test` is).
"""

import argparse
import json
import os
import queue
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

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

    def call(self, name, args):
        """Calls a command from the page as its host module does; answers the answer's text."""
        key = f"__call{time.monotonic_ns()}"
        body = json.dumps(json.dumps(args))
        self.command(f"eval fetch('/__ipc/{name}', {{ method: 'POST', body: {body} }})"
                     f".then((r) => r.text()).then((t) => (window.{key} = t)), true", "eval")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            answer = self.command(f"eval window.{key} ?? null", "eval")
            if answer != "eval null":
                return json.loads(answer[len("eval "):])
            time.sleep(0.05)
        raise SystemExit(f"{name} was never answered")

    def click(self, item, env):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            where = self.command(f"locate {item}", f"locate {item} ").split()
            if where[2] != "none":
                subprocess.run(["xdotool", "mousemove", where[2], where[3], "click", "1"], env=env, check=True)
                return
            time.sleep(0.05)
        raise SystemExit(f"the menu item {item} never showed")


class FakeModel:
    """tests/fake-model-server on a loopback port, driven through its control endpoints."""

    def __init__(self):
        server = os.path.join(ROOT, "tests", "fake-model-server", "server.mjs")
        self.proc = subprocess.Popen(["node", server], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.url = f"http://127.0.0.1:{json.loads(self.proc.stdout.readline())['port']}"

    def control(self, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"{self.url}/__fake/{path}", data=data,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.loads(answer.read())

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait()


def polish_waiting(window, model, delay_ms):
    """A book's chapter open in the Draft tab, with a Polish the model holds (`delay_ms` 0: for good)."""
    model.control("reset", {})
    model.control("script", {"path": "/api/chat", "fault": "stall-before-head"} if delay_ms == 0
                  else {"path": "/api/chat", "reply": "The quay was empty.", "headDelayMs": delay_ms})
    settings = {"onboardingCompleted": True, "defaultAiProvider": "ollama", "ollamaUrl": model.url,
                "ollamaModel": "llama3.1:8b"}
    window.call("update_settings", {"updates": settings})
    book = json.loads(window.call("create_project", {"input": {"title": "Harbour"}}))
    window.call("create_chapter", {"input": {"projectId": book["id"], "title": "The Quay", "nodeType": "CHAPTER",
                                             "content": "The quay was empty. The keeper climbed the stairs."}})
    window.command(f"eval location.assign('/project/{book['id']}?tab=draft'), true", "eval")
    row = "[...document.querySelectorAll('button')].find((b) => b.textContent === 'The Quay')"
    window.until(f"{row} !== undefined")
    window.command(f"eval {row}.click(), true", "eval")
    polish = "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Polish')"
    window.until(f"{polish} !== undefined && !{polish}.disabled")
    window.command(f"eval {polish}.click(), true", "eval")
    deadline = time.monotonic() + 30
    while not any(r["path"] == "/api/chat" for r in model.control("requests")):
        if time.monotonic() > deadline:
            raise SystemExit("the Polish never reached the model")
        time.sleep(0.05)


def quit_once(path, env, model=None, delay_ms=0, end_wait=30):
    """Starts the window and quits it; answers (how, seconds to the probe's exit line, seconds to the end)."""
    window = Window(path, env)
    try:
        window.next("loaded tallowind://localhost/")
        window.until("document.querySelector('[data-testid=app-frame]') !== null")
        if model is None:
            window.click("file", env)
            window.click("quit", env)
            clicked = time.monotonic()
        else:
            polish_waiting(window, model, delay_ms)
            clicked = time.monotonic()
            subprocess.run(["xdotool", "key", "alt+F4"], env=env, check=True)
        at, line = window.next("exit ", timeout=30)
        try:
            window.proc.wait(timeout=end_wait)
        except subprocess.TimeoutExpired:
            raise SystemExit(f"the window was still running {end_wait} s after the close")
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
    parser.add_argument("--busy-model", action="store_true",
                        help="close by the window manager while a Polish waits on a model")
    parser.add_argument("--model-delay-ms", type=int, default=0,
                        help="with --busy-model: the model answers after this long (0: never)")
    parser.add_argument("--end-wait", type=float, default=30, help="seconds the process may take to end")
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
    model = FakeModel() if args.busy_model else None
    try:
        load = os.getloadavg()
        print(f"load average before: {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} cores", flush=True)
        quit_once(path, env)  # warm-up: the data folder is made and migrated
        for run in range(args.runs):
            how, to_flush, to_end = quit_once(path, env, model, args.model_delay_ms, args.end_wait)
            hows.append(how)
            flushed.append(to_flush)
            ended.append(to_end)
            print(f"run {run + 1}  {how:<8} flushed {to_flush * 1000:7.0f} ms   exited {to_end * 1000:7.0f} ms", flush=True)
        load = os.getloadavg()
        print(f"load average after: {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
    finally:
        if model is not None:
            model.stop()
        for proc in display:
            proc.terminate()
            proc.wait()

    print()
    what = "close with a busy model" if args.busy_model else "quit"
    print(f"{what}, click to flushed: median {statistics.median(flushed) * 1000:.0f} ms "
          f"({min(flushed) * 1000:.0f}-{max(flushed) * 1000:.0f})")
    print(f"{what}, click to exited:  median {statistics.median(ended) * 1000:.0f} ms "
          f"({min(ended) * 1000:.0f}-{max(ended) * 1000:.0f})")
    print(f"runs the page answered: {hows.count('flushed')} of {len(hows)}")


if __name__ == "__main__":
    sys.exit(main())
