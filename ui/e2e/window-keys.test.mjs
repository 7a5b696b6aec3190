// Shift+Tab in the writer's own dialogs, in the real window under a virtual display with the real
// keyboard: the window system sends it as a key of its own, and the page must see Tab with Shift,
// so that every focus loop (the dialogs' own among them) walks back as Tab walks forward. Skipped
// when TALLOWIND_WINDOW does not name the executable.
import assert from "node:assert/strict";
import { test } from "node:test";
import { bookInWindow, clickInPage, dialogNamed, quitAndWait, rowOf, skip, useDisplay, xdotool } from "./window-harness.mjs";

useDisplay();

const TITLE = "document.querySelector('input[aria-label=\"Chapter title\"]')";
/** The focused control: whether it is inside the dialog, its name, and whether it shows its ring. */
const focusedControl =
  `(() => { const f = document.activeElement; return [${dialogNamed("New Chapter")}?.contains(f) ?? false,` +
  ` f.getAttribute('aria-label') ?? f.textContent.trim(), f.matches(':focus-visible')]; })()`;

test("Shift+Tab walks back through the New Chapter dialog's controls, each with its ring, and Tab forward; the page sees Tab with Shift", { skip, timeout: 180000 }, async () => {
  const { app } = await bookInWindow({ tab: "draft", chapters: [["Long Night", "The lamp was lit."]] });
  await app.until(`${rowOf("Long Night")} !== undefined`, (found) => found);
  await app.evaluate(
    "window.__tabs = [], ['keydown', 'keyup'].forEach((type) => addEventListener(type, (e) => {" +
      " if (e.code === 'Tab') __tabs.push([e.type, e.key, e.code, e.shiftKey]); }, true)), true",
  );
  await clickInPage(app, "document.querySelector('button[aria-label=\"Add to binder\"]')");
  const chapterItem = "[...document.querySelectorAll('[role=menuitem]')].find((i) => i.textContent.trim() === 'Chapter')";
  await app.until(`${chapterItem} !== undefined`, (shown) => shown);
  await clickInPage(app, chapterItem);
  await app.until(`document.activeElement === ${TITLE}`, (focused) => focused);
  await xdotool("type", "--delay", "20", "Harbour Lights");
  await app.until(`${TITLE}.value`, (value) => value === "Harbour Lights");

  // Backwards as a person presses it: Tab goes down and up while Shift is held.
  const back = async () => {
    await xdotool("keydown", "shift");
    await xdotool("key", "Tab");
    await xdotool("keyup", "shift");
  };
  const walks = [
    { key: "Shift+Tab", press: back, order: ["Close", "Create", "Cancel", "Chapter title", "Close"] },
    { key: "Tab", press: () => xdotool("key", "Tab"), order: ["Chapter title", "Cancel", "Create", "Close", "Chapter title"] },
  ];
  let at = "Chapter title";
  for (const { key, press, order } of walks) {
    for (const expected of order) {
      await press();
      const from = at;
      const [inside, name, ring] = await app.until(focusedControl, ([, now]) => now !== from);
      assert.deepEqual([inside, name, ring], [true, expected, true], `${key} from ${from}`);
      at = name;
    }
  }
  // Each press and release of Tab: the five with Shift held first, then the five without.
  const seen = await app.evaluate("window.__tabs");
  const expectedKeys = [...Array(5).fill(true), ...Array(5).fill(false)].flatMap((shift) => [
    ["keydown", "Tab", "Tab", shift],
    ["keyup", "Tab", "Tab", shift],
  ]);
  assert.deepEqual(seen, expectedKeys);
  await xdotool("key", "Escape");
  await app.until(`${dialogNamed("New Chapter")} === undefined`, (gone) => gone);
  await quitAndWait(app);
});
