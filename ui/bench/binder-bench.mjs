// Browser benchmark of the Draft tab's binder operations (not a test): creating a chapter through
// the add menu and its dialog, and renaming a row in place, against the same commands called bare
// from the page (`create_chapter`, `update_chapter` posted with fetch). Run in a 20-node book and in
// the 2,000-node, 300,000-word book (the new chapter is the one renamed), interleaved round by round, in headless Chromium against a test
// host.
//
//   cd ui && TALLOWIND_TESTHOST=$PWD/../build-test/tallowind-testhost node bench/binder-bench.mjs
//
// Prints per operation and book the renderer's CPU time (all the page's threads; the median of the
// rounds) and the wall time to the new row shown, with the ratio to the bare command's CPU time.
// An operation counts until the tab has shown its result and no command of the page is still
// running (the follow-ups after a binder change included). BINDER_BENCH_ROUNDS sets the rounds
// (default 7); BINDER_BENCH_PROFILE=1 prints where the page's script spent the tab's operations,
// BINDER_BENCH_PROFILE=trace the main thread's trace events by self time.
import { loadAverage, loggedInPage, measuredCpu, median, ms, printProfile, runBench, seedBook, traced } from "./book.mjs";

const ROUNDS = Number(process.env.BINDER_BENCH_ROUNDS ?? 7);
const PROFILE = process.env.BINDER_BENCH_PROFILE;
const BARE_TIMES = 10;

/** Counts the page's commands in flight, so an operation is timed to its last follow-up. */
const TRACK_COMMANDS = () => {
  window.__inflight = 0;
  const plain = window.fetch.bind(window);
  window.fetch = async (...args) => {
    window.__inflight += 1;
    try {
      const response = await plain(...args);
      // The body is read by the caller; the command ends for the page when it has been read.
      const clone = response.clone();
      void clone.arrayBuffer().finally(() => setTimeout(() => (window.__inflight -= 1), 0));
      return response;
    } catch (error) {
      window.__inflight -= 1;
      throw error;
    }
  };
  window.__frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  /** Waits until `check()` holds and no command is in flight over two frames. */
  window.__settled = async (check) => {
    for (let quiet = 0; quiet < 2; ) {
      await window.__frame();
      quiet = check() && window.__inflight === 0 ? quiet + 1 : 0;
    }
  };
  window.__bare = async (command, args) => {
    const response = await window.fetch(`/__ipc/${command}`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(args) });
    if (!response.ok) throw new Error(await response.text());
    return response.json();
  };
};

/** The main thread's task time so far (thread CPU time, seconds); it restarts with each document. */
async function profiledMain(cdp, work) {
  if (PROFILE === "trace") return traced(cdp, work);
  if (PROFILE !== "1") return work();
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.start");
  const result = await work();
  printProfile((await cdp.send("Profiler.stop")).profile);
  return result;
}

/** The Draft tab of `bookId`, loaded, with its first chapter open. */
async function openTab(page, host, bookId) {
  await page.goto(`${host.url}project/${bookId}?tab=draft`);
  await page.evaluate(TRACK_COMMANDS);
  await page.getByRole("button", { name: "Chapter 1.2", exact: true }).click();
  await page.getByRole("textbox", { name: "Text of Chapter 1.2" }).waitFor();
  await page.evaluate(() => window.__settled(() => true));
}

/** Opens the add menu and its dialog for a chapter (the dialog's title field focused). */
async function openCreateDialog(page) {
  await page.keyboard.press("Enter");
  await page.evaluate(() => window.__settled(() => document.activeElement?.getAttribute("role") === "menuitem"));
  await page.keyboard.press("Enter");
  await page.evaluate(() => window.__settled(() => document.activeElement?.getAttribute("aria-label") === "Chapter title"));
}

/** Names the chapter in the open dialog and creates it, to its text field shown. */
async function commitCreate(page, title) {
  await page.keyboard.insertText(title);
  await page.keyboard.press("Enter");
  await page.evaluate((t) => window.__settled(() => document.querySelector(`textarea[aria-label="Text of ${t}"]`) !== null), title);
}

/** Where the row titled `title` is on the page (found by the test driver, outside any timing). */
async function rowBox(page, title) {
  return page.getByRole("button", { name: title, exact: true }).boundingBox({ timeout: 5000 });
}

async function renameInTab(page, box, from, to) {
  await page.mouse.dblclick(box.x + box.width / 2, box.y + box.height / 2);
  await page.evaluate((f) => window.__settled(() => document.activeElement?.getAttribute("aria-label") === `Rename ${f}`), from);
  await page.keyboard.press("Control+A");
  await page.keyboard.insertText(to);
  await page.keyboard.press("Enter");
  await page.evaluate(
    (t) => window.__settled(() => [...document.querySelectorAll('[aria-label="Binder"] button')].some((b) => b.textContent === t) && !document.querySelector("input[aria-label^='Rename']")),
    to,
  );
}

async function main({ host, browser, browserCdp }) {
  await host.ok("update_settings", { updates: { onboardingCompleted: true } });
  const books = [
    { name: "20 nodes", ...(await seedBook(host, { title: "Small Book", parts: 1, scenes: 0, totalWords: 20000, bigChapterWords: 2000 })) },
    { name: "2,000 nodes", ...(await seedBook(host, { title: "Benchmark Book" })) },
  ];
  for (const b of books) b.size = (await host.ok("list_chapters", { projectId: b.book.id })).length;
  const { context, page, cdp } = await loggedInPage(host, browser);
  const probes = { browserCdp, cdp };

  const figures = new Map(); // `${book} ${op}` -> [{cpu, wall}]
  const keep = (key, m) => figures.set(key, [...(figures.get(key) ?? []), m]);
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const b of books) {
      await openTab(page, host, b.book.id);
      const projectId = b.book.id;
      const other = b.chapters[3];
      // Bare commands and the tab's operations alternate, so a change of the load falls on both.
      // A bare command takes a few milliseconds: BARE_TIMES of them are timed together.
      keep(
        `${b.name}|create bare`,
        await measuredCpu(
          probes,
          () =>
            page.evaluate(
              async ([id, times]) => {
                for (let i = 0; i < times; i += 1) await window.__bare("create_chapter", { input: { projectId: id, title: "Bare chapter", nodeType: "CHAPTER" } });
              },
              [projectId, BARE_TIMES],
            ),
          BARE_TIMES,
        ),
      );
      const title = `New chapter ${round}`;
      await page.getByRole("button", { name: "Add to binder" }).focus();
      if (PROFILE) console.log(`  profile: create's menu and dialog, ${b.name}`);
      const dialog = await profiledMain(cdp, () => measuredCpu(probes, () => openCreateDialog(page)));
      if (PROFILE) console.log(`  profile: create from the dialog's Enter, ${b.name}`);
      const commit = await profiledMain(cdp, () => measuredCpu(probes, () => commitCreate(page, title)));
      keep(`${b.name}|create menu and dialog`, dialog);
      keep(`${b.name}|create from Enter`, commit);
      keep(`${b.name}|create in the tab`, { cpu: dialog.cpu + commit.cpu, main: dialog.main + commit.main, wall: dialog.wall + commit.wall });
      keep(
        `${b.name}|rename bare`,
        await measuredCpu(
          probes,
          () =>
            page.evaluate(
              async ([id, t, times]) => {
                for (let i = 0; i < times; i += 1) await window.__bare("update_chapter", { id, input: { title: `${t} ${i}` } });
              },
              [other.id, other.title, BARE_TIMES],
            ),
          BARE_TIMES,
        ),
      );
      if (PROFILE) console.log(`  profile: rename in the tab, ${b.name}`);
      keep(`${b.name}|rename in the tab`, await profiledMain(cdp, async () => {
          const box = await rowBox(page, title);
          return measuredCpu(probes, () => renameInTab(page, box, title, `${title} renamed`));
        }));
      // The book goes back to its size for the next round.
      for (const n of await host.ok("list_chapters", { projectId })) if (n.title === `${title} renamed` || n.title === "Bare chapter") await host.ok("delete_chapter", { id: n.id });
      await host.ok("update_chapter", { id: other.id, input: { title: other.title } });
    }
    process.stdout.write(`round ${round + 1}/${ROUNDS} (load ${loadAverage()})\n`);
  }

  console.log("\nmedians of the rounds: renderer CPU (all threads) / main thread's tasks / wall time to the result shown");
  for (const b of books) {
    for (const op of ["create", "rename"]) {
      const of = (kind, key) => median(figures.get(`${b.name}|${op} ${kind}`).map((m) => m[key]));
      const [tab, bare] = [(k) => of("in the tab", k), (k) => of("bare", k)];
      const parts =
        op === "create"
          ? ` (menu and dialog ${ms(of("menu and dialog", "cpu"))} / ${ms(of("menu and dialog", "main"))}, from Enter ${ms(of("from Enter", "cpu"))} / ${ms(of("from Enter", "main"))})`
          : "";
      console.log(
        `${b.name} (${b.size} nodes) ${op}: tab ${ms(tab("cpu"))} / ${ms(tab("main"))} / ${ms(tab("wall"))}${parts}; bare ${ms(bare("cpu"))} / ${ms(bare("main"))} / ${ms(bare("wall"))}; ratio CPU ${(tab("cpu") / bare("cpu")).toFixed(1)}x, main thread ${(tab("main") / bare("main")).toFixed(1)}x`,
      );
    }
  }
  await context.close();
}

await runBench(main);
