// What waits for the writer and what Undo reaches, in the real window under a virtual display with
// the real keyboard and pointer: a review of an AI edit that arrives while the writer types in
// another chapter leaves the page under it working (a click into the text, Escape there), and is
// accepted once turned to, also by Shift+Tab; one answered while the writer is in the Chat tab waits
// for the Draft tab; a fix review over a new rule leaves the rule open; Ctrl+Z in Quick Capture over
// a chapter undoes the idea only, and Redo in the chat box after sending brings nothing back.
// Skipped when TALLOWIND_WINDOW does not name the executable.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import {
  bookInWindow as bookInWindow_,
  buttonNamed,
  callFrom,
  clickInPage,
  clickInto,
  dialogNamed,
  fieldOf,
  focusedIn,
  focusField,
  openChapter,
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

const typed = (text) => xdotool("type", "--delay", "20", text);
/** A spot near the top left corner of the element, away from a dialog in the middle of the page. */
const nearTopLeftOf = (script) =>
  `({ getBoundingClientRect: () => { const r = (${script}).getBoundingClientRect(); return { x: r.x + 40, y: r.y + 12, width: 0, height: 0 }; } })`;

const LONG_NIGHT = "The lamp was lit.";
const QUAY = "The quay was empty. The keeper climbed the stairs slowly.";

/** A window on a book with "Long Night" and "The Quay", the model answering from the fake server. */
const bookInWindow = (tab, setup) => bookInWindow_({ tab, chapters: [["Long Night", LONG_NIGHT], ["The Quay", QUAY]], model, setup });

const POLISHED = "The quay was empty. The keeper climbed the worn stairs.";

/** A Polish of "The Quay" answered while the writer is in "Long Night": its review waits there. */
async function reviewWaitingOverLongNight() {
  await model.reset();
  await model.script({ path: "/api/chat", reply: POLISHED, gate: "answer" });
  const opened = await bookInWindow("draft");
  await openChapter(opened.app, "The Quay");
  await opened.app.evaluate(`${buttonNamed("Polish")}.click(), true`);
  await openChapter(opened.app, "Long Night");
  await model.release("answer");
  await opened.app.until(`${dialogNamed("Review AI edit")} !== undefined`, (shown) => shown);
  return opened;
}

test("a review that waits over the text: a click into the text and Escape there lose nothing; Accept then applies it", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await reviewWaitingOverLongNight();
  await typed(" She waited.");
  // A click back into the text places the caret there; Escape is the text's, not the review's.
  await clickInPage(app, nearTopLeftOf(fieldOf("Long Night")));
  await app.until(focusedIn(fieldOf("Long Night")), (focused) => focused);
  await xdotool("key", "ctrl+End");
  await typed(" After the click.");
  await xdotool("key", "Escape");
  await typed(" Done.");
  const written = `${LONG_NIGHT} She waited. After the click. Done.`;
  await app.until(`${fieldOf("Long Night")}.value`, (value) => value === written);
  assert.equal(await app.evaluate(`${dialogNamed("Review AI edit")} !== undefined`), true);
  // Turned to, the review is accepted onto the chapter it was asked for, after a snapshot.
  await xdotool("key", "Tab");
  await app.until(`${dialogNamed("Review AI edit")}.contains(document.activeElement)`, (inside) => inside);
  await clickInPage(app, buttonNamed("Accept"));
  await app.until(`${dialogNamed("Review AI edit")} === undefined`, (gone) => gone);
  await app.until(`${fieldOf("Long Night")}.value`, (value) => value === written);
  await quitAndWait(app);
  assert.equal(await storedContent(dataHome, "The Quay"), POLISHED);
  assert.equal(await storedContent(dataHome, "Long Night"), written);
});

test("Shift+Tab from the text takes the writer into a waiting review, onto a control that shows its ring", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await reviewWaitingOverLongNight();
  const focusedControl = `(() => { const f = document.activeElement; return [${dialogNamed("Review AI edit")}?.contains(f) ?? false, f.textContent.trim(), f.matches(':focus-visible')]; })()`;
  await xdotool("key", "shift+Tab");
  assert.deepEqual(await app.until(focusedControl, ([inside]) => inside), [true, "Close", true]);
  // A slip and back: Tab goes round to the first control, Shift+Tab back, each with its ring.
  await xdotool("key", "Tab");
  assert.deepEqual(await app.until(focusedControl, ([, name]) => name !== "Close"), [true, "Report this response", true]);
  await xdotool("key", "shift+Tab");
  assert.deepEqual(await app.until(focusedControl, ([, name]) => name === "Close"), [true, "Close", true]);
  await clickInPage(app, buttonNamed("Accept"));
  await app.until(`${dialogNamed("Review AI edit")} === undefined`, (gone) => gone);
  await app.until(focusedIn(fieldOf("Long Night")), (focused) => focused);
  await typed(" She waited.");
  await app.until(`${fieldOf("Long Night")}.value`, (value) => value === `${LONG_NIGHT} She waited.`);
  await quitAndWait(app);
  assert.equal(await storedContent(dataHome, "The Quay"), POLISHED);
  assert.equal(await storedContent(dataHome, "Long Night"), `${LONG_NIGHT} She waited.`);
});

test("a fix review that opens over a new rule: turned to by a click, the rule stays with its title and has the focus back", { skip, timeout: 180000 }, async () => {
  const line = (age) => `That winter Anna was ${age}, and her hammer rang all night.`;
  await model.reset();
  await model.script([
    { path: "/api/chat", reply: JSON.stringify({ entities: [{ name: "Anna", type: "person", count: 1, attributes: { age: "thirty" } }] }) },
    { path: "/api/chat", reply: line("twenty-five"), gate: "fix" },
  ]);
  const { app, dataHome } = await bookInWindow("consistency", async (window, book) => {
    await callFrom(window, "create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Anna Vale", aliases: "Anna", age: "25" } } } });
    await callFrom(window, "create_chapter", { input: { projectId: book.id, title: "Forge", nodeType: "CHAPTER", content: line("thirty") } });
  });
  const named = (selector, text) => `[...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => e.textContent.trim() === ${JSON.stringify(text)})`;
  await app.until(`document.querySelector('button[aria-label="More scan options"]:not([disabled])') !== null`, (ready) => ready);
  await clickInPage(app, `document.querySelector('button[aria-label="More scan options"]')`);
  await app.until(`${named("[role=menuitem]", "Forge")} !== undefined`, (shown) => shown);
  await clickInPage(app, named("[role=menuitem]", "Forge"));
  await app.until(`${buttonNamed("Fix")} !== undefined`, (shown) => shown);
  await clickInPage(app, buttonNamed("Fix"));
  await clickInPage(app, buttonNamed("Add Rule"));
  const title = `${dialogNamed("New Consistency Rule")}?.querySelector('input')`;
  await app.until(`${title} != null`, (shown) => shown);
  await clickInto(app, title);
  await typed("Anna's age");
  await model.release("fix");
  await app.until(`${dialogNamed("Fix Consistency Contradiction")} !== undefined`, (shown) => shown);
  await typed(" is 25");
  await app.until(`${title}.value`, (value) => value === "Anna's age is 25");
  // A click on the review's text turns the writer to it; the rule stays open under it.
  await clickInPage(app, `${dialogNamed("Fix Consistency Contradiction")}.querySelector('p')`);
  await app.until(`${dialogNamed("Fix Consistency Contradiction")}.contains(document.activeElement)`, (inside) => inside);
  assert.equal(await app.evaluate(`${title}?.value ?? null`), "Anna's age is 25");
  await clickInPage(app, buttonNamed("Apply Fix"));
  await app.until(`${dialogNamed("Fix Consistency Contradiction")} === undefined`, (gone) => gone);
  await app.until(focusedIn(title), (focused) => focused);
  await typed(" always");
  await clickInto(app, `${dialogNamed("New Consistency Rule")}.querySelector('textarea')`);
  await typed("Anna Vale is 25.");
  await clickInPage(app, buttonNamed("Create Rule"));
  await app.until(`${dialogNamed("New Consistency Rule")} === undefined`, (gone) => gone);
  await quitAndWait(app);
  assert.equal(await storedText(dataHome, "SELECT count(*) FROM consistency_items WHERE title = 'Anna''s age is 25 always'"), "1");
  assert.equal(await storedContent(dataHome, "Forge"), line("twenty-five"));
});

test("a review answered while the writer types in the Chat tab waits for the Draft tab, then applies to its chapter", { skip, timeout: 180000 }, async () => {
  await model.reset();
  // The dash makes the answer's arrival show wherever the writer is.
  await model.script({ path: "/api/chat", reply: "The quay was empty — the keeper climbed the worn stairs.", gate: "answer" });
  const polished = "The quay was empty, the keeper climbed the worn stairs.";
  const { app, dataHome } = await bookInWindow("draft");
  await openChapter(app, "The Quay");
  await app.evaluate(`${buttonNamed("Polish")}.click(), true`);
  await clickInPage(app, `document.querySelector('[role=tab][aria-label=Chat]')`);
  const box = "document.querySelector('textarea[aria-label=Message]')";
  await app.until(`${box} !== null`, (shown) => shown);
  await clickInto(app, box);
  await typed("Who keeps");
  await model.release("answer");
  await app.until("document.body.textContent.includes('Cleaned')", (shown) => shown);
  await typed(" the light?");
  await app.until(`${box}.value`, (value) => value === "Who keeps the light?");
  assert.equal(await app.evaluate(`${dialogNamed("Review AI edit")} === undefined`), true);
  await clickInPage(app, `document.querySelector('[role=tab][aria-label=Draft]')`);
  await app.until(`${dialogNamed("Review AI edit")} !== undefined`, (shown) => shown);
  await clickInPage(app, buttonNamed("Accept"));
  await app.until(`${dialogNamed("Review AI edit")} === undefined`, (gone) => gone);
  await quitAndWait(app);
  assert.equal(await storedContent(dataHome, "The Quay"), polished);
  assert.equal(await storedText(dataHome, "SELECT label FROM chapter_snapshots"), "before polish");
});

test("Ctrl+Z in Quick Capture over a chapter undoes the idea only; the chapter keeps its words", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await bookInWindow("draft");
  await openChapter(app, "Long Night");
  await typed(" The fog rolled in.");
  await clickInPage(app, "document.querySelector('button[aria-label=\"Quick Capture\"]')");
  const idea = "document.querySelector('textarea[aria-label=Idea], input[aria-label=Idea]')";
  await app.until(focusedIn(idea), (focused) => focused);
  await typed("bell idea");
  for (let i = 0; i < 3; i += 1) await xdotool("key", "ctrl+z");
  await typed("nets");
  await app.until(`${idea}.value`, (value) => value === "nets");
  assert.equal(await app.evaluate(focusedIn(idea)), true);
  assert.equal(await app.evaluate(`${fieldOf("Long Night")}.value`), `${LONG_NIGHT} The fog rolled in.`);
  await xdotool("key", "Escape");
  await app.until(`${idea} === null`, (gone) => gone);
  await quitAndWait(app);
  assert.equal(await storedContent(dataHome, "Long Night"), `${LONG_NIGHT} The fog rolled in.`);
});

test("Undo and Redo in the chat box after sending bring back nothing that was sent", { skip, timeout: 180000 }, async () => {
  await model.reset();
  await model.script({ path: "/api/chat", reply: "Mara keeps the light." });
  const { app } = await bookInWindow("chat");
  const box = "document.querySelector('textarea[aria-label=Message]')";
  await app.until(`${box} !== null`, (shown) => shown);
  await clickInto(app, box);
  await typed("Who is Mara?");
  await xdotool("key", "Return");
  await app.until("document.body.textContent.includes('Mara keeps the light.')", (shown) => shown);
  await app.until(`${box}.value`, (value) => value === "");
  // The box takes keys again once the reply is stored, not when its text shows.
  await focusField(app, box);
  await typed("Hello there");
  const steps = [
    ["ctrl+z", "Hello"],
    ["ctrl+shift+z", "Hello there"],
    ["ctrl+z", "Hello"],
    ["ctrl+z", ""],
    ["ctrl+z", ""],
    ["ctrl+y", "Hello"],
    ["ctrl+y", "Hello there"],
    ["ctrl+y", "Hello there"],
  ];
  for (const [key, value] of steps) {
    await xdotool("key", key);
    await app.until(`${box}.value`, (now) => now === value, 10000);
  }
  await quitAndWait(app);
});
