// The real window's page under a virtual display (see window-harness.mjs): a page whose web
// process is killed comes back at its address with a message and takes the writer's typing again,
// one killed again right after that (after it loaded, or before) is not started in a loop but
// offers to try again, one that ends while the window closes is not started again, and Ctrl+Z,
// Ctrl+Shift+Z and Ctrl+Y undo and redo in the chapter's text, after the keys typed before them.
// Skipped when TALLOWIND_WINDOW does not name the executable.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import {
  childrenOf,
  clickInPage,
  clickInto,
  dataFolder,
  fieldOf,
  lagging,
  LONG_NIGHT,
  nothingGivenUp,
  quitAndWait,
  rowOf,
  skip,
  sleep,
  startWindow,
  storedContent,
  TYPED,
  useDisplay,
  xdotool,
} from "./window-harness.mjs";

useDisplay();

const RESTARTED = "The page stopped and was started again. Check that your last words were saved.";
const STOPPED_AGAIN = "The page stopped again right after it was started again.";

/** The web engine's live page processes below `pid`, at any depth (a sandbox may stand between). */
function pageProcesses(pid) {
  const found = [];
  for (const [child, state] of childrenOf(pid)) {
    if (state === "Z") continue;
    let name = "";
    try {
      name = readFileSync(`/proc/${child}/comm`, "utf8").trim();
    } catch {
      continue;
    }
    if (name.startsWith("WebKitWebProces")) found.push(child);
    found.push(...pageProcesses(child));
  }
  return found;
}

/** Kills the window's page process as a crash or the system would; answers the pids killed. */
function killPage(app) {
  const pids = pageProcesses(app.child.pid);
  assert.ok(pids.length > 0, "no page process to kill");
  for (const pid of pids) process.kill(pid, "SIGKILL");
  return pids;
}

/**
 * Kills the page the window started again once its new process answers, which is before the page
 * has loaded (killed any earlier, while the engine still starts the process, the engine ends the
 * whole program). Answers whether the page ended before its load; false when it loaded first.
 */
async function killBeforeLoad(app) {
  await app.next(/^page started again \S+$/);
  await app.evaluate("true");
  killPage(app);
  await app.next(/^page ended \S+$/);
  if (!app.waiting(/^loaded /)) return true;
  await app.next(/^loaded /);
  return false;
}

/** Waits for the page to be started again and loaded; answers its address. */
async function loadedAgain(app) {
  const [, address] = await app.next(/^page started again (\S+)$/);
  await app.next(new RegExp(`^loaded ${address.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`));
  return address;
}

/** Waits for the page to be started again and shown; answers its address. */
async function startedAgain(app) {
  const address = await loadedAgain(app);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  // The keyboard is the page's again.
  await app.until("document.hasFocus()", (focused) => focused);
  return address;
}

test("a page whose process was killed comes back at its address, says so, and stores typing again", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await lagging(0);
  const shown = await app.evaluate("location.href");
  killPage(app);
  assert.equal((await app.next(/^page ended (\S+)$/))[1], "crashed");
  assert.equal(await startedAgain(app), shown);
  assert.equal((await app.next(/^notice (.*)$/))[1], RESTARTED);
  // The writer opens the chapter again, puts the caret at its end and types on.
  await app.until(`${rowOf("Long Night")} !== undefined`, (found) => found);
  await clickInPage(app, rowOf("Long Night"));
  await app.until(`${fieldOf("Long Night")}?.value.length ?? 0`, (length) => length === LONG_NIGHT.length);
  await clickInto(app, fieldOf("Long Night"));
  await xdotool("key", "ctrl+End", "type", "--delay", "20", TYPED);
  await app.until(`${fieldOf("Long Night")}.value.slice(-40)`, (end) => end === (LONG_NIGHT + TYPED).slice(-40));
  await quitAndWait(app);
  assert.equal(await storedContent(dataHome, "Long Night"), LONG_NIGHT + TYPED);
});

test("a page killed again right after its start is not started in a loop; Try again brings it back", { skip, timeout: 180000 }, async () => {
  const app = startWindow(dataFolder());
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  const first = killPage(app);
  await app.next(/^page ended \S+$/);
  // Killed again as soon as it has loaded: a page that has run for a while is started again by
  // itself, and on a loaded machine the interface alone may take that long to show.
  await loadedAgain(app);
  assert.equal((await app.next(/^notice (.*)$/))[1], RESTARTED);
  const second = killPage(app);
  assert.ok(second.every((pid) => !first.includes(pid)), "the first page's process again");
  await app.next(/^page ended \S+$/);
  assert.equal((await app.next(/^notice (.*)$/))[1], STOPPED_AGAIN);
  // Given a moment, the window still has not started the page by itself: no page answers.
  await sleep(1000);
  await assert.rejects(app.evaluate("true"));
  // What the writer does meanwhile finds no page; none of it waits for one.
  await xdotool("mousemove", 700, 500, "click", "1", "type", "--delay", "20", "lost");
  await app.click("edit");
  await app.click("select_all");
  await app.click("try_again");
  await loadedAgain(app);
  assert.equal((await app.next(/^notice (.*)$/))[1], RESTARTED);
  // A page tried again that ends at once is not started in a loop either, and closing still works.
  killPage(app);
  await app.next(/^page ended \S+$/);
  assert.equal((await app.next(/^notice (.*)$/))[1], STOPPED_AGAIN);
  await quitAndWait(app);
  assert.equal((await app.next(/^exit (\S+)$/))[1], "no-page");
  nothingGivenUp(app);
});

test("a page killed again before it has loaded after its start is not started in a loop either", { skip, timeout: 180000 }, async () => {
  const app = startWindow(dataFolder());
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  killPage(app);
  await app.next(/^page ended \S+$/);
  assert.equal((await app.next(/^notice (.*)$/))[1], RESTARTED);
  // The window loads the page again in a new process, which ends before the page has loaded. Should
  // the page load first, its end comes right after the load; Try again starts it once more.
  for (let attempt = 1; !(await killBeforeLoad(app)); attempt += 1) {
    assert.ok(attempt < 5, "the page loaded every time before its process could be killed");
    assert.equal((await app.next(/^notice (.*)$/))[1], STOPPED_AGAIN);
    await app.click("try_again");
    assert.equal((await app.next(/^notice (.*)$/))[1], RESTARTED);
  }
  assert.equal((await app.next(/^notice (.*)$/))[1], STOPPED_AGAIN);
  // Only Try again starts it, once.
  await app.click("try_again");
  await startedAgain(app);
  assert.equal((await app.next(/^notice (.*)$/))[1], RESTARTED);
  assert.equal(app.waiting(/^page started again /), false, "the page was also started again by itself");
  await quitAndWait(app);
  assert.equal((await app.next(/^exit (\S+)$/))[1], "flushed");
});

test("a page that ends while the window closes is not started again; closing goes on without it", { skip, timeout: 180000 }, async () => {
  const app = startWindow(dataFolder());
  await app.next(/^loaded tallowind:\/\/localhost\/$/, 60000);
  await app.until("document.querySelector('[data-testid=app-frame]') !== null", (shown) => shown);
  // The page takes the request to save but never answers it, and the window waits long for it.
  await app.evaluate(
    "(() => { const deliver = window.__tallowindDeliver; window.__flushAsked = false;" +
      " window.__tallowindDeliver = (m) => (m.kind === 'event' && m.event === 'flush-request' ? (window.__flushAsked = true) : deliver(m));" +
      " return true; })()",
  );
  await app.command("flush-wait 600000", /^flush-wait set$/);
  await app.click("file");
  await app.click("quit");
  await app.until("window.__flushAsked", (asked) => asked);
  killPage(app);
  await app.next(/^page ended \S+$/);
  assert.equal((await app.next(/^exit (\S+)$/))[1], "no-page");
  const { code } = await app.exited;
  assert.equal(code, 0, app.stderr().slice(-2000));
  assert.equal(app.said(/^page started again /), false, "the page was started again while the window closed");
  assert.equal(app.said(/^notice /), false, "the message bar spoke while the window closed");
});

test("Ctrl+Z undoes after the keys typed before it, once a press; Ctrl+Shift+Z and Ctrl+Y redo", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await lagging(150);
  // Every change of the text, as the page sees it: how it was made, and what follows the chapter.
  await app.evaluate(
    `(() => { const f = ${fieldOf("Long Night")}; window.__edits = [];` +
      ` f.addEventListener('input', (e) => window.__edits.push([e.inputType, f.value.slice(${LONG_NIGHT.length})])); return true; })()`,
  );
  const edits = (count) => app.until("window.__edits", (seen) => seen.length >= count, 30000);
  // Two steps to undo (moving the caret ends the first), all typed while the page still works
  // through the keys before: Ctrl+Z waits for them.
  await xdotool("type", "--delay", "20", " Kilo");
  await xdotool("key", "Left", "Right");
  await xdotool("type", "--delay", "20", " Lima");
  await xdotool("key", "ctrl+z");
  const typed = " Kilo Lima".length;
  await edits(typed + 1);
  // One press, one step: a moment later the first step is still there.
  await sleep(500);
  assert.deepEqual((await app.evaluate("window.__edits")).slice(typed - 1), [
    ["insertText", " Kilo Lima"],
    ["historyUndo", " Kilo"],
  ]);
  const steps = [
    ["ctrl+shift+z", ["historyRedo", " Kilo Lima"]],
    ["ctrl+z", ["historyUndo", " Kilo"]],
    ["ctrl+y", ["historyRedo", " Kilo Lima"]],
    ["ctrl+z", ["historyUndo", " Kilo"]],
  ];
  for (const [index, [key, edit]] of steps.entries()) {
    await xdotool("key", key);
    assert.deepEqual((await edits(typed + 2 + index))[typed + 1 + index], edit, key);
  }
  await quitAndWait(app);
  assert.equal(await storedContent(dataHome, "Long Night"), LONG_NIGHT + " Kilo");
});
