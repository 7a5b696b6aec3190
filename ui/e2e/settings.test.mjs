// The settings page as a writer uses it, against the test host and the fake model server: the
// provider switch and the connection test, the detected model profile, Save and a reload keeping
// every value, importing and removing a font, and the interface size.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

const require = createRequire(import.meta.url);

let model;
let fontDir;
const { host, open } = usePages();
before(async () => {
  model = await startFakeModelServer();
  fontDir = mkdtempSync(join(tmpdir(), "tallowind-settings-font-"));
});
after(async () => {
  await model?.stop();
  if (fontDir) rmSync(fontDir, { recursive: true, force: true });
});

/** A page on the settings route, once the page has loaded. */
async function openSettings(options) {
  const opened = await open(options);
  await opened.page.goto(`${host.url}settings`);
  assert.equal(await waitForStart(opened.page), "frame");
  await opened.page.getByRole("heading", { level: 1, name: "Settings" }).waitFor();
  return opened;
}

const field = (page, name) => page.getByRole("textbox", { name, exact: true });
const combo = (page, name) => page.getByRole("combobox", { name, exact: true });
const saveAndWait = async (page) => {
  await page.getByRole("button", { name: "Save Settings" }).click();
  await page.getByText("Settings saved").waitFor();
  await page.getByRole("region", { name: "Unsaved settings" }).waitFor({ state: "detached" });
};
const stored = () => host.ok("get_settings");

/** Every value the page edits back to a fresh start's, and an empty fake-server log. */
async function resetSettings(updates = {}) {
  await host.ok("update_settings", {
    updates: {
      defaultAiProvider: "ollama",
      ollamaUrl: "http://localhost:11434",
      ollamaModel: "llama3.1:8b",
      startMaximized: true,
      uiFontSize: 0,
      editorFont: "serif",
      dailyWordGoal: 0,
      typewriterMode: false,
      aiTimeoutSeconds: 0,
      aiTemperatureOverride: 0,
      aiTopP: 0,
      ...updates,
    },
  });
  await model.reset();
}

test("switching to LM Studio and back moves between the default addresses", async () => {
  await resetSettings();
  const { page, problems } = await openSettings();
  await combo(page, "Provider").selectOption("lmstudio");
  assert.equal(await field(page, "LM Studio URL").inputValue(), "http://localhost:1234");
  const modelField = field(page, "Default Model");
  assert.equal(await modelField.inputValue(), "");
  assert.equal(await modelField.getAttribute("placeholder"), "model-name");
  await page.getByText("LM Studio — default port 1234.", { exact: false }).waitFor();
  await page.getByRole("region", { name: "Unsaved settings" }).waitFor();

  await combo(page, "Provider").selectOption("ollama");
  assert.equal(await field(page, "Ollama URL").inputValue(), "http://localhost:11434");
  assert.equal(await field(page, "Default Model").inputValue(), "llama3.1:8b");
  await page.getByRole("region", { name: "Unsaved settings" }).waitFor({ state: "detached" });
  assert.deepEqual(problems, []);
});

test("Test connects to the model server, lists its models and the profile shows the detected size", async () => {
  await resetSettings({ ollamaUrl: "http://127.0.0.1:9" });
  const { page, problems } = await openSettings();
  await field(page, "Ollama URL").fill(model.url("/"));
  await page.getByRole("button", { name: "Test" }).click();
  await page.getByText("Connected to Ollama").waitFor();
  await page.getByText("1 model available").waitFor();
  assert.deepEqual(await combo(page, "Default Model").locator("option:not([hidden])").allTextContents(), ["llama3.1:8b"]);
  assert.ok((await model.requests()).some((r) => r.method === "GET" && r.path === "/api/tags"));

  // The server tells the model's real size and window; the name alone would say a medium model.
  const show = { path: "/api/show", body: JSON.stringify({ details: { parameter_size: "14.8B" }, model_info: { "qwen2.context_length": 32768 } }) };
  await model.script([show, show, show]);
  await combo(page, "Default Model").selectOption("llama3.1:8b");
  await saveAndWait(page);
  const box = page.getByTestId("model-profile");
  await box.getByText("Detected: Large model (~14.8B params)").waitFor();
  await box.getByText("Context window: 32,768 tokens").waitFor();
  await box.getByText("Chapter target: 1000-1800 words | Scene target: 500-1000 words").waitFor();
  const asked = (await model.requests()).find((r) => r.path === "/api/show");
  assert.deepEqual(JSON.parse(asked.body), { name: "llama3.1:8b" });
  await screenshot(page, "settings-connected-light");

  // LM Studio at the writer's own address: the address stays and its models are listed.
  await combo(page, "Provider").selectOption("lmstudio");
  assert.equal(await field(page, "LM Studio URL").inputValue(), model.url("/"));
  await page.getByText("1 model available").waitFor();
  await page.getByRole("button", { name: "Test" }).click();
  await page.getByText("Connected to LM Studio").waitFor();
  assert.deepEqual(await combo(page, "Default Model").locator("option:not([hidden])").allTextContents(), ["qwen2.5-7b-instruct"]);

  // Nothing listens here.
  await field(page, "LM Studio URL").fill("http://127.0.0.1:9");
  await page.getByRole("button", { name: "Test" }).click();
  await page.getByText("Could not connect. Make sure LM Studio is running.").waitFor();
  assert.deepEqual(problems, []);
});

test("Save keeps every value across a reload and in the stored settings", async () => {
  await resetSettings();
  const { page, problems } = await openSettings();
  await combo(page, "Window Mode on Launch").selectOption("Windowed");
  await combo(page, "Editor Font").selectOption("Monospace");
  await combo(page, "Typewriter Scroll").selectOption("On");
  await page.getByRole("spinbutton", { name: "Daily Word Goal" }).fill("60000");
  await combo(page, "Provider").selectOption("lmstudio");
  await field(page, "LM Studio URL").fill(" http://127.0.0.1:9/ ");
  await field(page, "Default Model").fill(" my-model ");
  await combo(page, "Response Timeout").selectOption("15 minutes");
  // The field's arrows stop at 1.5; a typed 2 is sent as it is.
  await page.getByRole("spinbutton", { name: "Temperature" }).fill("2");
  await page.getByRole("spinbutton", { name: "Top P" }).fill("0.9");
  await page.getByText("You have unsaved changes.").waitFor();
  await saveAndWait(page);

  const expected = {
    startMaximized: false,
    editorFont: "monospace",
    typewriterMode: true,
    dailyWordGoal: 60000,
    defaultAiProvider: "lmstudio",
    ollamaUrl: "http://127.0.0.1:9/",
    ollamaModel: "my-model",
    aiTimeoutSeconds: 900,
    aiTemperatureOverride: 2,
    aiTopP: 0.9,
  };
  const saved = await stored();
  for (const [key, value] of Object.entries(expected)) assert.equal(saved[key], value, key);

  await page.reload();
  await page.getByRole("heading", { level: 1, name: "Settings" }).waitFor();
  assert.equal(await combo(page, "Window Mode on Launch").inputValue(), "windowed");
  assert.equal(await combo(page, "Editor Font").inputValue(), "monospace");
  assert.equal(await combo(page, "Typewriter Scroll").inputValue(), "on");
  assert.equal(await page.getByRole("spinbutton", { name: "Daily Word Goal" }).inputValue(), "60000");
  assert.equal(await combo(page, "Provider").inputValue(), "lmstudio");
  assert.equal(await field(page, "LM Studio URL").inputValue(), "http://127.0.0.1:9/");
  assert.equal(await field(page, "Default Model").inputValue(), "my-model");
  assert.equal(await combo(page, "Response Timeout").inputValue(), "900");
  assert.equal(await page.getByRole("spinbutton", { name: "Temperature" }).inputValue(), "2");
  assert.equal(await page.getByRole("spinbutton", { name: "Top P" }).inputValue(), "0.9");
  assert.equal(
    await page.evaluate(() => document.documentElement.style.getPropertyValue("--editor-font")),
    "'Courier New', Consolas, monospace",
  );
  assert.equal(await page.getByRole("region", { name: "Unsaved settings" }).count(), 0);

  // Emptied overrides are stored as none and load back empty.
  await page.getByRole("spinbutton", { name: "Temperature" }).fill("");
  await page.getByRole("spinbutton", { name: "Top P" }).fill("");
  await saveAndWait(page);
  const cleared = await stored();
  assert.deepEqual([cleared.aiTemperatureOverride, cleared.aiTopP], [null, null]);
  await page.reload();
  await page.getByRole("heading", { level: 1, name: "Settings" }).waitFor();
  assert.equal(await page.getByRole("spinbutton", { name: "Temperature" }).inputValue(), "");
  assert.deepEqual(problems, []);
});

test("an imported font shows as a chip in its own face, is selected, and can be removed", async () => {
  await resetSettings();
  const source = join(fontDir, "Chip_Face.woff2");
  copyFileSync(require.resolve("@fontsource/opendyslexic/files/opendyslexic-latin-400-normal.woff2"), source);
  const { page, problems } = await openSettings();
  await host.control("dialog", { answer: source });
  await page.getByRole("button", { name: "Import a font file" }).click();
  await page.getByText('Imported "Chip Face"').waitFor();
  const chip = page.getByTestId("font-chip");
  await chip.waitFor();
  assert.equal(await combo(page, "Editor Font").inputValue(), "custom:Chip_Face.woff2");
  assert.deepEqual(await combo(page, "Editor Font").locator("optgroup").getAttribute("label"), "Custom Fonts");

  // The chip's name is drawn in the imported face: its family is loaded, and the text is laid out
  // wider than the same text in the serif fallback.
  const drawn = await chip.getByText("Chip Face").evaluate(async (name) => {
    await document.fonts.ready;
    const fallback = name.cloneNode(true);
    fallback.style.fontFamily = "serif";
    name.parentElement.append(fallback);
    const widths = [name.getBoundingClientRect().width, fallback.getBoundingClientRect().width];
    fallback.remove();
    return {
      family: getComputedStyle(name).fontFamily,
      loaded: document.fonts.check("16px 'Tallowind-Chip-Face'"),
      faces: [...document.fonts].filter((f) => f.family.replace(/["']/g, "") === "Tallowind-Chip-Face").map((f) => f.status),
      widths,
    };
  });
  assert.match(drawn.family, /^"?Tallowind-Chip-Face"?, serif$/);
  assert.equal(drawn.loaded, true);
  assert.deepEqual(drawn.faces, ["loaded"]);
  assert.notEqual(Math.round(drawn.widths[0]), Math.round(drawn.widths[1]));
  assert.equal(
    await page.evaluate(() => document.documentElement.style.getPropertyValue("--editor-font")),
    "'Tallowind-Chip-Face', serif",
  );
  await page.getByRole("region", { name: "Unsaved settings" }).waitFor();
  await screenshot(page, "settings-font-chip-light");

  page.once("dialog", (dialog) => {
    assert.equal(dialog.message(), 'Remove "Chip Face" from your custom fonts?');
    void dialog.accept();
  });
  await page.getByRole("button", { name: "Remove Chip Face" }).click();
  await page.getByText('Removed "Chip Face"').waitFor();
  await chip.waitFor({ state: "detached" });
  assert.equal(await combo(page, "Editor Font").inputValue(), "serif");
  assert.deepEqual(await host.ok("list_custom_fonts"), []);
  assert.equal(
    await page.evaluate(() => [...document.fonts].some((f) => f.family.includes("Tallowind-Chip-Face"))),
    false,
  );
  assert.deepEqual(problems, []);
});

test("a file that is not a font is refused on import and nothing is stored", async () => {
  await resetSettings();
  const source = join(fontDir, "broken.ttf");
  writeFileSync(source, "Just some notes, renamed to look like a font.\n");
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openSettings({ colorScheme });
    await page.setViewportSize({ width: 900, height: 600 });
    await host.control("dialog", { answer: source });
    await page.getByRole("button", { name: "Import a font file" }).click();
    await page.getByText("Font import failed: File is not a TrueType, OpenType, WOFF or WOFF2 font").waitFor();
    await screenshot(page, `settings-font-refused-${colorScheme}`);
    assert.equal(await combo(page, "Editor Font").inputValue(), "serif");
    assert.equal(await page.getByTestId("font-chip").count(), 0);
    assert.deepEqual(await host.ok("list_custom_fonts"), []);
    assert.deepEqual(problems, []);
  }
});

test("the interface size applies at once, is stored a moment later and lasts across a reload", async () => {
  await resetSettings();
  const { page, problems } = await openSettings();
  const rootSize = () => page.evaluate(() => getComputedStyle(document.documentElement).fontSize);
  assert.equal(await rootSize(), "15.33px");
  // From automatic at 1280 px wide (15.33 px) one step up is a fixed 16 px.
  await page.getByRole("button", { name: "Larger interface text" }).click();
  assert.equal(await rootSize(), "16px");
  await page.getByTestId("ui-font-size").getByText("16px").waitFor();
  for (let i = 0; i < 50 && (await stored()).uiFontSize !== 16; i++) await page.waitForTimeout(50);
  assert.equal((await stored()).uiFontSize, 16);
  assert.equal(await page.getByRole("region", { name: "Unsaved settings" }).count(), 0);

  await page.reload();
  await page.getByRole("heading", { level: 1, name: "Settings" }).waitFor();
  assert.equal(await rootSize(), "16px");
  await page.getByTestId("ui-font-size").getByText("16px").waitFor();

  await page.getByRole("button", { name: "Auto" }).click();
  assert.equal(await rootSize(), "15.33px");
  assert.equal(await page.getByRole("button", { name: "Auto" }).getAttribute("aria-pressed"), "true");
  for (let i = 0; i < 50 && (await stored()).uiFontSize !== 0; i++) await page.waitForTimeout(50);
  await page.reload();
  await page.getByRole("heading", { level: 1, name: "Settings" }).waitFor();
  assert.equal(await rootSize(), "15.33px");
  assert.deepEqual(problems, []);
});

test("the page in light and dark", async () => {
  await resetSettings({ ollamaUrl: model.url("") });
  const source = join(fontDir, "Shown_Face.woff2");
  copyFileSync(require.resolve("@fontsource/opendyslexic/files/opendyslexic-latin-400-normal.woff2"), source);
  await host.ok("import_font", { sourcePath: source });
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openSettings({ colorScheme });
    await page.getByTestId("model-profile").waitFor();
    await page.getByTestId("font-chip").waitFor();
    await combo(page, "Typewriter Scroll").selectOption("On");
    await page.getByRole("region", { name: "Unsaved settings" }).waitFor();
    await screenshot(page, `settings-${colorScheme}`);
    await page.getByText(/^Version /).scrollIntoViewIfNeeded();
    await screenshot(page, `settings-${colorScheme}-provider`);
    assert.deepEqual(problems, []);
  }
  await host.ok("delete_custom_font", { fileName: "Shown_Face.woff2" });
});
