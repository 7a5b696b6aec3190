// The keyboard and font helpers in a real browser, where layout, focus and fonts are real.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { test } from "node:test";
import { openFixture } from "./fixture.mjs";
import { useBrowser } from "./harness.mjs";

const chrome = useBrowser();

const focused = (page) =>
  page.evaluate(() => document.activeElement?.getAttribute("aria-label") || document.activeElement?.textContent);

test("the focus trap keeps Tab inside an overlay and gives the focus back", async () => {
  const { context, page, problems } = await openFixture(chrome, "keyboard");
  const opener = page.getByRole("button", { name: "Open overlay" });
  await opener.focus();
  await page.keyboard.press("Enter");
  await page.getByRole("dialog", { name: "Overlay" }).waitFor();
  assert.equal(await focused(page), "First");

  // Disabled, tab index -1 and hidden elements are skipped; Tab on the last wraps to the first.
  const forward = [];
  for (let i = 0; i < 5; i += 1) {
    await page.keyboard.press("Tab");
    forward.push(await focused(page));
  }
  assert.deepEqual(forward, ["Middle", "Last", "First", "Middle", "Last"]);
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(page), "First");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(page), "Last");

  // A click outside moves the focus out; the next Tab brings it back to the first element.
  await page.getByRole("textbox", { name: "Field" }).focus();
  await page.keyboard.press("Tab");
  assert.equal(await focused(page), "First");

  await page.getByRole("button", { name: "Last" }).click();
  await page.getByRole("dialog").waitFor({ state: "detached" });
  // The trap ended: the focus went back to the element that had it when it began.
  assert.equal(await focused(page), "Open overlay");
  assert.deepEqual(problems, []);
  await context.close();
});

test("with nothing focusable inside, Tab leaves the focus where it is", async () => {
  const { context, page } = await openFixture(chrome, "keyboard");
  await page.getByRole("button", { name: "Open empty overlay" }).click();
  await page.getByRole("dialog", { name: "Empty overlay" }).waitFor();
  assert.equal(await focused(page), "Empty overlay");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(page), "Empty overlay");
  await context.close();
});

test("shortcuts do not fire inside text fields, except ctrl+s", async () => {
  const { context, page } = await openFixture(chrome, "keyboard");
  const log = () => page.evaluate(() => window.__log.splice(0));

  await page.getByRole("button", { name: "Open overlay" }).focus();
  await page.keyboard.press("Control+k");
  assert.deepEqual(await log(), ["ctrl+k"]);

  for (const name of ["Field", "Notes"]) {
    const field = page.getByRole("textbox", { name });
    await field.focus();
    await page.keyboard.press("Control+k");
    await page.keyboard.type("ab");
    await page.keyboard.press("Control+s");
    assert.deepEqual(await log(), ["ctrl+s"], name);
    assert.equal(await field.inputValue(), "ab", name);
  }
  await context.close();
});

test("a custom font whose name holds a quote loads and applies as the editor font", async () => {
  const require = createRequire(import.meta.url);
  const file = require.resolve("@fontsource/opendyslexic/files/opendyslexic-latin-400-normal.woff2");
  const font = readFileSync(file).toString("base64");
  const { context, page, problems } = await openFixture(chrome, "keyboard");
  const result = await page.evaluate(async (fontBase64) => {
    const data = Uint8Array.from(atob(fontBase64), (c) => c.charCodeAt(0));
    const list = [
      { fileName: "O'Neil\\Sans.woff2", familyName: "O'Neil\\Sans" },
      { fileName: "notafont.ttf", familyName: "Not A Font" },
    ];
    // The call layer's transport, answered here instead of by the core.
    window.__tallowindNative = true;
    window.fetch = async (url, init) => {
      const name = decodeURIComponent(String(url).split("/__ipc/")[1]);
      if (name === "list_custom_fonts") return Response.json(list);
      const { fileName } = JSON.parse(init.body);
      const body = fileName === "notafont.ttf" ? new TextEncoder().encode("not a font") : data;
      return new Response(body, { headers: { "Content-Type": "application/octet-stream" } });
    };
    const warnings = [];
    console.warn = (...args) => warnings.push(String(args[0]));
    const fonts = await window.__fixture.loadCustomFonts();
    window.__fixture.applyCustomEditorFont(fonts[0]);
    await document.fonts.ready;
    const width = (id) => document.querySelector(`[data-testid=${id}]`).getBoundingClientRect().width;
    return {
      listed: fonts.length,
      faces: [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family),
      editorFont: document.documentElement.style.getPropertyValue("--editor-font"),
      differs: Math.abs(width("editor") - width("serif")) > 1,
      warnings,
    };
  }, font);
  assert.equal(result.listed, 2);
  assert.equal(result.faces.length, 1);
  assert.equal(result.editorFont, "'Tallowind-O\\'Neil\\\\Sans', serif");
  assert.equal(result.differs, true, "the editor text is drawn in the loaded font");
  assert.deepEqual(result.warnings, ["[custom-fonts] Skipping notafont.ttf:"]);
  assert.deepEqual(problems, []);
  await context.close();
});
