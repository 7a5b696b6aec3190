// Browser benchmark of the Outline tab (not a test): saving a scene from its dialog and a key typed
// in that dialog, in outlines of 4 and of 60 scenes (4 acts), with summaries that share their words
// (almost every pair of scenes "appear to describe the same events") or that are all distinct.
// The four books are measured in turn within each round, in headless Chromium against a test host.
//
//   cd ui && TALLOWIND_TESTHOST=$PWD/../build-test/tallowind-testhost node bench/outline-bench.mjs
//
// Prints per book the main thread's task time (exact thread CPU time) and the renderer's CPU time
// (all threads, 10 ms ticks) of one save and of one key (medians of the rounds), with the ratio of
// the 60-scene book to the 4-scene book of the same kind. OUTLINE_BENCH_ROUNDS sets the rounds
// (default 5).
import { loadAverage, loggedInPage, measuredCpu, median, ms, runBench } from "./book.mjs";

const ROUNDS = Number(process.env.OUTLINE_BENCH_ROUNDS ?? 5);
const KEYS = 10;

const SHARED = "lighthouse keeper storm harbour lantern rescue ship night signal tide cliff";
const summary = (overlapping, n) =>
  overlapping ? `The ${SHARED} scene${n} beat${n} turn${n}` : `Unique${n} alpha${n} bravo${n} charlie${n} delta${n} echo${n} foxtrot${n} golf${n} hotel${n} india${n}`;
const outline = (acts, perAct, overlapping) => ({
  acts: Array.from({ length: acts }, (_, a) => ({
    title: `Act ${a + 1}`,
    description: "",
    scenes: Array.from({ length: perAct }, (_, s) => ({ title: `Scene ${a + 1}.${s + 1}`, summary: summary(overlapping, a * perAct + s) })),
  })),
});

const settle = (page) =>
  page.evaluate(async () => {
    for (let i = 0; i < 3; i += 1) await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  });

async function main({ host, browser, browserCdp }) {
  await host.ok("update_settings", { updates: { onboardingCompleted: true } });
  const books = [];
  for (const [scenes, acts, perAct] of [
    [4, 4, 1],
    [60, 4, 15],
  ]) {
    for (const overlapping of [true, false]) {
      const book = await host.ok("create_project", { input: { title: `Outline ${scenes} ${overlapping}` } });
      await host.ok("update_project", { id: book.id, input: { outline: outline(acts, perAct, overlapping) } });
      books.push({ name: `${scenes} scenes, ${overlapping ? "overlapping" : "distinct"}`, scenes, overlapping, id: book.id });
    }
  }
  const { context, page, cdp } = await loggedInPage(host, browser);
  const probes = { browserCdp, cdp };

  const figures = new Map();
  const keep = (key, m) => figures.set(key, [...(figures.get(key) ?? []), m]);
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const b of books) {
      await page.goto(`${host.url}project/${b.id}?tab=outline`);
      await page.getByTestId("outline-list").waitFor();
      const warnings = await page.getByTestId("outline-warnings").count();
      if (round === 0) b.warningsShown = warnings > 0 ? await page.getByTestId("outline-warning").count() : 0;
      await page.getByRole("button", { name: "Edit scene" }).first().click();
      const dialog = page.getByRole("dialog", { name: "Edit Scene" });
      const field = dialog.getByLabel("Summary");
      await field.click();
      await field.press("End");
      await settle(page);
      // Keys in the summary field, each to the frame after it.
      keep(
        `${b.name}|key`,
        await measuredCpu(
          probes,
          async () => {
            for (let k = 0; k < KEYS; k += 1) {
              await page.keyboard.press("x");
              await settle(page);
            }
          },
          KEYS,
        ),
      );
      // The save: the dialog's button to the tab settled with the saved outline.
      const save = dialog.getByRole("button", { name: "Save Scene" });
      const box = await save.boundingBox();
      keep(
        `${b.name}|save`,
        await measuredCpu(probes, async () => {
          await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
          await page.evaluate(async () => {
            while (document.querySelector('[role="dialog"]') || document.querySelector('[data-testid="outline-counts"] .animate-pulse'))
              await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          });
          await settle(page);
        }),
      );
    }
    console.log(`round ${round + 1}/${ROUNDS} (load ${loadAverage()})`);
  }

  console.log("\nmedians of the rounds: main thread's tasks / renderer CPU (all threads)");
  const of = (b, op, key) => median(figures.get(`${b.name}|${op}`).map((m) => m[key]));
  for (const b of books) {
    const small = books.find((o) => o.scenes === 4 && o.overlapping === b.overlapping);
    const ratio = (op) => (b === small ? "" : `, ${(of(b, op, "main") / of(small, op, "main")).toFixed(2)}x the 4-scene book`);
    console.log(
      `${b.name} (${b.warningsShown} warnings listed): save ${ms(of(b, "save", "main"))} / ${ms(of(b, "save", "cpu"))}${ratio("save")}; key ${ms(of(b, "key", "main"))} / ${ms(of(b, "key", "cpu"))}${ratio("key")}`,
    );
  }
  await context.close();
}

await runBench(main);
