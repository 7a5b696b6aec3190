// The app frame as a writer meets it: the sidebar's live model-server status against the fake model
// server, its entries by address, the application menu's actions, and the software update from the
// check to "Restart Tallowind" against a fake update service on this computer.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, beforeEach, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { signedPackage, startFakeUpdateServer, updaterFixtures } from "./fake-update-server.mjs";
import { menuAction as emitMenuAction, menuReady as waitForMenu, screenshot, usePages, waitForStart } from "./harness.mjs";

let models;
let updates;
let installDir;
let target;

// The fake servers start first: the host's updater is aimed at the fake update service.
const { host, open } = usePages(async () => {
  models = await startFakeModelServer();
  updates = await startFakeUpdateServer();
  installDir = mkdtempSync(join(tmpdir(), "tallowind-install-"));
  target = join(installDir, "tallowind");
  return {
    args: [
      "--updater-endpoint",
      updates.endpoint,
      "--updater-pubkey-file",
      join(updaterFixtures, "test.pub"),
      "--updater-target",
      target,
    ],
  };
});
after(async () => {
  await updates?.stop();
  await models?.stop();
  rmSync(installDir, { recursive: true, force: true });
});
beforeEach(async () => {
  writeFileSync(target, "the running version", { mode: 0o755 });
  await updates.offer(null);
  await host.call("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: models.url("") } });
});

const status = (page, name) => page.getByRole("img", { name });
const menuAction = (id) => emitMenuAction(host, id);
const menuReady = (page) => waitForMenu(page, host);

test("the status dot checks at once and reads Connected or Disconnected by the provider", async () => {
  await models.reset();
  // The answer waits until the check was seen under way.
  await models.script({ path: "/api/tags", gate: "tags" });
  const { context, page, problems } = await open();
  assert.equal(await waitForStart(page), "frame");
  await status(page, "Ollama: Checking...").waitFor();
  await models.release("tags");
  await status(page, "Ollama: Connected").waitFor();
  assert.ok((await models.requests()).some((r) => r.method === "GET" && r.path === "/api/tags"));

  // Nothing listens at this address.
  await host.call("update_settings", { updates: { ollamaUrl: "http://127.0.0.1:1" } });
  await page.reload();
  await status(page, "Ollama: Disconnected").waitFor();

  await models.reset();
  await host.call("update_settings", { updates: { defaultAiProvider: "lmstudio", ollamaUrl: models.url("/") } });
  await page.reload();
  await status(page, "LM Studio: Connected").waitFor();
  assert.ok((await models.requests()).some((r) => r.path === "/v1/models"));
  assert.deepEqual(problems, []);
  await context.close();
});

test("sidebar entries are marked active by the address", async () => {
  const { context, page } = await open();
  assert.equal(await waitForStart(page), "frame");
  const sidebar = page.getByRole("complementary", { name: "Tallowind" });
  const current = async () =>
    sidebar.locator('[aria-current="page"]').evaluateAll((links) => links.map((l) => l.getAttribute("aria-label")));
  // A book that exists: a missing one sends the writer back to the dashboard.
  const book = await host.ok("create_project", { input: { title: "Marked Active" } });
  for (const [path, expected] of [
    ["/", ["Dashboard"]],
    [`/project/${book.id}`, ["Current project"]],
    ["/guide", ["User Guide"]],
    ["/settings", ["Settings"]],
    ["/legal/terms", []],
    ["/nope", []],
  ]) {
    await page.goto(new URL(path, host.url).href);
    await waitForStart(page);
    await sidebar.getByRole("link", { name: "Dashboard" }).waitFor();
    assert.deepEqual(await current(), expected, path);
  }
  // An existing book: a missing one leaves for the dashboard as soon as its read fails.
  await page.goto(new URL(`/project/${book.id}?tab=draft`, host.url).href);
  await waitForStart(page);
  const project = sidebar.getByRole("link", { name: "Current project" });
  assert.equal(await project.getAttribute("href"), `/project/${book.id}`);
  await context.close();
});

test("menu actions navigate, open the frame's dialogs and prepare the bug report", async () => {
  const { context, page, problems } = await open();
  assert.equal(await waitForStart(page), "frame");
  await menuReady(page);

  await menuAction("terms");
  await page.waitForURL(/\/legal\/terms$/);
  await menuAction("about");
  await page.waitForURL(/\/settings$/);
  await menuAction("no_such_item");

  await menuAction("report_bug");
  let opened = [];
  for (let i = 0; i < 50 && !opened.some((u) => u.startsWith("mailto:")); i++) {
    await page.waitForTimeout(50);
    opened = await host.log("opened");
  }
  const mail = opened.find((u) => u.startsWith("mailto:"));
  assert.ok(mail, "a mail link was opened");
  assert.match(mail, /\?subject=Tallowind%20Desktop%20Bug%20Report&body=%0A%0A---%20Please%20describe/);
  assert.match(mail, /App%20Version%3A%201\.4\.30%0AOS%3A%20Mozilla/);

  await menuAction("check_updates");
  const dialog = page.getByRole("dialog", { name: "Software Update" });
  await dialog.getByText("You're up to date.").waitFor();
  await dialog.getByText("Tallowind is up to date.").waitFor();
  assert.deepEqual(problems, []);
  await context.close();
});

test("an offered update opens by itself, installs with progress and offers the restart", async () => {
  await updates.offer("1.5.0", { notes: "Faster   export.\n<b>Bold</b> stays text.", chunkDelayMs: 120 });
  const { context, page, problems } = await open();
  const logs = [];
  page.on("console", (msg) => logs.push(msg.text()));
  assert.equal(await waitForStart(page), "frame");
  // The sidebar checks 3 seconds after it first shows; the dialog opens once the answer is in.
  const dialog = page.getByRole("dialog", { name: "Software Update" });
  await dialog.waitFor();
  assert.ok(logs.includes("[updater] checking for updates\u2026"));
  assert.ok(logs.includes("[updater] result: v1.5.0 available"));
  await dialog.getByText("Version 1.5.0 is available.").waitFor();
  assert.equal(await dialog.getByTestId("release-notes").textContent(), "Faster   export.\n<b>Bold</b> stays text.");
  await screenshot(page, "update-available");

  // Every text the dialog shows from the click on is recorded as it is drawn: on a loaded machine the
  // download can be over before a wait for one of its passing states would begin.
  await page.evaluate(() => {
    window.__updateTexts = [];
    const record = () => window.__updateTexts.push(document.querySelector("[role=dialog]")?.textContent ?? "");
    new MutationObserver(record).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await dialog.getByRole("button", { name: "Download and Install v1.5.0" }).click();
  await dialog.getByText("Update installed. Restart to apply.").waitFor();
  await dialog.getByText("Update installed successfully.").waitFor();
  const shown = await page.evaluate(() => window.__updateTexts);
  const downloading = shown.findIndex((text) => text.includes("Downloading update..."));
  assert.ok(downloading >= 0, "the download showed itself");
  // The 25-byte package arrives in pieces: some progress between none and all shows.
  assert.ok(
    shown.slice(downloading).some((text) => /(^|[^\d])([1-9]|[1-9]\d)%/.test(text)),
    "some progress between none and all showed",
  );
  assert.deepEqual(readFileSync(target), signedPackage.bytes);

  await dialog.getByRole("button", { name: "Restart Tallowind" }).click();
  let log = [];
  for (let i = 0; i < 50 && !log.some((e) => e.kind === "restart"); i++) {
    await page.waitForTimeout(50);
    log = await host.log("process");
  }
  assert.ok(log.some((e) => e.kind === "restart"));
  assert.deepEqual(problems, []);
  await context.close();
});

test("a tampered package is refused and the program file stays as it was", async () => {
  const { context, page } = await open();
  assert.equal(await waitForStart(page), "frame");
  await menuReady(page);
  await updates.offer("1.5.1", { tamper: true, chunkDelayMs: 10 });
  await menuAction("check_updates");
  const dialog = page.getByRole("dialog", { name: "Software Update" });
  await dialog.getByRole("button", { name: "Download and Install v1.5.1" }).click();
  await dialog.getByText("Something went wrong.").waitFor();
  await dialog
    .getByText("The update was refused: its signature is not valid (signature verification failed)")
    .waitFor();
  assert.equal(readFileSync(target, "utf8"), "the running version");
  await dialog.getByRole("button", { name: "Try Again" }).waitFor();
  await context.close();
});

test("the frame in light and dark", async () => {
  for (const scheme of ["light", "dark"]) {
    const { context, page } = await open({ colorScheme: scheme });
    assert.equal(await waitForStart(page), "frame");
    await status(page, "Ollama: Connected").waitFor();
    await page.getByRole("img", { name: "Ollama: Connected" }).focus();
    await page.getByRole("tooltip").first().waitFor();
    await screenshot(page, `app-frame-${scheme}`);
    await context.close();
  }
});
