// Smoke test of the real desktop window under a virtual display (Xvfb with openbox): the page
// loads, a menu click reaches the page as "menu-action", "Quit" ends with status 0, a start that
// cannot use its data folder ends with 101, and the writer's input into a lagging or paused page
// keeps its order around clicks, drags, menu commands and closing, while a hung page still lets the
// window close. The window is the test build,
// whose probe answers commands on standard input. Skipped when TALLOWIND_WINDOW does not name the
// executable.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import {
  callFrom,
  childrenOf,
  closeByWindowManager,
  clickTheQuay,
  dataFolder,
  fieldOf,
  focusField,
  handleOf,
  lagging,
  LONG_NIGHT,
  nothingGivenUp,
  pageOrigin,
  pointOf,
  quitAndWait,
  rowOf,
  skip,
  sleep,
  startWindow,
  storedContent,
  storedText,
  TYPED,
  useDisplay,
  xdotool,
  zombieChildren,
} from "./window-harness.mjs";

useDisplay();

test("the window shows the interface, hands a menu click to the page and quits with 0", { skip, timeout: 120000 }, async () => {
  const app = startWindow(dataFolder());
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  assert.equal(await app.evaluate("window.__tallowindNative === true"), true);
  // A new database says startMaximized, so the set-up maximized the window.
  assert.equal(await app.until("innerWidth", (w) => w > 1280), 1920);
  assert.equal(await callFrom(app, "frame/window_is_maximized"), "true");

  // Watch what reaches the page's dispatcher.
  const hooked = await app.evaluate(
    "(() => { const d = window.__tallowindDeliver; window.__seen = [];" +
      " window.__tallowindDeliver = (m) => { window.__seen.push(m); return d(m); }; return typeof d; })()",
  );
  assert.equal(hooked, "function");

  // Let the maximized page paint before the screenshot.
  await sleep(1000);
  const shots = process.env.TALLOWIND_SCREENSHOTS ?? dataFolder();
  const shot = join(shots, "window.png");
  await app.command(`shot ${shot}`, /^shot ok$/);
  assert.ok(statSync(shot).size > 1000);

  // A file dialog of the page, answered by the probe in place of a person.
  await app.command("dialog /tmp/books.tallowind", /^dialog queued$/);
  await app.evaluate(
    "fetch('/__ipc/frame%2Fdialog_open', { method: 'POST', body: JSON.stringify({ filters: [{ name: 'Move file', extensions: ['tallowind'] }] }) })" +
      ".then((r) => r.json()).then((v) => (window.__dialog = v)), true",
  );
  assert.equal(await app.until("window.__dialog ?? null", (v) => v !== null), "/tmp/books.tallowind");
  // Only our own origin's page reaches frame operations that the table grants.
  await app.evaluate(
    "fetch('/__ipc/frame%2Fwindow_close', { method: 'POST', body: '{}' }).then((r) => r.text()).then((t) => (window.__refused = t)), true",
  );
  assert.equal(await app.until("window.__refused ?? null", (v) => v !== null), "Command frame/window_close not allowed by ACL");

  // A new-window link goes to the URL opener; navigating away is refused and the page stays.
  await app.evaluate(
    "(() => { const a = document.createElement('a'); a.href = 'https://example.com/guide'; a.target = '_blank';" +
      " document.body.appendChild(a); a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));" +
      " a.remove(); return true; })()",
  );
  await app.next(/^opened https:\/\/example\.com\/guide$/);
  await app.evaluate("location.href = 'https://example.com/', true");
  await sleep(500);
  assert.equal(await app.evaluate("location.href"), "tallowind://localhost/");

  await app.click("file");
  await app.click("settings");
  await app.until("window.__seen", (seen) => seen.length > 0);
  assert.deepEqual(await app.evaluate("window.__seen"), [{ kind: "event", event: "menu-action", payload: "settings" }]);

  await app.click("help");
  await app.click("about");
  await app.until("window.__seen.length", (n) => n === 2);
  assert.deepEqual((await app.evaluate("window.__seen"))[1], { kind: "event", event: "menu-action", payload: "about" });

  // The hints in the menu are text only: Ctrl+N reaches the page as a key press, not as a menu action.
  await app.evaluate("window.__keys = [], addEventListener('keydown', (e) => window.__keys.push(e.key)), true");
  await xdotool("key", "ctrl+n");
  await app.until("window.__keys", (keys) => keys.includes("n"));
  assert.equal(await app.evaluate("window.__seen.length"), 2);

  // The exit waits for the page's answer to its flush request, on a loaded machine too: the page
  // answered, and the wait did not run out. (How long a quit takes: bench/window_quit.py.)
  await app.command("flush-wait 60000", /^flush-wait set$/);
  await app.click("file");
  await app.click("quit");
  assert.equal((await app.next(/^exit (\S+)$/, 70000))[1], "flushed");
  const { code, signal } = await app.exited;
  assert.equal(signal, null, app.stderr().slice(-2000));
  assert.equal(code, 0, app.stderr().slice(-2000));
});

test("quitting with unsaved typing in the Draft tab saves it first", { skip, timeout: 120000 }, async () => {
  const dataHome = dataFolder();
  const app = startWindow(dataHome);
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  const book = JSON.parse(await callFrom(app, "create_project", { input: { title: "Night Shift" } }));
  await callFrom(app, "create_chapter", { input: { projectId: book.id, title: "One", nodeType: "CHAPTER" } });
  await app.evaluate(`location.assign('/project/${book.id}?tab=draft'), true`);
  const rowScript = "[...document.querySelectorAll('button')].find((b) => b.textContent === 'One')";
  await app.until(`${rowScript} !== undefined`, (found) => found);
  await app.evaluate(`${rowScript}.click(), true`);
  const field = "document.querySelector('textarea[aria-label=\"Text of One\"]')";
  await app.until(`${field} !== null`, (found) => found);
  await focusField(app, field);
  await xdotool("type", "--delay", "15", "kept at quit");
  await app.until(`${field}.value`, (value) => value === "kept at quit");
  // Quit at once, well inside the autosave delay: the frame's flush saves the text. The exit's wait
  // for the page is made long, so a loaded machine does not cut the save short.
  await app.command("flush-wait 60000", /^flush-wait set$/);
  await app.click("file");
  await app.click("quit");
  assert.equal((await app.next(/^exit (\S+)$/, 70000))[1], "flushed");
  const { code } = await app.exited;
  assert.equal(code, 0, app.stderr().slice(-2000));
  assert.equal(await storedText(dataHome, "SELECT content FROM chapters WHERE title = 'One'"), "kept at quit");
});

test("a start whose data folder cannot be made shows why and exits with 101", { skip, timeout: 60000 }, async () => {
  const blocker = join(dataFolder(), "not-a-folder");
  writeFileSync(blocker, "x");
  const app = startWindow(blocker);
  await app.next(/^fatal-dialog$/, 30000);
  await app.command("dismiss", /^dismissed$/);
  const { code } = await app.exited;
  assert.equal(code, 101);
  assert.match(app.stderr(), /running the application failed: cannot create the data folder/);
});

test("restart starts the program anew in the same process; the page's storage survives", { skip, timeout: 120000 }, async () => {
  const app = startWindow(dataFolder());
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  await app.evaluate("localStorage.setItem('tallowind-theme', 'dark'), true");
  const saved = JSON.parse(await callFrom(app, "update_settings", { updates: { startMaximized: false } }));
  assert.equal(saved.startMaximized, false);
  const helpers = childrenOf(app.child.pid).map(([child]) => child);
  assert.ok(helpers.length > 0);
  // Called a moment later, so that this script's own answer comes back before the process re-executes.
  await app.evaluate(
    "setTimeout(() => fetch('/__ipc/frame%2Fprocess_restart', { method: 'POST', body: '{}' }).catch(() => null), 200), true",
  );
  // The same process (same pipes) loads the page again after re-executing itself.
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  assert.equal(await app.evaluate("localStorage.getItem('tallowind-theme')"), "dark");
  // Read from the database at this start: not maximized, the page area of the configuration.
  assert.deepEqual(await app.evaluate("[innerWidth, innerHeight]"), [1280, 800]);
  assert.equal(await callFrom(app, "frame/window_is_maximized"), "false");
  // The previous run's web engine helpers end and are waited for: none stays behind as a zombie
  // (a zombie keeps its /proc entry until it is waited for).
  const left = () => helpers.filter((child) => existsSync(`/proc/${child}`));
  for (let tries = 0; left().length > 0 && tries < 300; tries++) await sleep(100);
  assert.deepEqual(left(), [], `helpers still there: ${JSON.stringify(childrenOf(app.child.pid))}`);
  assert.deepEqual(zombieChildren(app.child.pid), []);
  await app.click("file");
  await app.click("quit");
  const { code } = await app.exited;
  assert.equal(code, 0, app.stderr().slice(-2000));
});

test("a move file staged in the window is applied by its restart and announced", { skip, timeout: 180000 }, async () => {
  const dataHome = dataFolder();
  const moveFile = join(dataHome, "All.tallowind-move");
  const app = startWindow(dataHome);
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  await callFrom(app, "update_settings", { updates: { onboardingCompleted: true } });
  await callFrom(app, "create_project", { input: { title: "Carried over" } });
  const manifest = JSON.parse(await callFrom(app, "export_move_file", { destPath: moveFile }));
  assert.equal(manifest.projects, 1);
  // Written after the export: the import replaces it, and the backup keeps it.
  await callFrom(app, "create_project", { input: { title: "Written after the export" } });
  assert.equal(JSON.parse(await callFrom(app, "stage_move_import", { path: moveFile })).projects, 1);
  await app.evaluate(
    "setTimeout(() => fetch('/__ipc/frame%2Fprocess_restart', { method: 'POST', body: '{}' }).catch(() => null), 200), true",
  );
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.body.innerText.includes('Moved in: 1 project, 0 chapters, 0 characters.')", (shown) => shown);
  const titles = JSON.parse(await callFrom(app, "list_projects")).map((p) => p.title);
  assert.deepEqual(titles, ["Carried over"]);
  const folder = join(dataHome, "app.tallowind.desktop");
  assert.ok(readdirSync(folder).some((n) => /^tallowind\.db\.before-move-\d{8}-\d{6}$/.test(n)));
  assert.equal(existsSync(join(folder, "pending-move")), false);
  await app.click("file");
  await app.click("quit");
  const { code } = await app.exited;
  assert.equal(code, 0, app.stderr().slice(-2000));
});

test(
  "a start whose database cannot be opened exits with 101",
  { skip, timeout: 60000 },
  async () => {
    const dataHome = dataFolder();
    mkdirSync(join(dataHome, "app.tallowind.desktop"), { recursive: true });
    writeFileSync(join(dataHome, "app.tallowind.desktop", "tallowind.db"), randomBytes(4096));
    const app = startWindow(dataHome);
    await app.next(/^fatal-dialog$/, 30000);
    await app.command("dismiss", /^dismissed$/);
    const { code } = await app.exited;
    assert.equal(code, 101);
    assert.match(app.stderr(), /error while running the setup hook: .*file is not a database/);
  },
);

test("an export saved through the save dialog is recorded; a cancelled one is not", { skip, timeout: 120000 }, async () => {
  const app = startWindow(dataFolder());
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  const book = JSON.parse(await callFrom(app, "create_project", { input: { title: "Fähre" } }));
  await callFrom(app, "create_chapter", { input: { projectId: book.id, title: "Eins", content: "Über den Fluss." } });
  await app.evaluate(`history.pushState(null, '', '/project/${book.id}?tab=exports'), dispatchEvent(new PopStateEvent('popstate')), true`);
  const exportButton = "[...document.querySelectorAll('button')].find((b) => b.textContent === 'Export Manuscript')";
  await app.until(`(${exportButton})?.disabled === false`, (ready) => ready);

  const folder = dataFolder();
  const target = join(folder, "saved.docx");
  await app.command(`dialog ${target}`, /^dialog queued$/);
  // The notice shows for a few seconds only: note it when it appears, however long the checks below take.
  await app.evaluate(
    "(() => { window.__announced = false; const seen = () => { if (document.body.textContent.includes('Manuscript exported')) window.__announced = true; };" +
      " new MutationObserver(seen).observe(document.body, { childList: true, subtree: true, characterData: true }); return true; })()",
  );
  await app.evaluate(`(${exportButton}).click(), true`);
  const recorded = async () => JSON.parse(await callFrom(app, "list_exports", { projectId: book.id }));
  const end = Date.now() + 20000;
  while ((await recorded()).length === 0 && Date.now() < end) await sleep(200);
  const [entry] = await recorded();
  assert.equal(entry.filePath, "f_hre_manuscript.docx");
  assert.equal(readFileSync(target).subarray(0, 2).toString(), "PK");
  await app.until("window.__announced", (shown) => shown);
  await app.evaluate("[...document.querySelectorAll('button')].find((b) => b.textContent === 'Keep Going!')?.click(), true");

  await app.command("dialog-cancel", /^dialog queued$/);
  await app.until(`(${exportButton})?.disabled === false`, (ready) => ready);
  await app.evaluate(`(${exportButton}).click(), true`);
  // The button is free again once the frame reported the cancelled save.
  await sleep(300);
  await app.until(`(${exportButton})?.disabled === false`, (ready) => ready);
  assert.equal((await recorded()).length, 1);
  assert.deepEqual(readdirSync(folder), ["saved.docx"]);

  await app.click("file");
  await app.click("quit");
  const { code } = await app.exited;
  assert.equal(code, 0, app.stderr().slice(-2000));
});
// What the writer does right after typing into a page that lags, and what must be stored for it.
const overtaking = [
  { name: "closing the window", act: closeByWindowManager },
  { name: "clicking another chapter", act: clickTheQuay },
  {
    name: "File › New Project",
    async act(app) {
      await app.click("file");
      await app.click("new_project");
      const dialog = "document.querySelector('[role=dialog]')";
      await app.until(`${dialog}?.textContent.includes('Create New Project') ?? false`, (shown) => shown);
      // Nothing typed before the command reached the dialog (a space would have chosen its first button).
      const fields = `[...${dialog}.querySelectorAll('input, textarea')].map((f) => f.value)`;
      assert.ok((await app.evaluate(fields)).every((value) => value === ""));
      await quitAndWait(app);
    },
  },
  {
    name: "a click in the text and more typing",
    // The click puts the caret a screen above the end; what is typed after it goes there, not
    // after the sentence typed before it.
    after: "Qx9",
    async act(app) {
      const origin = await pageOrigin(app);
      const [x, y] = await pointOf(app, fieldOf("Long Night"), origin, -100);
      await xdotool("mousemove", x, y, "click", "1", "type", "--delay", "20", "Qx9");
      await app.until(`${fieldOf("Long Night")}.value.length`, (length) => length === LONG_NIGHT.length + TYPED.length + 3);
      await quitAndWait(app);
    },
  },
];

for (const { name, act, after } of overtaking) {
  test(`input made into a lagging page keeps its order around ${name}`, { skip, timeout: 180000 }, async () => {
    const { app, dataHome } = await lagging(150);
    await xdotool("type", "--delay", "100", TYPED);
    await act(app);
    const stored = await storedContent(dataHome, "Long Night");
    assert.equal(stored.slice(-40), (LONG_NIGHT + TYPED).slice(-40));
    if (after) {
      assert.equal(stored.length, LONG_NIGHT.length + TYPED.length + after.length);
      assert.ok(stored.indexOf(after) < LONG_NIGHT.length, "typed after the click, stored before it");
    }
    assert.equal(await storedContent(dataHome, "The Quay"), "The quay was empty.");
    assert.equal(await storedText(dataHome, "SELECT count(*) FROM projects"), "1");
  });
}

// A page the computer stops for a while (its web process paused) is slow, not hung: the window
// waits for it as long as it takes. Where to click is found before the page stops answering.
for (const { name, act } of [
  {
    name: "a click on another chapter",
    async act(app, [x, y]) {
      await xdotool("mousemove", x, y, "click", "1");
      await app.until(`${fieldOf("The Quay")} !== null`, (shown) => shown);
      await quitAndWait(app);
    },
  },
  { name: "closing the window", act: closeByWindowManager },
]) {
  test(`keys typed into a page paused for 3 s are kept for ${name}`, { skip, timeout: 180000 }, async () => {
    const { app, dataHome } = await lagging(0);
    const quay = await pointOf(app, rowOf("The Quay"), await pageOrigin(app));
    await app.command("pause-page 3000", /^page paused [1-9]\d*$/);
    await xdotool("type", "--delay", "20", TYPED);
    await act(app, quay);
    nothingGivenUp(app);
    assert.equal((await storedContent(dataHome, "Long Night")).slice(-40), (LONG_NIGHT + TYPED).slice(-40));
    assert.equal(await storedContent(dataHome, "The Quay"), "The quay was empty.");
  });
}

test("a menu command after typing into a paused page acts on the text as typed", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await lagging(0);
  await app.command("pause-page 3000", /^page paused [1-9]\d*$/);
  await xdotool("type", "--delay", "20", " Kilo");
  await app.click("edit");
  await app.click("select_all");
  // Select All came after every key: the whole chapter is selected, and no key typed before it
  // replaced the selection.
  const selection = `(() => { const f = ${fieldOf("Long Night")}; return [f.value.length, f.selectionStart, f.selectionEnd]; })()`;
  const full = LONG_NIGHT.length + " Kilo".length;
  assert.deepEqual(await app.until(selection, ([, start, end]) => start === 0 && end > 0, 30000), [full, 0, full]);
  nothingGivenUp(app);
  await quitAndWait(app);
  assert.equal(await storedContent(dataHome, "Long Night"), LONG_NIGHT + " Kilo");
});

test("Copy, End, typing and Paste from the menu act in the order they were made", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await lagging(150);
  await xdotool("type", "--delay", "20", " Kilo");
  await xdotool("key", "ctrl+shift+Left");
  await app.click("edit");
  await app.click("copy");
  await xdotool("key", "End", "type", "--delay", "20", " P");
  await app.click("edit");
  await app.click("paste");
  await app.until(`${fieldOf("Long Night")}.value.slice(-20)`, (end) => end.endsWith(" Kilo PKilo"), 30000);
  await quitAndWait(app);
  assert.equal(await storedContent(dataHome, "Long Night"), LONG_NIGHT + " Kilo PKilo");
});

test("a binder row dragged right after typing into a lagging page moves", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await lagging(150);
  const origin = await pageOrigin(app);
  const [x, from] = await pointOf(app, handleOf("The Quay"), origin);
  const [, to] = await pointOf(app, handleOf("Long Night"), origin, -6);
  await xdotool("type", "--delay", "20", " Zq");
  // A writer's drag: press, a few moves over a third of a second, release.
  const moves = [];
  for (let step = 1; step <= 8; step++) moves.push("mousemove", x, Math.round(from + ((to - from) * step) / 8), "sleep", "0.04");
  await xdotool("mousemove", x, from, "mousedown", "1", ...moves, "mouseup", "1");
  const order = "[...document.querySelectorAll('[data-row-title]')].map((b) => b.textContent)";
  await app.until(order, (titles) => titles[0] === "The Quay", 30000);
  await app.until(`${fieldOf("Long Night")}.value.slice(-3)`, (end) => end === " Zq", 30000);
  await quitAndWait(app);
  assert.equal(await storedText(dataHome, "SELECT group_concat(title, '|') FROM (SELECT title FROM chapters ORDER BY sort_order)"), "The Quay|Long Night");
  assert.equal((await storedContent(dataHome, "Long Night")).slice(-10), (LONG_NIGHT + " Zq").slice(-10));
});

test("a dead key composes on a lagging page, and a click during a composition need not wait it out", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await lagging(150);
  const quay = await pointOf(app, rowOf("The Quay"), await pageOrigin(app));
  await xdotool("type", "--delay", "20", " caf");
  await xdotool("key", "dead_acute", "e");
  await app.until(`${fieldOf("Long Night")}.value.slice(-5)`, (end) => end === " caf\u00e9", 30000);
  // The input method holds the next dead key for its letter: a marker key would go into the
  // composition, so the window confirms the keys by the page's count of events instead.
  await xdotool("type", "--delay", "20", " x");
  await xdotool("key", "dead_acute");
  await xdotool("mousemove", quay[0], quay[1], "click", "1");
  await app.until(`${fieldOf("The Quay")} !== null`, (shown) => shown);
  nothingGivenUp(app);
  await quitAndWait(app);
  // The click ends the composition; the view keeps the dead key's own sign, as it does on a quick page.
  const stored = await storedContent(dataHome, "Long Night");
  assert.equal(stored.slice(0, LONG_NIGHT.length), LONG_NIGHT);
  assert.match(stored.slice(LONG_NIGHT.length), /^ caf\u00e9 x\u00b4?$/);
  assert.equal(await storedContent(dataHome, "The Quay"), "The quay was empty.");
});

test("a page that stops answering still lets the window close within the closing wait", { skip, timeout: 180000 }, async () => {
  const { app } = await lagging(0);
  // The fourth key holds the page for far longer than closing waits for a page that answers nothing.
  await app.evaluate(
    "(() => { let n = 0; addEventListener('keydown', () => { n += 1; if (n === 4) { const end = performance.now() + 40000; while (performance.now() < end); } }, true); return true; })()",
  );
  await app.command("flush-wait 2000", /^flush-wait set$/);
  await xdotool("type", "--delay", "50", "Held up");
  const closed = Date.now();
  await xdotool("key", "alt+F4");
  await app.next(/^keys stalled$/, 70000);
  assert.equal((await app.exited).code, 0, app.stderr().slice(-2000));
  // Ten seconds without an answer, then at most the flush's two: well before the page would answer.
  assert.ok(Date.now() - closed < 25000, `closing took ${Date.now() - closed} ms`);
});
