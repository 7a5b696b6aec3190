// What the browser benchmarks share: the generated book, percentiles, and the CPU time of the test
// host's process and of the page's renderer.
import { readFileSync } from "node:fs";
import { FULL_CHROMIUM, launchBrowser, startHost } from "../e2e/harness.mjs";

export { prose } from "../e2e/fixtures/prose.mjs";
export { seedBook } from "./book-seed.mjs";

/** A page script of this folder (switch-page.js) as one line, its whole-line comments left out (the window's probe reads one line). */
export const switchPageScript = (name) =>
  readFileSync(new URL(`./${name}`, import.meta.url), "utf8")
    .split("\n")
    .filter((line) => !line.trim().startsWith("//"))
    .join(" ");

export const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};
export const median = (values) => percentile(values, 50);
export const ms = (value) => `${value.toFixed(1)} ms`;

/** CPU seconds the process has used so far (user and system). */
export function processCpu(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100; // clock ticks, 100 a second on Linux
}

/** CPU seconds of every renderer process of the browser so far (all their threads). */
export async function rendererCpu(browserCdp) {
  const { processInfo } = await browserCdp.send("SystemInfo.getProcessInfo");
  return processInfo.filter((p) => p.type === "renderer").reduce((sum, p) => sum + p.cpuTime, 0);
}

export const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

/** The renderer's main-thread trace events of `work`, summed by name (nested events counted in each). */
export async function traced(cdp, work) {
  const events = [];
  const collect = ({ value }) => events.push(...value);
  cdp.on("Tracing.dataCollected", collect);
  await cdp.send("Tracing.start", { categories: "devtools.timeline,blink,v8,disabled-by-default-devtools.timeline", transferMode: "ReportEvents" });
  const result = await work();
  const done = new Promise((resolveDone) => cdp.once("Tracing.tracingComplete", resolveDone));
  await cdp.send("Tracing.end");
  await done;
  cdp.off("Tracing.dataCollected", collect);
  const main = new Set(events.filter((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain").map((e) => `${e.pid}:${e.tid}`));
  // Self time: each event's duration less that of the events nested in it.
  const totals = new Map();
  const own = events.filter((e) => e.ph === "X" && main.has(`${e.pid}:${e.tid}`)).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const stack = [];
  for (const e of own) {
    while (stack.length > 0 && stack.at(-1).end <= e.ts) stack.pop();
    if (stack.length > 0) stack.at(-1).self -= Math.min(e.dur ?? 0, stack.at(-1).end - e.ts);
    const entry = { name: e.name, end: e.ts + (e.dur ?? 0), self: e.dur ?? 0 };
    stack.push(entry);
    e.entry = entry;
  }
  for (const e of own) totals.set(e.name, (totals.get(e.name) ?? 0) + e.entry.self);
  console.log("trace of the main thread (self time by event, top 16):");
  for (const [name, micros] of [...totals].sort((a, b) => b[1] - a[1]).slice(0, 16)) console.log(`  ${ms(micros / 1000)} ${name}`);
  return result;
}

/** Prints a CPU profile of the page by self time, the 12 heaviest places. */
export function printProfile(profile) {
  const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
  const parents = new Map();
  for (const n of profile.nodes) for (const child of n.children ?? []) parents.set(child, n);
  const name = (n) => `${n.callFrame.functionName || "(anonymous)"} ${n.callFrame.url.split("/").pop()}:${n.callFrame.lineNumber}:${n.callFrame.columnNumber}`;
  const self = new Map();
  profile.samples.forEach((id, i) => {
    const node = nodes.get(id);
    // A native call is named with its caller.
    const caller = node.callFrame.url === "" && parents.get(id) ? ` <- ${name(parents.get(id))}` : "";
    const key = `${name(node)}${caller}`;
    self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i] ?? 0));
  });
  for (const [key, micros] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 12)) console.log(`  ${ms(micros / 1000)} ${key}`);
}


/**
 * Runs a benchmark's `work({ host, browser, browserCdp })` with a fresh test host and headless
 * Chromium, both stopped afterwards, and prints the load average before and after.
 */
export async function runBench(work) {
  console.log(`load average at start: ${loadAverage()}`);
  const host = await startHost();
  const browser = await launchBrowser(FULL_CHROMIUM);
  try {
    await work({ host, browser, browserCdp: await browser.newBrowserCDPSession() });
  } finally {
    await browser.close();
    await host.stop();
  }
  console.log(`load average at end: ${loadAverage()}`);
}

/** The main thread's task time so far (thread CPU time, seconds); it restarts with each document. */
async function mainThreadTasks(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "TaskDuration")?.value ?? 0;
}

/**
 * The renderer's CPU time (all its threads, read in 10 ms ticks), the main thread's task time
 * (exact; needs `Performance.enable` with thread ticks) and the wall time of `work`, divided by
 * the `times` it repeats the operation; milliseconds.
 */
export async function measuredCpu({ browserCdp, cdp }, work, times = 1) {
  const [cpu0, main0] = [await rendererCpu(browserCdp), await mainThreadTasks(cdp)];
  const t0 = Date.now();
  const result = await work();
  const wall = Date.now() - t0;
  const [cpu1, main1] = [await rendererCpu(browserCdp), await mainThreadTasks(cdp)];
  return { result, wall: wall / times, cpu: ((cpu1 - cpu0) * 1000) / times, main: ((main1 - main0) * 1000) / times };
}

/** A page of a fresh browser context logged in to the host, its CDP session measuring thread time. */
export async function loggedInPage(host, browser) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
  await page.goto(`${host.url}__login/${host.token}`);
  await page.getByTestId("app-frame").waitFor();
  return { context, page, cdp };
}
