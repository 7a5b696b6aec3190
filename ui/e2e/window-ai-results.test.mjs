// AI results that wait, in the real window under a virtual display with the real pointer: a Polish
// answered after the writer fixed its chapter in the Consistency tab says so and leaves the fix
// stored; a chapter whose review waits keeps its History's Restore off, and a Polish asked again on
// a restored text applies over that text. Skipped when TALLOWIND_WINDOW does not name the executable.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import {
  bookInWindow,
  buttonNamed,
  callFrom,
  clickInPage,
  dialogNamed,
  fieldOf,
  openChapter,
  pageOrigin,
  pointOf,
  quitAndWait,
  skip,
  storedContent,
  storedText,
  useDisplay,
  xdotool,
} from "./window-harness.mjs";

useDisplay();

let model;
before(async () => {
  if (!skip) model = await startFakeModelServer();
});
after(() => model?.stop());

const line = (age, verb = "came in") => `The storm ${verb} at dusk. Mara Quill, aged ${age}, climbed to the lamp room and lit the great lamp.`;
const QUAY = "The quay was empty.";
const tabNamed = (name) => `document.querySelector('[role=tab][aria-label=${name}]')`;
const enabled = (script) => `(() => { const b = ${script}; return b != null && !b.disabled; })()`;
const snapshotLabels = (dataHome) => storedText(dataHome, "SELECT group_concat(label, '|') FROM (SELECT label FROM chapter_snapshots ORDER BY created_at, rowid)");

/** Polish on Long Night, answered only once `release` lets the model go. */
async function polishAsked(app) {
  await openChapter(app, "Long Night");
  await clickInPage(app, buttonNamed("Polish"));
  await app.until("document.body.textContent.includes('AI writing...')", (working) => working);
  const asked = async () => (await model.requests()).filter((r) => r.method === "POST" && r.path === "/api/chat").length;
  while ((await asked()) === 0) await new Promise((r) => setTimeout(r, 100));
}

test("a Polish answered after a consistency fix of its chapter says so, and the fix stays stored", { skip, timeout: 240000 }, async () => {
  await model.reset();
  await model.script([
    { path: "/api/chat", reply: line(45, "rolled in"), gate: "polish" },
    { path: "/api/chat", reply: JSON.stringify({ entities: [{ name: "Mara Quill", type: "person", count: 1, attributes: { age: "45" } }] }) },
    { path: "/api/chat", reply: line(30) },
  ]);
  const { app, dataHome } = await bookInWindow({
    tab: "draft",
    chapters: [["Long Night", line(45)], ["The Quay", QUAY]],
    model,
    setup: async (window, book) => {
      await callFrom(window, "create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Mara Quill", aliases: "Mara", age: "30" } } } });
    },
  });
  await polishAsked(app);

  // The model takes its time; the writer scans Long Night and fixes Mara's age.
  await clickInPage(app, tabNamed("Consistency"));
  const more = `document.querySelector('button[aria-label="More scan options"]')`;
  await app.until(enabled(more), (ready) => ready);
  await clickInPage(app, more);
  const item = `[...document.querySelectorAll('[role=menuitem]')].find((e) => e.textContent.trim() === 'Long Night')`;
  await app.until(`${item} !== undefined`, (shown) => shown);
  await clickInPage(app, item);
  await app.until(enabled(buttonNamed("Fix")), (ready) => ready);
  await clickInPage(app, buttonNamed("Fix"));
  const applyFix = `${dialogNamed("Fix Consistency Contradiction")}?.querySelector('button:last-of-type')`;
  await app.until(enabled(buttonNamed("Apply Fix")), (ready) => ready);
  assert.equal(await app.evaluate(`${applyFix}?.textContent.trim()`), "Apply Fix");
  await clickInPage(app, buttonNamed("Apply Fix"));
  await app.until(`document.body.textContent.includes('Fixed contradiction in "Long Night"')`, (shown) => shown);
  await model.release("polish");

  // Back in Draft the review says the chapter changed; Accept stays off, even clicked.
  await clickInPage(app, tabNamed("Draft"));
  const review = dialogNamed("Review AI edit");
  await app.until(`${review}?.querySelector('[role=alert]')?.textContent ?? ''`, (text) => text.startsWith("“Long Night” has changed since this edit was asked for"));
  const accept = `${review}.querySelector('button:last-of-type')`;
  assert.equal(await app.evaluate(enabled(accept)), false);
  // A click on it as it stands (a writer's click waits for nothing on a button that is off).
  const [x, y] = await pointOf(app, accept, await pageOrigin(app));
  await xdotool("mousemove", x, y, "click", "1");
  await clickInPage(app, buttonNamed("Reject"));
  await app.until(`${review} === undefined`, (gone) => gone);
  await openChapter(app, "Long Night");
  assert.equal(await app.evaluate(`${fieldOf("Long Night")}.value`), line(30));
  await quitAndWait(app);
  assert.equal(await storedContent(dataHome, "Long Night"), line(30));
  assert.equal(await snapshotLabels(dataHome), "before consistency fix");
});

test("under a waiting review History's Restore is off; asked again on a restored text, the Polish applies over it", { skip, timeout: 240000 }, async () => {
  const earlier = "The lamp was lit long ago.";
  await model.reset();
  await model.script([
    { path: "/api/chat", reply: line(45, "rolled in"), gate: "polish" },
    { path: "/api/chat", reply: "The lamp burned long ago." },
  ]);
  const { app, dataHome } = await bookInWindow({
    tab: "draft",
    chapters: [["Long Night", line(45)], ["The Quay", QUAY]],
    model,
    setup: async (window, book) => {
      const [longNight] = JSON.parse(await callFrom(window, "list_chapters", { projectId: book.id }));
      await callFrom(window, "create_chapter_snapshot", { input: { chapterId: longNight.id, content: earlier, label: "Earlier" } });
    },
  });
  await polishAsked(app);
  await model.release("polish");
  const review = dialogNamed("Review AI edit");
  await app.until(`${review} !== undefined`, (shown) => shown);
  assert.equal(await app.evaluate(`${review}.querySelector('[role=alert]')`), null);

  // The chapter under the review restores nothing until the review is decided.
  await clickInPage(app, buttonNamed("History"));
  await app.until(`${buttonNamed("Restore")} !== undefined`, (shown) => shown);
  assert.equal(await app.evaluate(enabled(buttonNamed("Restore"))), false);
  await clickInPage(app, `[...${dialogNamed("Earlier")}.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Close')`);
  await app.until(`${buttonNamed("Restore")} === undefined`, (gone) => gone);
  await clickInPage(app, buttonNamed("Reject"));
  await app.until(`${review} === undefined`, (gone) => gone);

  await clickInPage(app, buttonNamed("History"));
  await app.until(enabled(buttonNamed("Restore")), (ready) => ready);
  await clickInPage(app, buttonNamed("Restore"));
  await app.until(`${fieldOf("Long Night")}.value`, (value) => value === earlier);
  await app.until(enabled(buttonNamed("Polish")), (ready) => ready);
  await clickInPage(app, buttonNamed("Polish"));
  await app.until(enabled(`${review}?.querySelector('button:last-of-type')`), (ready) => ready);
  await clickInPage(app, `${review}.querySelector('button:last-of-type')`);
  await app.until(`${review} === undefined`, (gone) => gone);
  await app.until(`${fieldOf("Long Night")}.value`, (value) => value === "The lamp burned long ago.");
  await quitAndWait(app);
  assert.equal(await storedContent(dataHome, "Long Night"), "The lamp burned long ago.");
  // The restore kept the text before it; the accepted Polish kept the restored text.
  assert.equal(await storedText(dataHome, "SELECT content FROM chapter_snapshots WHERE label = 'before polish'"), earlier);
});
