// The dashboard as a writer uses it, against the test host: new books, search, the next book of a
// series, the trash with Undo, and ideas captured from anywhere and triaged.
import assert from "node:assert/strict";
import { test } from "node:test";
import { menuAction, menuReady, screenshot, usePages, waitForFocus, waitForStart } from "./harness.mjs";

// The onboarding tour is not what these tests look at.
const { host, open } = usePages({}, (started) =>
  started.ok("update_settings", { updates: { onboardingCompleted: true } }),
);

async function createProject(input) {
  const answer = await host.call("create_project", { input });
  assert.equal(answer.status, 200, answer.text);
  return JSON.parse(answer.text);
}

async function listProjects() {
  return JSON.parse((await host.call("list_projects")).text);
}

async function openDashboard(options) {
  const app = await open(options);
  await app.page.goto(host.url);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("dashboard-page").waitFor();
  return app;
}

const card = (page, title) => page.getByTestId("project-card").filter({ has: page.getByRole("button", { name: title, exact: true }) });
const cardTitles = (page) =>
  page.getByTestId("project-card").evaluateAll((cards) => cards.map((c) => c.querySelector("button").textContent));

// Screenshots wait for the open and fade animations to end.
async function settledScreenshot(page, name) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

async function chooseAction(page, title, item) {
  await card(page, title).hover();
  await page.getByRole("button", { name: `Actions for ${title}` }).click();
  await page.getByRole("menuitem", { name: item }).click();
}

test("a new book from scratch opens its workspace on the Draft tab and is listed on the dashboard", async () => {
  const { context, page, problems } = await openDashboard();
  await page.getByRole("button", { name: "New Project" }).click();
  await page.getByRole("button", { name: /Start from Scratch/ }).click();
  await page.getByPlaceholder("e.g., The Dragon's Heir").fill("  The Salt Road  ");
  await page.getByLabel("Notes (optional)").fill("Two sisters run a ferry across a drowned valley.");
  await page.getByPlaceholder("e.g., The Dragon's Heir").press("Enter");
  await page.waitForURL(/\/project\/[0-9a-f-]{36}\?tab=draft$/);
  await page.getByTestId("project-editor-page").waitFor();
  const id = new URL(page.url()).pathname.split("/").pop();
  const [stored] = await listProjects();
  assert.equal(stored.id, id);
  assert.equal(stored.title, "The Salt Road");
  assert.equal(stored.idea, "Two sisters run a ferry across a drowned valley.");

  // The AI outline choice asks the workspace to generate from the idea.
  await page.goto(host.url);
  await page.getByRole("button", { name: "New Project" }).click();
  await page.getByRole("button", { name: /Start with AI Outline/ }).click();
  await page.getByPlaceholder("e.g., The Dragon's Heir").fill("Glass Orchard");
  await page.getByLabel("Story Idea").fill("A botanist hides a map inside a greenhouse.");
  await page.getByRole("button", { name: "Create & Generate Outline" }).click();
  await page.waitForURL(/\/project\/[0-9a-f-]{36}\?tab=outline&generate=true$/);

  await page.goto(host.url);
  await page.getByTestId("project-card").first().waitFor();
  assert.deepEqual(await cardTitles(page), ["Glass Orchard", "The Salt Road"]);
  await card(page, "The Salt Road").getByText("drowned valley").waitFor();

  // Search by title and by idea, in any case; a blank search shows everything again.
  const search = page.getByRole("searchbox", { name: "Search projects" });
  await search.fill("SALT");
  assert.deepEqual(await cardTitles(page), ["The Salt Road"]);
  await search.fill("greenhouse");
  assert.deepEqual(await cardTitles(page), ["Glass Orchard"]);
  await search.fill("dragon");
  await page.getByText("No projects matching “dragon”").waitFor();
  await search.fill("   ");
  assert.equal((await cardTitles(page)).length, 2);

  // The card opens the workspace.
  await card(page, "The Salt Road").getByText("drowned valley").click();
  await page.waitForURL(new RegExp(`/project/${id}$`));
  assert.deepEqual(problems, []);
  await context.close();
});

test("trashing a book hides it at once and Undo brings it back", async () => {
  const book = await createProject({ title: "Winter Ledger", idea: "Smugglers cross the frozen bay." });
  const { context, page, problems } = await openDashboard();
  await card(page, "Winter Ledger").waitFor();
  await chooseAction(page, "Winter Ledger", "Delete");
  await card(page, "Winter Ledger").waitFor({ state: "detached" });
  const notice = page.locator("[data-sonner-toast]").filter({ hasText: "Moved to trash" });
  await notice.waitFor();
  assert.equal(new URL(page.url()).pathname, "/");
  const trashed = JSON.parse((await host.call("get_project", { id: book.id })).text);
  assert.notEqual(trashed.deletedAt, null);

  await notice.getByRole("button", { name: "Undo" }).click();
  await card(page, "Winter Ledger").waitFor();
  const restored = JSON.parse((await host.call("get_project", { id: book.id })).text);
  assert.equal(restored.deletedAt, null);
  assert.deepEqual(problems, []);
  await context.close();
});

test("Ctrl+Shift+Q captures an idea from any screen and the dashboard triages it", async () => {
  const { context, page, problems } = await openDashboard();
  await page.goto(`${host.url}settings`);
  await page.getByTestId("settings-page").waitFor();
  await page.locator("body").click({ position: { x: 5, y: 5 } });
  await page.keyboard.press("Control+Shift+Q");
  const dialog = page.getByRole("dialog", { name: "Quick Capture" });
  await waitForFocus(dialog.getByRole("textbox", { name: "Idea" }));
  await page.keyboard.type("  The ferryman keeps a second log  ");
  await dialog.getByLabel("Idea type").selectOption("scene");
  await dialog.getByRole("option", { name: "Winter Ledger" }).waitFor({ state: "attached" });
  await dialog.getByLabel("Project").selectOption({ label: "Winter Ledger" });
  await page.keyboard.press("Control+Enter");
  await page.getByText("Idea captured!").waitFor();
  await dialog.waitFor({ state: "detached" });
  const [stored] = JSON.parse((await host.call("list_quick_ideas")).text);
  assert.equal(stored.content, "The ferryman keeps a second log");
  assert.equal(stored.ideaType, "scene");
  assert.notEqual(stored.projectId, null);

  // The floating button opens it too; a blank idea cannot be captured.
  await page.getByRole("button", { name: "Quick Capture" }).click();
  await dialog.waitFor();
  assert.equal(await dialog.getByRole("textbox").inputValue(), "");
  assert.equal(await dialog.getByRole("button", { name: /^Capture/ }).isDisabled(), true);
  await dialog.getByRole("textbox").fill("Delete me");
  await dialog.getByRole("button", { name: /^Capture/ }).click();
  await dialog.waitFor({ state: "detached" });

  await page.getByRole("link", { name: "Dashboard" }).click();
  const panel = page.locator('[data-tour="dashboard-ideas"]');
  await panel.waitFor();
  assert.equal(await panel.getByTestId("ideas-count").textContent(), "2");
  const row = panel.getByTestId("captured-idea").filter({ hasText: "The ferryman keeps a second log" });
  await row.getByText("Scene", { exact: true }).waitFor();
  await row.hover();
  await row.getByRole("button", { name: "Mark as triaged" }).click();
  await row.waitFor({ state: "detached" });
  assert.equal(await panel.getByTestId("ideas-count").textContent(), "1");
  const other = panel.getByTestId("captured-idea").filter({ hasText: "Delete me" });
  await other.hover();
  await other.getByRole("button", { name: "Delete: Delete me" }).click();
  await panel.waitFor({ state: "detached" });

  const ideas = JSON.parse((await host.call("list_quick_ideas")).text);
  assert.deepEqual(
    ideas.map((i) => [i.content, i.triaged]),
    [["The ferryman keeps a second log", true]],
  );
  // A triaged idea stays out of the panel after a reload.
  await page.reload();
  await page.getByTestId("project-card").first().waitFor();
  assert.equal(await panel.count(), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("cloning a book into a series marks both books and leaving the series unmarks one", async () => {
  const source = await createProject({ title: "The First Tide", idea: "A lighthouse keeper finds a drowned bell." });
  const keeper = await host.call("create_character", { input: { projectId: source.id, payload: { name: "Ansel" } } });
  assert.equal(keeper.status, 200, keeper.text);
  const { context, page, problems } = await openDashboard();
  await chooseAction(page, "The First Tide", "Clone for Next Book");
  const dialog = page.getByRole("dialog", { name: "Clone for Next Book" });
  await dialog.waitFor();
  await dialog.getByLabel("New Project Title").fill("  The Second Tide  ");
  await dialog.getByRole("checkbox", { name: /Part of a series/ }).check();
  assert.equal(await dialog.getByRole("checkbox", { name: /Characters & bios/ }).isDisabled(), true);
  await dialog.getByRole("button", { name: "Clone Project" }).click();
  const done = page.getByRole("dialog", { name: "Project Cloned" });
  await done.waitFor();
  await done.getByText("The Second Tide", { exact: true }).waitFor();
  await done.getByText("Characters, worldbuilding, and consistency shared with the series.").waitFor();
  // The footer's Close comes before the dialog's own close control.
  await done.getByRole("button", { name: "Close" }).first().click();

  // The dashboard shows the new book the next time it is shown.
  await page.reload();
  await card(page, "The Second Tide").waitFor();
  assert.equal(await card(page, "The First Tide").getByTestId("series-position").textContent(), "Book 1 of 2");
  assert.equal(await card(page, "The Second Tide").getByTestId("series-position").textContent(), "Book 2 of 2");
  assert.equal(await page.getByTestId("series-badge").count(), 2);
  // The new book reads the first book's cast through the series.
  const second = (await listProjects()).find((p) => p.title === "The Second Tide");
  assert.equal(second.seriesId, source.id);
  const cast = JSON.parse((await host.call("list_characters", { projectId: second.id })).text);
  assert.deepEqual(cast.map((c) => c.payload.name), ["Ansel"]);
  await page.getByRole("searchbox", { name: "Search projects" }).fill("second");
  assert.equal(await card(page, "The Second Tide").getByTestId("series-position").textContent(), "Book 2 of 2");
  await page.getByRole("searchbox", { name: "Search projects" }).fill("");
  await settledScreenshot(page, "dashboard-series");

  // A clone without sharing copies the drafted chapters; Open Project goes to the new book.
  for (const title of ["Chapter One", "Chapter Two"]) {
    const made = await host.call("create_chapter", { input: { projectId: second.id, title, content: "The bell rang twice." } });
    assert.equal(made.status, 200, made.text);
  }
  await chooseAction(page, "The Second Tide", "Clone for Next Book");
  await dialog.getByLabel("New Project Title").fill("The Third Tide");
  await dialog.getByRole("checkbox", { name: /Drafted chapters/ }).check();
  await dialog.getByRole("button", { name: "Clone Project" }).click();
  await done.getByText("2 chapters copied").waitFor();
  assert.equal(await done.getByText("shared with the series").count(), 0);
  await done.getByRole("button", { name: "Open Project" }).click();
  await page.waitForURL(/\/project\/[0-9a-f-]{36}$/);
  const third = (await listProjects()).find((p) => p.title === "The Third Tide");
  assert.equal(new URL(page.url()).pathname, `/project/${third.id}`);
  assert.equal(third.seriesId, null);
  const chapters = JSON.parse((await host.call("list_chapters", { projectId: third.id })).text);
  assert.deepEqual(chapters.map((c) => c.title), ["Chapter One", "Chapter Two"]);

  await page.goto(host.url);
  page.once("dialog", (question) => {
    assert.match(question.message(), /^Leave the series\? "The Second Tide" will get its own private copy/);
    question.accept();
  });
  await chooseAction(page, "The Second Tide", "Leave series");
  await page.getByText('"The Second Tide" left the series. Its cast and world are now standalone.').waitFor();
  await card(page, "The Second Tide").getByTestId("series-badge").waitFor({ state: "detached" });
  assert.equal(await card(page, "The First Tide").getByTestId("series-position").textContent(), "Book 1 of 1");
  const first = JSON.parse((await host.call("get_project", { id: source.id })).text);
  assert.equal(first.seriesId, source.id);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the dashboard with a few books and ideas in light and dark", async () => {
  await host.call("create_quick_idea", { input: { content: "What if the bell rings only at low tide?", ideaType: "scene" } });
  await host.call("create_quick_idea", { input: { content: "Mara never says goodbye; she says “see you at the crossing.”", ideaType: "dialogue" } });
  for (const scheme of ["light", "dark"]) {
    const { context, page, problems } = await openDashboard({ colorScheme: scheme });
    await page.getByTestId("project-card").first().waitFor();
    await page.locator('[data-tour="dashboard-ideas"]').waitFor();
    for (const anchor of ["dashboard-create", "dashboard-projects", "dashboard-ideas"]) {
      assert.equal(await page.locator(`[data-tour="${anchor}"]`).count(), 1, anchor);
    }
    await settledScreenshot(page, `dashboard-${scheme}`);
    await card(page, "Glass Orchard").hover();
    await page.getByRole("button", { name: "Actions for Glass Orchard" }).click();
    await page.getByRole("menuitem", { name: "Delete" }).waitFor();
    await settledScreenshot(page, `dashboard-menu-${scheme}`);
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "New Project" }).click();
    await page.getByRole("dialog", { name: "Create New Project" }).waitFor();
    await settledScreenshot(page, `dashboard-new-project-${scheme}`);
    await page.keyboard.press("Escape");
    await chooseAction(page, "Glass Orchard", "Clone for Next Book");
    await page.getByRole("dialog", { name: "Clone for Next Book" }).waitFor();
    await settledScreenshot(page, `dashboard-clone-${scheme}`);
    await page.keyboard.press("Escape");
    await page.locator("body").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("Control+Shift+Q");
    await page.getByRole("dialog", { name: "Quick Capture" }).waitFor();
    await settledScreenshot(page, `dashboard-quick-capture-${scheme}`);
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test("File › New Project inside a book saves what was typed and opens the dialog on the dashboard", async () => {
  const book = await createProject({ title: "Harbour Lights" });
  const { context, page, problems } = await open();
  await page.goto(new URL(`/project/${book.id}?tab=idea`, host.url).href);
  assert.equal(await waitForStart(page), "frame");
  await menuReady(page, host);
  // Chosen at once after typing: leaving the book sends the title on its way.
  await page.getByLabel("Project Title").fill("Harbour Lights at Dusk");
  await menuAction(host, "new_project");
  const dialog = page.getByRole("dialog", { name: "Create New Project" });
  await dialog.waitFor();
  assert.equal(new URL(page.url()).pathname, "/");
  await page.getByTestId("project-card").filter({ hasText: "Harbour Lights at Dusk" }).waitFor();
  assert.equal((await listProjects()).find((p) => p.id === book.id).title, "Harbour Lights at Dusk");
  await settledScreenshot(page, "dashboard-new-project-from-menu");

  // A second choice of the item while the dialog is open leaves it as it is, and adds no page to
  // the history.
  await dialog.getByRole("button", { name: /Start from Scratch/ }).click();
  await page.getByPlaceholder("e.g., The Dragon's Heir").fill("Second Thoughts");
  const pages = await page.evaluate(() => {
    window.__routeStates = [];
    const replace = history.replaceState.bind(history);
    history.replaceState = (state, ...rest) => {
      window.__routeStates.push(state?.usr ?? null);
      return replace(state, ...rest);
    };
    return history.length;
  });
  await menuAction(host, "new_project");
  // The request arrives in the history entry and the dashboard takes it out again.
  await page.waitForFunction(() => window.__routeStates.length >= 2);
  assert.deepEqual(await page.evaluate(() => window.__routeStates), [{ newProject: true }, null]);
  assert.equal(await page.evaluate(() => history.length), pages);
  await page.getByRole("dialog", { name: "Start from Scratch" }).waitFor();
  assert.equal(await page.getByPlaceholder("e.g., The Dragon's Heir").inputValue(), "Second Thoughts");
  assert.deepEqual(problems, []);
  await context.close();
});
