// The import dialog against the test host: a Word file made by the docx package read and analysed
// through the fake model server, a Markdown file dropped and a Windows-1252 text picked as basic
// imports, a backup downloaded from the Exports tab read back into the same book, and a Scrivener
// project chosen through the folder dialog; each new book opened to see its chapters. A failing
// import leaves nothing but a trashed project, and so does one killed the moment its project is
// made. Screenshots of the stages in light and dark.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { Document, HeadingLevel, Packer, Paragraph } from "docx";
import { makeExportBook } from "./export-book.mjs";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

const here = new URL(".", import.meta.url).pathname;
const scrivenerFixture = join(here, "../../tests/fixtures/scrivener/Harbour Lights.scriv");

const { host, open } = usePages();

let model;
let files;
before(async () => {
  model = await startFakeModelServer();
  files = mkdtempSync(join(tmpdir(), "tallowind-import-"));
});
after(async () => {
  await model?.stop();
  if (files) rmSync(files, { recursive: true, force: true });
});

const words = (n, word) => Array.from({ length: n }, (_, i) => `${word}${i % 7}`).join(" ");

/** Rows of a query on the host's database, trashed projects included. */
function rows(sql) {
  const out = execFileSync("sqlite3", ["-json", "-cmd", ".timeout 5000", host.databasePath, sql]).toString().trim();
  return out === "" ? [] : JSON.parse(out);
}

async function useModel() {
  await host.ok("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: model.url(""), ollamaModel: "tiny:1b" } });
  await model.reset();
}

/** The dashboard with the import dialog open. */
async function openImport(options = {}) {
  const app = await open(options);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("dashboard-page").waitFor();
  await app.page.getByRole("button", { name: "Import", exact: true }).click();
  const dialog = app.page.getByRole("dialog", { name: "Import Manuscript" });
  await dialog.getByText("Drop your file here or click to browse").waitFor();
  return { ...app, dialog };
}

const stageOf = (page) => page.getByTestId("import-dialog").getAttribute("data-stage");
const waitStage = (page, stage) => page.locator(`[data-testid="import-dialog"][data-stage="${stage}"]`).waitFor();

/**
 * Holds the page's calls of `command` until the answered function is called, so the busy screen of a
 * quick step stays until the test has seen it; the held calls go on then, and later ones pass.
 */
async function holdCommand(page, command) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  await page.route(`**/__ipc/${command}`, async (route) => {
    await released;
    await route.continue();
  });
  return release;
}

async function settledScreenshot(page, name) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

/** Runs the reviewed import; answers the done screen's entries. */
async function importReviewed(page) {
  await page.getByRole("button", { name: "Import Project" }).click();
  await page.getByText("Import Complete!").waitFor();
  return page.getByTestId("import-counts").getByRole("listitem").allTextContents();
}

/** "Open Project", then the new book's binder shows these titles. */
async function openAndSeeChapters(page, titles) {
  await page.getByRole("button", { name: "Open Project" }).click();
  await page.getByTestId("project-title").waitFor();
  const binder = page.getByRole("complementary", { name: "Binder panel" });
  if ((await binder.count()) === 0) await page.getByRole("tab", { name: "Draft" }).click();
  for (const title of titles) await binder.getByRole("button", { name: title, exact: true }).waitFor();
  return new URL(page.url()).pathname.split("/").pop();
}

const projectByTitle = async (title) => (await host.ok("list_projects")).find((p) => p.title === title);

test("a Word file made by the docx package, analysed by the model, becomes a book with its cast", async () => {
  await useModel();
  const doc = new Document({
    sections: [
      {
        children: [
          new Paragraph({ text: "Chapter One", heading: HeadingLevel.HEADING_1 }),
          new Paragraph(`Maren climbed the ninety steps. ${words(40, "salt")}`),
          new Paragraph({ text: "Chapter Two", heading: HeadingLevel.HEADING_1 }),
          new Paragraph(`Jonas rowed out at dawn & waited. ${words(40, "tide")}`),
        ],
      },
    ],
  });
  const path = join(files, "Harbour Draft.docx");
  writeFileSync(path, await Packer.toBuffer(doc));
  const analysis = {
    title: "The Lighthouse Keeper",
    idea: "A keeper's daughter relights the lamp.",
    genre: "Literary",
    tone: "Brooding",
    pov: "third-limited",
    tense: "past",
    themes: ["duty", "grief"],
    outline: [{ title: "Act One", description: "The storm", chapters: [{ title: "Landfall", summary: "Maren climbs", scenes: [] }] }],
    characters: [
      { name: "Maren Holt", aliases: "Mare", role: "protagonist", description: "tall", personality: "stubborn", arc: "learns" },
      { name: "Jonas", role: "supporting" },
    ],
    worldbuilding: [{ type: "LOCATION", name: "The Old Lighthouse", description: "White stone" }, { type: "PLACE", name: "dropped" }],
    consistency: [{ category: "RULE", title: "Steps", content: "Ninety steps" }],
    timeline: [{ title: "The storm", description: "", eventDate: "Autumn" }],
    relationships: [{ character1: "jonas", character2: "Maren Holt", type: "FAMILY", description: "siblings" }],
  };
  // The answer waits until the analysing screen was seen.
  await model.script({ path: "/api/chat", reply: "```json\n" + JSON.stringify(analysis) + "\n```", gate: "analysed" });

  const { page, dialog, problems } = await openImport();
  await settledScreenshot(page, "import-upload-light");
  await page.getByTestId("import-file-input").setInputFiles(path);
  await dialog.getByText("AI is analyzing your manuscript...").waitFor();
  await dialog.getByText("This may take a minute depending on manuscript length and your model.").waitFor();
  await screenshot(page, "import-analyzing-light");
  await model.release("analysed");

  await waitStage(page, "review");
  await dialog.getByText("The Lighthouse Keeper").waitFor();
  await dialog.getByText("A keeper's daughter relights the lamp.").waitFor();
  for (const chip of ["Literary", "Brooding", "third-limited", "past", "duty", "grief"]) await dialog.getByText(chip, { exact: true }).waitFor();
  assert.deepEqual(await page.getByTestId("import-tiles").getByRole("listitem").allTextContents(), [
    "2Chapters",
    "2Characters",
    "1Worldbuilding",
    "1Consistency Item",
    "1Timeline Event",
    "1Relationship",
  ]);
  await dialog.getByText("Characters (2)").click();
  await dialog.getByText("Maren Holt — protagonist").waitFor();
  await settledScreenshot(page, "import-review-manuscript-light");

  // The request: the excerpts of both chapters, the answer asked for as JSON.
  const sent = JSON.parse((await model.requests()).find((r) => r.path === "/api/chat").body);
  assert.equal(sent.format, "json");
  assert.match(sent.messages[1].content, /^Analyze this manuscript \(\d+ words total, 2 chapters\)/);
  assert.match(sent.messages[1].content, /--- Chapter One ---\nMaren climbed the ninety steps\./);
  assert.match(sent.messages[1].content, /--- Chapter Two ---\nJonas rowed out at dawn & waited\./);

  assert.deepEqual(await importReviewed(page), [
    "2 chapters",
    "2 characters",
    "1 relationship",
    "1 worldbuilding",
    "1 consistency",
    "1 timeline",
  ]);
  await dialog.getByText("Your manuscript has been imported successfully.").waitFor();
  await settledScreenshot(page, "import-done-light");
  const id = await openAndSeeChapters(page, ["Chapter One", "Chapter Two"]);

  const project = await host.ok("get_project", { id });
  assert.equal(project.title, "The Lighthouse Keeper");
  assert.deepEqual(project.style, { genre: "Literary", pov: "third-limited", tense: "past", themes: ["duty", "grief"], tone: "Brooding" });
  const chapters = await host.ok("list_chapters", { projectId: id });
  assert.match(chapters.find((c) => c.title === "Chapter Two").content, /^Jonas rowed out at dawn & waited\./);
  const cast = await host.ok("list_characters", { projectId: id });
  assert.deepEqual(cast.map((c) => c.payload.coreInfo.fullName).sort(), ["Jonas", "Maren Holt"]);
  const [link] = await host.ok("list_relationships", { projectId: id });
  assert.equal(link.type, "FAMILY");
  assert.deepEqual(problems, []);
});

/** Windows-1252 bytes of a text holding only ASCII and the few characters used here. */
function windows1252(text) {
  const high = { "\u201c": 0x93, "\u201d": 0x94, "\u2019": 0x92, "\u2014": 0x97, "é": 0xe9 };
  return Buffer.from([...text].map((ch) => high[ch] ?? ch.charCodeAt(0)));
}

test("a Markdown file dropped and a Windows-1252 text picked come in as chapters only", async () => {
  const { page, dialog, problems } = await openImport();

  // Refused files show their texts.
  await page.getByTestId("import-file-input").setInputFiles({ name: "notes.rtf", mimeType: "text/rtf", buffer: Buffer.from("{\\rtf1 x}") });
  await dialog.getByText("Import Failed").waitFor();
  await dialog.getByText("Unsupported file type: .rtf. Supported: .docx, .md, .txt").waitFor();
  await settledScreenshot(page, "import-error-light");
  await dialog.getByRole("button", { name: "Try Again" }).click();

  await dialog.getByLabel(/^Basic import/).check();
  const markdown = [
    "# Part One",
    "",
    "## Chapter 1",
    "",
    `The *first* morning. ${words(30, "fog")}`,
    "",
    "* * *",
    "",
    `Later that night. ${words(30, "rain")}`,
    "",
    "## Chapter 2",
    "",
    `A [link](http://example.invalid) and more. ${words(30, "wind")}`,
  ].join("\n");
  await page.evaluate(({ name, text }) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], name, { type: "text/markdown" }));
    const zone = document.querySelector('[data-testid="import-drop-zone"]');
    zone.dispatchEvent(new DragEvent("dragover", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    zone.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, { name: "my_first-novel.md", text: markdown });
  await waitStage(page, "review");
  await dialog.getByText("my first novel", { exact: true }).waitFor();
  assert.deepEqual(await page.getByTestId("import-tiles").getByRole("listitem").allTextContents(), ["1Part", "2Chapters", "2Scenes"]);
  assert.deepEqual(await importReviewed(page), ["1 part", "2 chapters", "2 scenes"]);
  const mdId = await openAndSeeChapters(page, ["Part One", "Chapter 1", "Chapter 2"]);
  const mdChapters = await host.ok("list_chapters", { projectId: mdId });
  assert.deepEqual(
    mdChapters.filter((c) => c.nodeType === "SCENE").map((c) => c.content.split(" ").slice(0, 3).join(" ")),
    ["The first morning.", "Later that night."],
  );

  // Back on the dashboard: the Windows-1252 text through the picker.
  await page.goto(host.url);
  await page.getByRole("button", { name: "Import", exact: true }).click();
  const again = page.getByRole("dialog", { name: "Import Manuscript" });
  await again.getByLabel(/^Basic import/).check();
  const text = [
    "Chapter 1",
    "",
    `\u201cHello,\u201d said Ren\u00e9e \u2014 it\u2019s late. ${words(30, "ash")}`,
    "",
    "Chapter 2",
    "",
    `The caf\u00e9 was shut. ${words(30, "ember")}`,
  ].join("\r\n");
  await page.getByTestId("import-file-input").setInputFiles({ name: "Kiln.TXT", mimeType: "text/plain", buffer: windows1252(text) });
  await waitStage(page, "review");
  await again.getByText("Kiln", { exact: true }).waitFor();
  assert.deepEqual(await importReviewed(page), ["2 chapters"]);
  const txtId = await openAndSeeChapters(page, ["Chapter 1", "Chapter 2"]);
  const [first, second] = await host.ok("list_chapters", { projectId: txtId });
  assert.match(first.content, /^\u201cHello,\u201d said Ren\u00e9e \u2014 it\u2019s late\./);
  assert.match(second.content, /^The caf\u00e9 was shut\./);
  assert.deepEqual(problems, []);
});

test("a backup downloaded from the Exports tab reads back into the same book", async () => {
  const book = await makeExportBook(host, "Round Trip");
  await host.ok("create_timeline_event", { input: { projectId: book.id, title: "Die Flut", eventDate: "Herbst" } });
  await host.ok("create_consistency_item", { input: { projectId: book.id, category: "RULE", title: "Brücke", content: "Aus Holz" } });
  await host.ok("upsert_story_compass", { input: { projectId: book.id, theme: "Heimkehr" } });

  const app = await open();
  const { page, problems } = app;
  await page.goto(`${host.url}project/${book.id}?tab=exports`);
  await page.getByRole("heading", { name: "Export Your Work" }).waitFor();
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("button", { name: "Export Full Project (JSON)" }).click(),
  ]);
  const backupPath = join(files, download.suggestedFilename());
  await download.saveAs(backupPath);

  await page.goto(host.url);
  await page.getByRole("button", { name: "Import", exact: true }).click();
  await page.getByTestId("import-file-input").setInputFiles(backupPath);
  const dialog = page.getByRole("dialog", { name: "Import Project" });
  await dialog.getByText("JSON IMPORT").waitFor();
  await dialog.getByText("Eine Brücke über den Fluss.").waitFor();
  await settledScreenshot(page, "import-review-backup-light");
  const createCharacters = await holdCommand(page, "create_character");
  await page.getByRole("button", { name: "Import Project" }).click();
  await dialog.getByText("Importing into project...").waitFor();
  await dialog.getByText("Creating characters...").waitFor();
  await screenshot(page, "import-importing-light");
  createCharacters();
  await page.getByText("Import Complete!").waitFor();
  assert.deepEqual(await page.getByTestId("import-counts").getByRole("listitem").allTextContents(), [
    "5 chapters",
    "2 characters",
    "1 worldbuilding",
    "1 consistency",
    "1 relationship",
    "1 timeline",
    "1 compass",
  ]);
  await dialog.getByText("Your project has been imported successfully.").waitFor();
  const id = await openAndSeeChapters(page, ["Erster Teil", "Kapitel Eins", "Szene am Fluss", "Kapitel Zwei", "Epilog"]);
  assert.notEqual(id, book.id);

  // Same books, chapters (each under the same parent), characters and the records beside them.
  const tree = async (projectId) => {
    const nodes = await host.ok("list_chapters", { projectId });
    const title = new Map(nodes.map((n) => [n.id, n.title]));
    return nodes.map((n) => [n.title, n.nodeType, title.get(n.parentId) ?? null, n.content, n.sortOrder]).sort();
  };
  assert.deepEqual(await tree(id), await tree(book.id));
  const [before, after] = await Promise.all([host.ok("get_project", { id: book.id }), host.ok("get_project", { id })]);
  for (const key of ["title", "idea", "style", "outline"]) assert.deepEqual(after[key], before[key], key);
  const payloads = async (projectId) => (await host.ok("list_characters", { projectId })).map((c) => c.payload);
  assert.deepEqual(await payloads(id), await payloads(book.id));
  const named = async (projectId) => {
    const cast = new Map((await host.ok("list_characters", { projectId })).map((c) => [c.id, c.payload.coreInfo.fullName]));
    return (await host.ok("list_relationships", { projectId })).map((r) => [cast.get(r.characterId1), cast.get(r.characterId2), r.type, r.description].sort());
  };
  assert.deepEqual(await named(id), await named(book.id));
  const world = async (projectId) => (await host.ok("list_worldbuilding_items", { projectId })).map((w) => [w.type, w.name, w.data]);
  assert.deepEqual(await world(id), await world(book.id));
  assert.equal((await host.ok("get_story_compass", { projectId: id })).theme, "Heimkehr");
  assert.deepEqual(problems, []);
});

test("a Scrivener project through the folder dialog, in dark, with the welcome after it", async () => {
  const { page, dialog, problems } = await openImport({ colorScheme: "dark" });
  await settledScreenshot(page, "import-upload-dark");

  // Closing the folder dialog without a choice changes nothing.
  await page.getByRole("button", { name: "Import Scrivener Project (.scriv)" }).click();
  await page.waitForTimeout(200);
  assert.equal(await stageOf(page), "upload");

  await host.control("dialog", { answer: scrivenerFixture });
  const parse = await holdCommand(page, "parse_scrivener_project");
  await page.getByRole("button", { name: "Import Scrivener Project (.scriv)" }).click();
  const review = page.getByRole("dialog", { name: "Import Scrivener Project" });
  await review.getByText("Reading file...").waitFor();
  await review.getByText("Reading Scrivener project...").waitFor();
  await screenshot(page, "import-parsing-dark");
  parse();
  await review.getByText("SCRIVENER", { exact: true }).waitFor();
  await review.getByText("Harbour Lights", { exact: true }).waitFor();
  assert.deepEqual(await page.getByTestId("import-tiles").getByRole("listitem").allTextContents(), [
    "2Chapters",
    "2Scenes",
    "1Character",
    "1Worldbuilding",
  ]);
  await review.getByText("Characters (1)").click();
  await review.getByText("Locations (1)").click();
  await review.getByText("The Old Lighthouse").waitFor();
  await settledScreenshot(page, "import-review-scrivener-dark");

  const createLocations = await holdCommand(page, "create_worldbuilding_item");
  await page.getByRole("button", { name: "Import Project" }).click();
  await review.getByText("Importing locations...").waitFor();
  await screenshot(page, "import-importing-dark");
  createLocations();
  await page.getByText("Import Complete!").waitFor();
  assert.deepEqual(await page.getByTestId("import-counts").getByRole("listitem").allTextContents(), ["2 acts", "2 scenes", "2 chapters", "1 character", "1 location"]);
  await settledScreenshot(page, "import-done-dark");

  await page.getByRole("button", { name: "Open Project" }).click();
  const welcome = page.getByRole("dialog", { name: "Welcome to Tallowind" });
  await welcome.getByText("2 chapters", { exact: true }).waitFor();
  await welcome.getByText("1 character", { exact: true }).waitFor();
  await page.keyboard.press("Escape");
  await welcome.waitFor({ state: "detached" });
  const binder = page.getByRole("complementary", { name: "Binder panel" });
  if ((await binder.count()) === 0) await page.getByRole("tab", { name: "Draft" }).click();
  for (const title of ["The Storm", "Landfall", "The Lamp Room", "Low Tide"]) await binder.getByRole("button", { name: title, exact: true }).waitFor();

  const project = await projectByTitle("Harbour Lights");
  assert.deepEqual(
    project.outline.acts.map((act) => [act.title, act.scenes.map((scene) => scene.title)]),
    [
      ["The Storm", ["Landfall", "The Lamp Room"]],
      ["Uncategorized", ["Low Tide"]],
    ],
  );
  assert.equal(project.outline.acts[0].scenes[0].summary, "Maren finds the boat.");
  const chapters = await host.ok("list_chapters", { projectId: project.id });
  assert.match(chapters.find((c) => c.title === "The Lamp Room").content, /oil \u2014 and salt\.\n\nCaf\u00e9 cups lay broken\./);
  const [place] = await host.ok("list_worldbuilding_items", { projectId: project.id });
  assert.equal(place.type, "LOCATION");
  assert.deepEqual(problems, []);
});

test("a failing import leaves nothing but a trashed project", async () => {
  await useModel();
  const title = "Nameless World";
  const answer = { title, worldbuilding: [{ type: "FACTION", description: "no name" }] };
  await model.script({ path: "/api/chat", reply: JSON.stringify(answer), gate: "analysed" });
  const { page, dialog, problems } = await openImport({ colorScheme: "dark" });
  await page
    .getByTestId("import-file-input")
    .setInputFiles({ name: "draft.txt", mimeType: "text/plain", buffer: Buffer.from(`Chapter 1\n\n${words(40, "dust")}`) });
  await dialog.getByText("AI is analyzing your manuscript...").waitFor();
  await screenshot(page, "import-analyzing-dark");
  await model.release("analysed");
  await waitStage(page, "review");
  await page.getByRole("button", { name: "Import Project" }).click();
  await dialog.getByText("Import Failed").waitFor();
  await dialog.getByRole("alert").getByText(/create_worldbuilding_item/).waitFor();
  await settledScreenshot(page, "import-error-dark");

  assert.equal(await projectByTitle(title), undefined);
  const stored = rows(`SELECT id, deleted_at FROM projects WHERE title = '${title}'`);
  assert.equal(stored.length, 1);
  assert.notEqual(stored[0].deleted_at, null);

  await page.getByTestId("import-dialog").getByRole("button", { name: "Close" }).click();
  await dialog.waitFor({ state: "detached" });
  // The dashboard lists no trace of it.
  assert.equal(await page.getByText(title).count(), 0);
  assert.deepEqual(problems, []);
});

test("without a model server the analysis fails with the provider's text; a basic import still works", async () => {
  // Port 9 (discard) has no server on the test machines: the connection is refused.
  await host.ok("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: "http://127.0.0.1:9", ollamaModel: "tiny:1b" } });
  const { page, dialog, problems } = await openImport();
  const file = { name: "Quiet.md", mimeType: "text/markdown", buffer: Buffer.from(`# Chapter 1\n\n${words(30, "hush")}`) };
  await page.getByTestId("import-file-input").setInputFiles(file);
  await dialog.getByText("Import Failed").waitFor();
  await dialog.getByText("AI provider is not running — start Ollama or LM Studio and try again").waitFor();
  assert.equal(await projectByTitle("Quiet"), undefined);

  await dialog.getByRole("button", { name: "Try Again" }).click();
  await dialog.getByLabel(/^Basic import/).check();
  await page.getByTestId("import-file-input").setInputFiles(file);
  await waitStage(page, "review");
  assert.deepEqual(await importReviewed(page), ["1 chapter"]);
  await openAndSeeChapters(page, ["Chapter 1"]);
  assert.ok(await projectByTitle("Quiet"));
  // The failed model request is the page's own console line; nothing else went wrong.
  assert.ok(problems.every((line) => /AI|provider|Connection failed|analy/i.test(line)), problems.join("\n"));
});

test("an import killed the moment its project is made leaves no live book after the restart", async () => {
  const title = "Cut At Birth";
  const { page, context, dialog } = await openImport();
  await dialog.getByLabel(/^Basic import/).check();
  await page
    .getByTestId("import-file-input")
    .setInputFiles({ name: `${title}.md`, mimeType: "text/markdown", buffer: Buffer.from(`# Chapter 1\n\n${words(30, "ash")}`) });
  await waitStage(page, "review");
  // The core stores the project and answers; the program dies before the page hears of it, so
  // nothing the run does after the create can have reached the core.
  let answered;
  const created = new Promise((resolve) => (answered = resolve));
  await page.route("**/__ipc/create_project", async (route) => answered(await (await route.fetch()).json()));
  await page.getByRole("button", { name: "Import Project" }).click();
  const project = await created;
  await host.kill();
  await context.close();
  await host.start({ args: host.args, dataHome: host.dataHome });

  assert.equal(await projectByTitle(title), undefined, "no live book after the restart");
  assert.notEqual((await host.ok("get_project", { id: project.id })).deletedAt, null);
});
