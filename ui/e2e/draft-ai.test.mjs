// The Draft tab's AI against the test host and the fake model server: a streamed draft that is
// cleaned, saved and whose walk-on placeholder is named; Polish accepted with a snapshot and Shorten
// rejected; a switch of chapters while a draft streams; a review and a naming that arrive while the
// writer types in another chapter; a review that arrives while the writer is in the Chat tab or in
// another book; Scene Surgery from analysis to accepted suggestion; and screenshots of the review
// dialog and the Scene Surgery panel.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

let model;
before(async () => {
  model = await startFakeModelServer();
});
after(() => model?.stop());

const chapter = (projectId, title, content = "") =>
  host.ok("create_chapter", { input: { projectId, title, nodeType: "CHAPTER", ...(content ? { content } : {}) } });

async function openDraft(projectId, { provider = "ollama", ...options } = {}) {
  await host.ok("update_settings", {
    updates: { defaultAiProvider: provider, ollamaUrl: model.url(""), ollamaModel: provider === "ollama" ? "llama3.1:8b" : "qwen2.5-7b-instruct" },
  });
  const app = await open(options);
  await app.page.goto(`${host.url}project/${projectId}?tab=draft`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByRole("complementary", { name: "Binder panel" }).waitFor();
  return app;
}

const row = (page, title) => page.getByRole("button", { name: title, exact: true });
// By its label attribute: a modal dialog hides the editor from the accessibility tree.
const editor = (page, title) => page.locator(`textarea[aria-label="Text of ${title}"]`);
const contentOf = async (projectId, title) => (await host.ok("list_chapters", { projectId })).find((n) => n.title === title)?.content ?? null;
const chatRequests = async () =>
  (await model.requests()).filter((r) => r.method === "POST" && r.path === "/api/chat").map((r) => JSON.parse(r.body));
const snapshotsOf = (chapterId) => host.ok("list_chapter_snapshots", { chapterId });

async function waitFor(check, what) {
  for (let i = 0; i < 100; i += 1) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`timed out waiting for ${what}`);
}

/** Whether the page's focus is inside `locator`'s element. */
const holdsFocus = (locator) => locator.evaluate((element) => element.contains(document.activeElement));

/**
 * A book with "Long Night" and "The Quay"; the model's answer for an action started on Long Night
 * is held until `arrive` lets it go, while the writer types in The Quay. Answers the page, the
 * book, The Quay's field and `arrive`.
 */
async function answerWhileTypingElsewhere(title, reply, startOnLongNight) {
  await model.reset();
  const book = await host.ok("create_project", { input: { title } });
  await chapter(book.id, "Long Night", "The lamp was lit. The keeper climbed the stairs slowly.");
  await chapter(book.id, "The Quay", "The quay was empty.");
  await model.script({ path: "/api/chat", reply, gate: "answer" });
  const app = await openDraft(book.id);
  await row(app.page, "Long Night").click();
  await startOnLongNight(app.page);
  await row(app.page, "The Quay").click();
  const quay = editor(app.page, "The Quay");
  await quay.click();
  await app.page.keyboard.press("Control+End");
  await app.page.keyboard.type(" She waited");
  return { ...app, book, quay, arrive: () => model.release("answer") };
}

async function settledScreenshot(page, name) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

test("a streamed draft is cleaned and saved, and its walk-on is named", async () => {
  await model.reset();
  const book = await host.ok("create_project", { input: { title: "The Tide Door", idea: "A keeper finds a door in the sea." } });
  await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Mara Vell", profession: "keeper" } } } });
  const one = await chapter(book.id, "Arrival", "Mara waits.");
  const reply = "Mara paused — then spoke. [NEW_CHARACTER:innkeeper] laughed. The [new_character:Innkeeper] left.";
  await model.script({ path: "/api/chat", reply, chunkDelayMs: 120 });
  const { page, problems } = await openDraft(book.id);
  await row(page, "Arrival").click();
  await page.getByRole("button", { name: "Draft with AI" }).click();

  // The text grows in the editor, which takes no typing meanwhile.
  await page.getByText("AI writing...").waitFor();
  await waitFor(async () => (await editor(page, "Arrival").inputValue()).startsWith("Mara"), "the streamed text");
  assert.equal(await editor(page, "Arrival").getAttribute("readonly"), "");
  await page.getByText("AI writing...").waitFor({ state: "detached" });

  const drafted = "Mara paused, then spoke. [NEW_CHARACTER:innkeeper] laughed. The [new_character:Innkeeper] left.";
  assert.equal(await editor(page, "Arrival").inputValue(), drafted);
  await page.getByText("Cleaned 1 em/en dash from draft output").waitFor();
  await waitFor(async () => (await contentOf(book.id, "Arrival")) === drafted, "the saved draft");
  // The text the draft replaced is kept.
  assert.deepEqual((await snapshotsOf(one.id)).map((s) => [s.label, s.content]), [["before draft", "Mara waits."]]);

  const [sent] = await chatRequests();
  assert.equal(sent.stream, true);
  assert.equal(sent.options.temperature, 0.9);
  assert.match(sent.messages[0].content, /^You are a creative writing assistant that helps authors draft/);
  assert.match(sent.messages[1].content, /^Story Title: The Tide Door\n/);
  assert.match(sent.messages[1].content, /## CHARACTER CANON[^\n]*\n\n### Mara Vell — keeper\n/);
  assert.match(sent.messages[1].content, /Write a compelling chapter titled 'Arrival'\. Follow the story outline above\./);

  // The two spellings are one walk-on; naming it creates the character and replaces both.
  const naming = page.getByRole("dialog", { name: /Name the AI's new characters/ });
  await naming.getByText("0 of 1 resolved").waitFor();
  await naming.getByText("2 mentions").waitFor();
  await naming.getByRole("textbox", { name: "Name for the innkeeper" }).fill("Bram $&");
  await settledScreenshot(page, "draft-ai-naming-light");
  await naming.getByRole("button", { name: "Create" }).click();
  await naming.getByText("Created — “Bram $&” replaces every mention").waitFor();
  await naming.getByText("1 of 1 resolved").waitFor();
  const named = "Mara paused, then spoke. Bram $& laughed. The Bram $& left.";
  await waitFor(async () => (await contentOf(book.id, "Arrival")) === named, "the named walk-on saved");
  assert.equal(await editor(page, "Arrival").inputValue(), named);
  const cast = await host.ok("list_characters", { projectId: book.id });
  const bram = cast.find((c) => c.payload.coreInfo.fullName === "Bram $&");
  assert.equal(bram?.payload.coreInfo.profession, "innkeeper");
  await naming.getByRole("button", { name: "Done" }).click();
  await naming.waitFor({ state: "detached" });

  // The inspector shows what the draft was told.
  await page.getByRole("button", { name: "Inspector" }).click();
  await page.getByRole("button", { name: "AI Context" }).click();
  await page.getByText("1 matched in scene").waitFor();
  await settledScreenshot(page, "draft-ai-context-light");
  // A name there opens that character's aliases.
  await page.getByRole("button", { name: "Mara Vell" }).click();
  const aliases = page.getByRole("textbox", { name: "Aliases of Mara Vell" });
  await aliases.fill("  The Keeper, Mar  ");
  await aliases.press("Enter");
  await aliases.waitFor({ state: "detached" });
  const mara = (await host.ok("list_characters", { projectId: book.id })).find((c) => c.payload.coreInfo.fullName === "Mara Vell");
  assert.equal(mara.payload.coreInfo.aliases, "The Keeper, Mar");
  assert.equal(mara.payload.coreInfo.profession, "keeper");
  assert.deepEqual(problems, []);
});

test("Polish is accepted with a snapshot; Shorten is rejected and changes nothing", async () => {
  await model.reset();
  const book = await host.ok("create_project", { input: { title: "Polished" } });
  const original = "The keeper climbed the stairs slowly. The lamp was cold.";
  const one = await chapter(book.id, "Lamp", original);
  const polished = "The keeper climbed the worn stairs. The lamp was cold.";
  await model.script([{ path: "/api/chat", reply: polished }, { path: "/api/chat", reply: "Short — text." }]);
  const { page, problems } = await openDraft(book.id);
  await row(page, "Lamp").click();
  await page.getByRole("button", { name: "Polish" }).click();

  const review = page.getByRole("dialog", { name: /Review AI edit/ });
  await review.waitFor();
  await review.getByText("Polish", { exact: true }).waitFor();
  await review.getByText(/\(word count: \+0\)/).waitFor();
  const marked = async (kind) => (await review.locator(`[data-diff=${kind}]`).allTextContents()).map((t) => t.trim()).filter(Boolean);
  assert.ok((await marked("added")).includes("worn"));
  assert.ok((await marked("removed")).includes("slowly"));
  // Nothing typed while the proposal waits can be lost.
  assert.equal(await editor(page, "Lamp").getAttribute("readonly"), "");
  await settledScreenshot(page, "draft-ai-review-light");
  const [sent] = await chatRequests();
  assert.deepEqual([sent.options.temperature, sent.options.num_predict], [0.7, 8192]);
  assert.equal(sent.messages[1].content, `Polish and improve this text. Fix awkward phrasing, improve word choice, and enhance flow. Keep the same length and meaning.\n\n${original}`);

  await review.getByRole("button", { name: "Accept" }).click();
  await review.waitFor({ state: "detached" });
  await waitFor(async () => (await contentOf(book.id, "Lamp")) === polished, "the accepted text");
  assert.equal(await editor(page, "Lamp").getAttribute("readonly"), null);
  assert.deepEqual((await snapshotsOf(one.id)).map((s) => [s.label, s.content]), [["before polish", original]]);
  await page.getByRole("button", { name: "History" }).click();
  await page.getByRole("dialog").getByText("before polish").waitFor();
  await page.keyboard.press("Escape");

  await page.getByRole("button", { name: "Shorten" }).click();
  await review.getByText("Shorten", { exact: true }).waitFor();
  await review.getByRole("button", { name: "Reject" }).click();
  await review.waitFor({ state: "detached" });
  assert.equal(await editor(page, "Lamp").inputValue(), polished);
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await contentOf(book.id, "Lamp"), polished);
  assert.equal((await snapshotsOf(one.id)).length, 1);
  assert.deepEqual(problems, []);
});

test("the review dialog in the dark", async () => {
  await model.reset();
  const book = await host.ok("create_project", { input: { title: "Dark review" } });
  await chapter(book.id, "Night", "Intro line.\n\nThe sea was calm and grey. Gulls cried.\n\nEnd line.");
  // The model echoes the quotes the passage was sent in; the prose must not keep them.
  await model.script({ path: "/api/chat", reply: '"The sea lay flat and pewter-grey."' });
  const { page, problems } = await openDraft(book.id, { colorScheme: "dark" });
  await row(page, "Night").click();
  const field = editor(page, "Night");
  await field.evaluate((el) => {
    const start = el.value.indexOf("The sea");
    el.focus();
    el.setSelectionRange(start, el.value.indexOf(" Gulls"));
  });
  await field.press("Shift+ArrowRight");
  await field.press("Shift+ArrowLeft");
  await page.getByText("6 words selected").waitFor();
  await page.getByRole("button", { name: "Rewrite" }).click();
  const review = page.getByRole("dialog", { name: /Review AI edit/ });
  await review.getByText("Rewrite selection", { exact: true }).waitFor();
  await settledScreenshot(page, "draft-ai-review-dark");
  await review.getByRole("button", { name: "Accept" }).click();
  await review.waitFor({ state: "detached" });
  assert.equal(await field.inputValue(), "Intro line.\n\nThe sea lay flat and pewter-grey. Gulls cried.\n\nEnd line.");
  await waitFor(async () => (await contentOf(book.id, "Night")) === "Intro line.\n\nThe sea lay flat and pewter-grey. Gulls cried.\n\nEnd line.", "the accepted text");
  assert.deepEqual(problems, []);
});

test("a chapter opened while a draft streams keeps its own text", async () => {
  await model.reset();
  const book = await host.ok("create_project", { input: { title: "Crossing" } });
  await chapter(book.id, "One");
  await chapter(book.id, "Two", "Two stays.");
  const pieces = Array.from({ length: 12 }, (_v, i) => `word${i} `);
  await model.script({ path: "/api/chat", pieces, chunkDelayMs: 150 });
  const { page, problems } = await openDraft(book.id);
  await row(page, "One").click();
  await page.getByRole("button", { name: "Draft with AI" }).click();
  await waitFor(async () => (await editor(page, "One").inputValue()).startsWith("word0"), "the stream to begin");

  await row(page, "Two").click();
  assert.equal(await editor(page, "Two").inputValue(), "Two stays.");
  // Two is not the node being drafted: it takes typing.
  await editor(page, "Two").press("End");
  await editor(page, "Two").pressSequentially(" Mine.");
  for (let i = 0; i < 5; i += 1) {
    assert.equal(await editor(page, "Two").inputValue(), "Two stays. Mine.");
    await new Promise((r) => setTimeout(r, 150));
  }
  await page.getByText("AI writing...").waitFor({ state: "detached" });
  assert.equal(await editor(page, "Two").inputValue(), "Two stays. Mine.");

  const drafted = pieces.join("");
  await waitFor(async () => (await contentOf(book.id, "One")) === drafted, "the draft saved to One");
  await waitFor(async () => (await contentOf(book.id, "Two")) === "Two stays. Mine.", "Two's own text saved");
  await row(page, "One").click();
  assert.equal(await editor(page, "One").inputValue(), drafted);
  assert.deepEqual(problems, []);
});

// Typed after the dialog showed: spaces and a Return, which its buttons and fields would take.
const TYPED_AFTER = " for the boat.\nNobody came.";
const QUAY_TYPED = `The quay was empty. She waited${TYPED_AFTER}`;
// Typed after a click back into the text while a dialog waits.
const AFTER_CLICK = " After the click.";

test("an AI edit's review that arrives while the writer types in another chapter takes none of the keys", async () => {
  const polished = "The lamp was lit. The keeper climbed the worn stairs.";
  const { page, problems, book, quay, arrive } = await answerWhileTypingElsewhere("Quay review", polished, (p) =>
    p.getByRole("button", { name: "Polish" }).click(),
  );
  const openedBefore = (await host.log("opened")).length;
  await arrive();
  const review = page.getByRole("dialog", { name: /Review AI edit/ });
  await review.waitFor();
  await page.keyboard.type(TYPED_AFTER);
  assert.equal(await quay.inputValue(), QUAY_TYPED);
  assert.equal(await holdsFocus(quay), true);
  assert.equal(await review.isVisible(), true);
  assert.equal((await host.log("opened")).length, openedBefore, "a key pressed the report link");
  await settledScreenshot(page, "draft-ai-review-waiting-light");
  // The page under it stays the writer's: Escape is for the text, and a click places the caret.
  await page.keyboard.press("Escape");
  await quay.click({ position: { x: 60, y: 20 } });
  await page.keyboard.press("Control+End");
  await page.keyboard.type(AFTER_CLICK);
  await page.keyboard.press("Escape");
  assert.equal(await quay.inputValue(), QUAY_TYPED + AFTER_CLICK);
  assert.equal(await holdsFocus(quay), true);
  assert.equal(await review.isVisible(), true);
  assert.equal(await contentOf(book.id, "Long Night"), "The lamp was lit. The keeper climbed the stairs slowly.");

  // Tab takes the writer into the review; Accept stores the edit on the chapter it was asked for.
  await page.keyboard.press("Tab");
  assert.equal(await holdsFocus(review), true);
  await review.getByRole("button", { name: "Accept" }).click();
  await review.waitFor({ state: "detached" });
  await waitFor(async () => (await contentOf(book.id, "Long Night")) === polished, "the accepted edit on Long Night");
  const longNight = (await host.ok("list_chapters", { projectId: book.id })).find((n) => n.title === "Long Night");
  assert.deepEqual((await snapshotsOf(longNight.id)).map((n) => n.label), ["before polish"]);
  await waitFor(async () => (await contentOf(book.id, "The Quay")) === QUAY_TYPED + AFTER_CLICK, "The Quay's own text saved");
  assert.equal((await host.log("opened")).length, openedBefore);
  assert.deepEqual(problems, []);
});

test("walk-ons of a draft that lands while the writer types in another chapter are named once the writer turns to them", async () => {
  const drafted = "[NEW_CHARACTER:ferryman] tied up the boat.";
  const { page, problems, book, quay, arrive } = await answerWhileTypingElsewhere("Quay walk-ons", drafted, (p) =>
    p.getByRole("button", { name: "Draft with AI" }).click(),
  );
  await arrive();
  const naming = page.getByRole("dialog", { name: /Name the AI's new characters/ });
  await naming.waitFor();
  await page.keyboard.type(TYPED_AFTER);
  assert.equal(await quay.inputValue(), QUAY_TYPED);
  const name = naming.getByRole("textbox", { name: "Name for the ferryman" });
  assert.equal(await name.inputValue(), "");
  assert.deepEqual(await host.ok("list_characters", { projectId: book.id }), []);
  assert.equal(await contentOf(book.id, "Long Night"), drafted);
  // Escape in the text skips nothing, and a click back into the text takes the typing.
  await page.keyboard.press("Escape");
  await quay.click({ position: { x: 60, y: 20 } });
  await page.keyboard.press("Control+End");
  await page.keyboard.type(AFTER_CLICK);
  assert.equal(await quay.inputValue(), QUAY_TYPED + AFTER_CLICK);
  assert.equal(await naming.isVisible(), true);

  // The writer turns to the dialog: Tab, a name and Return.
  await page.keyboard.press("Tab");
  assert.equal(await holdsFocus(name), true);
  await page.keyboard.type("Oren");
  await page.keyboard.press("Enter");
  await naming.getByText("Created — “Oren” replaces every mention").waitFor();
  await waitFor(async () => (await contentOf(book.id, "Long Night")) === "Oren tied up the boat.", "the named walk-on on Long Night");
  const cast = await host.ok("list_characters", { projectId: book.id });
  assert.deepEqual(cast.map((c) => [c.payload.coreInfo.fullName, c.payload.coreInfo.profession]), [["Oren", "ferryman"]]);
  await naming.getByRole("button", { name: "Done" }).click();
  await naming.waitFor({ state: "detached" });
  await waitFor(async () => (await contentOf(book.id, "The Quay")) === QUAY_TYPED + AFTER_CLICK, "The Quay's own text saved");
  assert.deepEqual(problems, []);
});

// Where the writer goes while the model answers an edit asked for on Long Night, and the way
// back to that book's Draft tab. The other book opens on its own Draft tab, where the writer types;
// `harbour` is its chapter's text at the end.
const ELSEWHERE = [
  {
    name: "the Chat tab",
    harbour: "The harbour slept.",
    go: async (page) => {
      await page.getByRole("tab", { name: "Chat" }).click();
      await page.getByRole("textbox", { name: "Message" }).pressSequentially("Who keeps the lamp?");
    },
    back: (page) => page.getByRole("tab", { name: "Draft" }).click(),
  },
  {
    name: "another book",
    harbour: "The harbour slept. Gulls.",
    go: async (page, other) => {
      await page.getByRole("button", { name: "Back to dashboard" }).click();
      await page.getByTestId("project-card").getByRole("button", { name: other.title, exact: true }).click();
      await row(page, "Harbour").click();
      await editor(page, "Harbour").press("End");
      await editor(page, "Harbour").pressSequentially(" Gulls.");
    },
    back: async (page, _other, book) => {
      await page.getByRole("button", { name: "Back to dashboard" }).click();
      await page.getByTestId("project-card").getByRole("button", { name: book.title, exact: true }).click();
    },
  },
];

for (const { name, harbour, go, back } of ELSEWHERE) {
  test(`an AI edit answered while the writer is in ${name} waits for the book's Draft tab`, async () => {
    await model.reset();
    const book = await host.ok("create_project", { input: { title: `Kept from ${name}` } });
    const original = "The lamp was lit. The keeper climbed the stairs slowly.";
    const longNight = await chapter(book.id, "Long Night", original);
    const other = await host.ok("create_project", { input: { title: `Elsewhere than ${name}` } });
    await chapter(other.id, "Harbour", "The harbour slept.");
    // The dash makes the answer's arrival show wherever the writer is.
    await model.script({ path: "/api/chat", reply: "The lamp was lit — the keeper climbed the worn stairs.", gate: "answer" });
    const polished = "The lamp was lit, the keeper climbed the worn stairs.";
    const { page, problems } = await openDraft(book.id);
    await row(page, "Long Night").click();
    await page.getByRole("button", { name: "Polish" }).click();
    await waitFor(async () => (await chatRequests()).length === 1, "the Polish request");

    await go(page, other);
    await model.release("answer");
    await page.getByText("Cleaned 1 em/en dash from polish output").waitFor();
    const review = page.getByRole("dialog", { name: /Review AI edit/ });
    assert.equal(await review.count(), 0);

    // Back in the book's Draft tab the review waits, and the chapter under it takes no typing.
    await back(page, other, book);
    await review.waitFor();
    await review.getByText("Polish", { exact: true }).waitFor();
    await row(page, "Long Night").click();
    assert.equal(await editor(page, "Long Night").getAttribute("readonly"), "");
    assert.equal(await contentOf(book.id, "Long Night"), original);
    await page.keyboard.press("Tab");
    assert.equal(await holdsFocus(review), true);
    await review.getByRole("button", { name: "Accept" }).click();
    await review.waitFor({ state: "detached" });
    await waitFor(async () => (await contentOf(book.id, "Long Night")) === polished, "the accepted edit on Long Night");
    assert.deepEqual((await snapshotsOf(longNight.id)).map((s) => [s.label, s.content]), [["before polish", original]]);
    assert.equal(await editor(page, "Long Night").inputValue(), polished);
    assert.equal(await editor(page, "Long Night").getAttribute("readonly"), null);
    await waitFor(async () => (await contentOf(other.id, "Harbour")) === harbour, "the other book's own text");
    assert.deepEqual(problems, []);
  });
}

test("Scene Surgery analyses with the schema, and an applied suggestion is reviewed and accepted", async () => {
  await model.reset();
  const book = await host.ok("create_project", { input: { title: "Surgery" } });
  const text = '"Where is the lamp?" she asked. The keeper looked out over the wide grey water for a very long time before he answered her.\n\nIt was gone.';
  const one = await chapter(book.id, "Harbor", text);
  const analysis = {
    suggestions: [
      { title: "Cut filler", description: "Trim the long look before the answer.", priority: "high", category: "pacing" },
      { title: "Sharpen the question", description: "Let her voice carry fear.", priority: "medium", category: "dialogue" },
      { title: "Ground the harbor", description: "One smell, one sound.", priority: "low", category: "description" },
    ],
  };
  const improved = '"Where is the lamp?" she asked. The keeper stared at the water, then answered.\n\nIt was gone.';
  await model.script([
    { path: "/api/chat", reply: JSON.stringify(analysis) },
    { path: "/api/chat", reply: improved },
    { path: "/api/chat", reply: JSON.stringify({ suggestions: [analysis.suggestions[2]] }) },
  ]);
  const { page, problems } = await openDraft(book.id);
  await row(page, "Harbor").click();
  await page.getByRole("button", { name: "Surgery" }).click();
  const panel = page.getByRole("region", { name: "Scene Surgery" });
  await panel.getByText("Cut filler").waitFor();
  assert.equal(await panel.getByTestId("surgery-suggestion").count(), 3);
  await panel.getByText("Word count").waitFor();
  await settledScreenshot(page, "draft-ai-surgery-light");

  const [asked] = await chatRequests();
  assert.equal(asked.stream, false);
  assert.equal(asked.format.required[0], "suggestions");
  assert.deepEqual(asked.format.properties.suggestions.items.properties.category.enum, ["pacing", "dialogue", "description", "emotion", "clarity", "consistency"]);
  assert.match(asked.messages[1].content, /SCENE METRICS:\n- Word Count: 27\n- Dialogue: 15%\n/);

  await panel.getByTestId("surgery-suggestion").first().getByRole("button", { name: "Apply" }).click();
  const review = page.getByRole("dialog", { name: /Review AI edit/ });
  await review.getByText("Scene Surgery — Cut filler").waitFor();
  await review.getByRole("button", { name: "Accept" }).click();
  await review.waitFor({ state: "detached" });
  await waitFor(async () => (await contentOf(book.id, "Harbor")) === improved, "the surgery saved");
  assert.deepEqual((await snapshotsOf(one.id)).map((s) => [s.label, s.content]), [["before surgery-apply:pacing", text]]);
  // The list follows the new text.
  await panel.getByText("Ground the harbor").waitFor();
  await panel.getByText("Cut filler").waitFor({ state: "detached" });
  assert.equal((await chatRequests()).length, 3);
  await panel.getByRole("button", { name: "Close Scene Surgery panel" }).click();
  await panel.waitFor({ state: "detached" });
  assert.deepEqual(problems, []);
});

test("Scene Surgery in the dark", async () => {
  await model.reset();
  const book = await host.ok("create_project", { input: { title: "Surgery dark" } });
  await chapter(book.id, "Cliff", "The wind rose. \"Hold on,\" he said. She held on to the rail and did not look down at the sea below her.");
  await model.script({
    path: "/api/chat",
    reply: JSON.stringify({
      suggestions: [
        { title: "Raise the stakes", description: "Show what falling would cost her.", priority: "high", category: "emotion" },
        { title: "Vary the rhythm", description: "Break the long last sentence.", priority: "low", category: "pacing" },
      ],
    }),
  });
  const { page, problems } = await openDraft(book.id, { colorScheme: "dark" });
  await row(page, "Cliff").click();
  await page.getByRole("button", { name: "Surgery" }).click();
  await page.getByRole("region", { name: "Scene Surgery" }).getByText("Raise the stakes").waitFor();
  await settledScreenshot(page, "draft-ai-surgery-dark");
  assert.deepEqual(problems, []);
});

test("with LM Studio an unreadable analysis falls back to a Polish proposal", async () => {
  await model.reset();
  const book = await host.ok("create_project", { input: { title: "Studio" } });
  await chapter(book.id, "Pier", "The pier creaked. Nobody came.");
  await model.script([
    { path: "/v1/chat/completions", reply: "Here are some thoughts, not JSON at all." },
    { path: "/v1/chat/completions", reply: "The pier groaned. Nobody came." },
  ]);
  const { page, problems } = await openDraft(book.id, { provider: "lmstudio" });
  await row(page, "Pier").click();
  await page.getByRole("button", { name: "Surgery" }).click();
  await page.getByText("LM Studio didn't return parseable suggestions — staging a Polish proposal for your review instead.").waitFor();
  const review = page.getByRole("dialog", { name: /Review AI edit/ });
  await review.getByText("Polish", { exact: true }).waitFor();
  assert.equal(await page.getByRole("region", { name: "Scene Surgery" }).count(), 0);
  const sent = (await model.requests()).filter((r) => r.path === "/v1/chat/completions").map((r) => JSON.parse(r.body));
  assert.equal(sent.length, 2);
  // LM Studio is never sent the schema.
  assert.ok(!JSON.stringify(sent[0]).includes('"enum"'));
  await review.getByRole("button", { name: "Reject" }).click();
  await review.waitFor({ state: "detached" });
  assert.deepEqual(problems, []);
});

test("the writing coach answers a blank page, and the revision helper edits in place", async () => {
  await model.reset();
  const book = await host.ok("create_project", { input: { title: "Coached" } });
  await chapter(book.id, "Empty");
  const text = "He waited for a very long time. Then he waited for a very long time again.";
  await chapter(book.id, "Waiting", text);
  await model.script([
    { path: "/api/chat", reply: "Try starting with a sound.\nThen a choice." },
    {
      path: "/api/chat",
      reply: JSON.stringify({ edits: [{ original: "for a very long time", revised: "for hours", reason: "Cut filler" }, { original: "not in the text", revised: "x" }] }),
    },
  ]);
  const { page, problems } = await openDraft(book.id);
  await row(page, "Empty").click();
  await page.getByRole("button", { name: "I'm Stuck" }).click();
  await page.getByRole("menuitem", { name: "This scene feels boring" }).click();
  const coach = page.getByRole("dialog", { name: "Writing Coach" });
  await coach.getByText("Then a choice.").waitFor();
  const [asked] = await chatRequests();
  assert.deepEqual([asked.options.temperature, asked.options.num_predict], [0.8, 2048]);
  assert.match(asked.messages[1].content, /## What I've written so far \(last few paragraphs\):\n\(Nothing yet — the page is blank\)\n\n## My problem:\nThis chapter "Empty" feels flat and boring\./);
  await coach.getByRole("button", { name: "Close" }).first().click();
  await coach.waitFor({ state: "detached" });

  await row(page, "Waiting").click();
  await page.getByRole("button", { name: "Revise" }).click();
  const helper = page.getByRole("dialog", { name: "Revision Helper" });
  await helper.getByRole("button", { name: /Tighten Pacing/ }).click();
  const goal = page.getByRole("dialog", { name: "Tighten Pacing" });
  const cards = goal.getByTestId("revision-suggestion");
  await cards.first().waitFor();
  assert.equal(await cards.count(), 2);
  await cards.first().getByRole("button", { name: "Accept" }).click();
  await page.getByText("Suggestion applied").waitFor();
  assert.equal(await cards.first().getByRole("button", { name: "Accept" }).count(), 0);
  // An edit whose passage is gone stays open to try again.
  await cards.nth(1).getByRole("button", { name: "Accept" }).click();
  await page.getByText("Could not find the original text to replace").waitFor();
  assert.equal(await cards.nth(1).getByRole("button", { name: "Accept" }).count(), 1);
  const revised = "He waited for hours. Then he waited for a very long time again.";
  assert.equal(await editor(page, "Waiting").inputValue(), revised);
  await waitFor(async () => (await contentOf(book.id, "Waiting")) === revised, "the revision saved");
  await goal.getByRole("button", { name: "Back to Goals" }).click();
  await page.getByRole("dialog", { name: "Revision Helper" }).getByRole("button", { name: /Improve Flow/ }).waitFor();
  assert.deepEqual(problems, []);
});

test("an accept whose snapshot cannot be stored applies nothing and can be tried again", async () => {
  await model.reset();
  const book = await host.ok("create_project", { input: { title: "No snapshots" } });
  const original = "The bell rang twice in the fog.";
  const one = await chapter(book.id, "Bell", original);
  await model.script({ path: "/api/chat", reply: "The bell rang twice, muffled by fog." });
  const { page, problems } = await openDraft(book.id);
  await row(page, "Bell").click();
  await page.getByRole("button", { name: "Polish" }).click();
  const review = page.getByRole("dialog", { name: /Review AI edit/ });
  await review.waitFor();
  host.sql("CREATE TRIGGER refuse_snapshot BEFORE INSERT ON chapter_snapshots BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  try {
    await review.getByRole("button", { name: "Accept" }).click();
    await page.getByText("Couldn't save a snapshot — change not applied").waitFor();
    // The proposal stays for another try; the text is untouched everywhere.
    await review.getByRole("button", { name: "Accept" }).waitFor();
    assert.equal(await editor(page, "Bell").inputValue(), original);
    assert.equal(await contentOf(book.id, "Bell"), original);
  } finally {
    host.sql("DROP TRIGGER refuse_snapshot;");
  }
  await review.getByRole("button", { name: "Accept" }).click();
  await review.waitFor({ state: "detached" });
  await waitFor(async () => (await contentOf(book.id, "Bell")) === "The bell rang twice, muffled by fog.", "the accepted text");
  assert.deepEqual((await snapshotsOf(one.id)).map((s) => [s.label, s.content]), [["before polish", original]]);
  assert.deepEqual(problems.filter((p) => !p.includes("Failed to create pre-edit snapshot")), []);
});

test("an AI edit answered after a consistency fix of its chapter says so and writes nothing over the fix", async () => {
  await model.reset();
  const book = await host.ok("create_project", { input: { title: "Fixed meanwhile" } });
  await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Mara Quill", aliases: "Mara", age: "30" } } } });
  const line = (age, verb = "came in") => `The storm ${verb} at dusk. Mara Quill, aged ${age}, climbed to the lamp room and lit the great lamp.`;
  const longNight = await chapter(book.id, "Long Night", line(45));
  await model.script([
    { path: "/api/chat", reply: line(45, "rolled in"), gate: "polish" },
    { path: "/api/chat", reply: JSON.stringify({ entities: [{ name: "Mara Quill", type: "person", count: 1, attributes: { age: "45" } }] }) },
    { path: "/api/chat", reply: line(30) },
  ]);
  const { page, problems } = await openDraft(book.id);
  await row(page, "Long Night").click();
  await page.getByRole("button", { name: "Polish" }).click();
  await waitFor(async () => (await chatRequests()).length === 1, "the Polish request");

  // While the model takes its time, the writer fixes Mara's age in the Consistency tab.
  await page.getByRole("tab", { name: "Consistency" }).click();
  await page.getByRole("button", { name: "More scan options" }).click();
  await page.getByRole("menuitem", { name: "Long Night" }).click();
  await page.getByRole("button", { name: "Fix" }).click();
  await page.getByRole("dialog", { name: "Fix Consistency Contradiction" }).getByRole("button", { name: "Apply Fix" }).click();
  await page.getByText('Fixed contradiction in "Long Night"').waitFor();
  await model.release("polish");
  await page.getByRole("tab", { name: "Draft" }).click();

  // Back in Draft the review says the chapter changed, and Accept cannot write the old age back.
  const review = page.getByRole("dialog", { name: /Review AI edit/ });
  await review.getByRole("alert").getByText("“Long Night” has changed since this edit was asked for", { exact: false }).waitFor();
  assert.equal(await review.getByRole("button", { name: "Accept" }).isDisabled(), true);
  await settledScreenshot(page, "draft-ai-review-changed");
  await review.getByRole("button", { name: "Reject" }).click();
  await review.waitFor({ state: "detached" });
  await row(page, "Long Night").click();
  assert.equal(await editor(page, "Long Night").inputValue(), line(30));
  assert.equal(await contentOf(book.id, "Long Night"), line(30));
  assert.deepEqual((await snapshotsOf(longNight.id)).map((s) => [s.label, s.content]), [["before consistency fix", line(45)]]);

  // Asked again on the text as it is now, the edit applies, after a snapshot of the fixed text.
  await model.script({ path: "/api/chat", reply: line(30, "rolled in") });
  await page.getByRole("button", { name: "Polish" }).click();
  await review.getByRole("button", { name: "Accept" }).click();
  await review.waitFor({ state: "detached" });
  await waitFor(async () => (await contentOf(book.id, "Long Night")) === line(30, "rolled in"), "the edit asked again");
  assert.deepEqual((await snapshotsOf(longNight.id)).map((s) => s.content).sort(), [line(30), line(45)].sort());
  assert.deepEqual(problems, []);
});
