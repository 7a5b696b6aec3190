// The user guide and the legal pages as a writer reaches them: the guide from the sidebar with its
// contents rail jumping through the sections, the Terms of Service and the Privacy Policy from the
// Help menu with Back to the settings, and addresses that name no document.
import assert from "node:assert/strict";
import { test } from "node:test";
import { menuAction, menuReady, screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

const SECTIONS = [
  ["getting-started", "Getting Started", "Getting Started"],
  ["project-tabs", "Project Tabs", "Project Tabs"],
  ["ai-features", "AI Features", "AI Features"],
  ["clone", "Clone for Next Book", "Clone for Next Book"],
  ["import-export", "Import & Export", "Import & Export"],
  ["move-computer", "Moving to Another Computer", "Moving to Another Computer"],
  ["settings", "Settings", "Settings"],
  ["workflows", "Common Workflows", "Common Workflows"],
  ["tips", "Tips", "Tips for Best Results"],
  ["troubleshooting", "Troubleshooting", "Troubleshooting"],
];

async function settledScreenshot(page, name) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

/**
 * Where a section's heading stands after a jump: its distance below the top of the guide's scroll
 * area, the scroll margin (1.5rem in pixels), and whether the area is scrolled to its end.
 */
const headingPlace = (page, id) =>
  page.evaluate((sectionId) => {
    const area = document.querySelector('[data-testid="guide-scroll"]');
    const section = document.getElementById(sectionId);
    const margin = Number.parseFloat(getComputedStyle(section).scrollMarginTop);
    const top = section.getBoundingClientRect().top - area.getBoundingClientRect().top;
    const atEnd = Math.abs(area.scrollHeight - area.clientHeight - area.scrollTop) <= 1;
    return { top, margin, atEnd, scrollTop: area.scrollTop };
  }, id);

async function openGuideFromSidebar(options) {
  const app = await open(options);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByRole("complementary", { name: "Tallowind" }).getByRole("link", { name: "User Guide" }).click();
  await app.page.getByRole("heading", { level: 1, name: "Tallowind Desktop User Guide" }).waitFor();
  return app;
}

test("the guide opens from the sidebar and its contents jump to every section", async () => {
  const { page, problems } = await openGuideFromSidebar();
  assert.equal(new URL(page.url()).pathname, "/guide");
  const rail = page.getByRole("navigation", { name: "Contents" });
  await rail.getByText("Contents").waitFor();
  await settledScreenshot(page, "guide-light-1280");

  for (const [id, label, heading] of SECTIONS) {
    await rail.getByRole("link", { name: label, exact: true }).click();
    await page.waitForURL((url) => url.hash === `#${id}`);
    const section = page.locator(`section#${id}`);
    assert.equal(await section.getByRole("heading", { level: 2 }).textContent(), heading);
    const place = await headingPlace(page, id);
    assert.ok(place.margin > 0, "the sections keep a scroll margin");
    // The heading stands one scroll margin below the top, unless the page ends first.
    if (!place.atEnd) assert.ok(Math.abs(place.top - place.margin) <= 1, `${id}: ${JSON.stringify(place)}`);
    else assert.ok(place.top >= place.margin - 1, `${id}: ${JSON.stringify(place)}`);
    if (["ai-features", "clone", "import-export", "move-computer", "settings", "workflows", "troubleshooting"].includes(id)) {
      await settledScreenshot(page, `guide-light-1280-${id}`);
    }
  }

  // The Settings section's own link jumps back up to the moving steps.
  await rail.getByRole("link", { name: "Settings", exact: true }).click();
  await page.locator("section#settings").getByRole("link", { name: "Moving to Another Computer" }).click();
  await page.waitForURL((url) => url.hash === "#move-computer");
  const moved = await headingPlace(page, "move-computer");
  assert.ok(Math.abs(moved.top - moved.margin) <= 1, JSON.stringify(moved));
  assert.equal(await page.locator("section#move-computer kbd").textContent(), "Ctrl+,");

  // The Help menu's User Guide while the guide is shown leaves the reader where they are.
  await menuReady(page, host);
  await menuAction(host, "user_guide");
  await page.waitForURL((url) => url.pathname === "/guide" && url.hash === "");
  const stayed = await headingPlace(page, "move-computer");
  assert.equal(stayed.scrollTop, moved.scrollTop);
  assert.deepEqual(problems, []);
});

test("the contents rail needs a window 1024 px wide; the workflows stand in two columns below that", async () => {
  const { page } = await openGuideFromSidebar();
  const railLabel = page.getByRole("navigation", { name: "Contents" }).getByText("Contents");
  await page.setViewportSize({ width: 1024, height: 800 });
  assert.equal(await railLabel.isVisible(), true);
  await page.setViewportSize({ width: 1023, height: 800 });
  assert.equal(await railLabel.isVisible(), false);
  const columns = await page
    .getByTestId("guide-workflows")
    .evaluate((grid) => getComputedStyle(grid).gridTemplateColumns.split(" ").length);
  assert.equal(columns, 2);

  await page.setViewportSize({ width: 900, height: 600 });
  await page.evaluate(() => {
    document.querySelector('[data-testid="guide-scroll"]').scrollTop = 0;
  });
  await settledScreenshot(page, "guide-light-900");
  await page.locator("section#ai-features").scrollIntoViewIfNeeded();
  await settledScreenshot(page, "guide-light-900-features");
});

test("the guide in the dark", async () => {
  const { page, problems } = await openGuideFromSidebar({ colorScheme: "dark" });
  await settledScreenshot(page, "guide-dark-1280");
  await page.getByRole("navigation", { name: "Contents" }).getByRole("link", { name: "Project Tabs" }).click();
  await page.waitForURL((url) => url.hash === "#project-tabs");
  await settledScreenshot(page, "guide-dark-1280-tabs");
  await page.setViewportSize({ width: 900, height: 600 });
  await settledScreenshot(page, "guide-dark-900");
  assert.deepEqual(problems, []);
});

test("each legal page opens from the Help menu, and Back leads to the settings", async () => {
  for (const colorScheme of ["light", "dark"]) {
    const { context, page, problems } = await open({ colorScheme });
    assert.equal(await waitForStart(page), "frame");
    await menuReady(page, host);
    for (const [id, title] of [
      ["terms", "Tallowind Desktop Terms of Service"],
      ["privacy", "Tallowind Desktop Privacy Policy"],
    ]) {
      await menuAction(host, id);
      await page.waitForURL((url) => url.pathname === `/legal/${id}`);
      await page.getByRole("heading", { level: 1, name: title }).waitFor();
      // The rule lines of the text are not drawn, and the links are labels only.
      assert.equal(await page.getByTestId("legal-page").locator("hr, a").count(), 0);
      await settledScreenshot(page, `legal-${id}-${colorScheme}-1280`);
      if (id === "terms") {
        // The capital disclaimers stand out; the bold waiver line is both.
        const waiver = page.getByText("YOUR USE OF THE SOFTWARE IS AT YOUR OWN RISK.");
        await waiver.scrollIntoViewIfNeeded();
        assert.equal(await waiver.evaluate((el) => el.tagName), "STRONG");
        assert.match(await waiver.locator("xpath=..").getAttribute("class"), /font-semibold/);
        await settledScreenshot(page, `legal-${id}-${colorScheme}-1280-disclaimers`);
      }
      await page.setViewportSize({ width: 900, height: 600 });
      await settledScreenshot(page, `legal-${id}-${colorScheme}-900`);
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.getByRole("button", { name: "Back" }).click();
      await page.waitForURL((url) => url.pathname === "/settings");
      await page.getByRole("heading", { level: 1, name: "Settings" }).waitFor();
    }
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test("Back leads to the settings also when the page was opened from a project", async () => {
  const book = await host.ok("create_project", { input: { title: "Open Book" } });
  const { page, problems } = await open();
  await page.goto(`${host.url}project/${book.id}`);
  assert.equal(await waitForStart(page), "frame");
  await page.getByTestId("project-title").waitFor();
  await menuReady(page, host);
  await menuAction(host, "privacy");
  await page.getByRole("heading", { level: 1, name: "Tallowind Desktop Privacy Policy" }).waitFor();
  await page.getByRole("button", { name: "Back" }).click();
  await page.waitForURL((url) => url.pathname === "/settings");
  assert.deepEqual(problems, []);
});

test("an address that names no document shows only that", async () => {
  const { page, problems } = await open();
  for (const doc of ["Terms", "nope", "constructor", "__proto__", "toString", ""]) {
    await page.goto(`${host.url}legal/${doc}`);
    assert.equal(await waitForStart(page), "frame");
    const legal = page.getByTestId("legal-page");
    await legal.waitFor();
    assert.equal((await legal.textContent()).trim(), "Document not found.", doc);
    assert.equal(await legal.getByRole("button").count(), 0, doc);
    if (doc === "constructor") await settledScreenshot(page, "legal-not-found");
  }
  assert.deepEqual(problems, []);
});
