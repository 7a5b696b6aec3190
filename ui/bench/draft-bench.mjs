// Browser benchmark of the Draft tab (not a test): a 2,000-node, 300,000-word book served by a
// test host, driven in headless Chromium. Prints the time from opening the book to the Draft tab
// showing the open chapter, the time to switch chapters, keystroke-to-paint latency over 500
// keystrokes in a 10,000-word chapter, and whether the binder changed while typing.
//
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target tallowind-testhost
//   cd ui && TALLOWIND_TESTHOST=$PWD/../build-release/tallowind-testhost node bench/draft-bench.mjs
//
// Beside each wall time it prints CPU time: the page's renderer process (all its threads) with the
// main thread's script, style and layout parts, and the test host's process (utime + stime), so a
// loaded machine's waits can be told apart from work. DRAFT_BENCH_PROFILE=open,switch,typing prints where the page's main thread spent each of
// those phases (any subset); DRAFT_BENCH_TRACE=... sums the main thread's trace events instead.
//
// DRAFT_BENCH_SWITCH_SERVER=1 runs only the chapter switches, one at a time on request, for
// bench/switch_window.py, which interleaves them with the same switches in the real window: after
// the open it prints "READY <titles as JSON>", then for each line "switch <title>" on its standard
// input it focuses that row, presses Enter and prints "SWITCH <timings as JSON>" (bench/switch-page.js
// times both pages alike).
import { createInterface } from "node:readline";
import { loggedInPage, ms, percentile, printProfile, processCpu, rendererCpu, runBench, seedBook as seed, switchPageScript, traced } from "./book.mjs";

// A smaller book for a quick look: DRAFT_BENCH_SCALE=0.1 seeds a tenth of the nodes.
const SCALE = Number(process.env.DRAFT_BENCH_SCALE ?? 1);
const seedBook = (host) => seed(host, { parts: Math.max(1, Math.round(10 * SCALE)), scenes: Math.round(1800 * SCALE) });
const KEYSTROKES = Number(process.env.DRAFT_BENCH_KEYS ?? 500);
const SWITCHES = 30;

const PROFILE = new Set((process.env.DRAFT_BENCH_PROFILE ?? "").split(",").filter(Boolean));
if (PROFILE.has("1")) PROFILE.add("typing");

let browserCdp;

/** The page's metrics so far: the renderer's CPU (all its threads) and the main thread's time in script, style and layout (seconds). */
async function pageMetrics(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  const get = (name) => metrics.find((m) => m.name === name)?.value ?? 0;
  return {
    cpu: await rendererCpu(browserCdp),
    script: get("ScriptDuration"),
    style: get("RecalcStyleDuration"),
    layout: get("LayoutDuration"),
    navigation: get("NavigationStart"),
  };
}

/**
 * Wall and CPU time of `work` in milliseconds: the page's renderer process (with the main thread's
 * script, style and layout parts; those restart with each new document) and the host's process.
 */
async function measured(cdp, host, work) {
  const [page0, host0, t0] = [await pageMetrics(cdp), processCpu(host.child.pid), Date.now()];
  const result = await work();
  const wall = Date.now() - t0;
  const page1 = await pageMetrics(cdp);
  const newDocument = page1.navigation !== page0.navigation;
  const delta = (key) => (page1[key] - (newDocument && key !== "cpu" ? 0 : page0[key])) * 1000;
  return {
    result,
    wall,
    page: delta("cpu"),
    script: delta("script"),
    style: delta("style"),
    layout: delta("layout"),
    host: (processCpu(host.child.pid) - host0) * 1000,
  };
}
const add = (a, b) => Object.fromEntries(Object.keys(b).map((k) => [k, (a[k] ?? 0) + (typeof b[k] === "number" ? b[k] : 0)]));
const cpuText = (m, per = 1) =>
  `CPU page ${ms(m.page / per)} (script ${ms(m.script / per)}, style ${ms(m.style / per)}, layout ${ms(m.layout / per)}), host ${ms(m.host / per)}`;

const TRACE = new Set((process.env.DRAFT_BENCH_TRACE ?? "").split(",").filter(Boolean));

async function profiled(cdp, phase, work) {
  if (TRACE.has(phase)) return traced(cdp, work);
  if (!PROFILE.has(phase)) return work();
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.start");
  const result = await work();
  console.log(`profile of ${phase} (self time, top 12):`);
  printProfile((await cdp.send("Profiler.stop")).profile);
  return result;
}

/** Switches chapters on request from standard input, printing each switch's timings (see the top). */
async function serveSwitches(page, titles) {
  await page.evaluate(switchPageScript("switch-page.js"));
  if (process.env.DRAFT_BENCH_SWITCH_DETAIL) await page.evaluate(switchPageScript("switch-detail.js"));
  console.log(`READY ${JSON.stringify(titles)}`);
  for await (const line of createInterface({ input: process.stdin })) {
    if (!line.startsWith("switch ")) continue;
    const title = line.slice("switch ".length);
    const count = await page.evaluate((t) => window.__switchBench.prepare(t).then(() => window.__switchBench.results.length), title);
    await page.keyboard.press("Enter");
    await page.waitForFunction((n) => window.__switchBench.results.length > n, count, { polling: 20, timeout: 60000 });
    console.log(`SWITCH ${JSON.stringify(await page.evaluate(() => window.__switchBench.results.at(-1)))}`);
  }
}

async function main({ host, browser, browserCdp: browserSession }) {
  browserCdp = browserSession;
  const started = Date.now();
  const { book, chapters } = await seedBook(host);
  const nodes = await host.ok("list_chapters", { projectId: book.id });
  const words = nodes.reduce((sum, n) => sum + (n.content ? n.content.trim().split(/\s+/).length : 0), 0);
  console.log(`book: ${nodes.length} nodes, ${words.toLocaleString("en")} words (seeded in ${((Date.now() - started) / 1000).toFixed(1)} s)`);

  const { context, page, cdp } = await loggedInPage(host, browser);

  // Open the book on the Draft tab, then the long chapter, as a writer would.
  const openings = [];
  await profiled(cdp, "open", async () => {
    for (let run = 0; run < 3; run += 1) {
      openings.push(
        await measured(cdp, host, async () => {
          await page.goto(`${host.url}project/${book.id}?tab=draft`);
          // Found and clicked in the page: a role query of the test driver over thousands of rows
          // would weigh more than the page's own work.
          await page.evaluate(async () => {
            const tick = () => new Promise((r) => setTimeout(r, 5));
            const find = () => [...document.querySelectorAll('[aria-label="Binder"] button')].find((b) => b.textContent === "The Long Chapter");
            while (!find()) await tick();
            find().click();
            while (!document.querySelector('textarea[aria-label="Text of The Long Chapter"]')) await tick();
            await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          });
        }),
      );
    }
  });
  if (process.env.DRAFT_BENCH_SWITCH_SERVER) {
    await serveSwitches(page, [chapters[1].title, chapters[2].title, "The Long Chapter", chapters[chapters.length - 1].title]);
    await context.close();
    return;
  }
  const openMid = [...openings].sort((a, b) => a.wall - b.wall)[1];
  console.log(
    `open book -> Draft tab showing the chapter: median ${ms(openMid.wall)} (runs: ${openings.map((o) => o.wall).join(", ")} ms); median run's ${cpuText(openMid)}`,
  );

  // Chapter switches, measured inside the page from the click to the frame after the new text
  // shows. A row out of view is scrolled to first, outside the timing, as a writer would.
  const titles = [chapters[1].title, chapters[2].title, "The Long Chapter", chapters[chapters.length - 1].title];
  const switches = [];
  let switchCpu = {};
  await profiled(cdp, "switch", async () => {
    for (let i = 0; i < SWITCHES; i += 1) {
      const title = titles[i % titles.length];
      await page.evaluate(async (target) => {
        const find = () => [...document.querySelectorAll('[aria-label="Binder"] button')].find((b) => b.textContent === target);
        const list = document.querySelector('[aria-label="Binder"]');
        let scroller = list.parentElement;
        while (scroller && scroller.scrollHeight <= scroller.clientHeight) scroller = scroller.parentElement;
        const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        if (!find() && scroller) {
          scroller.scrollTop = 0;
          await frame();
        }
        while (!find() && scroller && scroller.scrollTop + scroller.clientHeight < scroller.scrollHeight) {
          scroller.scrollTop += scroller.clientHeight;
          await frame();
        }
        find()?.scrollIntoView({ block: "nearest" });
        await frame();
      }, title);
      const one = await measured(cdp, host, () =>
        page.evaluate(async (target) => {
          const button = [...document.querySelectorAll('[aria-label="Binder"] button')].find((b) => b.textContent === target);
          if (!button) throw new Error(`row not drawn: ${target}; drawn: ${[...document.querySelectorAll("[data-row-id]")].map((r) => r.textContent).join(", ")}`);
          const t0 = performance.now();
          button.click();
          while (!document.querySelector(`textarea[aria-label="Text of ${target}"]`)) await new Promise((r) => setTimeout(r, 0));
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          return performance.now() - t0;
        }, title),
      );
      switches.push(one.result);
      switchCpu = add(switchCpu, one);
    }
  });
  console.log(
    `chapter switch: p50 ${ms(percentile(switches, 50))}, p95 ${ms(percentile(switches, 95))}, max ${ms(Math.max(...switches))}; mean ${cpuText(switchCpu, SWITCHES)}`,
  );

  // Keystrokes in the long chapter: from the key event to the frame painted after the input.
  await page.evaluate(() => {
    const list = document.querySelector('[aria-label="Binder"]');
    let scroller = list.parentElement;
    while (scroller && scroller.scrollHeight <= scroller.clientHeight) scroller = scroller.parentElement;
    if (scroller) scroller.scrollTop = 0;
  });
  await page.waitForTimeout(100);
  await page.getByRole("button", { name: "The Long Chapter", exact: true }).click();
  const field = page.getByRole("textbox", { name: "Text of The Long Chapter" });
  await field.click();
  await field.press("Control+End");
  await page.evaluate(() => {
    window.__latencies = [];
    window.__binderChanges = 0;
    const binder = document.querySelector('[aria-label="Binder"]');
    new MutationObserver((records) => (window.__binderChanges += records.length)).observe(binder, {
      subtree: true,
      childList: true,
      attributes: true,
      characterData: true,
    });
    const textarea = document.activeElement;
    let start = 0;
    textarea.addEventListener("keydown", () => (start = performance.now()), { capture: true });
    textarea.addEventListener("input", () => {
      const from = start;
      requestAnimationFrame(() => setTimeout(() => window.__latencies.push(performance.now() - from), 0));
    });
  });
  const keys = "the lamp burned low ";
  const typing = await profiled(cdp, "typing", () =>
    measured(cdp, host, async () => {
      for (let i = 0; i < KEYSTROKES; i += 1) {
        await page.keyboard.press(keys[i % keys.length] === " " ? "Space" : keys[i % keys.length]);
        if (i % 50 === 49) await page.waitForTimeout(1100); // let autosaves run between bursts
      }
      await page.waitForTimeout(1500);
    }),
  );
  const { latencies, binderChanges } = await page.evaluate(() => ({ latencies: window.__latencies, binderChanges: window.__binderChanges }));
  console.log(
    `keystroke to paint (${latencies.length} keys, 10,000-word chapter): p50 ${ms(percentile(latencies, 50))}, p95 ${ms(percentile(latencies, 95))}, max ${ms(Math.max(...latencies))}; per key ${cpuText(typing, KEYSTROKES)} (autosaves included)`,
  );
  console.log(`binder DOM changes while typing (autosaves included): ${binderChanges}`);
  await context.close();
}

await runBench(main);
