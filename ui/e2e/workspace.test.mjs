// A book's workspace against the test host: the first tab, the tab hotkeys, the Idea tab's saving,
// a writing session that keeps running across tabs, and the Idea tab's two AI requests answered by
// the fake model server.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages({}, (started) =>
  started.ok("update_settings", { updates: { dailyWordGoal: 50 } }),
);

let model;
before(async () => {
  model = await startFakeModelServer();
});
after(() => model?.stop());

const words = (n, word = "word") => Array.from({ length: n }, () => word).join(" ");

async function newBook(input = {}) {
  return host.ok("create_project", { input: { title: "A Book", ...input } });
}

async function openBook(id, options = {}, query = "") {
  const app = await open(options);
  await app.page.goto(`${host.url}project/${id}${query}`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("project-title").waitFor();
  return app;
}

// The workspace's own tab list: a tab such as World has a tab list of its own inside.
const activeTab = (page) => page.getByRole("tablist", { name: "Project tabs" }).getByRole("tab", { selected: true });

// Screenshots wait for the open and fade animations to end.
async function settledScreenshot(page, name) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

test("a new book opens on Idea, a book with chapters on Draft", async () => {
  const empty = await newBook({ title: "Empty" });
  const { page, problems } = await openBook(empty.id);
  await assert.doesNotReject(activeTab(page).and(page.getByRole("tab", { name: "Idea" })).waitFor());
  await page.getByTestId("idea-tab").waitFor();

  const written = await newBook({ title: "Written" });
  await host.ok("create_chapter", { input: { projectId: written.id, title: "One", content: "Some words." } });
  await page.goto(`${host.url}project/${written.id}`);
  await page.getByTestId("project-title").getByText("Written").waitFor();
  // The check runs once the lists arrive; Draft stays.
  await page.waitForTimeout(300);
  assert.equal(await activeTab(page).getAttribute("aria-label"), "Draft");
  assert.deepEqual(problems, []);
});

test("Ctrl+1..Ctrl+0 switch tabs; Review and Sessions have no key", async () => {
  const book = await newBook();
  const { page } = await openBook(book.id, {}, "?tab=draft");
  const expected = ["Idea", "Outline", "Characters", "World", "Draft", "Chat", "Compass", "Consistency", "Timeline", "Exports"];
  const keys = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0"];
  for (const [index, key] of keys.entries()) {
    await page.keyboard.press(`Control+${key}`);
    assert.equal(await activeTab(page).getAttribute("aria-label"), expected[index], `Control+${key}`);
  }
  // In a text field the keys type as usual.
  await page.keyboard.press("Control+1");
  await page.getByLabel("Project Title").focus();
  await page.keyboard.press("Control+3");
  assert.equal(await activeTab(page).getAttribute("aria-label"), "Idea");
});

test("the Idea tab saves by itself; a cleared author stays cleared", async () => {
  const book = await newBook({ title: "Saved" });
  await host.ok("update_project", { id: book.id, input: { author: "Jane Doe" } });
  const { page, problems } = await openBook(book.id, {}, "?tab=idea");
  await page.getByLabel("Story Idea").fill("A lighthouse keeper finds a door in the sea.");
  await page.getByLabel("Author Name").fill("");
  await page.getByLabel("Project Title").fill("Saved and Renamed");
  // The header follows once the save has returned.
  await page.getByTestId("project-title").getByText("Saved and Renamed").waitFor();
  const stored = await host.ok("get_project", { id: book.id });
  assert.equal(stored.idea, "A lighthouse keeper finds a door in the sea.");
  assert.equal(stored.author, "");
  await page.reload();
  await page.getByLabel("Story Idea").waitFor();
  assert.equal(await page.getByLabel("Story Idea").inputValue(), "A lighthouse keeper finds a door in the sea.");
  assert.equal(await page.getByLabel("Author Name").inputValue(), "");
  assert.deepEqual(problems, []);
});

test("a session keeps running while the writer is in other tabs", async () => {
  const book = await newBook();
  await host.ok("create_chapter", { input: { projectId: book.id, title: "One", content: words(10) } });
  const { page, problems } = await openBook(book.id, {}, "?tab=sessions");
  await page.getByTestId("sessions-tab").waitFor();
  await page.getByTestId("stats-strip").waitFor();
  await page.getByTestId("session-total").filter({ hasText: /^10$/ }).waitFor();
  await page.getByRole("button", { name: "Start" }).click();
  await page.keyboard.press("Control+5");
  // Words written while the session runs elsewhere (here straight through the core).
  const [chapter] = await host.ok("list_chapters", { projectId: book.id });
  await host.ok("update_chapter", { id: chapter.id, input: { content: words(25) } });
  await page.waitForTimeout(1200);
  await page.getByRole("tab", { name: "Sessions" }).click();
  await page.getByRole("button", { name: "Pause" }).waitFor();
  assert.notEqual(await page.getByTestId("session-elapsed").textContent(), "00:00:00");
  await page.getByTestId("session-words").getByText("15").waitFor();
  await page.getByTestId("daily-goal").getByText("35 words to go").waitFor();
  assert.deepEqual(problems, []);
});

test("the voice analysis and the idea suggestions through the fake model server", async () => {
  await host.ok("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: model.url(""), ollamaModel: "tiny:1b" } });
  const book = await newBook({ title: "Voiced" });
  await host.ok("create_chapter", { input: { projectId: book.id, title: "One", content: words(250, "sea") } });
  const { page, problems } = await openBook(book.id, {}, "?tab=idea");

  const profile = {
    metrics: { sentenceLengthAvg: 12, dialogueRatio: 30, adverbFrequency: "low", descriptionDensity: "rich", paceRating: "slow", toneKeywords: ["wistful", { odd: 1 }] },
    writingPrompt: "Write in a style that lingers.",
    sampleExcerpts: ["sea sea sea"],
    analyzedAt: "not a date",
    sampleWordCount: "many",
  };
  await model.script({ path: "/api/chat", reply: `Here you go: ${JSON.stringify(profile)}` });
  await page.getByRole("button", { name: "Analyze My Voice" }).click();
  const card = page.getByTestId("voice-profile-card");
  await card.getByText("Write in a style that lingers.").waitFor();
  await card.getByText("250 words").waitFor();
  await card.getByText("Rich").waitFor();
  const stored = await host.ok("get_project", { id: book.id });
  assert.equal(stored.style.voiceProfile.sampleWordCount, 250);
  assert.match(stored.style.voiceProfile.analyzedAt, /^\d{4}-\d\d-\d\dT/);

  const suggestions = {
    suggestions: [
      { title: "Tide", hook: "The sea remembers.", description: "A keeper bargains with the tide." },
      { title: "Broken", hook: "no description" },
    ],
  };
  await model.script({ path: "/api/chat", reply: JSON.stringify(suggestions) });
  await page.getByRole("button", { name: "AI Suggest Ideas" }).click();
  const offered = page.getByTestId("idea-suggestions");
  await offered.getByText("The sea remembers.").waitFor();
  assert.equal(await offered.getByRole("button").count(), 1);
  await offered.getByRole("button").click();
  assert.equal(await page.getByLabel("Story Idea").inputValue(), "A keeper bargains with the tide.");
  // The chosen idea is saved with the voice profile kept in the style sheet.
  await page.getByTestId("idea-suggestions").waitFor({ state: "detached" });
  let after;
  for (let i = 0; i < 100 && (after = await host.ok("get_project", { id: book.id })).idea !== "A keeper bargains with the tide."; i++) {
    await page.waitForTimeout(100);
  }
  assert.equal(after.idea, "A keeper bargains with the tide.");
  assert.equal(after.style.voiceProfile.writingPrompt, "Write in a style that lingers.");
  assert.deepEqual(problems, []);
});

test("screenshots of the workspace, Idea and Sessions tabs", async () => {
  const book = await newBook({ title: "The Lighthouse", idea: "A keeper and the sea.", style: { genre: "Fantasy", guidelines: { dos: ["Vivid senses"], donts: ["Passive voice"] } } });
  await host.ok("create_chapter", { input: { projectId: book.id, title: "Arrival", content: words(400) } });
  await host.ok("create_chapter", { input: { projectId: book.id, title: "Storm", content: "" } });
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openBook(book.id, { colorScheme }, "?tab=draft");
    await settledScreenshot(page, `workspace-${colorScheme}`);
    await page.keyboard.press("Control+1");
    await page.getByTestId("idea-tab").waitFor();
    await settledScreenshot(page, `workspace-idea-${colorScheme}`);
    await page.getByRole("tab", { name: "Sessions" }).click();
    await page.getByTestId("next-steps").waitFor();
    await settledScreenshot(page, `workspace-sessions-${colorScheme}`);
    assert.deepEqual(problems, []);
  }
});
