// Starts the test host and a headless Chromium for one browser test file.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const here = new URL(".", import.meta.url).pathname;
export const testhostPath = resolve(process.env.TALLOWIND_TESTHOST ?? join(here, "../../build/tallowind-testhost"));

/** Starts a test host with its own data folder; resolves once it printed its start line. */
export async function startHost({ args = [] } = {}) {
  const dataHome = mkdtempSync(join(tmpdir(), "tallowind-e2e-"));
  const child = spawn(testhostPath, args, {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const line = await new Promise((resolveLine, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once("line", resolveLine);
    child.once("exit", (code) => reject(new Error(`test host exited with ${code}`)));
    child.once("error", reject);
  });
  const match = /^TALLOWIND_TESTHOST url=(\S+) token=([0-9a-f]{32})$/.exec(line);
  if (!match) throw new Error(`unexpected start line: ${line}`);
  const [, url, token] = match;
  return {
    url,
    token,
    dataHome,
    /** Calls a command the way the page does, with the token header. */
    async call(command, args = {}) {
      const res = await fetch(`${url}__ipc/${encodeURIComponent(command)}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Tallowind-Token": token },
        body: JSON.stringify(args),
      });
      return { status: res.status, text: await res.text() };
    },
    async control(path, body) {
      const res = await fetch(`${url}__test/${path}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Tallowind-Token": token },
        body: JSON.stringify(body),
      });
      if (!res.ok) throw new Error(`control ${path}: ${res.status} ${await res.text()}`);
    },
    /** Reads a test-only log of the host ("opened", "process"). */
    async log(path) {
      const res = await fetch(`${url}__test/${path}`, { headers: { "X-Tallowind-Token": token } });
      if (!res.ok) throw new Error(`log ${path}: ${res.status}`);
      return res.json();
    },
    async stop() {
      child.stdin.end();
      await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
      rmSync(dataHome, { recursive: true, force: true });
    },
  };
}

export async function launchBrowser() {
  // Playwright gives every launch a fresh, empty profile of its own.
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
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
  return {
    browser,
    close: () => browser.close(),
  };
}

/** A page logged in to the host, collecting console errors and policy violations. */
export async function openApp(browser, host, { colorScheme = "light" } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, colorScheme });
  const page = await context.newPage();
  const problems = [];
  page.on("console", (msg) => {
    // A command that fails answers 400 with its text; the page handles that itself, so the
    // browser's own "Failed to load resource" line for it is no problem.
    if (msg.type() !== "error") return;
    if (msg.location().url.includes("/__ipc/") && msg.text().startsWith("Failed to load resource")) return;
    problems.push(msg.text());
  });
  page.on("pageerror", (err) => problems.push(String(err)));
  await page.goto(`${host.url}__login/${host.token}`);
  return { context, page, problems };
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

