// The Draft tab's binder with a long book: only the rows near the view are drawn, yet every row can
// be reached by the keyboard, renamed, reordered by dragging and scrolled to when it opens.
import assert from "node:assert/strict";
import { test } from "node:test";
import { keyboardDrag, usePages, waitForStart } from "./harness.mjs";

const CHAPTERS = 240;

const { host, open } = usePages();

async function longBook() {
  const book = await host.ok("create_project", { input: { title: "Long Book" } });
  for (let i = 1; i <= CHAPTERS; i += 1) {
    await host.ok("create_chapter", { input: { projectId: book.id, title: `Chapter ${i}`, nodeType: "CHAPTER" } });
  }
  return book;
}

async function openDraft(projectId) {
  const app = await open();
  await app.page.goto(`${host.url}project/${projectId}?tab=draft`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByRole("button", { name: "Chapter 1", exact: true }).waitFor();
  return app;
}

const row = (page, title) => page.getByRole("button", { name: title, exact: true });
const focusedText = (page) => page.evaluate(() => document.activeElement?.textContent ?? "");
const order = async (projectId) =>
  (await host.ok("list_chapters", { projectId })).sort((a, b) => a.sortOrder - b.sortOrder).map((n) => n.title);

/** True when the element lies wholly inside the binder's visible area. */
const inView = (page, title) =>
  page.evaluate((name) => {
    const button = [...document.querySelectorAll('[aria-label="Binder"] [data-row-title]')].find((b) => b.textContent === name);
    const box = document.querySelector('[aria-label="Binder"]')?.parentElement?.getBoundingClientRect();
    if (!button || !box) return false;
    const at = button.getBoundingClientRect();
    return at.top >= box.top && at.bottom <= box.bottom;
  }, title);

test("a far row of a long binder is reached by keyboard, renamed and reordered", async () => {
  const book = await longBook();
  const { page, problems } = await openDraft(book.id);

  // Far fewer rows are drawn than the book holds; the list still says how many there are.
  const drawn = await page.locator('[aria-label="Binder"] > li').count();
  assert.ok(drawn > 0 && drawn < CHAPTERS / 2, `${drawn} rows drawn`);
  assert.equal(await page.locator('[aria-label="Binder"] > li').first().getAttribute("aria-setsize"), String(CHAPTERS));
  assert.equal(await row(page, `Chapter ${CHAPTERS}`).count(), 0);

  // End goes to the last row, drawing it; the arrow keys walk from there.
  await row(page, "Chapter 1").focus();
  await page.keyboard.press("End");
  await page.waitForFunction((name) => document.activeElement?.textContent === name, `Chapter ${CHAPTERS}`);
  assert.ok(await inView(page, `Chapter ${CHAPTERS}`));
  await page.keyboard.press("ArrowUp");
  assert.equal(await focusedText(page), `Chapter ${CHAPTERS - 1}`);
  await page.keyboard.press("ArrowDown");
  assert.equal(await focusedText(page), `Chapter ${CHAPTERS}`);

  // Renamed from its context menu.
  await row(page, `Chapter ${CHAPTERS}`).click({ button: "right" });
  await page.getByRole("menuitem", { name: "Rename" }).click();
  const rename = page.getByRole("textbox", { name: `Rename Chapter ${CHAPTERS}` });
  await rename.fill("The Last");
  await rename.press("Enter");
  await row(page, "The Last").waitFor();

  // Dragged one place up by the keyboard, from its handle.
  await keyboardDrag(page.getByRole("button", { name: "Reorder The Last" }), ["ArrowUp"]);
  for (let i = 0; i < 30 && (await order(book.id)).at(-1) === "The Last"; i += 1) await page.waitForTimeout(100);
  assert.deepEqual((await order(book.id)).slice(-3), [`Chapter ${CHAPTERS - 2}`, "The Last", `Chapter ${CHAPTERS - 1}`]);

  // Back at the top, Home reaches the first row again.
  await row(page, "The Last").focus();
  await page.keyboard.press("Home");
  await page.waitForFunction(() => document.activeElement?.textContent === "Chapter 1");
  assert.ok(await inView(page, "Chapter 1"));
  assert.deepEqual(problems, []);
});

test("a node opened far from the view is scrolled to", async () => {
  const book = await longBook();
  const { page, problems } = await openDraft(book.id);
  await row(page, "Chapter 1").click();

  // A new chapter goes after the last one and opens: its row comes into view, marked current.
  await page.getByRole("button", { name: "Add to binder" }).click();
  await page.getByRole("menuitem", { name: "Chapter", exact: true }).click();
  await page.getByPlaceholder("Chapter title...").fill("Coda");
  await page.getByRole("button", { name: "Create", exact: true }).click();
  await page.getByRole("textbox", { name: "Text of Coda" }).waitFor();
  await page.waitForFunction(() => document.querySelector('[aria-current="true"]')?.textContent === "Coda");
  assert.ok(await inView(page, "Coda"));

  // Scrolled away and back by hand, the open row is drawn again where it was.
  await page.evaluate(() => (document.querySelector('[aria-label="Binder"]').parentElement.scrollTop = 0));
  await row(page, "Chapter 1").waitFor();
  await page.evaluate(() => {
    const scroller = document.querySelector('[aria-label="Binder"]').parentElement;
    scroller.scrollTop = scroller.scrollHeight;
  });
  await page.waitForFunction(() => document.querySelector('[aria-current="true"]')?.textContent === "Coda");
  assert.deepEqual(problems, []);
});
