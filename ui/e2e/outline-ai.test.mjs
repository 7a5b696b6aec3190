// The Outline tab's model features against the test host and the fake model server: a whole outline
// generated from the idea when a new book opens (with its characters, world elements and rules), a
// scene written again that keeps its binder link, an act rejected, scenes added, the emotional arc
// analysed, and screenshots of the request and review dialogs in both colour schemes.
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

const storedOutline = async (id) => (await host.ok("get_project", { id })).outline;
const chatBodies = async () => (await model.requests()).filter((r) => r.path === "/api/chat").map((r) => JSON.parse(r.body));

async function openOutline(path, options = {}) {
  await host.ok("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: model.url(""), ollamaModel: "tiny:1b" } });
  const app = await open(options);
  await app.page.goto(`${host.url}${path}`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("outline-tab").getByText("Story Outline").waitFor();
  return app;
}

// Screenshots wait for the open and fade animations to end and for earlier notifications to go.
async function settledScreenshot(page, name) {
  await page.mouse.move(1, 1);
  await page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length === 0, null, { timeout: 15000 });
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

const GENERATED = {
  acts: [
    {
      title: "The Dark Lamp",
      description: "The keeper's last winter begins.",
      scenes: [
        { title: "Gale", summary: "A storm hits the rock.", conflict: "The lamp fails", outcome: "Mara climbs the tower", emotionalTarget: "dread", emotionalIntensity: 8 },
        { title: "Harbour", summary: "The town turns away.", emotionalTarget: "grief", emotionalIntensity: "high" },
      ],
    },
    // An act without a scene list is stored as an act with no scenes, not a half-stored failure.
    { title: "The Long Night", description: "Waiting for the relief boat." },
  ],
  characters: [
    { name: "Mara Quill", role: "protagonist", personality: "stubborn", skills: ["rowing", "knots"] },
    { name: "Tom Reed", role: "antagonist", motivations: "the salvage" },
    { role: "minor" },
  ],
  worldElements: [{ name: "Skerry Light", type: "place", description: "A lighthouse on a bare rock." }],
  consistencyItems: [
    { category: "law", title: "Lamp hours", content: "The lamp is lit from dusk to dawn." },
    { category: "person", title: "Mara's hand", content: "Mara is left-handed." },
    { category: "RULE", title: "Missing content" },
  ],
};

test("a new book's outline is generated from its idea, with characters, world elements and rules; a second run asks first", async () => {
  const book = await host.ok("create_project", { input: { title: "Skerry", idea: "A lighthouse keeper's last winter on a storm-bound rock." } });
  await model.reset();
  // The answer waits until the run was seen under way.
  await model.script({ path: "/api/chat", reply: `Here you go:\n\`\`\`json\n${JSON.stringify(GENERATED)}\n\`\`\``, gate: "generated" });
  const { page, problems } = await openOutline(`project/${book.id}?tab=outline&generate=true`);
  // While it runs the outline says what it is doing.
  await page.getByTestId("outline-ai-status").getByText("Generating outline with AI...").waitFor();
  await page.getByRole("button", { name: "Generating..." }).waitFor();
  await screenshot(page, "outline-ai-generating");
  await model.release("generated");

  await page.getByText("Done! Created 2 characters, 1 world elements, and 2 consistency rules.").waitFor();
  await page.getByTestId("outline-counts").getByText("2 acts, 2 scenes").waitFor();
  // The first act is unfolded with its scenes; the start's mark has left the address.
  await page.getByTestId("outline-scene").getByText("Gale", { exact: true }).waitFor();
  await page.waitForFunction(() => !location.search.includes("generate"));
  await page.getByTestId("emotional-arc-chart").waitFor();

  const [sent] = await chatBodies();
  assert.equal(sent.options.temperature, 0.8);
  assert.equal(sent.options.num_predict, 8192);
  assert.equal(sent.format, "json");
  assert.match(sent.messages[0].content, /^You are an expert story architect\./);
  assert.match(sent.messages[1].content, /^Story Title: Skerry\nStory Idea: A lighthouse keeper's last winter on a storm-bound rock\.\n\nGenerate a comprehensive story outline/);

  const outline = await storedOutline(book.id);
  assert.deepEqual(
    outline.acts.map((a) => [a.title, a.scenes.map((s) => s.title)]),
    [
      ["The Dark Lamp", ["Gale", "Harbour"]],
      ["The Long Night", []],
    ],
  );
  assert.equal(outline.acts[0].scenes[1].emotionalIntensity, 5);
  const characters = await host.ok("list_characters", { projectId: book.id });
  assert.deepEqual(
    characters.map((c) => [c.payload.name, c.payload.role, c.payload.skills]),
    [
      ["Mara Quill", "protagonist", "rowing, knots"],
      ["Tom Reed", "antagonist", null],
    ],
  );
  const world = await host.ok("list_worldbuilding_items", { projectId: book.id });
  assert.deepEqual(world.map((w) => [w.name, w.type, w.data.description]), [["Skerry Light", "LOCATION", "A lighthouse on a bare rock."]]);
  const rules = await host.ok("list_consistency_items", { projectId: book.id });
  assert.deepEqual(rules.map((r) => [r.category, r.title]).sort(), [
    ["CHARACTER", "Mara's hand"],
    ["RULE", "Lamp hours"],
  ]);

  // The characters are there in the Characters tab as well.
  await page.getByRole("tab", { name: "Characters" }).click();
  await page.getByTestId("character-list").getByText("Mara Quill").waitFor();
  await page.getByRole("tab", { name: "Outline" }).click();
  await page.getByTestId("outline-counts").getByText("2 acts, 2 scenes").waitFor();

  // A second generation asks first; declining sends nothing.
  const questions = [];
  let answer = false;
  page.on("dialog", (dialog) => {
    questions.push(dialog.message());
    void (answer ? dialog.accept() : dialog.dismiss());
  });
  await model.reset();
  await page.getByRole("button", { name: "Generate with AI" }).click();
  assert.deepEqual(questions, ["Replace the current outline? Characters, world elements and rules will be added again."]);
  assert.equal((await chatBodies()).length, 0);

  // Accepted, it replaces the outline and adds the records again.
  answer = true;
  await model.script({ path: "/api/chat", reply: JSON.stringify({ acts: [{ title: "Only Act", scenes: [{ title: "Calm" }] }], characters: [{ name: "Ada" }] }) });
  await page.getByRole("button", { name: "Generate with AI" }).click();
  await page.getByText("Done! Created 1 characters, 0 world elements, and 0 consistency rules.").waitFor();
  await page.getByTestId("outline-counts").getByText("1 acts, 1 scenes").waitFor();
  assert.equal((await host.ok("list_characters", { projectId: book.id })).length, 3);

  // An answer without acts stores nothing.
  await model.script({ path: "/api/chat", reply: '{"characters":[{"name":"Ghost"}]}' });
  await page.getByRole("button", { name: "Generate with AI" }).click();
  await page.getByText("Failed to generate outline").waitFor();
  assert.equal((await host.ok("list_characters", { projectId: book.id })).length, 3);
  assert.deepEqual((await storedOutline(book.id)).acts.map((a) => a.title), ["Only Act"]);
  assert.deepEqual(
    problems.map((p) => p.split("\n")[0]),
    ["Failed to generate outline: Error: Invalid outline format: missing acts array"],
  );
});

/** A book as the Draft tab leaves it: acts and scenes with ids, and a chapter linked to a scene. */
async function linkedBook(title) {
  const book = await host.ok("create_project", { input: { title, idea: "A keeper and a wreck." } });
  const outline = {
    acts: [
      {
        id: "act_one",
        title: "Act 1: Setup",
        description: "The rock and its keeper.",
        chapters: [
          { id: "scene_gale", title: "Gale", summary: "A storm hits the rock.", emotionalTarget: "dread", emotionalIntensity: 8 },
          { id: "scene_harbour", title: "Harbour", summary: "The town turns away." },
        ],
      },
      { id: "act_two", title: "Act 2: Wreck", description: "", chapters: [{ id: "scene_wreck", title: "Wreck", summary: "A ship breaks on the reef." }] },
    ],
  };
  await host.ok("update_project", { id: book.id, input: { outline } });
  const node = await host.ok("create_chapter", {
    input: { projectId: book.id, title: "Gale", content: "The wind came at dusk and did not stop.", outlineSceneId: "scene_gale" },
  });
  return { book, node };
}

async function regenerate(page, button, notes, reply) {
  await model.reset();
  await model.script({ path: "/api/chat", reply: JSON.stringify(reply) });
  await button.click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("Notes for the AI (optional)").fill(notes);
  return dialog;
}

for (const colorScheme of ["light", "dark"]) {
  test(`a scene written again keeps its binder link; an act's proposal rejected changes nothing (${colorScheme})`, async () => {
    const { book, node } = await linkedBook(`Wreck ${colorScheme}`);
    const { page, problems } = await openOutline(`project/${book.id}?tab=outline`, { colorScheme });
    const gale = page.getByTestId("outline-scene").filter({ hasText: "Gale" });
    await gale.hover();

    const notes = await regenerate(page, gale.getByRole("button", { name: "Regenerate this scene with AI" }), "make it first-person", {
      title: "Squall",
      summary: "A sudden squall, told by Mara.",
      pov: "Mara",
      id: "scene_from_model",
    });
    await notes.getByRole("heading", { name: "Regenerate scene — Gale" }).waitFor();
    await page.getByPlaceholder("e.g. shift to first-person POV; emphasize tension").waitFor();
    await settledScreenshot(page, `outline-ai-regenerate-dialog-${colorScheme}`);
    await notes.getByRole("button", { name: "Generate" }).click();

    const review = page.getByRole("dialog", { name: /Regenerate scene — Squall/ });
    await review.getByText("A sudden squall, told by Mara.").waitFor();
    await review.getByText("Scene", { exact: true }).waitFor();
    await settledScreenshot(page, `outline-ai-change-review-${colorScheme}`);
    const [sent] = await chatBodies();
    assert.equal(sent.options.num_predict, 1024);
    assert.equal(sent.format, "json");
    const prompt = sent.messages[1].content;
    assert.match(prompt, /Act 1: Setup — The rock and its keeper\. ← BEING EDITED\n {2}1\.1 Gale — A storm hits the rock\./);
    assert.match(prompt, /SCENE BEING REGENERATED \(Scene 1 of Act 1\):\nTitle: Gale\nSummary: A storm hits the rock\./);
    assert.match(prompt, /USER NOTES \(optional guidance from the writer\):\nmake it first-person\n\nTASK:/);

    await review.getByRole("button", { name: "Accept" }).click();
    await page.getByText("Applied", { exact: true }).waitFor();
    await page.getByTestId("outline-scene").getByText("Squall", { exact: true }).waitFor();
    let outline = await storedOutline(book.id);
    const [squall, harbour] = outline.acts[0].scenes;
    assert.deepEqual(squall, { id: "scene_gale", title: "Squall", summary: "A sudden squall, told by Mara.", pov: "Mara" });
    assert.equal(harbour.id, "scene_harbour");
    assert.equal(outline.acts[0].id, "act_one");
    // The chapter still names a scene of the outline: the one written again.
    const [linked] = await host.ok("list_chapters", { projectId: book.id });
    assert.equal(linked.id, node.id);
    assert.equal(linked.outlineSceneId, squall.id);

    // An act's proposal, rejected: nothing changes.
    const secondAct = page.getByTestId("outline-act").nth(1);
    const actNotes = await regenerate(page, secondAct.getByRole("button", { name: "Regenerate this act with AI" }), "", {
      title: "Act 2: Salvage",
      description: "Tom strips the wreck.",
      scenes: [{ title: "Divers" }, { title: "The hold" }],
    });
    await actNotes.getByRole("heading", { name: "Regenerate Act 2 — Act 2: Wreck" }).waitFor();
    await actNotes.getByRole("button", { name: "Generate" }).click();
    const actReview = page.getByRole("dialog", { name: /Regenerate Act 2 — Act 2: Salvage/ });
    await actReview.getByText("Title: The hold").waitFor();
    await settledScreenshot(page, `outline-ai-change-review-act-${colorScheme}`);
    assert.match((await chatBodies())[0].messages[1].content, /USER NOTES \(optional guidance from the writer\):\n\(none — use story context to guide\)/);
    await actReview.getByRole("button", { name: "Reject" }).click();
    await actReview.waitFor({ state: "detached" });
    assert.deepEqual(await storedOutline(book.id), outline);

    // An answer without a scene list keeps the notes dialog open with the reason.
    await secondAct.getByRole("button", { name: /^Act 2: Wreck/ }).click();
    const retry = await regenerate(page, secondAct.getByRole("button", { name: "Add scenes with AI" }), "more divers", { title: "Not a list" });
    await retry.getByRole("heading", { name: "Add 3 scenes with AI" }).waitFor();
    await retry.getByRole("button", { name: "Generate" }).click();
    await page.getByText("Scenes response missing 'scenes' array").waitFor();
    assert.equal(await retry.getByLabel("Notes for the AI (optional)").inputValue(), "more divers");
    await model.script({ path: "/api/chat", reply: JSON.stringify({ scenes: [{ title: "Rescue", outcome: "Two saved" }, { summary: "untitled" }] }) });
    await retry.getByRole("button", { name: "Generate" }).click();
    const added = page.getByRole("dialog", { name: /Add 1 scene/ });
    await added.getByText("Title: Rescue\nOutcome: Two saved").waitFor();
    await added.getByRole("button", { name: "Accept" }).click();
    await added.waitFor({ state: "detached" });
    outline = await storedOutline(book.id);
    assert.deepEqual(outline.acts[1].scenes.map((s) => s.title), ["Wreck", "Rescue"]);
    assert.equal(outline.acts[1].id, "act_two");
    assert.deepEqual(
      problems.map((p) => p.split("\n")[0]),
      ["Outline regeneration failed: Error: Scenes response missing 'scenes' array"],
    );
  });
}

test("the emotional arc from the model: a short list, odd values mended, the chapter's text as an excerpt", async () => {
  const { book } = await linkedBook("Arc");
  const { page, problems } = await openOutline(`project/${book.id}?tab=outline`);
  await model.reset();
  // Held until the outline was seen holding still while it runs.
  await model.script({
    path: "/api/chat",
    reply: JSON.stringify([{ emotion: "Hope", intensity: 12 }, { emotion: "fear", intensity: "7/10" }]),
    gate: "analysed",
  });
  await page.getByRole("button", { name: "Analyze with AI" }).click();
  await page.getByText("Analyzing emotional arc...").waitFor();
  await page.getByText("This may take a minute with local models...").waitFor();
  assert.equal(await page.getByRole("button", { name: "Add Act", exact: true }).isDisabled(), true);
  assert.equal(await page.getByRole("button", { name: "Delete act" }).first().isDisabled(), true);
  await model.release("analysed");
  await page.getByText("Emotional arc analyzed").waitFor();

  const [sent] = await chatBodies();
  assert.equal(sent.options.temperature, 0.4);
  assert.equal(sent.format, "json");
  assert.match(sent.messages[0].content, /The array must have exactly 3 elements, one per scene in order\./);
  assert.equal(
    sent.messages[1].content,
    [
      "Analyze the emotional arc for these 3 scenes:",
      "",
      '1. "Gale" (Act: Act 1: Setup) — A storm hits the rock.',
      "Excerpt: The wind came at dusk and did not stop....",
      '2. "Harbour" (Act: Act 1: Setup) — The town turns away.',
      '3. "Wreck" (Act: Act 2: Wreck) — A ship breaks on the reef.',
    ].join("\n"),
  );
  const scenes = (await storedOutline(book.id)).acts.flatMap((a) => a.scenes);
  assert.deepEqual(
    scenes.map((s) => [s.id, s.emotionalTarget, s.emotionalIntensity]),
    [
      ["scene_gale", "hope", 10],
      ["scene_harbour", "calm", 5],
      ["scene_wreck", undefined, undefined],
    ],
  );
  await page.getByTestId("outline-scene").filter({ hasText: "Gale" }).getByText("Hope 10/10").waitFor();
  assert.equal(await page.getByRole("button", { name: "Add Act", exact: true }).isDisabled(), false);

  // A model server that is not there says so, and nothing changes.
  await host.ok("update_settings", { updates: { ollamaUrl: "http://127.0.0.1:9" } });
  await page.reload();
  await page.getByTestId("outline-tab").getByText("Story Outline").waitFor();
  await page.getByRole("button", { name: "Analyze with AI" }).click();
  await page.getByText("AI provider is not running — start Ollama or LM Studio and try again").waitFor();
  assert.deepEqual((await storedOutline(book.id)).acts.flatMap((a) => a.scenes), scenes);
  assert.deepEqual(
    problems.map((p) => p.split("\n")[0]),
    ["Failed to analyze emotional arc: Error: AI provider is not running — start Ollama or LM Studio and try again"],
  );
});
