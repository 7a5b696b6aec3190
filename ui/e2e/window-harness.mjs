// The real desktop window under a virtual display (Xvfb with openbox), for the window's smoke
// tests: one display per test file, windows of the test build driven through their probe (commands on
// standard input, "PROBE" lines back), the real pointer and keyboard through xdotool, and the stored
// text read from each window's own data folder. Skipped when TALLOWIND_WINDOW does not name the
// executable.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, before } from "node:test";
import { prose } from "./fixtures/prose.mjs";

export const windowPath = process.env.TALLOWIND_WINDOW ? resolve(process.env.TALLOWIND_WINDOW) : null;
export const skip = !windowPath || !existsSync(windowPath) ? "TALLOWIND_WINDOW is not set" : false;

const children = new Set();
const folders = [];

function track(child) {
  children.add(child);
  child.once("exit", () => children.delete(child));
  return child;
}

export function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

let display = null;

/**
 * Starts Xvfb on a free display number and openbox on it. Keys do not repeat there: xdotool presses
 * each key and releases it, and on a loaded machine the release may come a second later, when a
 * repeating key would have typed itself a dozen times.
 */
async function startDisplay() {
  const xvfb = track(
    spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-r"], {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
    }),
  );
  const number = await new Promise((resolveNumber, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("Xvfb did not start")), 15000);
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) {
        clearTimeout(timer);
        resolveNumber(text.trim());
      }
    });
    xvfb.once("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  const env = { ...process.env, DISPLAY: `:${number}` };
  track(spawn("openbox", ["--sm-disable"], { env, stdio: "ignore" }));
  await sleep(500);
  return env;
}

export function xdotool(...args) {
  return new Promise((resolveRun, reject) =>
    execFile("xdotool", args.map(String), { env: display, timeout: 10000 }, (err) => (err ? reject(err) : resolveRun())),
  );
}

/** One run of the window with its own data folder, driven through its probe. */
export function startWindow(dataHome) {
  const child = track(
    spawn(windowPath, [], {
      env: {
        ...display,
        XDG_DATA_HOME: dataHome,
        ASAN_OPTIONS: "detect_leaks=0:abort_on_error=1",
        UBSAN_OPTIONS: "print_stacktrace=1:halt_on_error=1",
      },
      stdio: ["pipe", "pipe", "pipe"],
    }),
  );
  const lines = [];
  const waiters = [];
  let stderr = "";
  child.stderr.on("data", (c) => (stderr += c));
  createInterface({ input: child.stdout }).on("line", (line) => {
    if (!line.startsWith("PROBE ")) return;
    lines.push(line.slice(6));
    for (const w of [...waiters]) w();
  });
  const exited = new Promise((r) => child.once("exit", (code, signal) => r({ code, signal })));
  const claimed = new Set();
  return {
    child,
    exited,
    stderr: () => stderr,
    /** The first probe line not yet taken that matches `pattern`; lines arrive in any order. */
    next(pattern, ms = 60000) {
      return new Promise((resolveLine, reject) => {
        const timer = setTimeout(() => {
          reject(new Error(`no probe line ${pattern} within ${ms} ms; stderr:\n${stderr.slice(-2000)}`));
        }, ms);
        const check = () => {
          for (let i = 0; i < lines.length; i++) {
            if (claimed.has(i)) continue;
            const m = pattern.exec(lines[i]);
            if (m) {
              claimed.add(i);
              clearTimeout(timer);
              waiters.splice(waiters.indexOf(check), 1);
              resolveLine(m);
              return;
            }
          }
        };
        waiters.push(check);
        check();
      });
    },
    /** Whether any probe line so far matches `pattern`, taken or not. */
    said(pattern) {
      return lines.some((line) => pattern.test(line));
    },
    /** Whether a probe line so far that is not yet taken matches `pattern`. */
    waiting(pattern) {
      return lines.some((line, i) => !claimed.has(i) && pattern.test(line));
    },
    async command(text, answer) {
      child.stdin.write(`${text}\n`);
      return this.next(answer);
    },
    async evaluate(script) {
      const m = await this.command(`eval ${script}`, /^(eval|eval-error) (.*)$/);
      if (m[1] === "eval-error") throw new Error(m[2]);
      return JSON.parse(m[2]);
    },
    /** Evaluates until `accept` holds for the result. */
    async until(script, accept, ms = 60000) {
      const end = Date.now() + ms;
      let last;
      while (Date.now() < end) {
        last = await this.evaluate(script);
        if (accept(last)) return last;
        await sleep(200);
      }
      throw new Error(`${script} stayed ${JSON.stringify(last)}`);
    },
    /** Clicks the menu item with this id once it is on screen. */
    async click(id) {
      const end = Date.now() + 10000;
      while (Date.now() < end) {
        const m = await this.command(`locate ${id}`, new RegExp(`^locate ${id} (none|(\\d+) (\\d+))$`));
        if (m[1] !== "none") {
          await xdotool("mousemove", m[2], m[3], "click", "1");
          return;
        }
        await sleep(100);
      }
      throw new Error(`menu item ${id} never showed`);
    },
  };
}

/** Calls a name from the page as its host module does; resolves to the answer's text. */
export async function callFrom(app, name, args = {}) {
  const key = `__call${Math.random().toString(36).slice(2)}`;
  await app.evaluate(
    `fetch('/__ipc/' + encodeURIComponent(${JSON.stringify(name)}), { method: 'POST', body: ${JSON.stringify(JSON.stringify(args))} })` +
      `.then((r) => r.text()).then((t) => (window.${key} = t)), true`,
  );
  return app.until(`window.${key} ?? null`, (v) => v !== null);
}

/** The children of `pid`: [pid, state] each. */
export function childrenOf(pid) {
  const found = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, "utf8");
    } catch {
      continue;
    }
    const [state, ppid] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    if (Number(ppid) === pid) found.push([Number(name), state]);
  }
  return found;
}

/** Children of `pid` that ended and were never waited for. */
export const zombieChildren = (pid) => childrenOf(pid).filter(([, state]) => state === "Z").map(([child]) => child);

export function dataFolder() {
  const folder = mkdtempSync(join(tmpdir(), "tallowind-window-"));
  folders.push(folder);
  return folder;
}

/** Reads one value from the window's database once the window has ended. */
export function storedText(dataHome, sql) {
  const database = join(dataHome, "app.tallowind.desktop", "tallowind.db");
  return new Promise((resolveRun, reject) =>
    execFile("sqlite3", [database, sql], (err, out) => (err ? reject(err) : resolveRun(out.replace(/\n$/, "")))),
  );
}

/** Starts the display before the file's tests and ends every window and folder after them. */
export function useDisplay() {
  before(async () => {
    if (!skip) display = await startDisplay();
  });

  after(() => {
    for (const child of children) child.kill("SIGKILL");
    for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  });
}

/** Where the page's top left corner is on the screen: the pointer's own move tells it. */
export async function pageOrigin(app) {
  await app.evaluate("window.__at = null, addEventListener('mousemove', (e) => (window.__at ??= [e.screenX - e.clientX, e.screenY - e.clientY]), true), true");
  await xdotool("mousemove", 600, 400);
  return app.until("window.__at", (at) => at !== null);
}

/** The screen point at the centre of the page's element that `script` finds, moved by `dy`. */
export async function pointOf(app, script, [dx, dy], shift = 0) {
  const [x, y] = await app.evaluate(`(() => { const r = (${script}).getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
  return [Math.round(x + dx), Math.round(y + dy + shift)];
}

/**
 * Waits until the page's element that `script` finds could take a writer's click: shown, enabled,
 * not under anything else at its centre, and where it was at the last look (a dialog or menu that
 * just opened still grows into place, and a panel laid out anew moves what is below it).
 */
async function atRest(app, script) {
  let last = null;
  await app.until(
    `(() => { const e = ${script}; if (e == null || e.disabled) return null; const r = e.getBoundingClientRect();` +
      // A spot of its own (nearTopLeftOf) is no element: it has only its box.
      ` if (e instanceof Element && (r.width === 0 || r.height === 0 || !e.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)))) return null;` +
      ` return [r.x, r.y, r.width, r.height].join(); })()`,
    (box) => {
      const steady = box !== null && box === last;
      last = box;
      return steady;
    },
  );
}

/** Clicks the page's element that `script` finds, with the real pointer, once a writer could. */
export async function clickInPage(app, script) {
  await atRest(app, script);
  const [x, y] = await pointOf(app, script, await pageOrigin(app));
  await xdotool("mousemove", x, y, "click", "1");
}

/** Whether the page's element that `script` finds holds the keyboard's focus, in a window that has it. */
export const focusedIn = (script) => `(() => { const f = ${script}; return f != null && document.hasFocus() && document.activeElement === f; })()`;

/** Clicks into the page's field that `script` finds and waits, as a writer does, until the caret is there. */
export async function clickInto(app, script) {
  await clickInPage(app, script);
  await app.until(focusedIn(script), (focused) => focused);
}

/**
 * Gives the keyboard's focus to the page's field that `script` finds, as a writer waits to see the
 * caret there before typing: once the field is shown and enabled (a disabled field refuses the
 * focus, and keys typed then are lost), and until it still holds the focus at the next look (a
 * dialog that just closed gives the focus back to its opener in a timer of its own).
 */
export async function focusField(app, script) {
  let held = false;
  await app.until(
    `(() => { const f = ${script}; if (f == null || f.disabled || f.getClientRects().length === 0) return false;` +
      ` const had = document.hasFocus() && document.activeElement === f; if (!had) f.focus(); return had; })()`,
    (had) => {
      const steady = held && had;
      held = had;
      return steady;
    },
  );
}

export const LONG_NIGHT = prose(12000);
export const TYPED = " Zebra closes here.";
export const rowOf = (title) => `[...document.querySelectorAll('button')].find((b) => b.textContent === ${JSON.stringify(title)})`;
export const fieldOf = (title) => `document.querySelector('textarea[aria-label=${JSON.stringify(`Text of ${title}`)}]')`;
export const handleOf = (title) => `document.querySelector('button[aria-label=${JSON.stringify(`Reorder ${title}`)}]')`;
export const storedContent = (dataHome, title) => storedText(dataHome, `SELECT content FROM chapters WHERE title = '${title}'`);

/**
 * A window showing the 12,000-word chapter "Long Night" in the Draft tab, the caret at its end, on
 * a page that spends `msPerKey` on every key before the editor sees it: a slow, busy computer, on
 * which input waits in the web view. The book's word milestones are reached already unless
 * `milestonesReached` is false (as in an imported manuscript): then the first autosave reaches one.
 */
export async function lagging(msPerKey, { milestonesReached = true } = {}) {
  const dataHome = dataFolder();
  const app = startWindow(dataHome);
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  await callFrom(app, "update_settings", { updates: { onboardingCompleted: true } });
  const book = JSON.parse(await callFrom(app, "create_project", { input: { title: "Harbour" } }));
  if (milestonesReached) {
    // The word milestones are behind this book already, so no congratulation comes mid-typing.
    const reached = JSON.stringify({ first_10000_words: "2026-01-01T00:00:00.000Z" });
    await callFrom(app, "update_project", { id: book.id, input: { milestones: reached } });
  }
  for (const [title, content] of [["Long Night", LONG_NIGHT], ["The Quay", "The quay was empty."]]) {
    await callFrom(app, "create_chapter", { input: { projectId: book.id, title, nodeType: "CHAPTER", content } });
  }
  await app.evaluate(`location.assign('/project/${book.id}?tab=draft'), true`);
  await app.until(`${rowOf("Long Night")} !== undefined`, (found) => found);
  await app.evaluate(`${rowOf("Long Night")}.click(), true`);
  await app.until(`${fieldOf("Long Night")}?.value.length ?? 0`, (length) => length === LONG_NIGHT.length);
  await focusField(app, fieldOf("Long Night"));
  await app.evaluate(`(() => { const f = ${fieldOf("Long Night")}; f.setSelectionRange(f.value.length, f.value.length); return true; })()`);
  await app.evaluate(
    `addEventListener('keydown', () => { const end = performance.now() + ${msPerKey}; while (performance.now() < end); }, true), true`,
  );
  // A loaded machine must not cut the exit's wait for the page's save short.
  await app.command("flush-wait 60000", /^flush-wait set$/);
  return { app, dataHome };
}

export async function quitAndWait(app) {
  await app.click("file");
  await app.click("quit");
  const { code } = await app.exited;
  assert.equal(code, 0, app.stderr().slice(-2000));
}

/** The window never gave up waiting for the page: neither as hung nor for a marker it never saw. */
export function nothingGivenUp(app) {
  assert.equal(app.said(/^keys (stalled|quiet)$/), false, "the window gave up waiting for the page");
}

export async function closeByWindowManager(app) {
  await xdotool("key", "alt+F4"); // the window manager's close, as the title bar's X
  assert.equal((await app.next(/^exit (\S+)$/, 70000))[1], "flushed");
  assert.equal((await app.exited).code, 0, app.stderr().slice(-2000));
}

export async function clickTheQuay(app) {
  await clickInPage(app, rowOf("The Quay"));
  await app.until(`${fieldOf("The Quay")} !== null`, (shown) => shown);
  await quitAndWait(app);
}

/**
 * A window on the book "Harbour" with `chapters` ([title, text] each), the model answering from the
 * fake model server `model` when one is given, showing the project's tab `tab`, with the exit's
 * wait for the page raised for a loaded machine; `setup(app, book)` adds to the book before the tab
 * opens.
 */
export async function bookInWindow({ tab, chapters = [], model = null, setup = async () => {} }) {
  const dataHome = dataFolder();
  const app = startWindow(dataHome);
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  const settings = { onboardingCompleted: true };
  if (model) Object.assign(settings, { defaultAiProvider: "ollama", ollamaUrl: model.url(""), ollamaModel: "llama3.1:8b" });
  await callFrom(app, "update_settings", { updates: settings });
  const book = JSON.parse(await callFrom(app, "create_project", { input: { title: "Harbour" } }));
  for (const [title, content] of chapters) {
    await callFrom(app, "create_chapter", { input: { projectId: book.id, title, nodeType: "CHAPTER", content } });
  }
  await setup(app, book);
  await app.evaluate(`location.assign('/project/${book.id}?tab=${tab}'), true`);
  await app.command("flush-wait 60000", /^flush-wait set$/);
  return { app, dataHome, book };
}

/** Opens a chapter of the Draft tab and puts the caret at the end of its text, with the keyboard's focus. */
export async function openChapter(app, title) {
  await app.until(`${rowOf(title)} !== undefined`, (found) => found);
  await app.evaluate(`${rowOf(title)}.click(), true`);
  await app.until(`${fieldOf(title)}?.value.length ?? 0`, (length) => length > 0);
  await focusField(app, fieldOf(title));
  await app.evaluate(`(() => { const f = ${fieldOf(title)}; f.setSelectionRange(f.value.length, f.value.length); return true; })()`);
}

export const buttonNamed = (name) => `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(name)})`;
export const dialogNamed = (text) => `[...document.querySelectorAll('[role=dialog]')].find((d) => d.textContent.includes(${JSON.stringify(text)}))`;
