// The World tab against the test host: items of two kinds with their details, kept after a reload,
// an existing item saving itself, and the series warning before a shared item is deleted.
import assert from "node:assert/strict";
import { test } from "node:test";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

const newBook = (title) => host.ok("create_project", { input: { title } });

async function openWorld(bookId, options = {}) {
  const app = await open(options);
  await app.page.goto(`${host.url}project/${bookId}?tab=worldbuilding`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("worldbuilding-tab").waitFor();
  return app;
}

const itemsByName = async (bookId) =>
  Object.fromEntries((await host.ok("list_worldbuilding_items", { projectId: bookId })).map((i) => [i.name, i]));

async function waitFor(check, what) {
  for (let i = 0; i < 50; i++) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`never happened: ${what}`);
}

test("a location and a faction with details, kept after a reload; an open item saves itself", async () => {
  const book = await newBook("World");
  const { page, problems } = await openWorld(book.id);
  await page.getByText("No locations yet").waitFor();

  await page.getByRole("button", { name: "Add Location" }).click();
  let dialog = page.getByRole("dialog", { name: "New Location" });
  await dialog.getByLabel("Name").fill("  Ravenhold ");
  await dialog.getByLabel("Description").fill("A port city carved into black cliffs.");
  await dialog.getByRole("button", { name: "Detailed Fields (10)" }).click();
  await dialog.getByLabel("Climate").fill("Cold and foggy");
  await dialog.getByRole("button", { name: "Create" }).click();
  await dialog.waitFor({ state: "detached" });
  const ravenhold = page.getByTestId("world-item-card").filter({ hasText: "Ravenhold" });
  await ravenhold.getByText("2 fields").waitFor();

  await page.getByRole("tab", { name: /Factions/ }).click();
  await page.getByText("No factions yet").waitFor();
  await page.getByRole("button", { name: "Add", exact: true }).click();
  dialog = page.getByRole("dialog", { name: "New Faction" });
  await dialog.getByLabel("Name").fill("The Salt Guild");
  await dialog.getByRole("button", { name: "Detailed Fields (12)" }).click();
  await dialog.getByLabel("Leader").fill("Mother Brine");
  await dialog.getByLabel("Goals").fill("Own every harbour");
  await dialog.getByRole("button", { name: "Create" }).click();
  await page.getByTestId("world-item-card").filter({ hasText: "The Salt Guild" }).getByText("2 fields").waitFor();

  let stored = await itemsByName(book.id);
  assert.equal(stored.Ravenhold.type, "LOCATION");
  assert.deepEqual(stored.Ravenhold.data, { climate: "Cold and foggy", description: "A port city carved into black cliffs." });
  assert.deepEqual(stored["The Salt Guild"].data, { description: "", goals: "Own every harbour", leader: "Mother Brine" });

  // A key the tab does not know survives its saves.
  await host.ok("update_worldbuilding_item", { id: stored.Ravenhold.id, input: { data: { ...stored.Ravenhold.data, tideTable: "twice daily" } } });
  await page.reload();
  await page.getByRole("tab", { name: /Locations/ }).getByText("1").waitFor();
  await page.getByRole("tab", { name: /Factions/ }).getByText("1").waitFor();
  await page.getByRole("button", { name: "Edit Ravenhold" }).click();
  dialog = page.getByRole("dialog", { name: "Edit Location" });
  // A filled detail opens the panel by itself.
  assert.equal(await dialog.getByLabel("Climate").inputValue(), "Cold and foggy");
  await dialog.getByLabel("Name").fill("Ravenhold Deep");
  await dialog.getByRole("status").getByText("Saved").waitFor();
  stored = await itemsByName(book.id);
  assert.deepEqual(stored["Ravenhold Deep"].data, {
    climate: "Cold and foggy",
    description: "A port city carved into black cliffs.",
    tideTable: "twice daily",
  });
  assert.equal(stored["Ravenhold Deep"].type, "LOCATION");
  // Closing within the second of a change still saves it.
  await dialog.getByLabel("Population").fill("9000");
  await dialog.getByRole("button", { name: "Close", exact: true }).first().click();
  await waitFor(async () => (await itemsByName(book.id))["Ravenhold Deep"].data.population === "9000", "the flushed population");
  assert.deepEqual(problems, []);
});

test("deleting an item shared by a series says it leaves every book; a book's own item asks plainly", async () => {
  const first = await newBook("Saga One");
  await host.ok("create_worldbuilding_item", { input: { projectId: first.id, type: "CULTURE", name: "Tidefolk", data: { description: "Sea nomads" } } });
  const { project: second } = await host.ok("clone_project_batch", {
    input: {
      sourceId: first.id,
      title: "Saga Two",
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
  await host.ok("create_worldbuilding_item", { input: { projectId: second.id, type: "CULTURE", name: "Inlanders", data: {} } });
  await host.sql(`UPDATE worldbuilding_items SET series_id = NULL WHERE name = 'Inlanders'`);
  const { page, problems } = await openWorld(second.id);
  await page.getByRole("tab", { name: /Culture/ }).click();
  const shared = page.getByTestId("world-item-card").filter({ hasText: "Tidefolk" });
  await shared.getByTestId("series-badge").waitFor();
  const asked = [];
  page.on("dialog", (d) => {
    asked.push(d.message());
    return asked.length === 1 ? d.dismiss() : d.accept();
  });
  await shared.hover();
  await page.getByRole("button", { name: "Delete Tidefolk" }).click();
  await page.getByRole("button", { name: "Delete Inlanders" }).click();
  await page.getByTestId("world-item-card").filter({ hasText: "Inlanders" }).waitFor({ state: "detached" });
  assert.deepEqual(asked, [
    'Delete "Tidefolk"? This item is shared across the series: it will be removed from every book in the series. This cannot be undone.',
    'Delete "Inlanders"? This cannot be undone.',
  ]);
  assert.ok((await itemsByName(first.id)).Tidefolk);
  assert.deepEqual(problems, []);
});

test("screenshots of the World tab with content, light and dark", async () => {
  const book = await newBook("The Lighthouse");
  const add = (type, name, data) => host.ok("create_worldbuilding_item", { input: { projectId: book.id, type, name, data } });
  await add("LOCATION", "Carth Light", { description: "A lighthouse on a basalt stack, lit every night for four hundred years.", climate: "Storms", landmarks: "The drowned stair" });
  await add("LOCATION", "Ravenhold", { description: "A port city carved into black cliffs, where the smugglers' guild keeps its ledgers.", population: "9000" });
  await add("LOCATION", "The Shallows", { description: "" });
  await add("FACTION", "The Salt Guild", { description: "Traders", leader: "Mother Brine" });
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openWorld(book.id, { colorScheme });
    await page.getByTestId("world-item-card").first().waitFor();
    await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
    await screenshot(page, `world-${colorScheme}`);
    await page.getByRole("button", { name: "Edit Carth Light" }).click();
    await page.getByRole("dialog", { name: "Edit Location" }).getByLabel("Climate").waitFor();
    await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
    await screenshot(page, `world-dialog-${colorScheme}`);
    assert.deepEqual(problems, []);
  }
});
