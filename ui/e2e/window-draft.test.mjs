// The Draft tab in the real window under a virtual display, typed into with the real keyboard: keys
// typed around a milestone's congratulation (Escape included, which is the text's while it waits) and around entering and leaving focus mode all land in
// the text, in order, where the caret was. Skipped when TALLOWIND_WINDOW does not name the executable.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clickInPage, fieldOf, focusedIn, lagging, LONG_NIGHT, quitAndWait, skip, storedContent, storedText, useDisplay, xdotool } from "./window-harness.mjs";

useDisplay();

const typed = (text) => xdotool("type", "--delay", "20", text);
const focusField = "document.querySelector('textarea[aria-label=\"Focus text of Long Night\"]')";
const focusButton = "[...document.querySelectorAll('button')].find((b) => b.textContent === 'Focus')";
/** Whether the field holds the focus with its end in view, where the caret is. */
const typingAtItsEnd = (field) =>
  `(() => { const f = ${field}; return f !== null && document.activeElement === f && f.selectionStart === f.value.length` +
  ` && f.scrollHeight - f.scrollTop - f.clientHeight < f.clientHeight; })()`;

test("keys typed around a milestone's congratulation are all stored in order, and the milestone is recorded", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await lagging(0, { milestonesReached: false });
  await typed(" Zq");
  // The autosave after the pause reaches the 10,000 words of the long chapter.
  const congratulation = "[...document.querySelectorAll('[role=dialog]')].some((d) => d.textContent.includes('10,000 Words!'))";
  await app.until(congratulation, (shown) => shown);
  await typed(" amber basil.");
  // Escape is the text's: the congratulation waits on while the writer types.
  await xdotool("key", "Escape");
  await typed(" Done.");
  await app.until(`${fieldOf("Long Night")}.value.endsWith(' Done.')`, (done) => done);
  assert.equal(await app.evaluate(congratulation), true);
  // Tab turns to it, Return presses its one button, and the writer goes on where the text was.
  await xdotool("key", "Tab");
  await app.until("document.activeElement?.textContent === 'Keep Going!'", (inside) => inside);
  await xdotool("key", "Return");
  await app.until(congratulation, (shown) => !shown);
  await app.until(focusedIn(fieldOf("Long Night")), (back) => back);
  await typed(" End.");
  await quitAndWait(app);
  const words = " Zq amber basil. Done. End.";
  const stored = await storedContent(dataHome, "Long Night");
  assert.equal(stored.slice(-40), (LONG_NIGHT + words).slice(-40));
  assert.equal(stored.length, LONG_NIGHT.length + words.length);
  assert.ok("first_10000_words" in JSON.parse(await storedText(dataHome, "SELECT milestones FROM projects")));
});

test("focus mode entered and left while typing keeps the words in order at the caret", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await lagging(0);
  // By the keyboard, without a pause: Ctrl+Shift+F in, Escape out.
  await typed(" One.");
  await xdotool("key", "ctrl+shift+f");
  await typed(" Two.");
  await xdotool("key", "Escape");
  await typed(" Three.");
  await app.until(`${fieldOf("Long Night")}.value.endsWith(' Three.')`, (done) => done);

  // By the "Focus" button: the focus field takes the caret at the end, in view; Escape gives it back.
  await clickInPage(app, focusButton);
  await app.until(typingAtItsEnd(focusField), (ready) => ready);
  await typed(" Four.");
  await xdotool("key", "Escape");
  await app.until(typingAtItsEnd(fieldOf("Long Night")), (ready) => ready);
  await typed(" Five.");
  await quitAndWait(app);
  const words = " One. Two. Three. Four. Five.";
  const stored = await storedContent(dataHome, "Long Night");
  assert.equal(stored.slice(-60), (LONG_NIGHT + words).slice(-60));
  assert.equal(stored.length, LONG_NIGHT.length + words.length);
});
