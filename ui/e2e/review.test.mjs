// The Review tab as a writer uses it, against the test host and the fake model server: the review
// of a book shows its vitals and cards, the report outlives a reload and downloads as Markdown, an
// AI run adds the model's clichés and telling passages with its failures listed, a run can be
// cancelled, and one chapter can be run again on its own.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

let model;
before(async () => {
  model = await startFakeModelServer();
});
after(() => model?.stop());

const CHAPTERS = [
  [
    "Arrival",
    "Anna Vale stepped off the ferry at dawn. Gulls wheeled over the harbour and the salt wind tugged at her coat. " +
      'Tom Reed waited by the lamp post, grinning. "You came back," he said. Her heart skipped a beat. Without warning ' +
      "the bell in the old tower rang, and Anna laughed. She grabbed her bag and walked with Tom along the harbour wall. " +
      "The harbour smelled of tar and fish. Zoë waved from the bakery door.",
  ],
  [
    "The Letter",
    "The letter was short. Anna was tired and she was sad. She felt that the house was empty without her mother. She " +
      "knew that Tom was worried, and she remembered that he was kind. It was late. The harbour was quiet and the lamp " +
      "was dim. Anna was afraid of what the letter meant. Her fear was heavy and her hope was thin. She wondered if Zoë understood.",
  ],
  [
    "Storm",
    "Thunder rolled over the harbour. Tom ran to the boats and pulled the ropes tight. Rain lashed the quay. Anna " +
      "gripped the rail, shouted his name, and stumbled on the wet stones. Tom grabbed her hand. They crouched behind " +
      "the wall while the waves crashed and the lamp swung. The harbour roared. Tom laughed and pushed the wet hair from his eyes.",
  ],
];

async function seededBook(title) {
  const book = await host.ok("create_project", { input: { title } });
  await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Anna Vale", aliases: "Red" } } } });
  await host.ok("create_character", { input: { projectId: book.id, payload: { name: "Tom Reed" } } });
  await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Zoë" } } } });
  const chapters = [];
  for (const [index, [chapterTitle, content]] of CHAPTERS.entries()) {
    chapters.push(await host.ok("create_chapter", { input: { projectId: book.id, title: chapterTitle, content, sortOrder: index } }));
  }
  return { book, chapters };
}

async function openReview(bookId, options = {}) {
  const app = await open(options);
  await app.page.goto(`${host.url}project/${bookId}?tab=review`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("review-tab").waitFor();
  return app;
}

async function useModel() {
  await host.ok("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: model.url(""), ollamaModel: "tiny:1b" } });
}

const detector = (reply, extra = {}) => ({ path: "/api/chat", bodyIncludes: "Find clichés", reply, ...extra });
const judge = (reply, extra = {}) => ({ path: "/api/chat", bodyIncludes: "CHAPTER PROSE:", reply, ...extra });
const findings = (list) => JSON.stringify({ findings: list });
const detectorRequests = async () => (await model.requests()).filter((r) => r.path === "/api/chat" && r.body.includes("Find clichés"));

// Screenshots wait for the notices to go and the animations to end, and show the whole report: the
// workspace scrolls inside the window, so the window is made as tall as the report for the shot.
async function settledScreenshot(page, name) {
  await page.waitForFunction(() => !document.querySelector("[data-sonner-toast]"), undefined, { timeout: 10000 });
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await page.mouse.move(0, 0);
  const size = page.viewportSize();
  const height = await page.getByTestId("review-tab").evaluate((tab) => Math.ceil(tab.scrollHeight) + 160);
  await page.setViewportSize({ width: size.width, height: Math.max(size.height, height) });
  await screenshot(page, name);
  await page.setViewportSize(size);
}

test("a review shows the vitals and every card, survives a reload and downloads as Markdown", async () => {
  const { book } = await seededBook("Harbour Lights");
  const { page, problems } = await openReview(book.id);
  const tab = page.getByTestId("review-tab");
  await tab.getByText("Run the review to see your manuscript's vitals").waitFor();

  await tab.getByRole("button", { name: "Run Review" }).click();
  await page.getByText(/^Analyzed 3 chapters \(\d+ words\)$/).waitFor();
  const vitals = tab.getByTestId("review-vital");
  assert.deepEqual(await vitals.locator("p:first-child").allTextContents(), [
    "Reading ease",
    "Grade level",
    "Passive sentences",
    "Dialogue",
    "Sentence length",
  ]);
  await tab.getByText("Mainstream fiction typically 60–80").waitFor();

  const crutches = tab.getByTestId("review-crutches");
  await crutches.getByText("harbour", { exact: true }).waitFor();
  await crutches.getByText("signature", { exact: true }).first().waitFor();
  await tab.getByTestId("review-phrases").getByText("the harbour", { exact: true }).waitFor();
  const cliches = tab.getByTestId("dictionary-cliches");
  await cliches.getByText("heart skipped a beat", { exact: true }).waitFor();
  await cliches.getByText("without warning", { exact: true }).waitFor();
  const screentime = tab.getByTestId("screentime-table");
  assert.deepEqual(await screentime.locator("tbody tr td:first-child").allTextContents(), ["Tom Reed", "Anna Vale", "Zoë"]);
  assert.equal(await tab.getByTestId("heat-cell").count(), 9);
  await tab.getByTestId("heat-cell").first().and(page.locator('[title^="Anna Vale in \\"Arrival\\": "]')).waitFor();
  await tab.getByTestId("review-cooccurrence").getByText("Anna Vale ↔ Tom Reed").waitFor();

  await tab.getByRole("button", { name: /The Letter/ }).click();
  const open = tab.getByTestId("chapter-open");
  await open.getByText("heavily telling").waitFor();
  await open.getByTestId("bucket-chart").locator(".recharts-bar-rectangle").first().waitFor();
  // Not AI-augmented yet: no chapter re-run.
  assert.equal(await open.getByRole("button", { name: "Re-run AI on this chapter" }).count(), 0);
  await settledScreenshot(page, "review-report-light");

  await page.reload();
  await page.getByTestId("review-summary").waitFor();
  assert.match(await page.getByTestId("review-summary").textContent(), /3 chapters, \d+ words/);

  const [file] = await Promise.all([page.waitForEvent("download"), tab.getByRole("button", { name: "Download .md" }).click()]);
  assert.equal(file.suggestedFilename(), "Harbour Lights-report.md");
  const markdown = await readFile(await file.path(), "utf8");
  assert.ok(markdown.startsWith("# Review Report — Harbour Lights\n"));
  assert.match(markdown, /\n\| heart skipped a beat \| 1 \| /);
  assert.match(markdown, /\n### Storm \(\d+ words\)\n/);
  assert.deepEqual(problems, []);
});

test("an AI run adds the model's findings, lists its failures, can be cancelled, and one chapter runs again", async () => {
  await useModel();
  const { book } = await seededBook("Salt and Thunder");
  await model.reset();
  await model.script([
    detector(findings([
      { phrase: "Heart Skipped A Beat", sample: "Her heart skipped a beat." },
      { phrase: "salt wind tugged", sample: "the salt wind tugged at her coat" },
    ])),
    // Cut off after two complete findings: salvaged.
    detector('{"findings":[{"phrase":"house was empty","sample":"the house was empty"},{"phrase":"her hope was thin","sample":"her hope was thin"},{"phrase":"cut'),
    judge(findings([{ excerpt: "Anna was tired and she was sad.", note: "Names the feelings instead of showing them." }])),
    // Three empty answers: the chapter's cliché pass fails.
    detector(""),
    detector(""),
    detector(""),
  ]);
  const { page, problems } = await openReview(book.id, { colorScheme: "dark" });
  const tab = page.getByTestId("review-tab");

  // No report yet: the review runs first, then the passes.
  await tab.getByRole("button", { name: "Run with AI" }).click();
  await page.getByText("AI run complete with 1 chapter failing. Re-running usually fixes transient errors.").waitFor();
  const aiCliches = tab.getByTestId("ai-cliches");
  await aiCliches.getByText("salt wind tugged", { exact: true }).waitFor();
  await aiCliches.getByText("her hope was thin", { exact: true }).waitFor();
  assert.equal(await aiCliches.getByText(/heart skipped a beat/i).count(), 0);
  const diagnostics = tab.getByTestId("ai-diagnostics");
  await diagnostics.getByText("1 failed").waitFor();
  await diagnostics.getByText("1 salvaged").waitFor();
  await diagnostics.getByText("Response truncated; salvaged 2 complete findings via regex.").waitFor();
  await diagnostics.getByText("Model returned empty response after retry (length: 0). Cloud model declined the request.").waitFor();
  const shortPrompt = (await detectorRequests()).at(-1);
  assert.ok(JSON.parse(shortPrompt.body).messages[0].content.startsWith("Find clichés in the prose below. JSON only: "));

  await tab.getByRole("button", { name: /The Letter/ }).click();
  await tab.getByTestId("chapter-open").getByText('"Anna was tired and she was sad."').waitFor();
  await settledScreenshot(page, "review-report-ai-dark");

  // A run cancelled during its first chapter (its answer held until then): that chapter finishes,
  // the rest wait.
  await model.reset();
  await model.script([
    detector(findings([{ phrase: "gulls wheeled", sample: "Gulls wheeled over the harbour" }]), { gate: "first" }),
    detector(findings([]), { headDelayMs: 1500 }),
    judge(findings([]), { headDelayMs: 1500 }),
    detector(findings([]), { headDelayMs: 1500 }),
  ]);
  await tab.getByRole("button", { name: "Run with AI" }).click();
  await tab.getByTestId("ai-progress").getByText("— chapter 1 of 3 (Arrival)").waitFor();
  await untilRequests((requests) => requests.length === 1);
  await tab.getByRole("button", { name: "Cancel" }).click();
  await model.release("first");
  await page.getByText("AI run cancelled. Showing partial results.").waitFor();
  assert.equal((await detectorRequests()).length, 1);
  await aiCliches.getByText("gulls wheeled", { exact: true }).waitFor();

  // The failed chapter again, on its own.
  await model.reset();
  await model.script([detector(findings([{ phrase: "thunder rolled", sample: "Thunder rolled over the harbour." }]))]);
  await tab.getByRole("button", { name: /Storm/ }).click();
  await tab.getByTestId("chapter-open").getByRole("button", { name: "Re-run AI on this chapter" }).click();
  await page.getByText('AI re-run on "Storm" complete.').waitFor();
  await aiCliches.getByText("thunder rolled", { exact: true }).waitFor();
  assert.equal(await diagnostics.getByText("1 failed").count(), 0);
  assert.deepEqual(problems, []);
});

// Polls the fake server's log until `ready` holds for it (the run is asynchronous to the page).
async function untilRequests(ready) {
  for (let i = 0; i < 600; i++) {
    const requests = await detectorRequests();
    if (ready(requests)) return requests;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error("the AI run never made the expected requests");
}

const chapterDetector = (chapterStart, reply, extra = {}) => ({ path: "/api/chat", bodyIncludes: chapterStart, reply, ...extra });
const ARRIVAL = "Anna Vale stepped off the ferry";
const STORM = "Thunder rolled over the harbour. Tom ran";

test("an AI run goes on while the writer is in another tab, and a failed run leaves the report as it was", async () => {
  await useModel();
  const { book } = await seededBook("Long Night");
  await model.reset();
  await model.script([
    chapterDetector(ARRIVAL, findings([{ phrase: "gulls wheeled", sample: "Gulls wheeled over the harbour" }]), { gate: "arrival" }),
    detector(findings([])),
    judge(findings([])),
    chapterDetector(STORM, findings([{ phrase: "waves crashed", sample: "the waves crashed" }]), { gate: "storm" }),
  ]);
  const { page, problems } = await openReview(book.id);
  const tab = page.getByTestId("review-tab");
  const cacheKey = `tallowind:review-report:${book.id}`;
  await tab.getByRole("button", { name: "Run Review" }).click();
  await page.getByText(/^Analyzed 3 chapters/).waitFor();

  // Chapter 1 is being asked when the writer goes to the Draft tab; it answers while she is there.
  await tab.getByRole("button", { name: "Run with AI" }).click();
  await tab.getByTestId("ai-progress").getByText("— chapter 1 of 3 (Arrival)").waitFor();
  await untilRequests((requests) => requests.length === 1);
  await page.getByRole("tab", { name: "Draft" }).click();
  await tab.waitFor({ state: "detached" });
  await model.release("arrival");
  await untilRequests((requests) => requests.length === 3);

  // Back on Review: the run is at chapter 3, still cancellable, and finishes there.
  await page.getByRole("tab", { name: "Review" }).click();
  await tab.getByTestId("ai-progress").getByText("— chapter 3 of 3 (Storm)").waitFor();
  await tab.getByRole("button", { name: "Cancel" }).waitFor();
  await model.release("storm");
  await page.getByText("AI augmentation complete across 3 chapters.").waitFor();
  const aiCliches = tab.getByTestId("ai-cliches");
  await aiCliches.getByText("gulls wheeled", { exact: true }).waitFor();
  await aiCliches.getByText("waves crashed", { exact: true }).waitFor();
  assert.equal((await detectorRequests()).length, 3);

  // A second run whose third chapter fails: nothing of it is kept, on screen or in the cache.
  const before = await page.evaluate((key) => sessionStorage.getItem(key), cacheKey);
  await model.reset();
  await model.script([
    chapterDetector(ARRIVAL, findings([{ phrase: "salt wind tugged", sample: "the salt wind tugged" }])),
    detector(findings([{ phrase: "house was empty", sample: "the house was empty" }])),
    judge(findings([])),
    chapterDetector(STORM, "", { status: 500, body: { error: "model crashed" } }),
  ]);
  await tab.getByRole("button", { name: "Run with AI" }).click();
  await page.getByText('AI provider error: 500 {"error":"model crashed"}').waitFor();
  await tab.getByRole("button", { name: "Run with AI" }).waitFor();
  assert.equal((await detectorRequests()).length, 3);
  assert.equal(await page.evaluate((key) => sessionStorage.getItem(key), cacheKey), before);
  await aiCliches.getByText("gulls wheeled", { exact: true }).waitFor();
  assert.equal(await aiCliches.getByText("salt wind tugged", { exact: true }).count(), 0);
  assert.equal(await aiCliches.getByText("house was empty", { exact: true }).count(), 0);
  assert.deepEqual(
    problems.filter((line) => !line.startsWith("AI augmentation failed:")),
    [],
  );
});
