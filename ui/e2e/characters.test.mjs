// The Characters tab against the test host as a writer uses it: building a cast by hand, searching,
// ordering and grouping it, linking characters, editing profiles without losing a keystroke, the
// model's characters and sections through the fake model server, and a book of a series.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { keyboardDrag, screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

let model;
before(async () => {
  model = await startFakeModelServer();
});
after(() => model?.stop());

const newBook = (title = "A Book", input = {}) => host.ok("create_project", { input: { title, ...input } });

function profile(fullName, extra = {}) {
  return { coreInfo: { fullName, ...extra.coreInfo }, narrative: { logline: extra.logline ?? "", tags: [] } };
}
const addCharacter = (projectId, fullName, extra) =>
  host.ok("create_character", { input: { projectId, payload: profile(fullName, extra) } });

async function openCharacters(bookId, options = {}) {
  const app = await open(options);
  await app.page.goto(`${host.url}project/${bookId}?tab=characters`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("characters-tab").waitFor();
  await app.page.getByTestId("characters-header").waitFor();
  return app;
}

const cardNames = (page) =>
  page.$$eval("[data-testid=character-card] button[aria-pressed] > span:first-child", (els) => els.map((e) => e.textContent));
const card = (page, name) => page.getByTestId("character-list").getByRole("button", { name: new RegExp(`^${name}`) });
const stored = async (bookId) => {
  const list = await host.ok("list_characters", { projectId: bookId });
  return Object.fromEntries(list.map((c) => [c.payload.coreInfo?.fullName ?? c.payload.name, c]));
};

async function waitForStored(bookId, check, what) {
  for (let i = 0; i < 50; i++) {
    if (check(await stored(bookId))) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`never stored: ${what}`);
}

// Picks a card up by its grip, moves it with the arrow keys and puts it down.
const dragByGrip = (page, name, keys) => keyboardDrag(page.getByRole("button", { name: `Drag to reorder ${name}` }), keys);

async function settledScreenshot(page, name) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

test("a cast built by hand: search, the three orders, dragging by pointer and keyboard, groups", async () => {
  const book = await newBook("Cast");
  const { page, problems } = await openCharacters(book.id);
  await page.getByText("No characters yet").waitFor();
  for (const name of ["Thomas", "Elara", "Bram"]) {
    await page.getByRole("button", { name: "Add", exact: true }).click();
    await page.getByLabel("Character Name").fill(name);
    await page.getByLabel("Character Name").press("Enter");
    // The new character opens in the editor.
    await page.getByTestId("character-editor").getByRole("heading", { name }).waitFor();
  }
  assert.equal(await page.getByTestId("characters-header").textContent(), "Characters (3)");
  assert.deepEqual(await cardNames(page), ["Thomas", "Elara", "Bram"]);

  const search = page.getByLabel("Search characters");
  await search.fill("ELA");
  assert.equal(await page.getByTestId("characters-header").textContent(), "Characters (1/3)");
  assert.deepEqual(await cardNames(page), ["Elara"]);
  await search.fill("nobody");
  await page.getByText("No characters match “nobody”").waitFor();
  await page.getByRole("button", { name: "Clear search" }).click();

  await page.getByRole("button", { name: "Added" }).click();
  assert.deepEqual(await cardNames(page), ["Bram", "Elara", "Thomas"]);
  await page.getByRole("button", { name: "A-Z" }).click();
  await page.getByRole("button", { name: "Custom" }).waitFor();
  // Never arranged: oldest first.
  assert.deepEqual(await cardNames(page), ["Thomas", "Elara", "Bram"]);

  // A pointer drag: Bram onto Thomas.
  const from = await card(page, "Bram").boundingBox();
  const to = await card(page, "Thomas").boundingBox();
  await page.mouse.move(from.x + 40, from.y + from.height / 2);
  await page.mouse.down();
  for (let step = 1; step <= 12; step++) {
    await page.mouse.move(from.x + 40, from.y + from.height / 2 + ((to.y - from.y - 6) * step) / 12);
  }
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelector("[data-testid=character-card] button[aria-pressed] > span")?.textContent === "Bram");
  assert.deepEqual(await cardNames(page), ["Bram", "Thomas", "Elara"]);

  // The keyboard: Elara's grip, Space, up, Space.
  await dragByGrip(page, "Elara", ["ArrowUp"]);
  await page.waitForFunction(() => document.querySelectorAll("[data-testid=character-card] button[aria-pressed] > span:first-child")[1]?.textContent === "Elara");
  await waitForStored(book.id, (s) => s.Bram.sortOrder === 0 && s.Elara.sortOrder === 1 && s.Thomas.sortOrder === 2, "the new order");

  // While searching nothing can be dragged.
  await search.fill("a");
  assert.equal(await page.getByRole("button", { name: /^Drag to reorder/ }).count(), 0);
  await search.fill("");

  // Groups.
  await card(page, "Thomas").click();
  const group = page.getByPlaceholder("No group");
  await group.fill("  Crew ");
  await group.press("Enter");
  await page.getByRole("heading", { name: "Crew (1)" }).waitFor();
  await page.getByRole("heading", { name: "Ungrouped (2)" }).waitFor();
  assert.equal(await group.inputValue(), "Crew");
  await waitForStored(book.id, (s) => s.Thomas.groupName === "Crew", "the group");
  // A drop onto a character of another group changes nothing. A new order would show with the drop
  // itself, before it is stored.
  const shown = await cardNames(page);
  await dragByGrip(page, "Elara", ["ArrowUp", "ArrowUp"]);
  assert.deepEqual(await cardNames(page), shown);
  assert.equal((await stored(book.id)).Elara.sortOrder, 1);

  await page.reload();
  await page.getByTestId("characters-header").waitFor();
  await page.getByRole("button", { name: "Added" }).click();
  await page.getByRole("button", { name: "A-Z" }).click();
  await page.getByRole("heading", { name: "Crew (1)" }).waitFor();
  assert.deepEqual(await cardNames(page), ["Thomas", "Bram", "Elara"]);
  // Emptying the group puts Thomas back among the others, and the headings go.
  await card(page, "Thomas").click();
  await page.getByPlaceholder("No group").fill("   ");
  await page.getByPlaceholder("No group").blur();
  await page.getByRole("heading", { name: "Crew (1)" }).waitFor({ state: "detached" });
  assert.equal(await page.getByRole("heading", { name: /^Ungrouped/ }).count(), 0);
  assert.equal((await stored(book.id)).Thomas.groupName, null);
  assert.deepEqual(problems, []);
});

test("a profile edited, tagged and given an own field is there after a reload; links are added and edited", async () => {
  const book = await newBook("Links");
  await addCharacter(book.id, "Elara");
  await addCharacter(book.id, "Thomas", { logline: "The old mentor" });
  const { page, problems } = await openCharacters(book.id);
  await page.getByText("Select a Character").waitFor();
  await card(page, "Elara").click();
  await page.getByLabel("Age").fill("31");
  await page.getByLabel("Background").fill("Raised by smugglers.\nLeft at sixteen.");
  await page.getByRole("button", { name: "Narrative Summary", exact: true }).click();
  await page.getByPlaceholder("Add tag...").fill(" brave ");
  await page.getByPlaceholder("Add tag...").press("Enter");
  await page.getByRole("button", { name: "Quick Reference & Notes", exact: true }).click();
  await page.getByRole("button", { name: "Add a field" }).click();
  await page.getByPlaceholder("Field name (e.g., Favourite music)").fill("Music");
  await page.getByPlaceholder("Details...").fill("Harbour shanties");
  await page.getByRole("status").getByText("Saved").waitFor();

  const saved = (await stored(book.id)).Elara.payload;
  assert.equal(saved.coreInfo.age, "31");
  assert.deepEqual(saved.narrative.tags, ["brave"]);
  assert.deepEqual(
    saved.customFields.map(({ label, value }) => ({ label, value })),
    [{ label: "Music", value: "Harbour shanties" }],
  );

  await page.reload();
  await card(page, "Elara").click();
  assert.equal(await page.getByLabel("Age").inputValue(), "31");
  assert.equal(await page.getByLabel("Background").inputValue(), "Raised by smugglers.\nLeft at sixteen.");

  await page.getByRole("button", { name: "Relationships", exact: true }).click();
  const links = page.getByTestId("linked-characters");
  await links.getByText("No linked characters yet.", { exact: false }).waitFor();
  await links.getByRole("button", { name: "Link character" }).click();
  const dialog = page.getByRole("dialog", { name: "Link character" });
  await dialog.getByLabel("Character").selectOption({ label: "Thomas" });
  await dialog.getByLabel("Type").selectOption("MENTOR_STUDENT");
  await dialog.getByPlaceholder('Say which way round it goes, e.g. "Thomas mentors Evie"').fill("  Thomas mentors Elara  ");
  await dialog.getByRole("button", { name: "Link", exact: true }).click();
  await page.getByText("Relationship added").waitFor();
  await links.getByText("Mentor and student").waitFor();
  await links.getByText("Thomas mentors Elara").waitFor();
  // Every other character is linked now.
  assert.equal(await links.getByRole("button", { name: "Link character" }).isDisabled(), true);
  let [relationship] = await host.ok("list_relationships", { projectId: book.id });
  assert.ok(relationship.characterId1 < relationship.characterId2);
  assert.equal(relationship.description, "Thomas mentors Elara");
  assert.equal(relationship.dynamics, "");

  await links.getByRole("button", { name: "Edit this link" }).click();
  const edit = page.getByRole("dialog", { name: "Edit relationship" });
  assert.equal(await edit.getByLabel("Character").isDisabled(), true);
  await edit.getByLabel("Type").selectOption("RIVALRY");
  await edit.getByLabel("Description").fill("");
  await edit.getByLabel("History").fill("A duel in Carth");
  await edit.getByRole("button", { name: "Save", exact: true }).click();
  await page.getByText("Relationship updated").waitFor();
  await links.getByText("Rivalry").waitFor();
  [relationship] = await host.ok("list_relationships", { projectId: book.id });
  assert.equal(relationship.type, "RIVALRY");
  assert.equal(relationship.description, "");
  assert.equal(relationship.history, "A duel in Carth");

  // Thomas sees the same link from his side.
  await card(page, "Thomas").click();
  await page.getByRole("button", { name: "Relationships", exact: true }).click();
  await page.getByTestId("linked-characters").getByText("Elara").waitFor();
  page.once("dialog", (d) => d.accept());
  await page.getByTestId("linked-characters").getByRole("button", { name: "Remove this link" }).click();
  await page.getByText("Relationship removed").waitFor();
  assert.deepEqual(await host.ok("list_relationships", { projectId: book.id }), []);
  assert.equal(Object.keys(await stored(book.id)).length, 2);
  assert.deepEqual(problems, []);
});

test("switching between characters while typing loses nothing", async () => {
  const book = await newBook("Quick");
  const names = ["Ana", "Ben", "Cai"];
  for (const name of names) await addCharacter(book.id, name);
  const { page, problems } = await openCharacters(book.id);
  const typed = { Ana: "", Ben: "", Cai: "" };
  for (let round = 0; round < 4; round++) {
    for (const name of names) {
      await card(page, name).click();
      const text = `${typed[name]}${round}`;
      await page.getByLabel("Age").fill(text);
      typed[name] = text;
      // Another character is picked well within the second the autosave waits.
      if (round % 2 === 1) await card(page, name).click();
    }
  }
  await waitForStored(book.id, (s) => names.every((n) => s[n].payload.coreInfo.age === typed[n]), JSON.stringify(typed));
  for (const name of names) {
    await card(page, name).click();
    assert.equal(await page.getByLabel("Age").inputValue(), typed[name], name);
  }
  assert.deepEqual(problems, []);
});

test("Undo and Redo in a profile never bring another character's typing into it", async () => {
  const book = await newBook("Two Profiles");
  await addCharacter(book.id, "Mara Quill");
  await addCharacter(book.id, "Tom Reed");
  const { page, problems } = await openCharacters(book.id);
  const description = page.getByLabel("Physical Description");
  const physical = (s, name) => s[name].payload.coreInfo?.physicalDescription ?? "";
  await card(page, "Mara Quill").click();
  await description.click();
  await page.keyboard.type("Grey eyes and a scar");
  await waitForStored(book.id, (s) => physical(s, "Mara Quill") === "Grey eyes and a scar", "Mara's description");
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Delete");
  await waitForStored(book.id, (s) => physical(s, "Mara Quill") === "", "Mara's description emptied");
  await card(page, "Tom Reed").click();
  await description.click();
  for (const key of ["Control+z", "Control+Shift+z", "Control+z"]) {
    await page.keyboard.press(key);
    assert.equal(await description.inputValue(), "", key);
  }
  await page.keyboard.type("Tall");
  await waitForStored(book.id, (s) => physical(s, "Tom Reed") === "Tall", "Tom's own description");
  assert.equal(physical(await stored(book.id), "Mara Quill"), "");
  assert.deepEqual(problems, []);
});

test("a character from the model, and one section written again, rejected then accepted", async () => {
  await host.ok("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: model.url(""), ollamaModel: "tiny:1b" } });
  const book = await newBook("Generated", { idea: "A smuggler's war in 1640." });
  const { page, problems } = await openCharacters(book.id);
  await page.getByText("No characters yet").waitFor();

  await model.reset();
  await model.script({ path: "/api/chat", reply: 'Sure! {"name":"Mira Vale","role":"smuggler","skills":"knives","voice":"clipped"}' });
  await page.getByRole("button", { name: "AI Generate" }).click();
  await page.getByTestId("character-editor").getByRole("heading", { name: "Mira Vale" }).waitFor();
  await card(page, "Mira Vale").getByText("smuggler").waitFor();
  const [request] = (await model.requests()).filter((r) => r.path === "/api/chat");
  const body = JSON.parse(request.body);
  assert.equal(body.options.temperature, 0.8);
  assert.equal(body.format, "json");
  assert.match(body.messages[1].content, /Existing characters \(do NOT duplicate these\): None yet/);
  assert.match(body.messages[1].content, /Story Idea: A smuggler's war in 1640\./);
  let payload = (await stored(book.id))["Mira Vale"].payload;
  assert.equal(payload.psychological.specialTalents, "knives");
  assert.equal(JSON.stringify(payload).includes("clipped"), false);

  // A junk answer stores nothing.
  await model.script({ path: "/api/chat", reply: "{}" });
  await page.getByRole("button", { name: "AI Generate" }).click();
  await page.getByText("Failed to generate character profile").waitFor();
  assert.equal(Object.keys(await stored(book.id)).length, 1);

  const section = { personalityType: "ENTP", likes: "rain on tin roofs", strengths: 12, extra: "ignored" };
  for (const answer of ["reject", "accept"]) {
    await model.reset();
    await model.script({ path: "/api/chat", reply: JSON.stringify(section) });
    await page.getByRole("button", { name: "Regenerate Psychological Framework with AI" }).click();
    const notes = page.getByRole("dialog", { name: "Regenerate Psychological" });
    await notes.getByPlaceholder("e.g. she's a former Olympic fencer who lost an eye in a duel").fill("make her restless");
    await notes.getByRole("button", { name: "Generate" }).click();
    const review = page.getByRole("dialog", { name: /Regenerate Psychological/ });
    await review.getByText("rain on tin roofs").waitFor();
    const sent = JSON.parse((await model.requests()).find((r) => r.path === "/api/chat").body);
    assert.match(sent.messages[1].content, /USER NOTES \(optional guidance from the writer\):\nmake her restless/);
    assert.match(sent.messages[1].content, /CHARACTER CONTEXT:\nName: Mira Vale\nLogline: smuggler/);
    assert.equal(sent.messages[0].content.includes("When emitting"), false);
    if (answer === "reject") {
      await review.getByRole("button", { name: "Reject" }).click();
      await review.waitFor({ state: "detached" });
      assert.equal((await stored(book.id))["Mira Vale"].payload.psychological.personalityType, "");
    } else {
      await review.getByRole("button", { name: "Accept" }).click();
      await page.getByText("Psychological updated").waitFor();
    }
  }
  payload = (await stored(book.id))["Mira Vale"].payload;
  assert.equal(payload.psychological.personalityType, "ENTP");
  assert.equal(payload.psychological.strengths, "");
  assert.equal(payload.psychological.specialTalents, "", "the whole section is the proposal's");
  assert.equal(payload.narrative.logline, "smuggler");
  assert.equal(payload.psychological.extra, undefined);
  await page.getByRole("button", { name: "Psychological Framework", exact: true }).click();
  assert.equal(await page.getByLabel("Personality Type").inputValue(), "ENTP");
  // The refused answer is logged; nothing else went wrong.
  assert.deepEqual(
    problems.map((p) => p.split("\n")[0]),
    ["Failed to generate character: Error: The model's answer names no character"],
  );
});

test("a character from the model that answers while the writer types in another one's profile lands beside it", async () => {
  await host.ok("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: model.url(""), ollamaModel: "tiny:1b" } });
  const book = await newBook("Late Answer");
  await addCharacter(book.id, "Elara");
  const { page, problems } = await openCharacters(book.id);
  await model.reset();
  await model.script({ path: "/api/chat", reply: '{"name":"Mira Vale","role":"smuggler"}', gate: "late-character" });
  await page.getByRole("button", { name: "AI Generate" }).click();
  await card(page, "Elara").click();
  const description = page.getByLabel("Physical Description");
  await description.click();
  // The answer comes mid-sentence.
  const sentence = "Salt-white hair cut short, a burn scar on her left palm.";
  await page.keyboard.type(sentence.slice(0, 22), { delay: 30 });
  await model.release("late-character");
  await card(page, "Mira Vale").getByText("smuggler").waitFor();
  await page.keyboard.type(sentence.slice(22), { delay: 30 });
  assert.equal(await description.inputValue(), sentence);
  assert.equal(await description.evaluate((element) => element === document.activeElement), true);
  await page.getByTestId("character-editor").getByRole("heading", { name: "Elara" }).waitFor();
  await waitForStored(book.id, (s) => s.Elara.payload.coreInfo.physicalDescription === sentence, "the whole sentence on Elara");
  assert.equal((await stored(book.id))["Mira Vale"].payload.coreInfo.physicalDescription, "");
  assert.deepEqual(problems, []);
});

test("in a series book a shared character's delete warns of every book; a pair linked in another book says so; a link to a character left behind is skipped", async () => {
  const first = await newBook("Book One");
  await addCharacter(first.id, "Sam Shared");
  const { project: second } = await host.ok("clone_project_batch", {
    input: {
      sourceId: first.id,
      title: "Book Two",
      includeOutline: false,
      includeCharacters: false,
      includeWorldbuilding: false,
      includeConsistency: false,
      includeRelationships: false,
      includeTimeline: false,
      includeCompass: false,
      includeStyle: false,
      includeChapters: false,
      sharedWithSeries: true,
    },
  });
  const lou = await addCharacter(second.id, "Lou Local");
  const sam = (await stored(second.id))["Sam Shared"];
  await host.ok("create_relationship", { input: { projectId: second.id, characterId1: lou.id, characterId2: sam.id, type: "FRIENDSHIP" } });

  const { page, problems } = await openCharacters(second.id);
  await card(page, "Sam Shared").click();
  // Both are shared while the book is in the series: Lou took the series when it was created.
  assert.equal(await page.getByTestId("character-list").getByTestId("series-badge").count(), 2);
  const asked = page.waitForEvent("dialog").then(async (dialog) => {
    await dialog.dismiss();
    return dialog.message();
  });
  await page.getByRole("button", { name: "Delete Character" }).click();
  assert.equal(
    await asked,
    'Delete "Sam Shared"? This character is shared across the series: it will be removed from every book in the series. This cannot be undone.',
  );
  assert.ok((await stored(first.id))["Sam Shared"], "dismissed: still in the first book");

  // Book One does not list Book Two's link, and the store keeps one link per pair: linking the
  // same two there says why it cannot be done, and stores nothing.
  const inFirst = await openCharacters(first.id);
  await card(inFirst.page, "Lou Local").click();
  await inFirst.page.getByRole("button", { name: "Relationships", exact: true }).click();
  const links = inFirst.page.getByTestId("linked-characters");
  await links.getByRole("button", { name: "Link character" }).click();
  const dialog = inFirst.page.getByRole("dialog", { name: "Link character" });
  await dialog.getByLabel("Character").selectOption({ label: "Sam Shared" });
  await dialog.getByRole("button", { name: "Link", exact: true }).click();
  await inFirst.page.getByText("These two characters are already linked in another book of the series").waitFor();
  assert.deepEqual(await host.ok("list_relationships", { projectId: first.id }), []);
  assert.deepEqual(inFirst.problems.filter((p) => !p.startsWith("Failed to save relationship:")), []);
  await inFirst.context.close();

  // Book Two leaves the series: it gets its own copy of Sam; the link still names the original.
  await host.ok("leave_series", { projectId: second.id });
  await page.reload();
  await card(page, "Lou Local").click();
  await page.getByRole("button", { name: "Relationships", exact: true }).click();
  await page.getByText("No linked characters yet.", { exact: false }).waitFor();
  await card(page, "Sam Shared").click();
  assert.equal(await page.getByTestId("character-list").getByTestId("series-badge").count(), 0);
  page.once("dialog", (d) => d.accept());
  await page.getByRole("button", { name: "Delete Character" }).click();
  await page.getByText("Select a Character").waitFor();
  assert.deepEqual(Object.keys(await stored(second.id)), ["Lou Local"]);
  assert.ok((await stored(first.id))["Sam Shared"], "the first book keeps its Sam");
  assert.deepEqual(problems, []);
});

test("long unbroken words break inside the cards; the list never grows wider than its column", async () => {
  const book = await newBook("Long Words");
  const thai = "กขฃคฅฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรลวศษสหฬอฮกขฃคฅฆงจฉชซฌญฎฏ";
  const address = "https://example.com/" + "a-very-long-path-without-any-break".repeat(4);
  await addCharacter(book.id, thai, { logline: `${address} ${address} ${address}` });
  await addCharacter(book.id, "Mara Vell", { logline: "Keeps the light." });
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openCharacters(book.id, { colorScheme });
    await page.setViewportSize({ width: 900, height: 600 });
    await card(page, thai).click();
    await page.getByLabel("Background").waitFor();
    const sizes = await page.getByRole("complementary", { name: "Character list" }).evaluate((pane) => {
      const subtitle = pane.querySelector("[data-testid=character-card] button[aria-pressed] > span:nth-child(2)");
      return {
        pane: pane.clientWidth,
        content: pane.scrollWidth,
        scrolled: pane.scrollLeft,
        cards: Math.max(...[...pane.querySelectorAll("[data-testid=character-card]")].map((c) => c.getBoundingClientRect().width)),
        subtitleLines: subtitle.getBoundingClientRect().height / parseFloat(getComputedStyle(subtitle).lineHeight),
      };
    });
    assert.ok(sizes.content <= sizes.pane, `content ${sizes.content} px in a pane of ${sizes.pane} px`);
    assert.ok(sizes.cards <= sizes.pane, `a card of ${sizes.cards} px in a pane of ${sizes.pane} px`);
    assert.equal(sizes.scrolled, 0);
    assert.ok(sizes.subtitleLines <= 2.01, `subtitle of ${sizes.subtitleLines} lines`);
    const editorPane = await page.getByTestId("character-editor").evaluate((editor) => ({
      pane: editor.parentElement.clientWidth,
      content: editor.parentElement.scrollWidth,
    }));
    assert.ok(editorPane.content <= editorPane.pane, `editor of ${editorPane.content} px in a pane of ${editorPane.pane} px`);
    assert.ok(await page.getByRole("button", { name: "Delete Character" }).isVisible());
    assert.ok(await page.getByRole("searchbox", { name: "Search characters" }).isVisible());
    await settledScreenshot(page, `characters-long-words-${colorScheme}`);
    assert.deepEqual(problems, []);
  }
});

test("screenshots of the Characters tab with a cast, light and dark", async () => {
  const book = await newBook("The Lighthouse");
  const elara = await host.ok("create_character", {
    input: {
      projectId: book.id,
      payload: {
        ...profile("Elara Nightwhisper", { logline: "A lighthouse keeper who hears the drowned sing", coreInfo: { age: "34", gender: "female", profession: "Keeper of the Carth light" } }),
        coreInfo: {
          fullName: "Elara Nightwhisper",
          aliases: "El, the Keeper",
          age: "34",
          gender: "female",
          profession: "Keeper of the Carth light",
          physicalDescription: "Salt-white hair cut short, a burn scar on her left palm.",
          background: "Raised on the rock by her father, she kept the light alone after he walked into the sea.",
        },
        narrative: { logline: "A lighthouse keeper who hears the drowned sing", tags: ["stubborn", "haunted"] },
      },
    },
  });
  const thomas = await addCharacter(book.id, "Thomas Reed", { logline: "The harbour master with a secret ledger" });
  const mira = await addCharacter(book.id, "Mira Vale", { logline: "Smuggler, knife for hire" });
  await addCharacter(book.id, "Old Bram", { logline: "Ferryman" });
  await host.ok("set_character_group", { id: elara.id, groupName: "Protagonists" });
  await host.ok("set_character_group", { id: mira.id, groupName: "Antagonists" });
  await host.ok("create_relationship", {
    input: { projectId: book.id, characterId1: elara.id, characterId2: thomas.id, type: "MENTOR_STUDENT", description: "Thomas taught Elara to read the tides" },
  });
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openCharacters(book.id, { colorScheme });
    await card(page, "Elara Nightwhisper").click();
    await page.getByLabel("Background").waitFor();
    await settledScreenshot(page, `characters-${colorScheme}`);
    await page.getByRole("button", { name: "Core Information", exact: true }).click();
    await page.getByRole("button", { name: "Narrative Summary", exact: true }).click();
    await page.getByRole("button", { name: "Relationships", exact: true }).click();
    await page.getByTestId("linked-characters").getByText("Thomas Reed").waitFor();
    await page.getByLabel("Family").scrollIntoViewIfNeeded();
    await settledScreenshot(page, `characters-links-${colorScheme}`);
    assert.deepEqual(problems, []);
  }
});
