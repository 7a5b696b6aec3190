// The interface shell in the test host: start, theme, routes, error card, shortcuts dialog.
import assert from "node:assert/strict";
import { test } from "node:test";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

const rootClass = (page) => page.evaluate(() => document.documentElement.className);
const bodyColour = (page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);

test("a failed settings read shows the core's text and Reload starts again", async () => {
  const { context, page, problems } = await open();
  await page.route("**/__ipc/get_settings", (route) =>
    route.fulfill({ status: 400, contentType: "text/plain", body: "Query returned no rows" }),
  );
  await page.goto(host.url);
  assert.equal(await waitForStart(page), "failed");
  assert.equal(await page.getByTestId("start-error").textContent(), "Query returned no rows");
  assert.equal(await page.getByText("Loading...").count(), 0);
  // The automatic size stays: nothing after the failed read ran.
  assert.match(await rootClass(page), /\bui-auto\b/);
  await screenshot(page, "shell-start-failed");

  const readAgain = page.waitForRequest((req) => req.url().endsWith("/__ipc/get_settings"));
  await page.getByRole("button", { name: "Reload" }).click();
  await readAgain;
  await page.getByTestId("start-error").waitFor();
  assert.deepEqual(problems, []);
  await context.close();
});

test("the stored theme is applied before the first paint, also on the loading screen", async () => {
  const { context, page } = await open({ colorScheme: "light" });
  // Hold the start on its loading screen.
  await page.route("**/__ipc/get_settings", () => {});
  await page.evaluate(() => localStorage.setItem("tallowind-theme", "dark"));
  await page.goto(host.url);
  await page.getByText("Loading...").waitFor();
  assert.match(await rootClass(page), /\bdark\b/);
  assert.equal(await bodyColour(page), "rgb(15, 17, 26)");
  await screenshot(page, "shell-loading-dark");
  await context.close();
});

test("the automatic text size follows the window width", async () => {
  const { context, page } = await open();
  await waitForStart(page);
  const sizes = [];
  for (const width of [800, 900, 1280, 1920]) {
    await page.setViewportSize({ width, height: 800 });
    sizes.push(await page.evaluate(() => parseFloat(getComputedStyle(document.documentElement).fontSize).toFixed(2)));
  }
  assert.deepEqual(sizes, ["14.00", "14.00", "15.33", "17.57"]);
  await context.close();
});

test("light and dark appearance of the app frame", async () => {
  const expected = { light: "rgb(244, 246, 251)", dark: "rgb(15, 17, 26)" };
  for (const scheme of ["light", "dark"]) {
    const { context, page, problems } = await open({ colorScheme: scheme });
    assert.equal(await waitForStart(page), "frame");
    await page.getByTestId("dashboard-page").waitFor();
    assert.equal(await bodyColour(page), expected[scheme]);
    // The first frame writes the choice, so a later start finds it.
    assert.equal(await page.evaluate(() => localStorage.getItem("tallowind-theme")), "system");
    assert.deepEqual(problems, []);
    await screenshot(page, `shell-frame-${scheme}`);
    await context.close();
  }
});

test("choosing a theme applies at once and lasts across a reload", async () => {
  const { context, page } = await open({ colorScheme: "dark" });
  await waitForStart(page);
  assert.match(await rootClass(page), /\bdark\b/);
  await page.getByRole("button", { name: "Theme: system" }).click();
  await page.getByRole("menuitemradio", { name: "Light" }).click();
  await page.getByRole("button", { name: "Theme: light" }).waitFor();
  assert.doesNotMatch(await rootClass(page), /\bdark\b/);
  await page.reload();
  await waitForStart(page);
  assert.doesNotMatch(await rootClass(page), /\bdark\b/);
  await context.close();
});

test("a reload on a deep route shows the same page", async () => {
  const book = await host.ok("create_project", { input: { title: "Deep Route" } });
  const { context, page, problems } = await open();
  for (const [path, testId] of [
    ["settings", "settings-page"],
    ["legal/terms", "legal-page"],
    [`project/${book.id}`, "project-editor-page"],
    ["guide", "user-guide-page"],
  ]) {
    await page.goto(`${host.url}${path}`);
    await page.getByTestId(testId).waitFor();
    await page.reload();
    await page.getByTestId(testId).waitFor();
    assert.equal(new URL(page.url()).pathname, `/${path}`);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("an unknown route shows the not-found page inside the frame", async () => {
  const { context, page } = await open();
  for (const path of ["nope", "project", "legals"]) {
    await page.goto(`${host.url}${path}`);
    await page.getByRole("heading", { level: 1, name: "Page not found" }).waitFor();
    assert.equal(await page.getByTestId("app-frame").count(), 1, path);
  }
  // Back to Dashboard stays inside the loaded page: no reload.
  await page.evaluate(() => (window.__marker = true));
  await page.getByRole("button", { name: "Back to Dashboard" }).click();
  await page.getByTestId("dashboard-page").waitFor();
  assert.equal(new URL(page.url()).pathname, "/");
  assert.equal(await page.evaluate(() => window.__marker), true);
  await context.close();
});

test("a page whose code cannot be loaded shows the error card; Reload recovers", async () => {
  const { context, page } = await open();
  assert.equal(await waitForStart(page), "frame");
  const settingsChunk = /\/assets\/settings-[A-Za-z0-9_-]{8}\.js$/;
  await page.route(settingsChunk, (route) => route.abort());
  await page.getByRole("link", { name: "Settings" }).click();
  await page.getByRole("heading", { level: 2, name: "Something went wrong" }).waitFor();
  assert.equal(await page.getByTestId("app-frame").count(), 0);
  await page.getByRole("button", { name: "Show error details" }).click();
  assert.match(await page.locator("pre").textContent(), /settings/);
  await screenshot(page, "shell-error-card");

  await page.unroute(settingsChunk);
  await page.getByRole("button", { name: "Reload" }).click();
  await page.getByTestId("settings-page").waitFor();
  assert.equal(new URL(page.url()).pathname, "/settings");
  await context.close();
});

test("Go to Dashboard replaces the failed page's history entry", async () => {
  const { context, page } = await open();
  await page.goto(`${host.url}guide`);
  await page.getByTestId("user-guide-page").waitFor();
  await page.route(/\/assets\/project-editor-[A-Za-z0-9_-]{8}\.js$/, (route) => route.abort());
  await page.goto(`${host.url}project/p1`);
  await page.getByText("Something went wrong").waitFor();
  await page.getByRole("button", { name: "Go to Dashboard" }).click();
  await page.getByTestId("dashboard-page").waitFor();
  await page.goBack();
  await page.getByTestId("user-guide-page").waitFor();
  await context.close();
});

test("the shortcuts dialog opens with Ctrl+?, keeps Tab inside, and not from a text field", async () => {
  const { context, page } = await open();
  assert.equal(await waitForStart(page), "frame");
  await page.keyboard.press("Control+Shift+Slash");
  const dialog = page.getByRole("dialog", { name: "Keyboard Shortcuts" });
  await dialog.waitFor();
  assert.match(await dialog.textContent(), /New projectCtrl \+ N/);
  for (let i = 0; i < 4; i += 1) {
    await page.keyboard.press("Tab");
    assert.equal(await dialog.evaluate((el) => el.contains(document.activeElement)), true);
  }
  await screenshot(page, "shell-shortcuts");
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });

  // A text field keeps the key as typed.
  await page.evaluate(() => {
    const input = document.createElement("input");
    input.setAttribute("aria-label", "Probe");
    document.querySelector("main").prepend(input);
  });
  const probe = page.getByRole("textbox", { name: "Probe" });
  await probe.focus();
  await page.keyboard.press("Control+Shift+Slash");
  // Keys are handled in order: once a letter typed after it shows, the page has handled the shortcut.
  await page.keyboard.press("x");
  await page.waitForFunction(() => document.querySelector('input[aria-label="Probe"]').value.endsWith("x"));
  assert.equal(await dialog.count(), 0);
  assert.equal(await probe.inputValue(), "x");
  await context.close();
});

test("a right-click shows no menu outside text fields", async () => {
  const { context, page } = await open();
  await waitForStart(page);
  const prevented = await page.evaluate(() => {
    const outcome = {};
    for (const [name, el] of [
      ["page", document.querySelector("main")],
      ["field", Object.assign(document.body.appendChild(document.createElement("textarea")))],
    ]) {
      const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      el.dispatchEvent(event);
      outcome[name] = event.defaultPrevented;
    }
    return outcome;
  });
  assert.deepEqual(prevented, { page: true, field: false });
  await context.close();
});
