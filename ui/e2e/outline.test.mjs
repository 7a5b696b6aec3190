// The Outline tab against the test host: an outline from a template, scenes added and edited and
// still there after a reload, the emotional arc chart, an outline the Draft tab wrote meanwhile, and
// screenshots of the list, the corkboard and the chart in both colour schemes.
import assert from "node:assert/strict";
import { test } from "node:test";
import { eventually, keyboardDrag, screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

async function openOutline(id, options = {}) {
  const app = await open(options);
  await app.page.goto(`${host.url}project/${id}?tab=outline`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("outline-tab").getByText("Story Outline").waitFor();
  return app;
}

const storedOutline = async (id) => (await host.ok("get_project", { id })).outline;

// Screenshots wait for the open and fade animations to end.
async function settledScreenshot(page, name) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

async function addScene(page, act, title) {
  const field = act.getByPlaceholder("Scene title...");
  if (!(await field.isVisible())) await act.getByRole("button", { name: "Add Scene", exact: true }).click();
  await field.fill(title);
  await field.press("Enter");
  await act.getByTestId("outline-scene").getByText(title, { exact: true }).waitFor();
}

async function editScene(page, title, fields) {
  const row = page.getByTestId("outline-scene").filter({ hasText: title });
  await row.hover();
  await row.getByRole("button", { name: "Edit scene" }).click();
  const dialog = page.getByRole("dialog", { name: "Edit Scene" });
  await dialog.waitFor();
  for (const [label, value] of Object.entries(fields)) {
    const field = dialog.getByLabel(label, { exact: true });
    if (label === "Emotional Target") await field.selectOption({ label: value });
    else await field.fill(value);
  }
  await dialog.getByRole("button", { name: "Save Scene" }).click();
  await dialog.waitFor({ state: "detached" });
}

test("a template, scenes added and edited, kept after a reload, drawn on the arc", async () => {
  const book = await host.ok("create_project", { input: { title: "Tides" } });
  const { page, problems } = await openOutline(book.id);
  await page.getByText("Start with a Template").waitFor();
  await page.getByRole("button", { name: /Three-Act Structure/ }).click();
  await page.getByTestId("outline-counts").getByText("3 acts, 0 scenes").waitFor();
  await page.getByText("Act 1: Setup has no scenes").waitFor();
  // Shown at once, stored a moment later.
  const template = [
    ["Act 1: Setup", []],
    ["Act 2: Confrontation", []],
    ["Act 3: Resolution", []],
  ];
  const storedActs = async () => (await storedOutline(book.id))?.acts.map((a) => [a.title, a.scenes]) ?? null;
  assert.deepEqual(await eventually(storedActs, template), template);

  const first = page.getByTestId("outline-act").first();
  await addScene(page, first, "Storm at sea");
  await addScene(page, first, "The harbour");
  await editScene(page, "Storm at sea", {
    Summary: "The keeper rows out into the gale.",
    "Emotional Target": "Dread",
    Intensity: "8",
    "POV Character": "Mara",
  });
  await first.getByText("Dread 8/10").waitFor();
  await page.getByTestId("outline-counts").getByText("3 acts, 2 scenes").waitFor();

  // The arc shows once a scene has an emotion: one dot per scene.
  const chart = page.getByTestId("emotional-arc-chart");
  await chart.locator("svg").first().waitFor();
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="emotional-arc-chart"] .recharts-line-dots circle').length === 2);

  await page.reload();
  await page.getByTestId("outline-tab").getByText("Dread 8/10").waitFor();
  const [act] = (await storedOutline(book.id)).acts;
  assert.deepEqual(act.scenes[0], {
    emotionalIntensity: 8,
    emotionalTarget: "dread",
    pov: "Mara",
    summary: "The keeper rows out into the gale.",
    title: "Storm at sea",
  });
  assert.deepEqual(act.scenes[1], { title: "The harbour" });
  assert.deepEqual(problems, []);
});

test("scenes reorder by keyboard on their handle; the corkboard opens the editor and adds to its act", async () => {
  const book = await host.ok("create_project", { input: { title: "Order" } });
  await host.ok("update_project", {
    id: book.id,
    input: { outline: { acts: [{ title: "One", description: "", scenes: [{ title: "First" }, { title: "Second" }, { title: "Third" }] }] } },
  });
  const { page, problems } = await openOutline(book.id);
  const handle = page.getByTestId("outline-scene").filter({ hasText: "First" }).getByRole("button", { name: "Drag to reorder scene" });
  await keyboardDrag(handle, ["ArrowDown", "ArrowDown"]);
  const titles = async () => (await storedOutline(book.id)).acts[0].scenes.map((s) => s.title);
  for (let i = 0; i < 20 && (await titles())[0] !== "Second"; i += 1) await page.waitForTimeout(100);
  assert.deepEqual(await titles(), ["Second", "Third", "First"]);

  await page.getByRole("button", { name: "Corkboard view" }).click();
  await page.getByRole("button", { name: "Edit scene: Third" }).click();
  await page.getByRole("dialog", { name: "Edit Scene" }).getByLabel("Title", { exact: true }).waitFor();
  await page.getByRole("dialog", { name: "Edit Scene" }).getByRole("button", { name: "Cancel" }).click();
  await page.getByRole("button", { name: "Add a scene to this act" }).click();
  const field = page.getByPlaceholder("Scene title...");
  await field.waitFor();
  assert.equal(await field.evaluate((el) => el === document.activeElement), true);
  assert.deepEqual(problems, []);
});

test("an outline the Draft tab wrote while the Outline tab was away is shown, and a save keeps its ids", async () => {
  const book = await host.ok("create_project", { input: { title: "Linked" } });
  await host.ok("update_project", { id: book.id, input: { outline: { acts: [{ title: "Act 1", description: "", scenes: [{ title: "Storm" }] }] } } });
  const { page, problems } = await openOutline(book.id);
  await page.getByTestId("outline-scene").getByText("Storm").waitFor();

  // Away on another tab, the binder's sync gives the outline ids and a new scene.
  await page.getByRole("tab", { name: "Idea" }).click();
  await page.getByTestId("idea-tab").waitFor();
  await host.ok("update_project", {
    id: book.id,
    input: {
      outline: {
        acts: [{ id: "act_1", title: "Act 1", description: "", chapters: [{ id: "scene_1", title: "Storm" }, { id: "scene_2", title: "Harbour" }] }],
      },
    },
  });
  await page.getByRole("tab", { name: "Outline" }).click();
  await page.getByTestId("outline-scene").getByText("Harbour").waitFor();

  await page.getByRole("button", { name: "Add Act", exact: true }).click();
  await page.getByTestId("outline-counts").getByText("2 acts, 2 scenes").waitFor();
  for (let i = 0; i < 20 && (await storedOutline(book.id)).acts.length < 2; i += 1) await page.waitForTimeout(100);
  const stored = await storedOutline(book.id);
  assert.deepEqual(stored.acts[0], {
    description: "",
    id: "act_1",
    scenes: [
      { id: "scene_1", title: "Storm" },
      { id: "scene_2", title: "Harbour" },
    ],
    title: "Act 1",
  });
  assert.deepEqual(stored.acts[1], { description: "", scenes: [], title: "Act 2" });
  assert.deepEqual(problems, []);
});

const SHOWCASE = {
  acts: [
    {
      title: "Act 1: Setup",
      description: "Introduce the world, characters, and inciting incident.",
      scenes: [
        { title: "The lamp goes dark", summary: "Mara finds the lighthouse lamp dead on the longest night of the year.", emotionalTarget: "dread", emotionalIntensity: 6, pov: "Mara" },
        { title: "A door in the sea", summary: "At low tide a stone door rises out of the bay, warm to the touch.", emotionalTarget: "wonder", emotionalIntensity: 7, pov: "Mara" },
        { title: "The harbour council", summary: "The council refuses to believe her; only old Tobin listens.", emotionalTarget: "anger", emotionalIntensity: 5, pov: "Tobin" },
      ],
    },
    {
      title: "Act 2: Confrontation",
      description: "Rising action, complications, midpoint, and crisis.",
      scenes: [
        { title: "Through the door", summary: "Mara crosses under the water into a drowned town that still keeps its bells.", emotionalTarget: "tension", emotionalIntensity: 8, pov: "Mara" },
        { title: "Tobin's letter", emotionalTarget: "grief", emotionalIntensity: 9 },
        { title: "", summary: "A working scene without a title yet." },
      ],
    },
    { title: "Act 3: Resolution", description: "Climax, falling action, and resolution.", scenes: [{ title: "Morning light", summary: "The lamp burns again.", emotionalTarget: "hope", emotionalIntensity: 4 }] },
  ],
};

for (const colorScheme of ["light", "dark"]) {
  test(`screenshots of the list, the corkboard and the chart (${colorScheme})`, async () => {
    const book = await host.ok("create_project", { input: { title: "The Keeper" } });
    await host.ok("update_project", { id: book.id, input: { outline: SHOWCASE } });
    const { page, problems } = await openOutline(book.id, { colorScheme });
    // Tall enough for the whole tab: the workspace scrolls inside its own panel.
    await page.setViewportSize({ width: 1280, height: 1900 });
    await page.getByTestId("outline-list").waitFor();
    await page.getByTestId("outline-act").nth(1).getByRole("button", { name: /Act 2: Confrontation/ }).click();
    await page.getByTestId("outline-warnings").waitFor();
    await page.getByTestId("outline-tab").evaluate((el) => el.scrollIntoView());
    await settledScreenshot(page, `outline-list-${colorScheme}`);

    await page.getByTestId("emotional-arc-chart").locator(".recharts-line-dots circle").nth(3).hover();
    await page.getByText("Intensity: 8/10").waitFor();
    await page.getByTestId("emotional-arc").screenshot({ path: process.env.TALLOWIND_SCREENSHOTS ? `${process.env.TALLOWIND_SCREENSHOTS}/outline-chart-${colorScheme}.png` : undefined });

    await page.getByRole("button", { name: "Corkboard view" }).click();
    await page.getByTestId("outline-corkboard").waitFor();
    await page.getByTestId("outline-tab").evaluate((el) => el.scrollIntoView());
    await settledScreenshot(page, `outline-corkboard-${colorScheme}`);

    await page.getByRole("button", { name: "Edit scene: Through the door" }).click();
    await page.getByRole("dialog", { name: "Edit Scene" }).waitFor();
    await page.setViewportSize({ width: 1280, height: 800 });
    await settledScreenshot(page, `outline-scene-editor-${colorScheme}`);
    assert.deepEqual(problems, []);
  });
}
