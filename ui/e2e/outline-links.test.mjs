// The binder and the outline kept in step against the test host: the binder built from the outline,
// a chapter renamed in the Draft tab and the outline following, the outline edited and the link
// kept, the outline scene picker, and the open chapter's outline strip.
import assert from "node:assert/strict";
import { test } from "node:test";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

const row = (page, title) => page.getByRole("button", { name: title, exact: true });
const storedOutline = async (id) => (await host.ok("get_project", { id })).outline;
const storedNodes = async (id) => host.ok("list_chapters", { projectId: id });

/** Polls `read` until `check` holds (the sync runs after the change without being awaited). */
async function eventually(read, check, message) {
  let value;
  for (let i = 0; i < 50; i += 1) {
    value = await read();
    if (check(value)) return value;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`${message}: ${JSON.stringify(value)}`);
}

async function addScene(act, title) {
  const field = act.getByPlaceholder("Scene title...");
  if (!(await field.isVisible())) await act.getByRole("button", { name: "Add Scene", exact: true }).click();
  await field.fill(title);
  await field.press("Enter");
  await act.getByTestId("outline-scene").getByText(title, { exact: true }).waitFor();
}

/** The open chapter with its strip, the picker and the inspector, once the animations have ended. */
async function shootDraft(page, name) {
  await row(page, "Harbour lights").click();
  await page.getByTestId("outline-strip").waitFor();
  const inspector = page.getByRole("button", { name: "Inspector" });
  if ((await inspector.getAttribute("aria-pressed")) !== "true") await inspector.click();
  await page.getByTestId("inspector-scene").waitFor();
  if ((await page.getByTestId("outline-scene-picker").count()) === 0) await page.getByRole("button", { name: "Add scenes from your outline" }).click();
  // No hover colour on the toggle, and the earlier notifications gone.
  await page.mouse.move(640, 500);
  await page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length === 0, null, { timeout: 15000 });
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

async function showTab(page, name, testId) {
  await page.getByRole("tab", { name }).click();
  await page.getByTestId(testId).or(page.getByRole("complementary", { name: "Binder panel" })).first().waitFor();
}

test("the binder is built from the outline and both stay linked across the tabs", async () => {
  const book = await host.ok("create_project", { input: { title: "Linked Book" } });
  const app = await open();
  const { page, problems } = app;
  // Every question the tabs ask is answered yes.
  page.on("dialog", (dialog) => void dialog.accept());
  await page.goto(`${host.url}project/${book.id}?tab=outline`);
  assert.equal(await waitForStart(page), "frame");

  // A plotter's outline: a template and two scenes in the first act.
  await page.getByRole("button", { name: /Three-Act Structure/ }).click();
  const firstAct = page.getByTestId("outline-act").first();
  for (const title of ["Storm at sea", "The harbour"]) await addScene(firstAct, title);
  await eventually(() => storedOutline(book.id), (o) => o?.acts?.[0]?.scenes?.length === 2, "outline saved");

  // The Draft tab builds the binder from it.
  await showTab(page, "Draft", "binder");
  await page.getByRole("button", { name: "Import from outline" }).click();
  await page.getByText("Imported 3 acts, 2 chapters").waitFor();
  const outline = await storedOutline(book.id);
  const [act1] = outline.acts;
  assert.match(act1.id, /^act_[0-9a-f-]{36}$/);
  assert.equal(act1.scenes, undefined);
  assert.deepEqual(act1.chapters.map((s) => s.title), ["Storm at sea", "The harbour"]);
  let nodes = await storedNodes(book.id);
  const part = nodes.find((n) => n.title === "Act 1: Setup");
  assert.equal(part.nodeType, "PART");
  assert.equal(part.outlineActId, act1.id);
  const harbour = nodes.find((n) => n.title === "The harbour");
  assert.equal(harbour.parentId, part.id);
  assert.equal(harbour.outlineSceneId, act1.chapters[1].id);

  // A second run finds everything in place.
  await page.getByRole("button", { name: "Add to binder" }).click();
  await page.getByRole("menuitem", { name: "From Outline" }).click();
  await page.getByText("Binder already matches the outline (2 scenes in place).").waitFor();
  assert.equal((await storedNodes(book.id)).length, 5);

  // Renaming the chapter renames its scene.
  await row(page, "The harbour").click({ button: "right" });
  await page.getByRole("menuitem", { name: "Rename", exact: true }).click();
  await page.getByRole("textbox", { name: "Rename The harbour" }).fill("Harbour lights");
  await page.getByRole("textbox", { name: "Rename The harbour" }).press("Enter");
  await eventually(() => storedOutline(book.id), (o) => o.acts[0].chapters?.[1]?.title === "Harbour lights", "scene renamed");

  // The Outline tab shows the new title and keeps every id through its own save.
  await showTab(page, "Outline", "outline-tab");
  const renamed = page.getByTestId("outline-scene").filter({ hasText: "Harbour lights" });
  await renamed.hover();
  await renamed.getByRole("button", { name: "Edit scene" }).click();
  const dialog = page.getByRole("dialog", { name: "Edit Scene" });
  await dialog.getByLabel("Summary", { exact: true }).fill("Mara sees the lamps come on one by one.");
  await dialog.getByLabel("Emotional Target", { exact: true }).selectOption({ label: "Hope" });
  await dialog.getByRole("button", { name: "Save Scene" }).click();
  const edited = await eventually(() => storedOutline(book.id), (o) => Array.isArray(o.acts[0].scenes), "outline saved by the Outline tab");
  assert.equal(edited.acts[0].id, act1.id);
  assert.deepEqual(edited.acts[0].scenes[1], {
    emotionalTarget: "hope",
    id: act1.chapters[1].id,
    summary: "Mara sees the lamps come on one by one.",
    title: "Harbour lights",
  });
  // A third scene for the picker.
  await addScene(page.getByTestId("outline-act").first(), "Lighthouse");
  await eventually(() => storedOutline(book.id), (o) => o.acts[0].scenes.length === 3, "third scene saved");

  // Back in the Draft tab the link still holds: the chapter shows its scene.
  await showTab(page, "Draft", "binder");
  await row(page, "Harbour lights").click();
  const strip = page.getByTestId("outline-strip");
  await strip.getByText("Mara sees the lamps come on one by one.").waitFor();
  await strip.getByText("Hope 5/10").waitFor();
  nodes = await storedNodes(book.id);
  assert.equal(nodes.find((n) => n.title === "Harbour lights").outlineSceneId, act1.chapters[1].id);

  // The picker adds the new scene inside its act's part and opens it.
  await page.getByRole("button", { name: "Add scenes from your outline" }).click();
  const picker = page.getByTestId("outline-scene-picker");
  await picker.getByText("Lighthouse").waitFor();
  assert.equal(await picker.getByText("Added").count(), 2);
  await picker.getByRole("button", { name: 'Add "Lighthouse" to binder' }).click();
  await page.getByRole("textbox", { name: "Text of Lighthouse" }).waitFor();
  await picker.getByText("Added").nth(2).waitFor();
  nodes = await storedNodes(book.id);
  assert.equal(nodes.find((n) => n.title === "Lighthouse").parentId, part.id);
  await shootDraft(page, "outline-links-draft-light");

  // A chapter the pantser adds inside the linked part joins the act.
  await row(page, "Act 1: Setup").click();
  await page.getByRole("button", { name: "Add to binder" }).click();
  await page.getByRole("menuitem", { name: "Chapter", exact: true }).click();
  const create = page.getByRole("dialog", { name: "New Chapter" });
  await create.getByPlaceholder("Chapter title...").fill("Into the deep");
  await create.getByRole("button", { name: "Create" }).click();
  const joined = await eventually(
    () => storedOutline(book.id),
    (o) => o.acts[0].chapters?.some((s) => s.title === "Into the deep"),
    "new chapter joined the outline",
  );
  const scene = joined.acts[0].chapters.find((s) => s.title === "Into the deep");
  await eventually(() => storedNodes(book.id), (list) => list.find((n) => n.title === "Into the deep")?.outlineSceneId === scene.id, "new chapter linked");
  assert.equal(joined.acts[0].chapters.length, 4);
  assert.deepEqual(problems, []);

  // The same screen in the dark.
  const dark = await open({ colorScheme: "dark" });
  await dark.page.goto(`${host.url}project/${book.id}?tab=draft`);
  assert.equal(await waitForStart(dark.page), "frame");
  await shootDraft(dark.page, "outline-links-draft-dark");
  assert.deepEqual(dark.problems, []);
});
