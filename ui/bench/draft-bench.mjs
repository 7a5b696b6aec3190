// Browser benchmark of the Draft tab (not a test): a 2,000-node, 300,000-word book served by a
// test host, driven in headless Chromium. Prints the time from opening the book to the Draft tab
// showing the open chapter, the time to switch chapters, keystroke-to-paint latency over 500
// keystrokes in a 10,000-word chapter, and whether the binder changed while typing.
//
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target tallowind-testhost
//   cd ui && TALLOWIND_TESTHOST=$PWD/../build-release/tallowind-testhost node bench/draft-bench.mjs
import { launchBrowser, startHost } from "../e2e/harness.mjs";

// A smaller book for a quick look: DRAFT_BENCH_SCALE=0.1 seeds a tenth of the nodes.
const SCALE = Number(process.env.DRAFT_BENCH_SCALE ?? 1);
const PARTS = Math.max(1, Math.round(10 * SCALE));
const CHAPTERS_PER_PART = 19;
const SCENES = Math.round(1800 * SCALE);
const TOTAL_WORDS = 300000;
const BIG_CHAPTER_WORDS = 10000;
const KEYSTROKES = Number(process.env.DRAFT_BENCH_KEYS ?? 500);
const SWITCHES = 30;

const VOCABULARY =
  "the lamp harbour tide salt wind keeper door stair light green pulse ship night rope stone window boat gull shore cold voice hand waited turned listened slowly again under above before after quiet storm".split(
    " ",
  );
let seed = 7;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
function prose(words) {
  const out = [];
  let sentence = 0;
  for (let i = 0; i < words; i += 1) {
    let word = VOCABULARY[Math.floor(random() * VOCABULARY.length)];
    if (sentence === 0) word = word[0].toUpperCase() + word.slice(1);
    sentence += 1;
    if (sentence > 8 + Math.floor(random() * 14)) {
      word += ".";
      sentence = 0;
    }
    out.push(word);
    if (sentence === 0 && random() < 0.15) out.push("\n\n");
  }
  return out.join(" ").replace(/ \n\n /g, "\n\n");
}

async function inBatches(items, size, work) {
  for (let i = 0; i < items.length; i += size) await Promise.all(items.slice(i, i + size).map(work));
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};
const ms = (value) => `${value.toFixed(1)} ms`;

async function seedBook(host) {
  const book = await host.ok("create_project", { input: { title: "Benchmark Book" } });
  const create = (input) => host.ok("create_chapter", { input: { projectId: book.id, ...input } });
  const parts = [];
  for (let p = 0; p < PARTS; p += 1) parts.push(await create({ title: `Part ${p + 1}`, nodeType: "PART" }));
  const chapters = [];
  for (const [p, part] of parts.entries()) {
    for (let c = 0; c < CHAPTERS_PER_PART; c += 1) {
      const big = p === 0 && c === 0;
      chapters.push(
        await create({
          title: big ? "The Long Chapter" : `Chapter ${p + 1}.${c + 1}`,
          nodeType: "CHAPTER",
          parentId: part.id,
          ...(big ? { content: prose(BIG_CHAPTER_WORDS) } : {}),
        }),
      );
    }
  }
  const sceneWords = Math.floor((TOTAL_WORDS - BIG_CHAPTER_WORDS) / SCENES);
  const holders = chapters.slice(1);
  const scenes = Array.from({ length: SCENES }, (_, i) => i);
  await inBatches(scenes, 16, (i) =>
    create({ title: `Scene ${i + 1}`, nodeType: "SCENE", parentId: holders[i % holders.length].id, content: prose(sceneWords) }),
  );
  return { book, chapters };
}

function printProfile(profile) {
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

async function main() {
  const host = await startHost();
  const browser = await launchBrowser();
  try {
    const started = Date.now();
    const { book, chapters } = await seedBook(host);
    const nodes = await host.ok("list_chapters", { projectId: book.id });
    const words = nodes.reduce((sum, n) => sum + (n.content ? n.content.trim().split(/\s+/).length : 0), 0);
    console.log(`book: ${nodes.length} nodes, ${words.toLocaleString("en")} words (seeded in ${((Date.now() - started) / 1000).toFixed(1)} s)`);

    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${host.url}__login/${host.token}`);
    await page.getByTestId("app-frame").waitFor();

    // Open the book on the Draft tab, then the long chapter, as a writer would.
    const openings = [];
    for (let run = 0; run < 3; run += 1) {
      const t0 = Date.now();
      await page.goto(`${host.url}project/${book.id}?tab=draft`);
      const row = page.getByRole("button", { name: "The Long Chapter", exact: true });
      await row.click();
      await page.getByRole("textbox", { name: "Text of The Long Chapter" }).waitFor();
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
      openings.push(Date.now() - t0);
    }
    console.log(`open book -> Draft tab showing the chapter: median ${ms(percentile(openings, 50))} (runs: ${openings.join(", ")} ms)`);

    // Chapter switches, measured inside the page from the click to the frame after the new text shows.
    const titles = [chapters[1].title, chapters[2].title, "The Long Chapter", chapters[chapters.length - 1].title];
    const switches = [];
    for (let i = 0; i < SWITCHES; i += 1) {
      const title = titles[i % titles.length];
      switches.push(
        await page.evaluate(async (target) => {
          const button = [...document.querySelectorAll("button")].find((b) => b.textContent === target);
          const t0 = performance.now();
          button.click();
          while (!document.querySelector(`textarea[aria-label="Text of ${target}"]`)) await new Promise((r) => setTimeout(r, 0));
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          return performance.now() - t0;
        }, title),
      );
    }
    console.log(`chapter switch: p50 ${ms(percentile(switches, 50))}, p95 ${ms(percentile(switches, 95))}, max ${ms(Math.max(...switches))}`);

    // Keystrokes in the long chapter: from the key event to the frame painted after the input.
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
    // DRAFT_BENCH_PROFILE=1 prints where the renderer's main thread spent the typing time.
    const profiler = process.env.DRAFT_BENCH_PROFILE ? await context.newCDPSession(page) : null;
    if (profiler) {
      await profiler.send("Profiler.enable");
      await profiler.send("Profiler.start");
    }
    const keys = "the lamp burned low ";
    for (let i = 0; i < KEYSTROKES; i += 1) {
      await page.keyboard.press(keys[i % keys.length] === " " ? "Space" : keys[i % keys.length]);
      if (i % 50 === 49) await page.waitForTimeout(1100); // let autosaves run between bursts
    }
    await page.waitForTimeout(1500);
    if (profiler) printProfile((await profiler.send("Profiler.stop")).profile);
    const { latencies, binderChanges } = await page.evaluate(() => ({ latencies: window.__latencies, binderChanges: window.__binderChanges }));
    console.log(
      `keystroke to paint (${latencies.length} keys, 10,000-word chapter): p50 ${ms(percentile(latencies, 50))}, p95 ${ms(percentile(latencies, 95))}, max ${ms(Math.max(...latencies))}`,
    );
    console.log(`binder DOM changes while typing (autosaves included): ${binderChanges}`);
    await context.close();
  } finally {
    await browser.close();
    await host.stop();
  }
}

await main();
