// The Timeline and Compass tabs against the test host, as a writer uses them: events in both
// timelines linked to a chapter and a character, a reorder, a cleared description that stays
// cleared, the sync from an outline and a HISTORY item, the compass filled and cleared, and themes.
import assert from "node:assert/strict";
import { test } from "node:test";
import { directionOf, keyboardDrag, screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

async function openTab(bookId, tab, options = {}) {
  const app = await open(options);
  app.page.on("dialog", (dialog) => dialog.accept());
  await app.page.goto(`${host.url}project/${bookId}?tab=${tab}`);
  assert.equal(await waitForStart(app.page), "frame");
  return app;
}


/** Waits until `check` answers true, asking again every 100 ms for at most 5 seconds. */
async function until(check) {
  for (let tries = 0; tries < 50; tries += 1) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail("waited in vain");
}
const events = (bookId) => host.ok("list_timeline_events", { projectId: bookId });

async function timelineReady(page) {
  await page.getByTestId("timeline-tab").getByRole("button", { name: "Add Event" }).waitFor();
}

async function settledScreenshot(page, name) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

test("events in both timelines, linked to a chapter and a character; a cleared description stays cleared", async () => {
  const book = await host.ok("create_project", { input: { title: "Redwater" } });
  const chapter = await host.ok("create_chapter", { input: { projectId: book.id, title: "Arrival" } });
  await host.ok("create_chapter", { input: { projectId: book.id, title: "Part One", nodeType: "PART" } });
  const elara = await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Elara" } } } });
  const { page, problems } = await openTab(book.id, "timeline");
  await timelineReady(page);
  await page.getByText("No story events yet. Add your first event to map out your story's chronology.").waitFor();

  await page.getByRole("button", { name: "Add Event" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByRole("heading", { name: "New Event" }).waitFor();
  assert.equal(await dialog.getByLabel("Mode").inputValue(), "STORY");
  // Only chapters and scenes can be linked.
  assert.deepEqual(await dialog.getByLabel("Linked Chapter").locator("option").allTextContents(), ["None", "Arrival"]);
  await dialog.getByLabel("Title *").fill("The battle at Redwater Ford");
  await dialog.getByLabel("Description").fill("The bridge falls.\nThe river turns red.");
  await dialog.getByLabel("Event Date").fill("Year 1142, Dawn");
  await dialog.getByLabel("Linked Chapter").selectOption({ label: "Arrival" });
  await dialog.getByLabel("Linked Character").selectOption({ label: "Elara" });
  await dialog.getByRole("button", { name: "Save" }).click();
  await page.getByText("Event created").waitFor();
  await dialog.waitFor({ state: "detached" });
  const card = page.getByTestId("timeline-event").filter({ hasText: "The battle at Redwater Ford" });
  await card.getByText("Year 1142, Dawn").waitFor();
  assert.equal(await card.getByTestId("event-chapter").textContent(), "Arrival");
  assert.equal(await card.getByTestId("event-character").textContent(), "Elara");
  const summary = page.getByTestId("timeline-summary");
  assert.deepEqual(await summary.locator("span.text-2xl").allTextContents(), ["1", "1", "1"]);

  await page.getByRole("button", { name: "Historical" }).click();
  await page.getByText("No historical events yet. Historical events set the backdrop for your story world.").waitFor();
  await page.getByRole("button", { name: "Add Event" }).click();
  assert.equal(await dialog.getByLabel("Mode").inputValue(), "HISTORICAL");
  await dialog.getByLabel("Title *").fill("The Old War");
  await dialog.getByRole("button", { name: "Save" }).click();
  await page.getByTestId("timeline-event").filter({ hasText: "The Old War" }).waitFor();

  const stored = await events(book.id);
  assert.deepEqual(
    stored.map((e) => [e.title, e.mode, e.linkedChapterId, e.linkedCharacterId, e.sortOrder]),
    [
      ["The battle at Redwater Ford", "STORY", chapter.id, elara.id, 0],
      ["The Old War", "HISTORICAL", null, null, 1],
    ],
  );

  // Emptied fields and "None" links are saved as cleared and stay cleared after a reload.
  await page.getByRole("button", { name: "Story" }).click();
  await page.getByRole("button", { name: "Edit The battle at Redwater Ford" }).click();
  await dialog.getByRole("heading", { name: "Edit Event" }).waitFor();
  await dialog.getByLabel("Description").fill("");
  await dialog.getByLabel("Event Date").fill("  ");
  await dialog.getByLabel("Linked Chapter").selectOption({ label: "None" });
  await dialog.getByRole("button", { name: "Save" }).click();
  await page.getByText("Event updated").waitFor();
  await page.reload();
  await timelineReady(page);
  const reloaded = page.getByTestId("timeline-event").filter({ hasText: "The battle at Redwater Ford" });
  await reloaded.getByTestId("event-character").waitFor();
  assert.equal(await reloaded.getByText("The bridge falls.").count(), 0);
  assert.equal(await reloaded.getByTestId("event-chapter").count(), 0);
  assert.equal(await reloaded.getByText("Year 1142").count(), 0);
  const [cleared] = await events(book.id);
  assert.deepEqual([cleared.description, cleared.eventDate, cleared.linkedChapterId, cleared.linkedCharacterId], ["", "", null, elara.id]);
  await page.getByRole("button", { name: "Edit The battle at Redwater Ford" }).click();
  assert.equal(await dialog.getByLabel("Description").inputValue(), "");
  assert.equal(await dialog.getByLabel("Linked Chapter").inputValue(), "");
  await dialog.getByRole("button", { name: "Cancel" }).click();

  // The filter narrows the story timeline to one character.
  await host.ok("create_timeline_event", { input: { projectId: book.id, title: "Quiet morning" } });
  await page.reload();
  await timelineReady(page);
  await page.getByLabel("Filter by character").selectOption({ label: "Elara" });
  await page.getByText("Quiet morning").waitFor({ state: "detached" });
  await page.getByText("The battle at Redwater Ford").waitFor();

  await page.getByRole("button", { name: "Delete The battle at Redwater Ford" }).click();
  await page.getByText("Event deleted").waitFor();
  await page.getByText("No story events match the selected filter").waitFor();
  assert.deepEqual((await events(book.id)).map((e) => e.title), ["The Old War", "Quiet morning"]);
  assert.deepEqual(problems, []);
});

test("events are reordered by dragging their handle, with the keyboard too", async () => {
  const book = await host.ok("create_project", { input: { title: "Order" } });
  for (const [title, mode] of [["First", "STORY"], ["Backdrop", "HISTORICAL"], ["Second", "STORY"], ["Third", "STORY"]]) {
    await host.ok("create_timeline_event", { input: { projectId: book.id, title, mode } });
  }
  const { page, problems } = await openTab(book.id, "timeline");
  await timelineReady(page);
  const titles = () => page.getByTestId("timeline-event").locator("h3").allTextContents();
  assert.deepEqual(await titles(), ["First", "Second", "Third"]);

  // Space lifts the event, each arrow moves it one place, Space puts it down.
  await keyboardDrag(page.getByRole("button", { name: "Move Third" }), ["ArrowUp", "ArrowUp"]);
  await page.waitForFunction(() => [...document.querySelectorAll("[data-testid=timeline-event] h3")].map((h) => h.textContent).join() === "Third,First,Second");
  // Every event's place is stored, not only an order the titles already read in (two events can
  // share a place while the saves, one event at a time, are still on their way).
  const placed = async (expected) => JSON.stringify((await events(book.id)).map((e) => [e.title, e.sortOrder])) === JSON.stringify(expected);
  await until(() => placed([["Third", 0], ["First", 1], ["Backdrop", 2], ["Second", 3]]));

  // With the mouse: Second up onto First, its handle found once the drop above has moved every
  // event back into place (measured meanwhile, it is not where the press lands).
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  const from = await page.getByRole("button", { name: "Move Second" }).boundingBox();
  const to = await page.getByRole("button", { name: "Move First" }).boundingBox();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2, from.y - 10, { steps: 5 });
  await page.mouse.move(to.x + to.width / 2, to.y + 2, { steps: 10 });
  await page.mouse.up();
  await page.waitForFunction(() => [...document.querySelectorAll("[data-testid=timeline-event] h3")].map((h) => h.textContent).join() === "Third,Second,First");
  // The new order shows at once; the saves follow one event at a time.
  await until(() => placed([["Third", 0], ["Second", 1], ["First", 2], ["Backdrop", 3]]));

  await page.reload();
  await timelineReady(page);
  assert.deepEqual(await titles(), ["Third", "Second", "First"]);
  const stored = await events(book.id);
  assert.deepEqual(stored.map((e) => [e.title, e.sortOrder]), [["Third", 0], ["Second", 1], ["First", 2], ["Backdrop", 3]]);
  assert.deepEqual(problems, []);
});

test("Sync from Outline adds the outline's scenes and the world's history once", async () => {
  const book = await host.ok("create_project", { input: { title: "Synced" } });
  const gate = await host.ok("create_chapter", { input: { projectId: book.id, title: "The Gate", nodeType: "SCENE" } });
  await host.ok("update_project", {
    id: book.id,
    input: {
      outline: {
        acts: [
          { title: "One", scenes: [{ title: " the gate ", summary: "They reach the gate." }, { title: "Existing" }] },
          { title: "Two", chapters: [{ title: "Flight", description: "They run." }] },
        ],
      },
    },
  });
  await host.ok("create_worldbuilding_item", { input: { projectId: book.id, type: "HISTORY", name: "The Founding", data: { date: "Year 900", description: "The city rises." } } });
  await host.ok("create_worldbuilding_item", { input: { projectId: book.id, type: "LOCATION", name: "Harbour" } });
  // An event written by hand, placed far down the order.
  await host.ok("create_timeline_event", { input: { projectId: book.id, title: "EXISTING", sortOrder: 7 } });

  const { page, problems } = await openTab(book.id, "timeline");
  await timelineReady(page);
  await page.getByRole("button", { name: "Sync from Outline" }).click();
  await page.getByText("Added 2 story events and 1 historical event from your outline and worldbuilding.").waitFor();
  await page.getByTestId("timeline-event").filter({ hasText: "Flight" }).waitFor();

  const stored = await events(book.id);
  assert.deepEqual(
    stored.map((e) => [e.title, e.mode, e.description, e.eventDate, e.linkedChapterId, e.sortOrder]),
    [
      ["EXISTING", "STORY", null, null, null, 7],
      ["the gate", "STORY", "They reach the gate.", null, gate.id, 8],
      ["Flight", "STORY", "They run.", null, null, 9],
      ["The Founding", "HISTORICAL", "The city rises.", "Year 900", null, 10],
    ],
  );
  const synced = page.getByTestId("timeline-event").filter({ hasText: "the gate" });
  assert.equal(await synced.getByTestId("event-chapter").textContent(), "The Gate");

  await page.getByRole("button", { name: "Sync from Outline" }).click();
  await page.getByText("Timeline is already in sync with your outline and worldbuilding.").waitFor();
  assert.equal((await events(book.id)).length, 4);
  assert.deepEqual(problems, []);
});

test("the compass is filled, saved, and a cleared field stays cleared", async () => {
  const book = await host.ok("create_project", { input: { title: "Compass" } });
  const { page, problems } = await openTab(book.id, "compass");
  const tab = page.getByTestId("compass-tab");
  await tab.getByRole("button", { name: "Save Compass" }).waitFor();

  await tab.getByLabel("Theme", { exact: true }).fill("The corrupting nature of power");
  await tab.getByLabel("Central conflict").fill("Kingdom or family");
  await tab.getByLabel("New world rule").fill("Magic costs blood");
  await tab.getByLabel("New world rule").press("Enter");
  await tab.getByLabel("New world rule").fill("  The dead stay dead ");
  await tab.getByRole("button", { name: "Add world rule" }).click();
  for (const [name, goal] of [["Zed", "Escape"], ["anna", "Rule"], ["Bob", "Survive"], ["Zed", "Escape the city"]]) {
    await tab.getByLabel("Character name for the new goal").fill(name);
    await tab.getByLabel("Their primary goal").fill(goal);
    await tab.getByLabel("Their primary goal").press("Enter");
  }
  await tab.getByRole("button", { name: "Save Compass" }).click();
  await page.getByText("Compass saved").waitFor();
  const saved = await host.ok("get_story_compass", { projectId: book.id });
  assert.deepEqual(saved.worldRules, ["Magic costs blood", "The dead stay dead"]);
  assert.deepEqual(saved.characterGoals, { Bob: "Survive", Zed: "Escape the city", anna: "Rule" });

  await page.reload();
  await tab.getByRole("button", { name: "Save Compass" }).waitFor();
  assert.equal(await tab.getByLabel("Theme", { exact: true }).inputValue(), "The corrupting nature of power");
  assert.deepEqual(await tab.getByRole("list", { name: "Character goals" }).locator("li span:first-child").allTextContents(), ["Bob", "Zed", "anna"]);

  await tab.getByLabel("Theme", { exact: true }).fill("");
  await tab.getByRole("button", { name: "Remove rule" }).first().click();
  await tab.getByRole("button", { name: "Remove rule" }).click();
  await tab.getByRole("button", { name: "Remove goal for Bob" }).click();
  await tab.getByRole("button", { name: "Save Compass" }).click();
  await until(async () => (await host.ok("get_story_compass", { projectId: book.id })).theme === "");
  await page.reload();
  await tab.getByRole("button", { name: "Save Compass" }).waitFor();
  assert.equal(await tab.getByLabel("Theme", { exact: true }).inputValue(), "");
  assert.equal(await tab.getByLabel("Central conflict").inputValue(), "Kingdom or family");
  assert.equal(await tab.getByRole("button", { name: "Remove rule" }).count(), 0);
  const cleared = await host.ok("get_story_compass", { projectId: book.id });
  assert.deepEqual([cleared.theme, cleared.worldRules, cleared.characterGoals], ["", [], { Zed: "Escape the city", anna: "Rule" }]);
  assert.equal(cleared.createdAt, saved.createdAt);
  assert.deepEqual(problems, []);
});

test("themes are added with the palette, edited and deleted", async () => {
  const book = await host.ok("create_project", { input: { title: "Themes" } });
  const { page, problems } = await openTab(book.id, "compass");
  const tab = page.getByTestId("compass-tab");
  await tab.getByRole("button", { name: "Save Compass" }).waitFor();

  await tab.getByRole("button", { name: "Add Theme" }).click();
  const add = tab.getByRole("button", { name: "Add Theme" });
  assert.equal(await add.isDisabled(), true);
  await tab.getByLabel("Theme name").fill("Redemption");
  await tab.getByLabel("Theme description").fill("  Earning a second chance ");
  await tab.getByRole("button", { name: "Color #22c55e" }).click();
  await add.click();
  const row = tab.getByTestId("theme-row").filter({ hasText: "Redemption" });
  await row.waitFor();
  await tab.getByRole("button", { name: "Add Theme" }).click();
  await tab.getByLabel("Theme name").fill("Loss");
  await tab.getByLabel("Theme name").press("Enter");
  await tab.getByTestId("theme-row").filter({ hasText: "Loss" }).waitFor();
  let themes = await host.ok("list_themes", { projectId: book.id });
  assert.deepEqual(themes.map((t) => [t.name, t.description, t.color, t.sortOrder]), [
    ["Redemption", "Earning a second chance", "#22c55e", 0],
    ["Loss", null, "#6366f1", 1],
  ]);

  await row.hover();
  await tab.getByRole("button", { name: "Edit Redemption" }).click();
  await tab.getByLabel("Theme name").fill("Atonement");
  await tab.getByLabel("Theme color").fill("#ef4444");
  await tab.getByRole("button", { name: "Save theme" }).click();
  await tab.getByTestId("theme-row").filter({ hasText: "Atonement" }).waitFor();
  themes = await host.ok("list_themes", { projectId: book.id });
  assert.deepEqual(themes.map((t) => [t.name, t.description, t.color]), [
    ["Atonement", "Earning a second chance", "#ef4444"],
    ["Loss", null, "#6366f1"],
  ]);

  await tab.getByRole("button", { name: "Delete Loss" }).click();
  await tab.getByTestId("theme-row").filter({ hasText: "Loss" }).waitFor({ state: "detached" });
  await page.reload();
  await tab.getByTestId("theme-row").filter({ hasText: "Atonement" }).waitFor();
  assert.equal(await tab.getByTestId("theme-row").count(), 1);
  assert.deepEqual(problems, []);
});

test("screenshots of the Timeline and Compass tabs", async () => {
  const book = await host.ok("create_project", { input: { title: "The Lighthouse" } });
  const chapter = await host.ok("create_chapter", { input: { projectId: book.id, title: "Arrival" } });
  const keeper = await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Mara Vell" } } } });
  await host.ok("create_timeline_event", {
    input: { projectId: book.id, title: "Mara takes the lamp", description: "Her first night alone.\nThe storm comes early.", eventDate: "Autumn, Year 12", linkedChapterId: chapter.id, linkedCharacterId: keeper.id },
  });
  await host.ok("create_timeline_event", { input: { projectId: book.id, title: "The wreck of the Asteria", eventDate: "Winter, Year 12", linkedCharacterId: keeper.id } });
  await host.ok("create_timeline_event", { input: { projectId: book.id, title: "The lighthouse is built", mode: "HISTORICAL", eventDate: "Year 1", description: "Stone by stone." } });
  await host.ok("create_timeline_event", { input: { projectId: book.id, title: "The tide returns", mode: "COMBINED" } });
  await host.ok("upsert_story_compass", {
    input: { projectId: book.id, theme: "Solitude is a kind of duty.", centralConflict: "Mara must keep the light or save her brother.", worldRules: ["The lamp must never go out"], characterGoals: { "Mara Vell": "Keep the light burning" } },
  });
  await host.ok("create_theme", { input: { projectId: book.id, name: "Isolation", description: "The keeper's long nights", color: "#3b82f6" } });
  await host.ok("create_theme", { input: { projectId: book.id, name: "Duty", color: "#f97316" } });
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openTab(book.id, "timeline", { colorScheme });
    await timelineReady(page);
    await settledScreenshot(page, `timeline-story-${colorScheme}`);
    await page.getByRole("button", { name: "Combined" }).click();
    await page.getByText("Historical Background").waitFor();
    await settledScreenshot(page, `timeline-combined-${colorScheme}`);
    await page.getByRole("button", { name: "Add Event" }).click();
    await page.getByRole("dialog").waitFor();
    await settledScreenshot(page, `timeline-dialog-${colorScheme}`);
    await page.keyboard.press("Escape");
    await page.getByRole("tab", { name: "Compass" }).click();
    await page.getByTestId("compass-tab").getByRole("button", { name: "Save Compass" }).waitFor();
    await settledScreenshot(page, `compass-${colorScheme}`);
    await page.getByTestId("compass-tab").getByRole("button", { name: "Add Theme" }).click();
    await settledScreenshot(page, `compass-add-theme-${colorScheme}`);
    assert.deepEqual(problems, []);
  }
});

test("right-to-left events, rules, goals and themes read right to left", async () => {
  const book = await host.ok("create_project", { input: { title: "Directions" } });
  await host.ok("create_timeline_event", { input: { projectId: book.id, title: "سقوط المنارة", description: "ليلة العاصفة الأولى.", eventDate: "الخريف" } });
  await host.ok("create_timeline_event", { input: { projectId: book.id, title: "The keeper arrives" } });
  await host.ok("upsert_story_compass", {
    input: { projectId: book.id, theme: "בדידות היא חובה.", worldRules: ["האור לעולם לא כבה"], characterGoals: { "מרה": "לשמור על האור" } },
  });
  await host.ok("create_theme", { input: { projectId: book.id, name: "בדידות", description: "הלילות הארוכים", color: "#3b82f6" } });
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openTab(book.id, "timeline", { colorScheme });
    await page.setViewportSize({ width: 900, height: 600 });
    await timelineReady(page);
    const tab = page.getByTestId("timeline-tab");
    for (const [text, direction] of [
      ["سقوط المنارة", "rtl"],
      ["ليلة العاصفة الأولى.", "rtl"],
      ["الخريف", "rtl"],
      ["The keeper arrives", "ltr"],
    ]) {
      assert.equal(await directionOf(tab.getByText(text, { exact: true })), direction, text);
    }
    await settledScreenshot(page, `timeline-rtl-${colorScheme}`);
    await page.getByRole("tab", { name: "Compass" }).click();
    const compass = page.getByTestId("compass-tab");
    await compass.getByRole("button", { name: "Save Compass" }).waitFor();
    for (const text of ["האור לעולם לא כבה", "מרה", "לשמור על האור", "בדידות", "הלילות הארוכים"]) {
      assert.equal(await directionOf(compass.getByText(text, { exact: true })), "rtl", text);
    }
    assert.equal(await directionOf(compass.getByRole("textbox", { name: "Theme" })), "rtl");
    await settledScreenshot(page, `compass-rtl-${colorScheme}`);
    assert.deepEqual(problems, []);
  }
});
