// The dashboard, its dialogs and the frame where a writer trips: one idea per capture, the focus
// after every dialog and removal, long ideas and titles, a slow create, a page whose code is still
// loading, the update dialog's focus, and an accessibility check (axe-core) of every screen and
// dialog in both themes.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { startFakeUpdateServer, updaterFixtures } from "./fake-update-server.mjs";
import { focusSteadily, screenshot, usePages, waitForStart } from "./harness.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

let updates;
let installDir;
const { host, open } = usePages(
  async () => {
    updates = await startFakeUpdateServer();
    installDir = mkdtempSync(join(tmpdir(), "tallowind-install-"));
    // The program file an install replaces: without it the install fails at once, and the download's
    // short-lived "Downloading update..." would be the only sign that the key started it.
    writeFileSync(join(installDir, "tallowind"), "the program before the update");
    return {
      args: [
        "--updater-endpoint",
        updates.endpoint,
        "--updater-pubkey-file",
        join(updaterFixtures, "test.pub"),
        "--updater-target",
        join(installDir, "tallowind"),
      ],
    };
  },
  // The onboarding tour is not what these tests look at.
  (started) => started.ok("update_settings", { updates: { onboardingCompleted: true } }),
);
after(async () => {
  await updates?.stop();
  if (installDir) rmSync(installDir, { recursive: true, force: true });
});

const createProject = (input) => host.ok("create_project", { input });
const listIdeas = () => host.ok("list_quick_ideas");

async function openDashboard({ colorScheme = "light", viewport } = {}) {
  const app = await open({ colorScheme });
  if (viewport) await app.page.setViewportSize(viewport);
  await app.page.goto(host.url);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("dashboard-page").waitFor();
  await app.page.getByTestId("projects-loading").waitFor({ state: "detached" });
  return app;
}

// Checks and screenshots wait for the open and fade animations to end.
const settled = (page) => page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));

/**
 * The serious and critical findings of axe-core on the page as it stands. The page's policy admits
 * no inline script, so the checker's source is evaluated through the browser's debugging protocol.
 */
async function accessibilityProblems(page) {
  await settled(page);
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ["violations"] });
    return violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => `${v.id}: ${v.nodes.map((n) => `${n.target.join(" ")} (${n.failureSummary})`).join("; ")}`);
  });
}

async function checkAndShoot(page, name, found) {
  const problems = await accessibilityProblems(page);
  if (problems.length > 0) found.push(`${name}: ${problems.join("\n")}`);
  await screenshot(page, name);
}

const focusedName = (page) =>
  page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "");

const dialogNamed = (page, name) => page.getByRole("dialog", { name });

async function openCardMenu(page, title) {
  // Keyboard, as a writer without a pointer would: the actions button is a tab stop of the card. A
  // dialog still closing would give the focus back to its opener once it leaves the page.
  await page.locator("[role=dialog]").waitFor({ state: "detached" });
  await focusSteadily(page.getByRole("button", { name: `Actions for ${title}` }));
  await page.keyboard.press("Enter");
  await page.getByRole("menu").waitFor();
  await page.waitForFunction(() => document.activeElement?.getAttribute("role") === "menuitem");
}

for (const colorScheme of ["light", "dark"]) {
  test(`axe finds nothing serious on the dashboard and its dialogs (${colorScheme})`, async () => {
    const found = [];
    // Empty first: the first test of the file runs before any book exists.
    const existing = await host.ok("list_projects");
    if (existing.length === 0) {
      const { page, context } = await openDashboard({ colorScheme });
      await page.getByText("No projects yet").waitFor();
      await checkAndShoot(page, `dashboard-empty-${colorScheme}`, found);
      await context.close();
    }
    const series = await createProject({ title: `Tidewater ${colorScheme}`, idea: "A ferry crosses the flooded valley." });
    await host.ok("create_quick_idea", { input: { content: `The lighthouse keeper lies (${colorScheme})`, ideaType: "scene" } });
    const { page, context, problems } = await openDashboard({ colorScheme });
    await page.getByTestId("captured-idea").first().waitFor();
    await checkAndShoot(page, `dashboard-populated-${colorScheme}`, found);

    // The card's menu with its destructive entry, highlighted in the accent colour.
    await openCardMenu(page, series.title);
    await page.keyboard.press("End");
    const deleteEntry = page.locator("[role=menuitem][data-highlighted]").filter({ hasText: "Delete" });
    await deleteEntry.waitFor();
    const [entryGround, accent] = await deleteEntry.evaluate((el) => {
      const probe = document.createElement("span");
      probe.style.color = "hsl(var(--accent))";
      document.body.append(probe);
      const colour = getComputedStyle(probe).color;
      probe.remove();
      return [getComputedStyle(el).backgroundColor, colour];
    });
    assert.equal(entryGround, accent);
    await checkAndShoot(page, `card-menu-${colorScheme}`, found);
    await page.keyboard.press("Home");
    await checkAndShoot(page, `card-menu-first-${colorScheme}`, found);
    await page.keyboard.press("Escape");

    await page.getByRole("button", { name: "Theme: system" }).click();
    await page.getByRole("menuitemradio", { name: "System", checked: true }).waitFor();
    await checkAndShoot(page, `theme-menu-${colorScheme}`, found);
    await page.keyboard.press("Escape");

    const dialogs = [
      ["new-project", () => page.getByRole("button", { name: "New Project", exact: true }).click(), "Create New Project"],
      [
        "new-project-outline",
        async () => {
          await page.getByRole("button", { name: "New Project", exact: true }).click();
          await page.getByRole("button", { name: /Start with AI Outline/ }).click();
        },
        "Start with AI Outline",
      ],
      ["quick-capture", () => page.getByRole("button", { name: "Quick Capture" }).click(), "Quick Capture"],
      ["shortcuts", () => page.getByRole("button", { name: "Keyboard shortcuts" }).click(), "Keyboard Shortcuts"],
      [
        "clone",
        async () => {
          await openCardMenu(page, series.title);
          await page.getByRole("menuitem", { name: "Clone for Next Book" }).click();
        },
        "Clone for Next Book",
      ],
    ];
    for (const [name, show, title] of dialogs) {
      await show();
      await dialogNamed(page, title).waitFor();
      await checkAndShoot(page, `dialog-${name}-${colorScheme}`, found);
      await page.keyboard.press("Escape");
      await dialogNamed(page, title).waitFor({ state: "detached" });
    }

    // The notices, success and plain with its Undo, over the page.
    await page.getByRole("button", { name: "Quick Capture" }).click();
    await page.getByRole("textbox", { name: "Idea" }).fill("A notice to check");
    await page.keyboard.press("Control+Enter");
    await page.getByText("Idea captured!").waitFor();
    await checkAndShoot(page, `notice-success-${colorScheme}`, found);
    await openCardMenu(page, series.title);
    await page.getByRole("menuitem", { name: "Delete" }).click();
    await page.getByText("Moved to trash").waitFor();
    await checkAndShoot(page, `notice-trash-${colorScheme}`, found);
    await page.getByRole("button", { name: "Undo" }).click();
    await page.getByRole("button", { name: series.title, exact: true }).waitFor();

    assert.deepEqual(found, []);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

for (const [how, captureTwice] of [
  ["a double click on Capture", (page) => page.getByRole("button", { name: /^Capture/ }).dblclick()],
  [
    "Ctrl+Enter pressed twice at once",
    async (page) => {
      await page.keyboard.press("Control+Enter");
      await page.keyboard.press("Control+Enter");
    },
  ],
]) {
  test(`Quick Capture stores one idea on ${how}`, async () => {
    const { page, context, problems } = await openDashboard();
    const content = `Only once: ${how}`;
    await page.getByRole("button", { name: "Quick Capture" }).click();
    await page.getByRole("textbox", { name: "Idea" }).fill(content);
    await captureTwice(page);
    await dialogNamed(page, "Quick Capture").waitFor({ state: "detached" });
    // Give a second store, had one started, the time to land.
    await page.waitForTimeout(300);
    const stored = (await listIdeas()).filter((idea) => idea.content === content);
    assert.equal(stored.length, 1);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

// Each dialog, closed each way, gives the focus back to the control that opened it.
const openers = [
  ["Keyboard Shortcuts", "Keyboard shortcuts", (page) => page.getByRole("button", { name: "Keyboard shortcuts" })],
  ["Create New Project", "New Project", (page) => page.getByRole("button", { name: "New Project", exact: true })],
  ["Quick Capture", "Quick Capture", (page) => page.getByRole("button", { name: "Quick Capture" })],
];
for (const [title, opener, find] of openers) {
  for (const [how, close] of [
    ["Escape", (page) => page.keyboard.press("Escape")],
    ["its close button", (page) => dialogNamed(page, title).getByRole("button", { name: "Close" }).click()],
  ]) {
    test(`closing ${title} with ${how} gives the focus back to its opener`, async () => {
      const { page, context } = await openDashboard();
      await focusSteadily(find(page));
      await page.keyboard.press("Enter");
      const dialog = dialogNamed(page, title);
      await dialog.waitFor();
      // The dialog takes keys once it holds the focus; a key pressed before goes where the focus was.
      await dialog.evaluate((element) => new Promise((resolve) => {
        const check = () => (element.contains(document.activeElement) ? resolve() : requestAnimationFrame(check));
        check();
      }));
      await close(page);
      await dialogNamed(page, title).waitFor({ state: "detached" });
      await page.waitForFunction((name) => document.activeElement?.getAttribute("aria-label") === name || document.activeElement?.textContent === name, opener);
      await context.close();
    });
  }
}

test("the clone dialog gives the focus back to its card's actions button, however it closes", async () => {
  const source = await createProject({ title: "The Focus Keeper" });
  const { page, context } = await openDashboard();
  for (const close of [
    () => page.keyboard.press("Escape"),
    () => dialogNamed(page, "Clone for Next Book").getByRole("button", { name: "Cancel" }).click(),
    () => dialogNamed(page, "Clone for Next Book").getByRole("button", { name: "Close" }).click(),
  ]) {
    await openCardMenu(page, source.title);
    await page.getByRole("menuitem", { name: "Clone for Next Book" }).click();
    await dialogNamed(page, "Clone for Next Book").waitFor();
    await close();
    await dialogNamed(page, "Clone for Next Book").waitFor({ state: "detached" });
    await page.waitForFunction(
      (name) => document.activeElement?.getAttribute("aria-label") === name,
      `Actions for ${source.title}`,
    );
  }
  await context.close();
});

test("deleting a book and triaging an idea move the focus to the entry in their place", async () => {
  const first = await createProject({ title: "Neighbour One" });
  const second = await createProject({ title: "Neighbour Two" });
  await host.ok("create_quick_idea", { input: { content: "Row A" } });
  await host.ok("create_quick_idea", { input: { content: "Row B" } });
  const { page, context } = await openDashboard();
  // The list is newest first: "Neighbour Two" comes before "Neighbour One".
  const titles = await page.getByTestId("project-card").evaluateAll((cards) => cards.map((c) => c.querySelector("[data-card-open]").textContent));
  const next = titles[titles.indexOf(second.title) + 1];
  await openCardMenu(page, second.title);
  await page.getByRole("menuitem", { name: "Delete" }).click();
  await page.getByRole("button", { name: second.title, exact: true }).waitFor({ state: "detached" });
  await page.waitForFunction((name) => document.activeElement?.textContent === name, next ?? first.title);

  const rows = page.getByTestId("captured-idea");
  const rowTexts = await rows.evaluateAll((all) => all.map((r) => r.querySelector("p").textContent));
  const at = rowTexts.indexOf("Row B");
  const after = rowTexts[at + 1] ?? rowTexts[at - 1];
  await page.getByRole("button", { name: "Mark as triaged: Row B" }).focus();
  await page.keyboard.press("Enter");
  await page.getByRole("button", { name: "Mark as triaged: Row B" }).waitFor({ state: "detached" });
  await page.waitForFunction((name) => document.activeElement?.getAttribute("aria-label") === name, `Mark as triaged: ${after}`);
  await context.close();
});

test("a pasted idea of a megabyte is cut in the panel and Quick Capture still takes keys", async () => {
  const big = "All the sea's words. ".repeat(52_000);
  const idea = await host.ok("create_quick_idea", { input: { content: big } });
  const { page, context, problems } = await openDashboard();
  const row = page.getByTestId("captured-idea").filter({ hasText: "All the sea's words." });
  await row.waitFor();
  const box = await row.boundingBox();
  assert.ok(box.height < 200, `the row is ${box.height} px tall`);
  const pageHeight = await page.locator("main").evaluate((main) => main.scrollHeight);
  assert.ok(pageHeight < 3000, `the dashboard is ${pageHeight} px tall`);

  await page.getByRole("button", { name: "Quick Capture" }).click();
  const field = page.getByRole("textbox", { name: "Idea" });
  // Headless Chromium lays a megabyte out again for every key in a text area with dir="auto"
  // (seconds a key on a loaded machine): the hang guard is generous, the check is that keys land.
  const guard = { timeout: 180_000 };
  await field.fill(big, guard);
  await field.press("End", guard);
  await field.pressSequentially("!?", guard);
  assert.equal((await field.inputValue()).slice(-3), " !?");
  await page.keyboard.press("Escape");
  await host.ok("delete_quick_idea", { id: idea.id });
  assert.deepEqual(problems, []);
  await context.close();
});

test("a trashed book with a very long title keeps its notice in the window, and Undo restores it", async () => {
  const title = `${"A".repeat(400)} ${"the long road home ".repeat(200)}`.trim();
  const book = await createProject({ title });
  const { page, context } = await openDashboard({ viewport: { width: 900, height: 600 } });
  await openCardMenu(page, title);
  await page.getByRole("menuitem", { name: "Delete" }).click();
  const notice = page.locator("[data-sonner-toast]").filter({ hasText: "Moved to trash" });
  await notice.waitFor();
  await settled(page);
  const box = await notice.boundingBox();
  assert.ok(box.y >= 0 && box.y + box.height <= 600 && box.x + box.width <= 900, JSON.stringify(box));
  const undo = notice.getByRole("button", { name: "Undo" });
  const undoBox = await undo.boundingBox();
  assert.ok(undoBox.y >= 0 && undoBox.y + undoBox.height <= 600, JSON.stringify(undoBox));
  await screenshot(page, "notice-long-title");
  await undo.click();
  await page.getByRole("button", { name: title, exact: true }).waitFor();
  assert.ok((await host.ok("list_projects")).some((p) => p.id === book.id));
  await context.close();
});

test("at 900x600 the clone dialog stays in its box with a long unbroken word in the title", async () => {
  const title = `Antidisestablishmentarianism${"x".repeat(300)}`;
  await createProject({ title });
  for (const colorScheme of ["light", "dark"]) {
    const { page, context } = await openDashboard({ colorScheme, viewport: { width: 900, height: 600 } });
    await openCardMenu(page, title);
    await page.getByRole("menuitem", { name: "Clone for Next Book" }).click();
    const dialog = dialogNamed(page, "Clone for Next Book");
    await dialog.waitFor();
    await settled(page);
    const fits = await dialog.evaluate((el) => {
      const box = el.getBoundingClientRect();
      return {
        inWindow: box.left >= 0 && box.right <= window.innerWidth && box.top >= 0 && box.bottom <= window.innerHeight,
        noSideScroll: el.scrollWidth <= el.clientWidth,
      };
    });
    assert.deepEqual(fits, { inWindow: true, noSideScroll: true });
    await dialog.getByRole("button", { name: "Clone Project" }).isVisible();
    await screenshot(page, `dialog-clone-900x600-${colorScheme}`);
    await context.close();
  }
});

test("New Project ignores Cancel and Escape while it creates, then opens the new book", async () => {
  const { page, context } = await openDashboard();
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route("**/__ipc/create_project", async (route) => {
    await held;
    await route.continue();
  });
  await page.getByRole("button", { name: "New Project", exact: true }).click();
  await page.getByRole("button", { name: /Start from Scratch/ }).click();
  await page.getByLabel("Project Title").fill("Made While Waiting");
  await page.getByRole("button", { name: "Create Project" }).click();
  const dialog = dialogNamed(page, "Start from Scratch");
  await dialog.getByRole("button", { name: "Creating..." }).waitFor();
  assert.equal(await dialog.getByRole("button", { name: "Cancel" }).isDisabled(), true);
  await page.keyboard.press("Escape");
  await dialog.getByRole("button", { name: "Close" }).click();
  await page.mouse.click(5, 5);
  assert.equal(await dialog.isVisible(), true);
  release();
  await page.waitForURL(/\/project\/[0-9a-f-]{36}\?tab=draft$/);
  await context.close();
});

test("a page whose code is still loading shows the loading status in place of the last page", async () => {
  const { page, context } = await openDashboard();
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route(/\/assets\/user-guide-[^/]*\.js$/, async (route) => {
    await held;
    await route.continue();
  });
  await page.getByRole("link", { name: "User Guide" }).click();
  await page.getByRole("status").filter({ hasText: "Loading..." }).waitFor();
  assert.equal(await page.getByTestId("dashboard-page").count(), 0);
  assert.equal(await page.getByRole("link", { name: "Dashboard" }).getAttribute("aria-current"), null);
  release();
  await page.getByRole("status").filter({ hasText: "Loading..." }).waitFor({ state: "detached" });
  await context.close();
});

for (const colorScheme of ["light", "dark"]) {
  test(`the update dialog that opens by itself waits without taking the focus; turned to, it installs (${colorScheme})`, async () => {
    await updates.offer("1.5.0", { notes: "Faster export.", chunkDelayMs: 100 });
    try {
      const { page, context } = await openDashboard({ colorScheme });
      const dialog = dialogNamed(page, "Software Update");
      await dialog.waitFor();
      const install = dialog.getByRole("button", { name: "Download and Install v1.5.0" });
      await install.waitFor();
      const found = [];
      await checkAndShoot(page, `dialog-update-${colorScheme}`, found);
      assert.deepEqual(found, []);
      // No key the writer presses meanwhile reaches its buttons: the focus is not in it.
      assert.equal(await dialog.evaluate((element) => element.contains(document.activeElement)), false);
      await page.keyboard.press("Enter");
      await page.keyboard.press("Escape");
      assert.equal(await dialog.isVisible(), true);
      // Tab takes the writer in; from there the keys are the dialog's.
      await page.keyboard.press("Tab");
      await page.waitForFunction(() => document.querySelector('[role="dialog"]')?.contains(document.activeElement));
      await install.focus();
      await page.keyboard.press("Enter");
      await dialog.getByText(/^(Update installed\. Restart to apply\.|Something went wrong\.)$/).waitFor();
      assert.match(await dialog.textContent(), /Update installed\. Restart to apply\./);
      await context.close();
    } finally {
      await updates.offer(null);
    }
  });
}
