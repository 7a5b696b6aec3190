// The Exports tab against the test host: a book exported in every format from the tab, each file
// found by its name among the browser's downloads and opened enough to see it is what it claims,
// the history listing them newest first, and the first-export milestone shown once.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { test } from "node:test";
import JSZip from "jszip";
import { makeExportBook } from "./export-book.mjs";
import { screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

async function openExports(bookId, options = {}) {
  const app = await open(options);
  await app.page.goto(`${host.url}project/${bookId}?tab=exports`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByRole("heading", { name: "Export Your Work" }).waitFor();
  return app;
}

/** Clicks `button` and answers the download's file name and bytes. */
async function download(page, button) {
  const [file] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: button }).click()]);
  const path = await file.path();
  return { name: file.suggestedFilename(), bytes: await readFile(path) };
}

test("a book exported in every format; each file is named, readable and listed in the history", async () => {
  const book = await makeExportBook(host);
  const { page, problems } = await openExports(book.id);
  const tab = page.getByTestId("exports-tab");
  await tab.getByText("2 acts, 2 scenes").waitFor();
  await tab.getByText("5 chapters", { exact: false }).waitFor();

  const stem = "zo__s_br_cke__ein_roman";
  const made = [];
  const exportAs = async (label, format, button) => {
    await page.getByLabel(label).selectOption(format);
    const file = await download(page, button);
    made.push(file.name);
    // The first export earns the milestone; it closes by its button.
    if (made.length === 1) {
      const dialog = page.getByRole("dialog", { name: "First Export!" });
      await dialog.getByText("Your manuscript is now in a shareable format. Nice work!").waitFor();
      await dialog.getByRole("button", { name: "Keep Going!" }).click();
      await dialog.waitFor({ state: "detached" });
    }
    return file;
  };

  const docx = await exportAs("Manuscript export format", "docx", "Export Manuscript");
  assert.equal(docx.name, `${stem}_manuscript.docx`);
  const documentXml = await (await JSZip.loadAsync(docx.bytes)).file("word/document.xml").async("string");
  assert.match(documentXml, /Über der Stadt lag Nebel\./);
  assert.match(documentXml, /laut &amp; schnell/);
  // The lines of a paragraph stay apart: the second follows a line break in the same paragraph.
  assert.match(documentXml, /Später<\/w:t><\/w:r><w:r>(?:(?!<\/w:p>).)*?<w:br\/><w:t[^>]*>Am Abend kam der Regen\.</);

  await page.getByLabel("Manuscript formatting preset").selectOption("submission");
  await page.getByText("12pt Courier New, double spacing, industry standard").waitFor();
  const submission = await exportAs("Manuscript export format", "docx", "Export Manuscript");
  assert.match(await (await JSZip.loadAsync(submission.bytes)).file("word/document.xml").async("string"), /w:line="480"/);

  const pdf = await exportAs("Manuscript export format", "pdf", "Export Manuscript");
  assert.equal(pdf.name, `${stem}_manuscript.pdf`);
  assert.equal(pdf.bytes.subarray(0, 5).toString(), "%PDF-");
  // The Cyrillic line comes with the embedded font, fetched from the interface's assets.
  assert.match(pdf.bytes.toString("latin1"), /\/BaseFont \/DejaVuSans/);

  const epub = await exportAs("Manuscript export format", "epub", "Export Manuscript");
  assert.equal(epub.name, `${stem}_manuscript.epub`);
  assert.equal(await page.getByLabel("Manuscript formatting preset").count(), 0);
  const zip = await JSZip.loadAsync(epub.bytes);
  assert.equal(Object.keys(zip.files)[0], "mimetype");
  assert.equal(epub.bytes.subarray(30, 38).toString(), "mimetype");
  assert.match(await zip.file("OEBPS/content.opf").async("string"), /<dc:creator>Zoë Ångström<\/dc:creator>/);
  assert.match(await zip.file("OEBPS/nav.xhtml").async("string"), /Erster Teil/);

  const txt = await exportAs("Manuscript export format", "txt", "Export Manuscript");
  assert.equal(txt.name, `${stem}_manuscript.txt`);
  const text = txt.bytes.toString("utf8");
  assert.match(text, /^ZOË'S BRÜCKE: EIN ROMAN\n/);
  assert.match(text, /by Zoë Ångström/);

  const outline = await exportAs("Outline export format", "txt", "Export Outline");
  assert.equal(outline.name, `${stem}_outline.txt`);
  assert.match(outline.bytes.toString("utf8"), /ACT 2\n/);
  const characters = await exportAs("Characters export format", "pdf", "Export Characters");
  assert.equal(characters.name, `${stem}_characters.pdf`);

  const backup = await exportAs("Characters export format", "pdf", "Export Full Project (JSON)");
  assert.match(backup.name, new RegExp(`^${stem}_full_export_\\d{4}-\\d{2}-\\d{2}\\.json$`));
  const parsed = JSON.parse(backup.bytes.toString("utf8"));
  assert.deepEqual(Object.keys(parsed), ["exportVersion", "exportedAt", "project", "chapters", "characters", "consistency", "worldbuilding", "relationships", "timeline", "compass"]);
  assert.equal(parsed.project.title, "Zoë's Brücke: Ein Roman");
  assert.equal(parsed.chapters.length, 5);
  assert.deepEqual([parsed.relationships[0].character1, parsed.relationships[0].character2].sort(), ["Jan Øster", "Zoë Brand"]);

  // The history shows the latest ten, newest first; the core holds all of them.
  const history = page.getByTestId("export-history");
  await history.getByText(backup.name).waitFor();
  const stored = await host.ok("list_exports", { projectId: book.id });
  assert.deepEqual(stored.map((e) => e.filePath).sort(), [...made].sort());
  assert.deepEqual(
    stored.map((e) => e.format).sort(),
    ["DOCX", "DOCX", "EPUB", "JSON", "PDF", "PDF", "TXT", "TXT"],
  );
  assert.equal(await history.locator("li").count(), 8);
  assert.equal(await history.locator("li").first().getByText(backup.name).count(), 1);
  const project = await host.ok("get_project", { id: book.id });
  assert.ok(project.milestones.first_export);
  await page.getByText("Project backup exported").first().waitFor();
  assert.deepEqual(problems, []);
});

test("cards without content are disabled with their hints; screenshots light and dark", async () => {
  const empty = await host.ok("create_project", { input: { title: "Leer" } });
  const { page } = await openExports(empty.id);
  for (const [button, hint] of [
    ["Export Outline", "Generate an outline first to enable this export."],
    ["Export Manuscript", "Draft some chapters first to enable this export."],
    ["Export Characters", "Create characters first to enable this export."],
  ]) {
    assert.equal(await page.getByRole("button", { name: button }).isDisabled(), true, button);
    await page.getByText(hint).waitFor();
  }
  assert.equal(await page.getByRole("button", { name: "Export Full Project (JSON)" }).isDisabled(), false);

  const book = await makeExportBook(host, "Screenshot Book");
  for (const colorScheme of ["light", "dark"]) {
    const app = await openExports(book.id, { colorScheme });
    const file = await download(app.page, "Export Manuscript");
    assert.equal(file.name, "screenshot_book_manuscript.docx");
    if (colorScheme === "light") {
      await app.page.getByRole("button", { name: "Keep Going!" }).click();
    }
    await app.page.getByTestId("export-history").waitFor();
    await app.page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
    await screenshot(app.page, `exports-${colorScheme}`);
    await app.page.getByTestId("export-history").scrollIntoViewIfNeeded();
    await screenshot(app.page, `exports-history-${colorScheme}`);
  }
});
