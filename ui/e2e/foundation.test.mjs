// The embedded interface under its policy, driven through the test host as a writer's browser would.
import assert from "node:assert/strict";
import { test } from "node:test";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

test("the page loads under its policy and starts on the core's answers", async () => {
  for (const scheme of ["light", "dark"]) {
    // Watched from before the load: on a slow machine the start's read can end before the load does.
    let settings;
    const { context, page, problems } = await open({
      colorScheme: scheme,
      beforeLoad: (loading) => (settings = loading.waitForResponse((res) => res.url().endsWith("/__ipc/get_settings"))),
    });
    const outcome = await waitForStart(page);
    const answer = await settings;
    if (outcome === "failed") {
      // The start shows exactly what the core answered.
      assert.equal(await page.getByTestId("start-error").textContent(), await answer.text());
    } else {
      assert.equal(answer.status(), 200);
    }
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), scheme === "dark");
    assert.deepEqual(problems, []);
    await screenshot(page, `foundation-${scheme}`);
    await context.close();
  }
});

test("an inline script added to the page does not run", async () => {
  const { context, page } = await open();
  await waitForStart(page);
  // An inline script runs as it is added, if at all; the policy's report of it comes in a task of its own.
  const ran = await page.evaluate(() => {
    document.addEventListener("securitypolicyviolation", () => (window.__violated = true));
    const s = document.createElement("script");
    s.textContent = "window.__inlineRan = true";
    document.body.appendChild(s);
    return window.__inlineRan === true;
  });
  assert.equal(ran, false);
  await page.waitForFunction(() => window.__violated === true);
  assert.equal(await page.evaluate(() => window.__inlineRan === true), false);
  await context.close();
});

test("the page cannot reach another origin", async () => {
  const { context, page } = await open();
  await waitForStart(page);
  const result = await page.evaluate(() =>
    fetch("http://127.0.0.1:11434/api/tags").then(
      () => "reached",
      () => "refused",
    ),
  );
  assert.equal(result, "refused");
  await context.close();
});

test("page code loads on demand", async () => {
  const { context, page, problems } = await open();
  assert.equal(await waitForStart(page), "frame");
  const chunk = page.waitForRequest((req) => /\/assets\/settings-[A-Za-z0-9_-]{8}\.js$/.test(req.url()));
  await page.getByRole("link", { name: "Settings" }).click();
  await chunk;
  await page.getByTestId("settings-page").waitFor();
  assert.deepEqual(problems, []);
  await context.close();
});

test("a reload on a deep route answers the page shell", async () => {
  // A book that exists, so the workspace behind the route has nothing to report.
  const book = await host.ok("create_project", { input: { title: "Deep Route" } });
  const { context, page, problems } = await open();
  const response = await page.goto(`${host.url}project/${book.id}`);
  assert.equal(response.status(), 200);
  assert.match(response.headers()["content-type"], /^text\/html/);
  await waitForStart(page);
  assert.deepEqual(problems, []);
  await context.close();
});

test("events reach the page over its event stream", async () => {
  const { context, page } = await open();
  await waitForStart(page);
  await page.evaluate(
    () =>
      new Promise((resolve) => {
        window.__received = [];
        const source = new EventSource("/__events");
        source.onmessage = (e) => window.__received.push(JSON.parse(e.data));
        source.onopen = resolve;
      }),
  );
  await host.control("emit", { event: "menu-action", payload: "settings" });
  await page.waitForFunction(() => window.__received.length > 0);
  assert.deepEqual(await page.evaluate(() => window.__received[0]), {
    kind: "event",
    event: "menu-action",
    payload: "settings",
  });
  await context.close();
});
