// The browser tests' harness. Every test file owns what it starts: its own test host with its own
// data folder, and for page tests one headless Chromium shared by the file's tests, so that files run
// side by side. Tests that only call commands start no browser.
//
//   const host = useHost();                 // command tests: a host for the whole file
//   const { host, open } = usePages();      // page tests: a host and a browser for the whole file
//   const { page, problems } = await open({ colorScheme: "dark" });
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { Agent, request } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, afterEach, before } from "node:test";
import { isDeepStrictEqual } from "node:util";

const here = new URL(".", import.meta.url).pathname;
export const testhostPath = resolve(process.env.TALLOWIND_TESTHOST ?? join(here, "../../build/tallowind-testhost"));

/** One running test host; `start` fills in its address, token and data folder. */
class Host {
  // The harness's own connections, closed at the stop: the host's server waits for open
  // keep-alive connections before it ends.
  agent = new Agent({ keepAlive: true });

  async start({ args = [], dataHome } = {}) {
    this.args = args;
    this.dataHome = dataHome ?? mkdtempSync(join(tmpdir(), "tallowind-e2e-"));
    this.child = spawn(testhostPath, args, {
      env: { ...process.env, XDG_DATA_HOME: this.dataHome },
      stdio: ["pipe", "pipe", "inherit"],
    });
    const line = await new Promise((resolveLine, reject) => {
      createInterface({ input: this.child.stdout }).once("line", resolveLine);
      this.child.once("exit", (code) => reject(new Error(`test host exited with ${code}`)));
      this.child.once("error", reject);
    });
    const match = /^TALLOWIND_TESTHOST url=(\S+) token=([0-9a-f]{32})$/.exec(line);
    if (!match) throw new Error(`unexpected start line: ${line}`);
    [, this.url, this.token] = match;
    return this;
  }

  /** The database file in the host's data folder. */
  get databasePath() {
    return join(this.dataHome, "app.tallowind.desktop", "tallowind.db");
  }

  /** Runs SQL straight on the host's database (for records no served command makes yet). */
  sql(statement) {
    execFileSync("sqlite3", ["-cmd", ".timeout 5000", this.databasePath, statement]);
  }

  /**
   * Holds the database's write lock from another connection, as another program writing to the
   * file would; resolves once it is held, with the way to let it go.
   */
  async holdWriteLock() {
    const holder = spawn("sqlite3", ["-bail", "-cmd", ".timeout 5000", this.databasePath], { stdio: ["pipe", "pipe", "inherit"] });
    holder.stdin.write("BEGIN IMMEDIATE;\nSELECT 'held';\n");
    await new Promise((resolveHeld, reject) => {
      createInterface({ input: holder.stdout }).once("line", resolveHeld);
      holder.once("exit", (code) => reject(new Error(`sqlite3 exited with ${code} before the lock was held`)));
      holder.once("error", reject);
    });
    return async () => {
      const ended = new Promise((r) => (holder.exitCode !== null || holder.signalCode !== null ? r() : holder.once("exit", r)));
      holder.stdin.end("COMMIT;\n");
      await ended;
    };
  }

  /**
   * A request with exactly these headers; answers status, headers and the body's bytes. A kept
   * connection that the host closed as idle just before it was reused is tried once more on a new
   * one (the host ends idle keep-alive connections after a few seconds).
   */
  request(path, { method = "GET", headers = {}, body } = {}, retried = false) {
    return new Promise((resolveAnswer, reject) => {
      const req = request(new URL(path, this.url), { method, headers, agent: this.agent }, (res) => {
        const chunks = [];
        res.on("data", (c) => chunks.push(c));
        res.on("end", () => resolveAnswer({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
        res.on("error", reject);
      });
      req.on("error", (error) => {
        const stale = req.reusedSocket && (error.code === "ECONNRESET" || error.code === "EPIPE");
        if (stale && !retried) resolveAnswer(this.request(path, { method, headers, body }, true));
        else reject(error);
      });
      req.end(body);
    });
  }

  /** Calls a command the way the page does, with the token header. */
  async call(command, args = {}) {
    const res = await this.request(`/__ipc/${encodeURIComponent(command)}`, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Tallowind-Token": this.token },
      body: JSON.stringify(args),
    });
    return { status: res.status, text: res.body.toString() };
  }

  /** Calls a command that must succeed; its answer, parsed. */
  async ok(command, args = {}) {
    const { status, text } = await this.call(command, args);
    if (status !== 200) throw new Error(`${command} answered ${status}: ${text}`);
    return JSON.parse(text);
  }

  async control(path, body) {
    const res = await this.request(`/__test/${path}`, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Tallowind-Token": this.token },
      body: JSON.stringify(body),
    });
    if (res.status !== 200) throw new Error(`control ${path}: ${res.status} ${res.body}`);
  }

  /** Reads a test-only log of the host ("opened", "process"). */
  async log(path) {
    const res = await this.request(`/__test/${path}`, { headers: { "X-Tallowind-Token": this.token } });
    if (res.status !== 200) throw new Error(`log ${path}: ${res.status}`);
    return JSON.parse(res.body.toString());
  }

  async stop({ keepData = false } = {}) {
    const child = this.child;
    if (!child) return;
    this.child = null;
    this.agent.destroy();
    child.stdin.end();
    await new Promise((r) => (child.exitCode !== null || child.signalCode !== null ? r() : child.once("exit", r)));
    if (!keepData) rmSync(this.dataHome, { recursive: true, force: true });
  }

  /**
   * Ends the host at once with SIGKILL, as a crash or a power cut ends the program: nothing is
   * flushed or closed. `start` with `args` and `dataHome` brings it back on the same data folder.
   */
  async kill() {
    const child = this.child;
    if (!child) return;
    this.child = null;
    child.kill("SIGKILL");
    await new Promise((r) => (child.exitCode !== null || child.signalCode !== null ? r() : child.once("exit", r)));
    this.agent.destroy();
    this.agent = new Agent({ keepAlive: true });
  }

  /**
   * Ends the host and starts it again on the same data folder, as the application restarts (a new
   * address and token: pages must log in again). Close the pages' contexts first.
   */
  async restart() {
    await this.stop({ keepData: true });
    this.agent = new Agent({ keepAlive: true });
    await this.start({ args: this.args, dataHome: this.dataHome });
  }
}

/** Starts a test host with its own data folder; resolves once it printed its start line. */
export async function startHost(options) {
  return new Host().start(options);
}

const resolveOptions = async (options) => (typeof options === "function" ? options() : options);

/**
 * A test host for every test of this file, started before the first and stopped after the last.
 * `options` ({ args }) may be an async function, called first, when the host depends on other
 * set-up; `setup(host)` runs once the host has started. (A file's own top-level `before` hooks
 * start at once, side by side with these, so set-up that needs the host goes in `setup`.)
 */
export function useHost(options = {}, setup = async () => {}) {
  const host = new Host();
  before(async () => {
    await host.start(await resolveOptions(options));
    await setup(host);
  });
  after(() => host.stop());
  return host;
}

/**
 * Tests run in Chromium's headless shell (Debian's chromium-headless-shell: the same engine as the
 * chromium package, without the browser's own windows). The full browser keeps a window of its own
 * interface for every context, with a renderer for its address-bar popup that burns about two seconds
 * of CPU each time; on two cores the browser tests took twice as long. Benchmarks pass the full
 * browser (`FULL_CHROMIUM`), whose figures the performance notes compare.
 */
export const HEADLESS_SHELL = "/usr/bin/chromium-headless-shell";
export const FULL_CHROMIUM = "/usr/bin/chromium";

export async function launchBrowser(executablePath = HEADLESS_SHELL) {
  const { chromium } = await import("playwright-core");
  // Playwright gives every launch a fresh, empty profile of its own.
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? executablePath,
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

/** A browser and the contexts a test opened in it; `track` registers one to close after the test. */
class Chrome {
  browser = null;
  contexts = new Set();

  async launch() {
    this.browser = await launchBrowser();
  }

  track(context) {
    this.contexts.add(context);
    context.once("close", () => this.contexts.delete(context));
    return context;
  }

  /** Closes what the test left open (also when it failed before closing it itself). */
  async closeContexts() {
    await Promise.all([...this.contexts].map((context) => context.close()));
  }

  async close() {
    await this.browser?.close();
  }
}

/** A headless Chromium for every test of this file (pages that need no host). */
export function useBrowser() {
  const chrome = new Chrome();
  before(() => chrome.launch());
  afterEach(() => chrome.closeContexts());
  after(() => chrome.close());
  return chrome;
}

/**
 * Page tests: a test host and a browser for every test of this file, started together. `open`
 * answers a fresh page logged in to the host, with the console errors and policy violations it
 * collects. `hostOptions` and `setup` as for `useHost`; the host starts with onboarding completed
 * unless `hostOptions` has `onboarding: true` (a first start, with the dashboard tour).
 */
export function usePages(hostOptions = {}, setup = async () => {}) {
  const host = new Host();
  const chrome = new Chrome();
  before(async () => {
    await Promise.all([
      resolveOptions(hostOptions).then(async (options) => {
        await host.start(options);
        // The dashboard tour would stand over every page; only a test of the tour asks for it.
        if (!options?.onboarding) await host.ok("update_settings", { updates: { onboardingCompleted: true } });
        await setup(host);
      }),
      chrome.launch(),
    ]);
  });
  afterEach(() => chrome.closeContexts());
  after(async () => {
    // The browser first: its open connections would hold the host's stop.
    await chrome.close();
    await host.stop();
  });
  return {
    host,
    chrome,
    open: (options) => openApp(chrome, host, options),
  };
}

/**
 * A page logged in to the host, collecting console errors and policy violations. `beforeLoad` is
 * handed the page before it loads, for a wait on something the start itself does.
 */
export async function openApp(chrome, host, { colorScheme = "light", beforeLoad } = {}) {
  const context = chrome.track(
    await chrome.browser.newContext({ viewport: { width: 1280, height: 800 }, colorScheme }),
  );
  await context.addInitScript(recordNotices);
  const page = await context.newPage();
  const problems = [];
  page.on("console", (msg) => {
    // A command that fails answers 400 with its text; the page handles that itself, so the
    // browser's own "Failed to load resource" line for it is no problem.
    if (msg.type() !== "error") return;
    const { url } = msg.location();
    const failedLoad = msg.text().startsWith("Failed to load resource");
    if (failedLoad && url.includes("/__ipc/")) return;
    problems.push(failedLoad ? `${msg.text()} (${url})` : msg.text());
  });
  page.on("pageerror", (err) => problems.push(String(err)));
  beforeLoad?.(page);
  await page.goto(`${host.url}__login/${host.token}`);
  return { context, page, problems };
}

// Runs in the page before its own scripts: keeps the text of every notice shown, so that a test can
// check a notice that came and went (4 seconds) while the browser or the test was short of CPU.
function recordNotices() {
  const shown = (window.__shownNotices = []);
  const observer = new MutationObserver(() => {
    for (const notice of document.querySelectorAll("[data-sonner-toast]")) {
      const text = notice.textContent ?? "";
      if (text && !shown.includes(text)) shown.push(text);
    }
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
}

/** Waits until a notice containing `text` has been shown on the page, even if it has gone again. */
export async function noticeShown(page, text) {
  await page.waitForFunction((t) => window.__shownNotices?.some((shown) => shown.includes(t)), text);
}

/** Saves a screenshot when TALLOWIND_SCREENSHOTS names a folder. */
export async function screenshot(page, name) {
  const folder = process.env.TALLOWIND_SCREENSHOTS;
  if (folder) await page.screenshot({ path: join(folder, `${name}.png`), fullPage: true });
}

/**
 * Waits until the interface's start has ended: the app frame when the settings were read, or the
 * start-failure card with the core's text. Answers "frame" or "failed".
 */
export async function waitForStart(page) {
  const frame = page.getByTestId("app-frame");
  const failed = page.getByTestId("start-error");
  await frame.or(failed).first().waitFor();
  return (await frame.count()) > 0 ? "frame" : "failed";
}

/**
 * Moves the focus to `locator` and waits until it stays there. A dialog or menu that just closed gives
 * the focus back to its opener in a timer after it leaves the page, so a focus set in between is taken
 * away again and the next key would go to the opener: the focus counts once it has outlived the tasks
 * queued before it.
 */
export async function focusSteadily(locator) {
  for (let attempt = 0; attempt < 100; attempt++) {
    const held = await locator.evaluate(
      (element) =>
        new Promise((resolve) => {
          element.focus();
          setTimeout(() => requestAnimationFrame(() => setTimeout(() => resolve(document.activeElement === element))));
        }),
    );
    if (held) return;
  }
  throw new Error("the focus did not stay on the element");
}

/**
 * Waits until `locator` holds the focus by the page's own doing, as a writer waits for the caret in a
 * dialog's field before typing: a dialog puts the focus in its first field from an effect after it
 * shows, so keys typed as soon as it shows could go to what had the focus before.
 */
export async function waitForFocus(locator) {
  const element = await locator.elementHandle();
  await locator.page().waitForFunction((field) => field === document.activeElement, element);
}

/** Resolves once the page has run the tasks queued before this call, a frame included. */
function pageTasksRun(page) {
  return page.evaluate(() => new Promise((resolve) => setTimeout(() => requestAnimationFrame(() => setTimeout(resolve)))));
}

/**
 * Moves a sortable item with the keyboard from its handle: Space picks it up, each arrow moves it one
 * place, Space puts it down. The drag library takes a key only once it is ready for it: it listens
 * for the arrows from a timer it sets at the pick-up, works each move out from the places it measured
 * and from where the last move left the item, and tells screen readers each step in its live region.
 * So each key waits until the one before has shown: the pick-up once the item is announced over a
 * place, a move once the item stands elsewhere, the drop once it is announced.
 */
export async function keyboardDrag(handle, arrows) {
  const page = handle.page();
  const element = await handle.elementHandle();
  const said = () =>
    page.evaluate(() => Object.fromEntries([...document.querySelectorAll('[id^="DndLiveRegion-"]')].map((r) => [r.id, r.textContent])));
  // A live region that now says something new of that kind.
  const announced = (pattern, before) =>
    page.waitForFunction(
      ([source, was]) =>
        [...document.querySelectorAll('[id^="DndLiveRegion-"]')].some(
          (region) => region.textContent !== was[region.id] && new RegExp(source).test(region.textContent),
        ),
      [pattern.source, before],
    );
  // Where the library moved the item: the transform of the nearest element around the handle that has one.
  const offset = (from) => {
    for (let at = from; at; at = at.parentElement) if (at.style.transform) return at.style.transform;
    return "";
  };
  await handle.focus();
  let before = await said();
  await page.keyboard.press("Space");
  await announced(/was moved over droppable area/, before);
  await pageTasksRun(page);
  for (const key of arrows) {
    const was = await element.evaluate(offset);
    await page.keyboard.press(key);
    await page.waitForFunction(
      ([from, last]) => {
        for (let at = from; at; at = at.parentElement) if (at.style.transform) return at.style.transform !== last;
        return last !== "";
      },
      [element, was],
    );
    await pageTasksRun(page);
  }
  before = await said();
  await page.keyboard.press("Space");
  await announced(/was dropped/, before);
}

/** Chooses an item of the application menu, as the window's menu does: the "menu-action" event with its id. */
export function menuAction(host, id) {
  return host.control("emit", { event: "menu-action", payload: id });
}

/** Waits until the page listens to the menu, by opening the shortcuts list from the menu until it shows. */
export async function menuReady(page, host) {
  const dialog = page.getByRole("dialog", { name: "Keyboard Shortcuts" });
  for (let i = 0; i < 40 && !(await dialog.isVisible()); i++) {
    await menuAction(host, "shortcuts");
    await page.waitForTimeout(100);
  }
  await dialog.waitFor();
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "hidden" });
}

/** The direction the browser lays a shown text out in ("ltr" or "rtl"), as resolved for its element. */
export function directionOf(locator) {
  return locator.evaluate((element) => getComputedStyle(element).direction);
}

/**
 * Reads `read` until it answers a value deeply equal to `expected` and returns the last answer: for
 * what the page stores after it shows it (a hang guard, not a timing: at most 10 s).
 */
export async function eventually(read, expected) {
  let value;
  for (let i = 0; i < 100; i += 1) {
    value = await read();
    if (isDeepStrictEqual(value, expected)) return value;
    await new Promise((r) => setTimeout(r, 100));
  }
  return value;
}
