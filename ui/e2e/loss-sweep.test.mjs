// Nothing a writer types is lost: every autosaving screen is typed into and then, inside its save
// delay, left for another tab, left for another book, reloaded, closed or quit (the frame's flush).
// After the host starts again on the same data folder, the stored value is what was typed and the
// screen shows it. Beside the sweep: the voice analysis answering while the writer types, a World
// item closed and opened again inside the delay, and an import killed in the middle of its run.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { eventually, usePages, waitForStart } from "./harness.mjs";

const { host, chrome, open } = usePages();

let model;
before(async () => {
  model = await startFakeModelServer();
});
after(() => model?.stop());

const words = (n, word = "word") => Array.from({ length: n }, () => word).join(" ");

async function openBook(id, tab, app) {
  app ??= await open();
  await app.page.goto(`${host.url}project/${id}?tab=${tab}`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("project-title").waitFor();
  return app;
}


/** The frame's quit: asks the page to save what it holds and waits for its answer. */
async function quitFlush() {
  const before = (await host.log("process")).filter((e) => e.kind === "flush_done").length;
  await host.control("emit", { event: "flush-request", payload: null });
  for (let i = 0; i < 100; i += 1) {
    if ((await host.log("process")).filter((e) => e.kind === "flush_done").length > before) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail("the page never answered the flush request");
}

// Each autosaving screen: how its book is set up, how the field is reached and typed into, and how
// the stored and the shown values are read.
const SCREENS = {
  Idea: {
    tab: "idea",
    seed: async () => {},
    reach: (page) => page.getByLabel("Tone").waitFor(),
    type: (page, value) => page.getByLabel("Tone").fill(value),
    stored: async (book) => (await host.ok("get_project", { id: book.id })).style?.tone ?? null,
    shown: (page) => page.getByLabel("Tone").inputValue(),
  },
  Characters: {
    tab: "characters",
    seed: (book) => host.ok("create_character", { input: { projectId: book.id, payload: { name: "Ada" } } }),
    reach: async (page) => {
      await page.getByTestId("character-list").getByRole("button", { name: /^Ada/ }).click();
      await page.getByLabel("Age").waitFor();
    },
    type: (page, value) => page.getByLabel("Age").fill(value),
    stored: async (book) => (await host.ok("list_characters", { projectId: book.id }))[0].payload?.coreInfo?.age ?? null,
    shown: (page) => page.getByLabel("Age").inputValue(),
  },
  World: {
    tab: "worldbuilding",
    seed: (book) =>
      host.ok("create_worldbuilding_item", { input: { projectId: book.id, type: "LOCATION", name: "Ravenhold", data: { description: "A port" } } }),
    reach: async (page) => {
      await page.getByRole("button", { name: "Edit Ravenhold" }).click();
      await page.getByRole("dialog", { name: "Edit Location" }).getByLabel("Description").waitFor();
    },
    type: (page, value) => page.getByRole("dialog", { name: "Edit Location" }).getByLabel("Description").fill(value),
    stored: async (book) => (await host.ok("list_worldbuilding_items", { projectId: book.id }))[0].data.description,
    shown: (page) => page.getByRole("dialog", { name: "Edit Location" }).getByLabel("Description").inputValue(),
  },
  Outline: {
    tab: "outline",
    seed: (book) => host.ok("update_project", { id: book.id, input: { outline: { acts: [{ title: "Act 1", description: "", scenes: [] }] } } }),
    reach: (page) => page.getByRole("button", { name: "Add Scene", exact: true }).waitFor(),
    type: async (page, value) => {
      await page.getByRole("button", { name: "Add Scene", exact: true }).click();
      await page.getByPlaceholder("Scene title...").fill(value);
      await page.getByPlaceholder("Scene title...").press("Enter");
    },
    stored: async (book) => (await host.ok("get_project", { id: book.id })).outline?.acts?.[0]?.scenes?.at(-1)?.title ?? null,
    // The scene shows as a row of the act.
    shown: async (page) => ((await page.getByText(/^Lighthouse/).count()) === 1 ? page.getByText(/^Lighthouse/).textContent() : null),
  },
  Draft: {
    tab: "draft",
    seed: (book) => host.ok("create_chapter", { input: { projectId: book.id, title: "One", nodeType: "CHAPTER" } }),
    reach: async (page) => {
      await page.getByRole("button", { name: "One", exact: true }).click();
      await page.getByRole("textbox", { name: "Text of One" }).waitFor();
    },
    type: (page, value) => page.getByRole("textbox", { name: "Text of One" }).fill(value),
    stored: async (book) => (await host.ok("list_chapters", { projectId: book.id }))[0].content ?? null,
    shown: (page) => page.getByRole("textbox", { name: "Text of One" }).inputValue(),
  },
};

// What the writer does inside the delay. `stays` tells whether the page is still there afterwards.
const ACTIONS = {
  // The tab hotkey: it works with the World item's dialog open, where a click outside would only
  // close the dialog. Hotkeys wait for the keyboard to leave the text field.
  "switch tab": async ({ page }) => {
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press("Control+0");
    await page.getByRole("tablist", { name: "Project tabs" }).getByRole("tab", { name: "Exports", selected: true }).waitFor();
  },
  // An open item dialog (World) stands over the back button: the writer closes it first.
  "switch book": async ({ page }) => {
    if ((await page.getByRole("dialog").count()) > 0) await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Back to dashboard" }).click();
    await page.getByTestId("project-card").getByRole("button", { name: "Elsewhere", exact: true }).click();
    await page.getByTestId("project-title").getByText("Elsewhere").waitFor();
  },
  reload: async ({ page }) => {
    await page.reload();
    assert.equal(await waitForStart(page), "frame");
  },
  // The page's own close, as a browser closes a tab: the page hears it go (a context's close only
  // disposes of its pages in the headless shell).
  close: async ({ page }) => {
    await page.close();
  },
  quit: async () => {
    await quitFlush();
  },
};

for (const [action, act] of Object.entries(ACTIONS)) {
  test(`typed text survives: ${action} inside the save delay, then a restart`, async () => {
    if (action === "switch book") await host.ok("create_project", { input: { title: "Elsewhere" } });
    const rows = [];
    for (const [name, screen] of Object.entries(SCREENS)) {
      const book = await host.ok("create_project", { input: { title: `${name} ${action}` } });
      await screen.seed(book);
      // The Outline's scene title is searched on screen; the others are field values.
      const typed = name === "Outline" ? `Lighthouse ${action}` : `${name} typed before ${action} ✓`;
      const app = await openBook(book.id, screen.tab);
      await screen.reach(app.page);
      await screen.type(app.page, typed);
      await act(app);
      // The quit is answered only once the saves have ended: what was typed is stored now.
      if (action === "quit") assert.equal(await screen.stored(book), typed, `${name}: stored when the quit was answered`);
      else assert.equal(await eventually(() => screen.stored(book), typed), typed, `${name}: stored after ${action}`);
      await app.context.close();
      rows.push({ name, screen, book, typed });
    }

    await chrome.closeContexts();
    await host.restart();
    const app = await open();
    for (const { name, screen, book, typed } of rows) {
      assert.equal(await screen.stored(book), typed, `${name}: stored after the restart`);
      await openBook(book.id, screen.tab, app);
      await screen.reach(app.page);
      if (name === "Outline") await app.page.getByText(typed).waitFor();
      assert.equal(await screen.shown(app.page), typed, `${name}: shown after the restart`);
    }
    assert.deepEqual(app.problems, []);
  });
}

test("the voice analysis answering while the writer types keeps what was typed", async () => {
  await host.ok("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: model.url(""), ollamaModel: "tiny:1b" } });
  const book = await host.ok("create_project", { input: { title: "Voiced", style: { tone: "Wry" } } });
  await host.ok("create_chapter", { input: { projectId: book.id, title: "One", content: words(250, "sea") } });
  const profile = { metrics: { sentenceLengthAvg: 9 }, writingPrompt: "Write in a style that drifts.", sampleExcerpts: [] };
  // The model answers once the Idea tab's autosave has stored the genre.
  await model.script({ path: "/api/chat", reply: JSON.stringify(profile), gate: "profile" });
  const { page, problems } = await openBook(book.id, "idea");
  await page.getByRole("button", { name: "Analyze My Voice" }).click();
  await page.getByLabel("Genre").fill("Sea thriller");
  assert.equal(await eventually(async () => (await host.ok("get_project", { id: book.id })).style.genre, "Sea thriller"), "Sea thriller");
  await model.release("profile");
  await page.getByTestId("voice-profile-card").getByText("Write in a style that drifts.").waitFor();
  const stored = (await host.ok("get_project", { id: book.id })).style;
  assert.equal(stored.genre, "Sea thriller");
  assert.equal(stored.tone, "Wry");
  assert.equal(stored.voiceProfile.writingPrompt, "Write in a style that drifts.");
  // A later edit keeps both.
  await page.getByLabel("Target Audience").fill("Adults");
  assert.equal(await eventually(async () => (await host.ok("get_project", { id: book.id })).style.audience, "Adults"), "Adults");
  const last = (await host.ok("get_project", { id: book.id })).style;
  assert.equal(last.genre, "Sea thriller");
  assert.equal(last.voiceProfile.writingPrompt, "Write in a style that drifts.");
  assert.deepEqual(problems, []);
});

test("a World item closed inside the delay and opened again shows the new text; the next autosave keeps it", async () => {
  const book = await host.ok("create_project", { input: { title: "Reopened" } });
  await SCREENS.World.seed(book);
  const { page, problems } = await openBook(book.id, "worldbuilding");
  const dialog = page.getByRole("dialog", { name: "Edit Location" });
  await page.getByRole("button", { name: "Edit Ravenhold" }).click();
  await dialog.getByLabel("Description").fill("A drowned port");
  await dialog.getByRole("button", { name: "Close" }).first().click();
  await dialog.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Edit Ravenhold" }).click();
  assert.equal(await dialog.getByLabel("Description").inputValue(), "A drowned port");
  await dialog.getByRole("button", { name: /Detailed Fields/ }).click();
  await dialog.getByLabel("Climate").fill("Foggy");
  const climate = async () => (await host.ok("list_worldbuilding_items", { projectId: book.id }))[0].data.climate ?? null;
  assert.equal(await eventually(climate, "Foggy"), "Foggy");
  assert.equal((await host.ok("list_worldbuilding_items", { projectId: book.id }))[0].data.description, "A drowned port");
  assert.deepEqual(problems, []);
});

test("an import killed in the middle of its run leaves no live partial book", async () => {
  const chapters = Array.from({ length: 300 }, (_, i) => `# Chapter ${i + 1}\n\n${words(40, `w${i}`)}`).join("\n\n");
  const app = await open();
  const { page } = app;
  assert.equal(await waitForStart(page), "frame");
  await page.getByTestId("dashboard-page").waitFor();
  await page.getByRole("button", { name: "Import", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Import Manuscript" });
  await dialog.getByLabel(/^Basic import/).check();
  await page.getByTestId("import-file-input").setInputFiles({ name: "Cut Short.md", mimeType: "text/markdown", buffer: Buffer.from(chapters) });
  await page.locator('[data-testid="import-dialog"][data-stage="review"]').waitFor();
  await page.getByRole("button", { name: "Import Project" }).click();

  // Kill the program once part of the book is in.
  const count = (sql) => Number(execFileSync("sqlite3", ["-cmd", ".timeout 5000", host.databasePath, sql]).toString().trim() || 0);
  const madeSoFar = () => count("SELECT COUNT(*) FROM chapters WHERE project_id IN (SELECT id FROM projects WHERE title = 'Cut Short')");
  assert.ok((await eventually(async () => madeSoFar() >= 20, true)) === true, "the run never got going");
  await host.kill();
  await chrome.closeContexts();
  await host.start({ args: host.args, dataHome: host.dataHome });

  const made = madeSoFar();
  assert.ok(made >= 20 && made < 300, `the kill came mid-run (${made} chapters)`);
  const live = await host.ok("list_projects");
  assert.equal(live.filter((p) => p.title === "Cut Short").length, 0, "no live partial book");
  // The interrupted import is in the trash.
  assert.equal(count("SELECT COUNT(*) FROM projects WHERE title = 'Cut Short' AND deleted_at IS NOT NULL"), 1);
});
