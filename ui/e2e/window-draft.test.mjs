// The Draft tab in the real window under a virtual display, typed into with the real keyboard: keys
// typed around a milestone's congratulation all land in the text, in order. Skipped when
// TALLOWIND_WINDOW does not name the executable.
import assert from "node:assert/strict";
import { test } from "node:test";
import { lagging, LONG_NIGHT, quitAndWait, skip, storedContent, storedText, useDisplay, xdotool } from "./window-harness.mjs";

useDisplay();

const typed = (text) => xdotool("type", "--delay", "20", text);

test("keys typed around a milestone's congratulation are all stored in order, and the milestone is recorded", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await lagging(0, { milestonesReached: false });
  await typed(" Zq");
  // The autosave after the pause reaches the 10,000 words of the long chapter.
  const congratulation = "[...document.querySelectorAll('[role=dialog]')].some((d) => d.textContent.includes('10,000 Words!'))";
  await app.until(congratulation, (shown) => shown);
  await typed(" amber basil.");
  // Escape closes it, and the writer goes on typing where the text was.
  await xdotool("key", "Escape");
  await app.until(congratulation, (shown) => !shown);
  await typed(" Done.");
  await quitAndWait(app);
  const stored = await storedContent(dataHome, "Long Night");
  assert.equal(stored.slice(-40), (LONG_NIGHT + " Zq amber basil. Done.").slice(-40));
  assert.equal(stored.length, LONG_NIGHT.length + " Zq amber basil. Done.".length);
  assert.ok("first_10000_words" in JSON.parse(await storedText(dataHome, "SELECT milestones FROM projects")));
});
