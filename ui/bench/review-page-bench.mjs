// Browser benchmark of the Review tab's local review (not a test): a 150,000-word book of 60
// chapters, the review run from the tab in headless Chromium against a test host, while the page's
// long tasks (over 50 ms on the main thread) are recorded. Prints, per run, the time from the click
// to the report shown, the longest main-thread task and the number and sum of long tasks.
//
//   cd ui && TALLOWIND_TESTHOST=$PWD/../build-test/tallowind-testhost node bench/review-page-bench.mjs
//
// REVIEW_PAGE_RUNS sets the runs (default 5); REVIEW_PAGE_PROFILE=1 prints where the page's script
// spent each run.
import { loadAverage, median, ms, printProfile, prose, runBench } from "./book.mjs";

const RUNS = Number(process.env.REVIEW_PAGE_RUNS ?? 5);
const PROFILE = process.env.REVIEW_PAGE_PROFILE === "1";

async function main({ host, browser }) {
  await host.ok("update_settings", { updates: { onboardingCompleted: true } });
  const book = await host.ok("create_project", { input: { title: "Review Book" } });
  for (let c = 0; c < 60; c += 1) {
    await host.ok("create_chapter", { input: { projectId: book.id, title: `Chapter ${c + 1}`, nodeType: "CHAPTER", content: prose(2500) } });
  }
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(`${host.url}__login/${host.token}`);
  await page.getByTestId("app-frame").waitFor();
  await page.goto(`${host.url}project/${book.id}?tab=review`);
  const runs = [];
  for (let run = 0; run < RUNS; run += 1) {
    const button = page.getByRole("button", { name: run === 0 ? "Run Review" : "Re-run" });
    await button.waitFor();
    await page.evaluate(() => {
      window.__longTasks = [];
      window.__observer?.disconnect();
      window.__observer = new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((e) => e.duration)));
      window.__observer.observe({ type: "longtask" });
    });
    if (PROFILE) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.start");
    }
    const t0 = Date.now();
    await button.click();
    // Polled in the page by its text: the test driver's role query over the whole report would
    // weigh on the main thread being measured.
    await page.evaluate(async () => {
      const done = () => [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Re-run" && !b.disabled);
      while (!done()) await new Promise((r) => setTimeout(r, 20));
    });
    const wall = Date.now() - t0;
    if (PROFILE) printProfile((await cdp.send("Profiler.stop")).profile);
    const tasks = await page.evaluate(async () => {
      await new Promise((r) => setTimeout(r, 100)); // the observer's last entries
      return window.__longTasks;
    });
    runs.push({ wall, longest: Math.max(0, ...tasks), count: tasks.length, sum: tasks.reduce((a, b) => a + b, 0) });
    console.log(`run ${run + 1}: ${ms(wall)} to the report; long tasks ${tasks.length}, longest ${ms(Math.max(0, ...tasks))}, sum ${ms(runs.at(-1).sum)} (load ${loadAverage()})`);
  }
  const kept = await page.evaluate(() => Object.keys(sessionStorage).map((k) => sessionStorage.getItem(k).length));
  console.log(`report kept in the session: ${kept.map((n) => `${(n / 1024).toFixed(0)} KiB`).join(", ")}`);
  console.log(
    `median: ${ms(median(runs.map((r) => r.wall)))} to the report, longest main-thread task ${ms(median(runs.map((r) => r.longest)))}, long tasks ${median(runs.map((r) => r.count))} summing ${ms(median(runs.map((r) => r.sum)))}`,
  );
  await context.close();
}

await runBench(main);
