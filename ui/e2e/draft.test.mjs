// The Draft tab against the test host: writing and reloading, quick switching while typing, the
// binder's operations, snapshots, notes, focus mode, split, a failed save and its retry under a
// held lock, and screenshots.
import assert from "node:assert/strict";
import { test } from "node:test";
import { focusSteadily, keyboardDrag, screenshot, usePages, waitForFocus, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

async function newBook(title = "Draft Book") {
  return host.ok("create_project", { input: { title } });
}

const chapter = (projectId, title, extra = {}) =>
  host.ok("create_chapter", { input: { projectId, title, nodeType: "CHAPTER", ...extra } });

async function openDraft(projectId, options = {}) {
  const app = await open(options);
  await app.page.goto(`${host.url}project/${projectId}?tab=draft`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByRole("complementary", { name: "Binder panel" }).waitFor();
  // Every question the tab asks is answered yes.
  app.page.on("dialog", (dialog) => void dialog.accept());
  return app;
}

const row = (page, title) => page.getByRole("button", { name: title, exact: true });
const editor = (page, title) => page.getByRole("textbox", { name: `Text of ${title}` });
const status = (page) => page.getByTestId("save-status");
const saved = (page) => status(page).getByText("Saved", { exact: true }).waitFor();
const stored = async (projectId) => host.ok("list_chapters", { projectId });
const contentOf = async (projectId, title) => (await stored(projectId)).find((n) => n.title === title)?.content ?? null;

async function waitForStored(projectId, title, content) {
  for (let i = 0; i < 50; i += 1) {
    if ((await contentOf(projectId, title)) === content) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.equal(await contentOf(projectId, title), content);
}

test("text typed into a chapter is saved, counted and there after a reload", async () => {
  const book = await newBook();
  await chapter(book.id, "One");
  const { page, problems } = await openDraft(book.id);
  await row(page, "One").click();
  await editor(page, "One").pressSequentially("hello brave world");
  await saved(page);
  await page.getByText("Chapter: 3 words").waitFor();
  assert.equal(await contentOf(book.id, "One"), "hello brave world");

  await page.reload();
  await row(page, "One").click();
  assert.equal(await editor(page, "One").inputValue(), "hello brave world");
  assert.deepEqual(problems, []);
});

test("switching quickly between chapters while typing keeps each chapter's own text", async () => {
  const book = await newBook();
  await chapter(book.id, "One");
  await chapter(book.id, "Two");
  const { page } = await openDraft(book.id);
  for (let round = 0; round < 3; round += 1) {
    await row(page, "One").click();
    await editor(page, "One").press("End");
    await editor(page, "One").pressSequentially(`a${round} `);
    await row(page, "Two").click();
    await editor(page, "Two").press("End");
    await editor(page, "Two").pressSequentially(`b${round} `);
  }
  await row(page, "One").click();
  assert.equal(await editor(page, "One").inputValue(), "a0 a1 a2 ");
  await row(page, "Two").click();
  assert.equal(await editor(page, "Two").inputValue(), "b0 b1 b2 ");
  await waitForStored(book.id, "One", "a0 a1 a2 ");
  await waitForStored(book.id, "Two", "b0 b1 b2 ");
});

async function addFromMenu(page, type, title) {
  await page.getByRole("button", { name: "Add to binder" }).click();
  await page.getByRole("menuitem", { name: type, exact: true }).click();
  const dialog = page.getByRole("dialog", { name: `New ${type}` });
  await dialog.getByPlaceholder(`${type} title...`).fill(title);
  await dialog.getByRole("button", { name: "Create" }).click();
  await dialog.waitFor({ state: "detached" });
  await row(page, title).waitFor();
}

async function contextMenu(page, title, ...path) {
  await row(page, title).click({ button: "right" });
  for (const entry of path.slice(0, -1)) await page.getByRole("menuitem", { name: entry, exact: true }).hover();
  await page.getByRole("menuitem", { name: path[path.length - 1], exact: true }).click();
}

test("binder nodes are created, renamed, nested, reordered, moved and deleted", async () => {
  const book = await newBook();
  const { page, problems } = await openDraft(book.id);
  await page.getByText("No chapters yet").waitFor();

  await addFromMenu(page, "Part", "Book One");
  // With the part open, a new chapter goes inside it.
  await addFromMenu(page, "Chapter", "Arrival");
  let nodes = await stored(book.id);
  const part = nodes.find((n) => n.title === "Book One");
  assert.equal(nodes.find((n) => n.title === "Arrival").parentId, part.id);

  // Add a child scene: it opens in rename mode.
  await contextMenu(page, "Arrival", "Add Child", "Scene");
  const rename = page.getByRole("textbox", { name: "Rename New Scene" });
  await rename.fill("Harbour");
  await rename.press("Enter");
  await row(page, "Harbour").waitFor();
  await contextMenu(page, "Arrival", "Rename");
  await page.getByRole("textbox", { name: "Rename Arrival" }).fill("The Arrival");
  await page.getByRole("textbox", { name: "Rename Arrival" }).press("Enter");
  await row(page, "The Arrival").waitFor();

  // Two more chapters in the part, then the first dragged (by keyboard) below the second.
  await row(page, "Book One").click();
  await addFromMenu(page, "Chapter", "Storm");
  await row(page, "Book One").click();
  await addFromMenu(page, "Chapter", "Calm");
  // The keyboard drag moves one row per step; the scene under the chapter is another group's row.
  await keyboardDrag(page.getByRole("button", { name: "Reorder The Arrival" }), ["ArrowDown", "ArrowDown"]);
  const order = async () =>
    (await stored(book.id))
      .filter((n) => n.parentId === part.id)
      .sort((a, b) => a.sortOrder - b.sortOrder)
      .map((n) => n.title);
  for (let i = 0; i < 30 && (await order())[0] === "The Arrival"; i += 1) await page.waitForTimeout(100);
  assert.deepEqual(await order(), ["Storm", "The Arrival", "Calm"]);

  // Fold and unfold the chapter's scenes.
  await page.getByRole("button", { name: "Collapse The Arrival" }).click();
  await row(page, "Harbour").waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Expand The Arrival" }).click();
  await row(page, "Harbour").waitFor();

  // Move a chapter to the top level, then into a folder (made beside the open chapter, in the part).
  await addFromMenu(page, "Folder", "Drafts");
  await contextMenu(page, "Calm", "Move to section", "Top level");
  await page.getByText("Moved to top level").waitFor();
  await contextMenu(page, "Calm", "Move to section", "Drafts");
  await page.getByText('Moved to "Drafts"').waitFor();
  nodes = await stored(book.id);
  assert.equal(nodes.find((n) => n.title === "Calm").parentId, nodes.find((n) => n.title === "Drafts").id);

  // Deleting the part takes its chapters, scene and folder; the question counts them.
  const questions = [];
  page.on("dialog", (dialog) => questions.push(dialog.message()));
  await page.getByRole("button", { name: "Delete Book One" }).click({ force: true });
  await row(page, "Book One").waitFor({ state: "detached" });
  assert.match(questions.at(-1), /^Delete "Book One"\? It contains 5 items that will be lost\. This cannot be undone\.$/);
  assert.deepEqual(await stored(book.id), []);
  await page.getByText("Select a chapter to start writing").waitFor();
  assert.deepEqual(problems, []);
});

for (const colorScheme of ["light", "dark"]) {
  test(`a scene left outside any chapter moves back into one (${colorScheme})`, async () => {
    const book = await newBook("Loose Scene");
    const arrival = await chapter(book.id, "Arrival");
    await host.ok("create_chapter", { input: { projectId: book.id, title: "Harbour", nodeType: "SCENE", parentId: arrival.id } });
    const { page, problems } = await openDraft(book.id, { colorScheme });
    await page.setViewportSize({ width: 900, height: 600 });
    await row(page, "Harbour").waitFor();
    const parentOf = async (title) => (await stored(book.id)).find((n) => n.title === title).parentId;
    // A part cannot hold a scene: the scene goes to the top level, and stays there when the part
    // becomes a chapter again.
    await contextMenu(page, "Arrival", "Change Type", "Part");
    for (let i = 0; i < 50 && (await parentOf("Harbour")) !== null; i += 1) await page.waitForTimeout(100);
    assert.equal(await parentOf("Harbour"), null);
    await contextMenu(page, "Arrival", "Change Type", "Chapter");
    for (let i = 0; i < 50 && (await stored(book.id)).find((n) => n.title === "Arrival").nodeType !== "CHAPTER"; i += 1) {
      await page.waitForTimeout(100);
    }
    await row(page, "Harbour").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Move to section", exact: true }).hover();
    const target = page.getByRole("menuitem", { name: "Arrival", exact: true });
    await target.waitFor();
    await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
    await screenshot(page, `draft-move-scene-${colorScheme}`);
    await target.click();
    await page.getByText('Moved to "Arrival"').waitFor();
    assert.equal(await parentOf("Harbour"), arrival.id);
    assert.deepEqual(problems, []);
  });
}

for (const colorScheme of ["light", "dark"]) {
  test(`an opened hint keeps off the prose and the floating button; typewriter centres the last line (${colorScheme})`, async () => {
    await host.ok("update_settings", { updates: { typewriterMode: true } });
    try {
      const book = await newBook("Long Night");
      await chapter(book.id, "Watch", { content: Array.from({ length: 110 }, () => "The harbour light flickered again.").join("\n") });
      const { page, problems } = await openDraft(book.id, { colorScheme });
      await page.setViewportSize({ width: 900, height: 600 });
      await row(page, "Watch").click();
      await page.getByRole("button", { name: /crutch(es)? in this chapter$/ }).click();
      const panel = page.getByRole("region", { name: "Overused words" });
      await panel.waitFor();
      const box = async (locator) => locator.boundingBox();
      const apart = (a, b) => a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      const field = await box(editor(page, "Watch"));
      const shown = await box(panel);
      assert.ok(apart(shown, field), "the panel does not cover the text");
      assert.ok(shown.y + shown.height <= 600, "the whole panel is on screen");
      assert.ok(
        apart(await box(panel.getByRole("button", { name: "Don't show crutch signals in this project" })), await box(page.getByRole("button", { name: "Quick Capture" }))),
        "the floating button leaves the panel's buttons free",
      );
      await page.mouse.move(0, 0);
      await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
      await screenshot(page, `draft-hint-open-${colorScheme}`);
      await panel.getByRole("button", { name: "Collapse" }).click();

      // Typing on the last line brings it to mid-height: there is room to scroll past the end.
      await editor(page, "Watch").click();
      await page.keyboard.press("Control+End");
      await page.keyboard.type(" Then dark.");
      await page.waitForFunction(
        (label) => {
          const f = document.querySelector(`textarea[aria-label="${label}"]`);
          const lines = f.value.split("\n").length;
          const lineHeight = parseFloat(getComputedStyle(f).lineHeight);
          const caretTop = parseFloat(getComputedStyle(f).paddingTop) + (lines - 1) * lineHeight - f.scrollTop;
          return Math.abs(caretTop - f.clientHeight / 2) < 2 * lineHeight;
        },
        "Text of Watch",
        { timeout: 10000 },
      );
      assert.deepEqual(problems, []);
    } finally {
      await host.ok("update_settings", { updates: { typewriterMode: false } });
    }
  });
}

test("a snapshot is taken and restored, keeping the replaced text as a snapshot too", async () => {
  const book = await newBook();
  await chapter(book.id, "One", { content: "The first version." });
  const { page } = await openDraft(book.id);
  await row(page, "One").click();
  await page.getByRole("button", { name: "Snapshot" }).click();
  await page.getByText("Snapshot created").first().waitFor();
  await editor(page, "One").fill("A rewrite I regret.");
  await saved(page);

  await page.getByRole("button", { name: "History" }).click();
  const history = page.getByRole("dialog", { name: "Version History" });
  await history.getByText("The first version....").waitFor();
  await history.getByRole("button", { name: "Restore" }).click();
  await history.waitFor({ state: "detached" });
  await page.getByText("Snapshot restored").waitFor();
  assert.equal(await editor(page, "One").inputValue(), "The first version.");
  assert.equal(await contentOf(book.id, "One"), "The first version.");
  const id = (await stored(book.id))[0].id;
  const snapshots = await host.ok("list_chapter_snapshots", { chapterId: id });
  assert.deepEqual(snapshots.map((s) => s.content).sort(), ["A rewrite I regret.", "The first version."]);
});

test("notes are added to the open chapter, resolved and deleted", async () => {
  const book = await newBook();
  await chapter(book.id, "One");
  const { page } = await openDraft(book.id);
  await row(page, "One").click();
  await page.getByRole("button", { name: "Add note" }).click();
  await page.getByRole("radio", { name: "question" }).click();
  await page.getByPlaceholder("Note...").fill("Why does she stay?");
  await page.getByPlaceholder("Note...").press("Enter");
  await page.getByText("Why does she stay?").waitFor();
  let notes = await host.ok("list_scene_notes", { projectId: book.id });
  assert.equal(notes.length, 1);
  assert.equal(notes[0].noteType, "question");
  assert.equal(notes[0].chapterId, (await stored(book.id))[0].id);

  await page.getByRole("button", { name: "Resolve note: Why does she stay?" }).click();
  await page.getByRole("button", { name: "Reopen note: Why does she stay?" }).waitFor();
  notes = await host.ok("list_scene_notes", { projectId: book.id });
  assert.equal(notes[0].resolved, true);

  await page.getByRole("button", { name: "Delete note" }).click({ force: true });
  await page.getByText("No notes for this chapter").waitFor();
  assert.deepEqual(await host.ok("list_scene_notes", { projectId: book.id }), []);
});

test("focus mode opens from the editor with Ctrl+Shift+F, edits the same text and leaves with Escape", async () => {
  const book = await newBook();
  await chapter(book.id, "One", { content: "Begin." });
  const { page } = await openDraft(book.id);
  await row(page, "One").click();
  await editor(page, "One").focus();
  await page.keyboard.press("Control+Shift+F");
  const layer = page.getByRole("dialog", { name: "Focus mode: One" });
  await layer.waitFor();
  const field = layer.getByRole("textbox", { name: "Focus text of One" });
  await field.press("End");
  await field.pressSequentially(" Then more.");
  await layer.getByText("3 words").waitFor();
  await page.keyboard.press("Escape");
  await layer.waitFor({ state: "detached" });
  assert.equal(await editor(page, "One").inputValue(), "Begin. Then more.");
  await waitForStored(book.id, "One", "Begin. Then more.");
});

test("split puts the text after the caret into a new chapter right after the original", async () => {
  const book = await newBook();
  await chapter(book.id, "One");
  await chapter(book.id, "Two", { content: "Later." });
  const { page } = await openDraft(book.id);
  await row(page, "One").click();
  // Typed and split within the autosave delay: the pending save must not write the whole text back.
  await editor(page, "One").pressSequentially("First half.  Second half.");
  await editor(page, "One").evaluate((field) => field.setSelectionRange(12, 12));
  await page.getByRole("button", { name: "Split" }).click();
  await page.getByText("Chapter split successfully").waitFor();
  await editor(page, "One (continued)").waitFor();
  await page.waitForTimeout(1500);
  const nodes = (await stored(book.id)).sort((a, b) => a.sortOrder - b.sortOrder);
  assert.deepEqual(
    nodes.map((n) => [n.title, n.content]),
    [
      ["One", "First half."],
      ["One (continued)", "Second half."],
      ["Two", "Later."],
    ],
  );
  const snapshots = await host.ok("list_chapter_snapshots", { chapterId: nodes[0].id });
  assert.equal(snapshots.length, 1);
  assert.match(snapshots[0].label, /^Before split /);
  assert.equal(snapshots[0].content, "First half.  Second half.");
});

test("a failed save shows Not saved, and nothing is lost once saving works again", async () => {
  const book = await newBook();
  await chapter(book.id, "One");
  const { page } = await openDraft(book.id);
  await row(page, "One").click();
  host.sql(
    "CREATE TRIGGER refuse_text BEFORE UPDATE OF content ON chapters BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;",
  );
  try {
    await editor(page, "One").pressSequentially("words that must survive");
    await status(page).getByText("Not saved").waitFor();
    await page.getByText("Failed to save").waitFor();
    // More typing retries and still shows the failure, never "Saving..." for good.
    const retried = page.waitForResponse(
      (response) => response.url().endsWith("/__ipc/update_chapter") && (response.request().postData() ?? "").includes("survive twice"),
    );
    await editor(page, "One").pressSequentially(" twice");
    await retried;
    await status(page).getByText("Not saved", { exact: true }).waitFor();
    assert.equal(await status(page).textContent(), "Not saved");
  } finally {
    host.sql("DROP TRIGGER refuse_text;");
  }
  await editor(page, "One").press("Control+s");
  await saved(page);
  assert.equal(await contentOf(book.id, "One"), "words that must survive twice");
});

test("a save refused while another program holds the database is tried again until stored, on the same tab", async () => {
  const book = await newBook();
  await chapter(book.id, "One");
  const { page } = await openDraft(book.id);
  await row(page, "One").click();
  const release = await host.holdWriteLock();
  try {
    await editor(page, "One").pressSequentially("typed while the file was busy");
    // The core gives up after its busy time-out.
    await status(page).getByText("Not saved").waitFor();
    await page.getByText("Failed to save").waitFor();
  } finally {
    await release();
  }
  // No key, no switch, no leaving: the saver's own retry stores the text.
  await saved(page);
  assert.equal(await contentOf(book.id, "One"), "typed while the file was busy");
});

const CHAPTER_TEXT = [
  "The lighthouse had been dark for eleven years when Maren climbed its stairs again. Salt had eaten the railings, and the lamp room smelled of tar and old rain.",
  "",
  "She set the lantern on the sill and waited. Out past the breakers, something answered: a slow pulse of green light, steady as a heartbeat, where no ship should be.",
  "",
  "\u201CYou came back,\u201D said a voice behind her. She did not turn around.",
].join("\n");

for (const colorScheme of ["light", "dark"]) {
  test(`the Draft tab with a chapter open (${colorScheme})`, async () => {
    const book = await newBook("The Keeper");
    const part = await host.ok("create_chapter", { input: { projectId: book.id, title: "Part One", nodeType: "PART" } });
    await chapter(book.id, "The Return", { content: CHAPTER_TEXT, parentId: part.id });
    await chapter(book.id, "Green Light", { parentId: part.id, content: "Draft." });
    await chapter(book.id, "Epilogue");
    await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Maren Holt" }, role: "protagonist" } } });
    const { page, problems } = await openDraft(book.id, { colorScheme });
    await row(page, "The Return").click();
    await page.getByRole("button", { name: "Inspector" }).click();
    await page.getByRole("complementary", { name: "Inspector" }).waitFor();
    await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
    await screenshot(page, `draft-${colorScheme}`);
    assert.deepEqual(problems, []);
  });
}

test("Undo and Redo never bring one chapter's typing into another, also when both are empty", async () => {
  const book = await newBook("Empty Chapters");
  for (const title of ["Empty A", "Empty B", "Empty C"]) await chapter(book.id, title);
  const { page, problems } = await openDraft(book.id);
  const typeInto = async (title) => {
    await row(page, title).click();
    await editor(page, title).pressSequentially("Secret plan for chapter A");
    await waitForStored(book.id, title, "Secret plan for chapter A");
  };
  const keysIn = async (title, keys) => {
    await row(page, title).click();
    await editor(page, title).click();
    for (const key of keys) {
      await page.keyboard.press(key);
      assert.equal(await editor(page, title).inputValue(), "", `${key} in ${title}`);
    }
  };
  // Emptied by select-all and Delete, then Undo in the next chapter and in one just made.
  await typeInto("Empty A");
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Delete");
  await waitForStored(book.id, "Empty A", "");
  await keysIn("Empty B", ["Control+z"]);
  await addFromMenu(page, "Chapter", "Made Now");
  await keysIn("Made Now", ["Control+z"]);
  // Emptied by Undo, then Redo in the next chapter.
  await typeInto("Empty C");
  for (let i = 0; i < 5; i += 1) await page.keyboard.press("Control+z");
  assert.equal(await editor(page, "Empty C").inputValue(), "");
  await waitForStored(book.id, "Empty C", "");
  await keysIn("Empty B", ["Control+Shift+z", "Control+y"]);
  // B's own typing is undone, and nothing before it.
  await page.keyboard.type("Hi");
  await page.keyboard.press("Control+z");
  await page.keyboard.press("Control+z");
  assert.equal(await editor(page, "Empty B").inputValue(), "");
  await page.keyboard.type("Own words");
  await waitForStored(book.id, "Empty B", "Own words");
  for (const title of ["Empty A", "Empty C", "Made Now"]) assert.equal((await contentOf(book.id, title)) ?? "", "", title);
  assert.deepEqual(problems, []);
});

test("Ctrl+Z in Quick Capture over a chapter undoes the idea only; the chapter and its caret stay", async () => {
  const book = await newBook("Undo Book");
  await chapter(book.id, "Long Night", { content: "The lamp was lit." });
  const { page, problems } = await openDraft(book.id);
  await row(page, "Long Night").click();
  // By its label attribute: the open dialog hides the chapter from the accessibility tree.
  const field = page.locator('textarea[aria-label="Text of Long Night"]');
  await field.click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" The fog rolled in.");
  await waitForStored(book.id, "Long Night", "The lamp was lit. The fog rolled in.");
  await page.getByRole("button", { name: "Quick Capture" }).click();
  const idea = page.getByRole("textbox", { name: "Idea" });
  await waitForFocus(idea);
  await page.keyboard.type("bell idea");
  for (let i = 0; i < 3; i += 1) await page.keyboard.press("Control+z");
  assert.equal(await idea.inputValue(), "");
  assert.equal(await idea.evaluate((element) => element === document.activeElement), true);
  await page.keyboard.type("nets");
  assert.equal(await idea.inputValue(), "nets");
  assert.equal(await field.inputValue(), "The lamp was lit. The fog rolled in.");
  await page.keyboard.press("Escape");
  await page.getByRole("dialog", { name: "Quick Capture" }).waitFor({ state: "detached" });
  // Back in the chapter, Undo takes back the writer's own typing there, word by word.
  await focusSteadily(field);
  await page.keyboard.press("Control+z");
  assert.equal(await field.inputValue(), "The lamp was lit. The fog rolled");
  await waitForStored(book.id, "Long Night", "The lamp was lit. The fog rolled");
  assert.deepEqual(problems, []);
});
