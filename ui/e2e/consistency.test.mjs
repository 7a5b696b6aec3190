// The Consistency tab as a writer uses it, against the test host and the fake model server: the
// first visit turns the story bible into rules, a scan finds contradictions chapter by chapter, a
// dismissal outlives the next scan, a fix rewrites the chapter after a snapshot, and a model server
// that is gone shows an error instead of "All clear!".
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { directionOf, eventually, noticeShown, screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

let model;
before(async () => {
  model = await startFakeModelServer();
});
after(() => model?.stop());

const NOT_RUNNING = "AI provider is not running — start Ollama or LM Studio and try again";

async function useModel(url = model.url("")) {
  await host.ok("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: url, ollamaModel: "tiny:1b" } });
}

/** A book with Anna (25, a smith), Ravenhold and the Iron Guild, and the chapters given. */
async function seededBook(title, chapters) {
  const book = await host.ok("create_project", { input: { title } });
  const anna = await host.ok("create_character", {
    input: { projectId: book.id, payload: { coreInfo: { fullName: "Anna Vale", aliases: "Anna; Red", age: "25", profession: "smith" } } },
  });
  await host.ok("create_worldbuilding_item", { input: { projectId: book.id, type: "LOCATION", name: "Ravenhold", data: { climate: "Cold" } } });
  await host.ok("create_worldbuilding_item", { input: { projectId: book.id, type: "FACTION", name: "Iron Guild", data: { leader: "Mara" } } });
  const stored = [];
  for (const [index, [chapterTitle, content]] of chapters.entries()) {
    stored.push(await host.ok("create_chapter", { input: { projectId: book.id, title: chapterTitle, content, sortOrder: index } }));
  }
  return { book, anna, chapters: stored };
}

async function openConsistency(bookId, options = {}) {
  const app = await open(options);
  await app.page.goto(`${host.url}project/${bookId}?tab=consistency`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("consistency-tab").waitFor();
  return app;
}

const extraction = (entities) => ({ path: "/api/chat", reply: JSON.stringify({ entities }) });
const chatRequests = async () => (await model.requests()).filter((r) => r.path === "/api/chat").map((r) => JSON.parse(r.body));

// Screenshots wait for the notices to go and the open and fade animations to end.
async function settledScreenshot(page, name) {
  await page.waitForFunction(() => !document.querySelector("[data-sonner-toast]"), undefined, { timeout: 10000 });
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

test("the first visit syncs rules from the characters and world items", async () => {
  const book = await host.ok("create_project", { input: { title: "Synced" } });
  await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Elara", age: "30" } } } });
  await host.ok("create_character", { input: { projectId: book.id, payload: { name: "Old Tom", role: "guard" } } });
  await host.ok("create_worldbuilding_item", { input: { projectId: book.id, type: "HISTORY", name: "The Fall", data: { era: "First Age" } } });
  await host.ok("create_worldbuilding_item", { input: { projectId: book.id, type: "MAGIC_SYSTEM", name: "Ember", data: { costs: "Blood" } } });

  const { page, problems } = await openConsistency(book.id);
  await noticeShown(page, "Sync complete — 4 new rules");
  await page.getByText("4 total items tracked.", { exact: false }).waitFor();
  const rules = await host.ok("list_consistency_items", { projectId: book.id });
  assert.deepEqual(
    rules.map((r) => [r.category, r.title, r.content, r.reference]),
    [
      ["CHARACTER", "Elara", "Age: 30", "Character profile"],
      ["CHARACTER", "Old Tom", "Role: guard", "Character profile"],
      ["EVENT", "The Fall", "Era: First Age", "History entry"],
      ["RULE", "Ember", "Costs: Blood", "Magic system entry"],
    ],
  );
  await page.getByRole("tab", { name: /Events/ }).click();
  await page.getByTestId("rule-card").getByText("The Fall").waitFor();

  // A rule of the writer's own under a synced title is never overwritten.
  const own = await host.ok("create_consistency_item", { input: { projectId: book.id, category: "CHARACTER", title: "Mara", content: "Mara never lies.", reference: "Chapter 2" } });
  await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Mara", age: "40" } } } });
  await page.getByRole("button", { name: "Sync from Project" }).click();
  await page.getByText("Everything is already in sync — no changes needed").waitFor();
  assert.equal((await host.ok("get_consistency_item", { id: own.id })).content, "Mara never lies.");
  assert.deepEqual(problems, []);
});

test("a scan over three chapters shows the contradictions; a dismissal stays dismissed", async () => {
  await useModel();
  const { book, anna } = await seededBook("Scanned", [
    ["Arrival", "Anna was thirty that winter when she reached Ravenhold."],
    ["The Stranger", "Gregor knocked. Gregor waited. Gregor left."],
    ["Guild Hall", "The Iron Guild met at dusk; Red kept watch."],
  ]);
  const answers = () => [
    extraction([
      { name: "Anna", type: "person", count: 1, attributes: { Age: "thirty", eye_color: "grey" } },
      { name: "Ravenhold", type: "location", count: 1, attributes: {} },
    ]),
    extraction([{ name: "Gregor", type: "person", count: 3, attributes: {} }]),
    { path: "/api/chat", reply: "```json\n{\"entities\":[{\"name\":\"the Iron Guild\",\"type\":\"faction\",\"count\":1},{\"name\":\"Red\",\"type\":\"person\",\"count\":1}]}\n```" },
  ];
  await model.reset();
  await model.script(answers());
  const { page, problems } = await openConsistency(book.id);
  await page.getByText("3 total items tracked.", { exact: false }).waitFor();

  await page.getByRole("button", { name: "Scan All" }).click();
  await page.getByText("2 Contradictions Found").waitFor();
  const cards = page.getByTestId("finding-card");
  assert.deepEqual(await cards.evaluateAll((list) => list.map((c) => c.querySelector("p").textContent)), [
    "Anna Vale's Age differs from canonical",
    '"Gregor" isn\'t in your character roster',
  ]);
  const mismatch = cards.filter({ hasText: "differs from canonical" });
  await mismatch.getByText('Prose says "thirty", roster says "25".').waitFor();
  await mismatch.getByText("Arrival").waitFor();
  assert.equal(await mismatch.getByRole("button", { name: "Fix" }).count(), 1);
  assert.equal(await cards.filter({ hasText: "Gregor" }).getByRole("button", { name: "Fix" }).count(), 0);

  // One request per chapter, in reading order, with the schema and a low temperature.
  const sent = await chatRequests();
  assert.equal(sent.length, 3);
  assert.ok(sent.every((body) => body.stream === false && body.options.temperature === 0.1 && body.format?.required?.[0] === "entities"));
  assert.deepEqual(
    sent.map((body) => body.messages[1].content.split("---\n\n")[1]),
    ["Anna was thirty that winter when she reached Ravenhold.", "Gregor knocked. Gregor waited. Gregor left.", "The Iron Guild met at dusk; Red kept watch."],
  );

  await cards.filter({ hasText: "Gregor" }).getByRole("button", { name: "Dismiss" }).click();
  await page.getByText("1 Contradiction Found").waitFor();
  // The card leaves at once; the dismissal is stored a moment later.
  const dismissals = (expected) => eventually(() => host.ok("get_consistency_dismissals", { projectId: book.id }), expected);
  assert.deepEqual(await dismissals(["unknown_character:gregor"]), ["unknown_character:gregor"]);

  await model.reset();
  await model.script(answers());
  await page.getByRole("button", { name: "Scan All" }).click();
  await page.getByTestId("scan-status").getByText("Found 1 contradiction (1 dismissed).").waitFor();
  assert.equal(await cards.count(), 1);

  // The attribute key is stored in lower case, so the model writing "AGE" next time changes nothing.
  await cards.getByRole("button", { name: "Dismiss" }).click();
  await page.getByText("All clear!").waitFor();
  const both = [`attr_mismatch:${anna.id}:age`, "unknown_character:gregor"];
  assert.deepEqual(await dismissals(both), both);
  await model.reset();
  await model.script([
    extraction([{ name: "Anna", type: "person", count: 1, attributes: { AGE: "thirty" } }]),
    extraction([{ name: "Gregor", type: "person", count: 3 }]),
    extraction([]),
  ]);
  await page.getByRole("button", { name: "Scan All" }).click();
  await page.getByText("No NEW contradictions (2 previously dismissed).", { exact: false }).waitFor();
  assert.deepEqual(problems, []);
});

test("a fix rewrites the chapter after a snapshot of the old text", async () => {
  await useModel();
  // The passage sent is the paragraph around the name: it starts more than 100 characters before
  // the name and ends more than 100 characters after it.
  const forgeParagraph = (age) =>
    `The forge stood by the harbour wall, its chimney black with a hundred winters of smoke and salt. That winter Anna was ${age}, and her hammer rang all night while the sea wind beat against the shutters and the gulls cried over the quay.`;
  const before = `The road was long.\n\n${forgeParagraph("thirty")}\n\nThe end.`;
  const { book, chapters } = await seededBook("Fixed", [
    ["Prologue", "Nothing happens here."],
    ["Forge", before],
  ]);
  await model.reset();
  await model.script([
    extraction([{ name: "Anna", type: "person", count: 1, attributes: { age: "thirty" } }]),
    { path: "/api/chat", reply: `\`\`\`\n${forgeParagraph("twenty-five")}\n\`\`\`` },
  ]);
  const { page, problems } = await openConsistency(book.id);

  // The menu scans one chapter alone.
  await page.getByRole("button", { name: "More scan options" }).click();
  await page.getByRole("menuitem", { name: "Forge" }).click();
  await page.getByText("1 Contradiction Found").waitFor();
  assert.equal((await chatRequests()).length, 1);

  await page.getByRole("button", { name: "Fix" }).click();
  const dialog = page.getByRole("dialog", { name: "Fix Consistency Contradiction" });
  await dialog.getByText('Review the AI-generated fix before applying it to "Forge".').waitFor();
  assert.equal(await dialog.getByTestId("fix-original").textContent(), forgeParagraph("thirty"));
  assert.equal(await dialog.getByTestId("fix-revised").textContent(), forgeParagraph("twenty-five"));
  const [, fixRequest] = await chatRequests();
  assert.equal(fixRequest.options.temperature, 0.4);
  assert.match(fixRequest.messages[1].content, /^## Canonical\nCanonical: Anna Vale \(Anna Vale's age differs from canonical\)\n/);

  await settledScreenshot(page, "consistency-fix-dialog-light");
  await dialog.getByRole("button", { name: "Apply Fix" }).click();
  await page.getByText('Fixed contradiction in "Forge"').waitFor();
  await dialog.waitFor({ state: "detached" });
  await page.getByText("All clear!").waitFor();

  const forge = chapters[1];
  assert.equal((await host.ok("get_chapter", { id: forge.id })).content, `The road was long.\n\n${forgeParagraph("twenty-five")}\n\nThe end.`);
  const snapshots = await host.ok("list_chapter_snapshots", { chapterId: forge.id });
  assert.equal(snapshots.length, 1);
  assert.equal(snapshots[0].label, "before consistency fix");
  assert.equal((await host.ok("get_chapter_snapshot", { id: snapshots[0].id })).content, before);
  assert.deepEqual(problems, []);
});

test("a fix review that opens over a new rule leaves the rule open with its title; answered, the writer is back in it", async () => {
  await useModel();
  const line = (age) => `That winter Anna was ${age}, and her hammer rang all night.`;
  const { book, chapters } = await seededBook("Rule Under Fix", [["Forge", line("thirty")]]);
  await model.reset();
  await model.script([
    extraction([{ name: "Anna", type: "person", count: 1, attributes: { age: "thirty" } }]),
    { path: "/api/chat", reply: line("twenty-five"), gate: "fix" },
  ]);
  const { page, problems } = await openConsistency(book.id);
  await page.getByRole("button", { name: "More scan options" }).click();
  await page.getByRole("menuitem", { name: "Forge" }).click();
  await page.getByText("1 Contradiction Found").waitFor();
  await page.getByRole("button", { name: "Fix" }).click();

  await page.getByRole("button", { name: "Add Rule" }).first().click();
  const rule = page.getByRole("dialog", { name: "New Consistency Rule" });
  const title = rule.getByLabel("Title");
  await title.click();
  await page.keyboard.type("Anna's age");
  await model.release("fix");
  const fix = page.locator('[role="dialog"]', { hasText: "Fix Consistency Contradiction" });
  await fix.waitFor();
  await page.keyboard.type(" is 25");
  assert.equal(await title.inputValue(), "Anna's age is 25");
  // Turned to by a click, the review leaves the rule open under it with its title.
  await fix.getByText('Review the AI-generated fix before applying it to "Forge".').click();
  await fix.getByRole("button", { name: "Apply Fix" }).click();
  await page.getByText('Fixed contradiction in "Forge"').waitFor();
  await fix.waitFor({ state: "detached" });
  // Back in the rule, where the writer was.
  assert.equal(await title.evaluate((element) => element === document.activeElement), true);
  await page.keyboard.type(" always");
  await rule.getByLabel("Rule / Content").fill("Anna Vale is 25.");
  await rule.getByRole("button", { name: "Create Rule" }).click();
  await rule.waitFor({ state: "detached" });
  const stored = async () => (await host.ok("list_consistency_items", { projectId: book.id })).filter((item) => item.title === "Anna's age is 25 always").length;
  assert.equal(await eventually(stored, 1), 1);
  assert.equal((await host.ok("get_chapter", { id: chapters[0].id })).content, line("twenty-five"));
  assert.deepEqual(problems, []);
});

test("a model server that is gone shows the error, never all clear", async () => {
  const gone = await startFakeModelServer();
  const address = gone.url("");
  await gone.stop();
  await useModel(address);
  const { book } = await seededBook("Offline", [
    ["One", "Anna walked."],
    ["Two", "Anna ran."],
  ]);
  const { page, problems } = await openConsistency(book.id);
  await page.getByRole("button", { name: "Scan All" }).click();
  const panel = page.getByTestId("scan-panel");
  await panel.getByText("Scan failed").waitFor();
  await panel.getByText(NOT_RUNNING).waitFor();
  assert.equal(await page.getByText("All clear!").count(), 0);
  await settledScreenshot(page, "consistency-offline-light");
  assert.equal(await page.getByRole("button", { name: "Scan All" }).isEnabled(), true);
  // Each chapter's failure is logged with its title, and nothing else went wrong.
  assert.deepEqual(
    problems.map((line) => line.split(":")[0]),
    ['Failed to extract entities for "One"', 'Failed to extract entities for "Two"'],
  );
});

test("screenshots of the tab with findings, light and dark", async () => {
  await useModel();
  const { book } = await seededBook("The Lighthouse", [
    ["Arrival", "Anna was thirty that winter when she reached Ravenhold."],
    ["The Stranger", "Gregor knocked at the Salt Court. Gregor waited."],
  ]);
  for (const colorScheme of ["light", "dark"]) {
    await model.reset();
    await model.script([
      extraction([{ name: "Anna", type: "person", count: 2, attributes: { age: "thirty" } }]),
      extraction([
        { name: "Gregor", type: "person", count: 2 },
        { name: "Salt Court", type: "faction", count: 3 },
      ]),
    ]);
    const { page, problems } = await openConsistency(book.id, { colorScheme });
    await page.getByText(`${colorScheme === "light" ? 3 : 4} total items tracked.`, { exact: false }).waitFor();
    if (colorScheme === "light") {
      // A rule of the writer's own beside the synced one.
      await page.getByRole("button", { name: "Add Rule" }).first().click();
      await page.getByLabel("Title").fill("Eye color - Anna");
      await page.getByLabel("Rule / Content").fill("Anna's eyes are always grey, never blue.");
      await page.getByLabel("Reference (optional)").fill("Chapter 1, paragraph 3");
      await page.getByRole("button", { name: "Create Rule" }).click();
      await page.getByText("4 total items tracked.", { exact: false }).waitFor();
    }
    await page.getByRole("button", { name: "Scan All" }).click();
    await page.getByText("3 Contradictions Found").waitFor();
    await page.mouse.move(0, 0);
    await settledScreenshot(page, `consistency-findings-${colorScheme}`);
    assert.deepEqual(problems, []);
  }
});

test("a rule written right to left reads right to left", async () => {
  const book = await host.ok("create_project", { input: { title: "Directions" } });
  await host.ok("create_consistency_item", {
    input: { projectId: book.id, category: "CHARACTER", title: "لون عيني آنا", content: "عينا آنا رماديتان دائماً.", reference: "الفصل الأول" },
  });
  await host.ok("create_consistency_item", { input: { projectId: book.id, category: "CHARACTER", title: "Anna's age", content: "Anna is 25." } });
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openConsistency(book.id, { colorScheme });
    await page.setViewportSize({ width: 900, height: 600 });
    const tab = page.getByTestId("consistency-tab");
    await tab.getByText("لون عيني آنا", { exact: true }).waitFor();
    for (const [text, direction] of [
      ["لون عيني آنا", "rtl"],
      ["عينا آنا رماديتان دائماً.", "rtl"],
      ["الفصل الأول", "rtl"],
      ["Anna's age", "ltr"],
    ]) {
      assert.equal(await directionOf(tab.getByText(text, { exact: true })), direction, text);
    }
    await settledScreenshot(page, `consistency-rtl-${colorScheme}`);
    assert.deepEqual(problems, []);
  }
});
