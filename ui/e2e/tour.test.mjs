// The onboarding tour on a fresh start: the dashboard tour starts by itself, its finish is stored
// and survives a reload; the workspace's Tour button runs the nine editor steps.
import assert from "node:assert/strict";
import { test } from "node:test";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

// A fresh data folder: onboarding is not completed.
const { host, open } = usePages({ onboarding: true });

async function openDashboard() {
  const app = await open();
  await app.page.goto(host.url);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("dashboard-page").waitFor();
  return app;
}

test("the dashboard tour starts on a fresh start and stays done after a reload", async () => {
  const { page, problems } = await openDashboard();
  const popover = page.getByTestId("tour-popover");
  await popover.getByText("1 of 3").waitFor();
  await popover.getByText("Create Your First Project").waitFor();
  // The popover sits next to its anchor, below it.
  const anchor = await page.locator('[data-tour="dashboard-create"]').boundingBox();
  const box = await popover.boundingBox();
  assert.ok(Math.abs(box.y - (anchor.y + anchor.height + 12)) <= 2, `popover at ${box.y}, anchor ends at ${anchor.y + anchor.height}`);
  assert.equal(await page.locator(".tour-highlight").getAttribute("data-tour"), "dashboard-create");
  await screenshot(page, "tour-dashboard");
  await popover.getByRole("button", { name: "Next" }).click();
  await popover.getByText("2 of 3").waitFor();
  // No captured ideas: the third step has no anchor, so Next finishes the tour.
  await popover.getByRole("button", { name: "Next" }).click();
  await popover.waitFor({ state: "detached" });
  assert.equal((await host.ok("get_settings")).onboardingCompleted, true);
  await page.reload();
  await page.getByTestId("dashboard-page").waitFor();
  await page.waitForTimeout(1000);
  assert.equal(await popover.count(), 0);
  assert.deepEqual(problems, []);
});

test("the workspace's Tour button runs nine steps, Escape ends them", async () => {
  const book = await host.ok("create_project", { input: { title: "Toured" } });
  const { page, problems } = await open();
  await page.goto(`${host.url}project/${book.id}?tab=draft`);
  await page.getByTestId("project-title").waitFor();
  await page.getByRole("button", { name: "Tour" }).click();
  const popover = page.getByTestId("tour-popover");
  await popover.getByText("1 of 9").waitFor();
  for (let step = 2; step <= 9; step += 1) {
    await popover.getByRole("button", { name: "Next" }).click();
    await popover.getByText(`${step} of 9`).waitFor();
  }
  await popover.getByRole("button", { name: "Done" }).waitFor();
  assert.equal(await page.locator(".tour-highlight").getAttribute("data-tour"), "tab-sessions");
  await page.keyboard.press("Escape");
  await popover.waitFor({ state: "detached" });
  assert.equal(await page.locator(".tour-highlight").count(), 0);
  assert.deepEqual(problems, []);
});

test("a writer who types in the search box as the first tour starts keeps every letter; the tour runs once turned to", async () => {
  await host.ok("create_project", { input: { title: "Harbour Lights at Dusk" } });
  await host.ok("update_settings", { updates: { onboardingCompleted: false } });
  const { page, problems } = await open();
  // The tour starts from a timer half a second after the dashboard: the page's clock holds it until
  // the writer is in the search box, so the tour shows while the writer types.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 1000);
  await page.goto(host.url);
  assert.equal(await waitForStart(page), "frame");
  const search = page.getByRole("searchbox", { name: "Search projects" });
  await search.click();
  const popover = page.getByTestId("tour-popover");
  assert.equal(await popover.count(), 0, "the tour has not started before the writer clicked");
  await page.keyboard.type("Harbour ", { delay: 60 });
  await page.clock.resume();
  await popover.getByText("1 of 3").waitFor();
  await page.keyboard.type("Lights at Dusk", { delay: 60 });
  assert.equal(await search.inputValue(), "Harbour Lights at Dusk");
  assert.equal(await search.evaluate((element) => element === document.activeElement), true);
  await screenshot(page, "tour-while-typing");
  // No backdrop stands between the writer and the page: a click back into the box reaches it, and
  // the tour waits on.
  assert.equal(await page.getByTestId("tour-backdrop").count(), 0);
  await page.getByRole("heading", { level: 1 }).first().click();
  await search.click();
  await page.keyboard.press("End");
  await page.keyboard.type("!");
  assert.equal(await search.inputValue(), "Harbour Lights at Dusk!");
  await popover.getByText("1 of 3").waitFor();
  assert.equal((await host.ok("get_settings")).onboardingCompleted, false);
  await popover.getByRole("button", { name: "Next" }).click();
  await popover.getByText("2 of 3").waitFor();
  assert.equal(await page.locator(".tour-highlight").getAttribute("data-tour"), "dashboard-projects");
  assert.deepEqual(problems, []);
});
