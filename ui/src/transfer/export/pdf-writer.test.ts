import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it, vi } from "vitest";
import { fileBytes } from "../import/manuscript-file";
import { ExportRefused, type ExportDocument } from "./export-document";
import { PDF_FONT_FAMILY, type PdfFontFiles } from "./pdf-fonts";
import { buildPdf, pdfDocument } from "./pdf-writer";

const fontFile = (name: string) => new Uint8Array(readFileSync(join(__dirname, "fonts", name)));
const fonts: PdfFontFiles = {
  normal: fontFile("DejaVuSans.ttf"),
  bold: fontFile("DejaVuSans-Bold.ttf"),
  italic: fontFile("DejaVuSans-Oblique.ttf"),
};

const book = (content: string, heading = "Chapter One"): ExportDocument => ({
  title: "The Harbour",
  sections: [{ heading, content }],
  footer: "Exported from Tallowind Desktop",
});

const MM = 25.4 / 72;

/**
 * The lines a PDF draws in its embedded fonts, in order: where each starts (millimetres from the
 * left edge of the page) and its characters as they stand from left to right, read back through
 * the fonts' character maps.
 */
function drawnLines(file: string): Array<{ x: number; text: string }> {
  const object = (ref: string) => new RegExp(`(?:^|\\n)${ref} 0 obj([\\s\\S]*?)endobj`).exec(file)?.[1] ?? "";
  const fontMaps = new Map<string, Map<string, string>>();
  for (const [, name, ref] of file.matchAll(/\/(F\d+) (\d+) 0 R/g)) {
    const toUnicode = /\/ToUnicode (\d+) 0 R/.exec(object(ref))?.[1];
    if (toUnicode === undefined) continue;
    const map = new Map<string, string>();
    for (const [, glyph, code] of object(toUnicode).matchAll(/<([0-9a-f]{4})><([0-9a-f]{4})>/g)) map.set(glyph, String.fromCharCode(parseInt(code, 16)));
    fontMaps.set(name, map);
  }
  const lines: Array<{ x: number; text: string }> = [];
  let glyphs = new Map<string, string>();
  let x = 0;
  for (const [, font, at, hex] of file.matchAll(/\/(F\d+) [\d.]+ Tf|([\d.]+) [\d.]+ Td|<([0-9a-f]*)> Tj/g)) {
    if (font !== undefined) glyphs = fontMaps.get(font) ?? new Map<string, string>();
    else if (at !== undefined) x = Number(at) * MM;
    else lines.push({ x, text: (hex.match(/.{4}/g) ?? []).map((glyph) => glyphs.get(glyph) ?? "?").join("") });
  }
  return lines;
}

/** The lines of a chapter's text (between its heading and the footer), laid out with the embedded fonts. */
function chapterLines(content: string) {
  const { pdf } = pdfDocument(book(content), {}, fonts);
  pdf.setFont(PDF_FONT_FAMILY, "normal");
  pdf.setFontSize(11);
  return drawnLines(pdf.output()).slice(2, -1).map(({ x, text }) => ({ x, right: x + pdf.getTextWidth(text), text }));
}

// Hebrew as it stands on the page, left to right.
const drawn = (text: string) => Array.from(text).reverse().join("");

describe("buildPdf", () => {
  it.each([
    ["Latin text with quotes, dashes and invisible characters", "“Zoë” — café, 5 €\u0007\u00ad\ttab", undefined, []],
    ["Cyrillic", "Мы ждём.", undefined, ["М", "ы", "ж", "д", "ё", "м"]],
    ["Greek in a heading", "Plain text.", "Κεφ", ["Κ", "ε", "φ"]],
    ["arrows", "Left ← right →", undefined, ["←", "→"]],
    ["Latin Extended-A", "Zażółć gęślą jaźń. Příliš žluťoučký kůň.", undefined, ["ż", "ł", "ć", "ę", "ś", "ą", "ź", "ń", "ř", "ť", "č", "ů", "ň"]],
  ])("knows what Helvetica cannot show: %s", (_name, content, heading, missing) => {
    expect(Array.from(pdfDocument(book(content, heading), { author: "Zoë" }).missing)).toEqual(missing);
  });

  it("writes Helvetica without loading the fonts while it shows every character", async () => {
    const load = vi.fn(async () => fonts);
    expect((await buildPdf(book("“Zoë” — café"), {}, load)).size).toBeGreaterThan(0);
    expect(load).not.toHaveBeenCalled();
  });

  it("embeds the fonts for text beyond Helvetica, every character of it shown", async () => {
    const load = vi.fn(async () => fonts);
    const blob = await buildPdf(book("Мы ждём рассвета → Ελπίδα."), {}, load);
    expect(load).toHaveBeenCalledTimes(1);
    expect(new TextDecoder("latin1").decode(await fileBytes(blob))).toMatch(/\/BaseFont \/DejaVuSans/);
  });

  it.each([
    ["Japanese", "Am Abend kam der Regen. 雨が降った。", /its fonts have no letters for "雨", "が", "降", "っ", "た" and others \(Chinese, Japanese or Korean writing\)/],
    ["a line mixing Hebrew, Arabic and English", "שלום and السلام عليكم: this line mixes languages.", /it cannot join the letters of Arabic writing \("ا", "ل", "س", "م", "ع" and others\)/],
  ])("refuses text the PDF cannot show, naming it, before any file is made: %s", async (_name, content, notice) => {
    const refusal = buildPdf(book(content), {}, async () => fonts);
    await expect(refusal).rejects.toBeInstanceOf(ExportRefused);
    await expect(refusal).rejects.toThrow(notice);
  });

  it.each([
    ["a Hebrew paragraph", "הפרדס שקט בלילה", [drawn("הפרדס שקט בלילה")]],
    ["a Hebrew sentence with a year", "בשנת 1948 נולד.", [`.${drawn("נולד")} 1948 ${drawn("בשנת")}`]],
    ["a Hebrew sentence ending in English held by a left-to-right mark", "הוא קרא Harry Potter!\u200E", [`Harry Potter! ${drawn("הוא קרא")}`]],
    ["a Hebrew line with English in it", "שלום, this line mixes languages and uses all of them.", [`.this line mixes languages and uses all of them ,${drawn("שלום")}`]],
  ])("draws right-to-left text in reading order, flush right: %s", (_name, content, lines) => {
    const laid = chapterLines(content);
    expect(laid.map((line) => line.text)).toEqual(lines);
    for (const line of laid) expect(line.right).toBeCloseTo(190, 1);
  });

  it("keeps the cells of a table row apart: a tab is a gap of four spaces", () => {
    expect(chapterLines("Train\tLeaves\tPlatform\nNight Express\t23:40\t4").map((line) => line.text)).toEqual([
      "Train    Leaves    Platform",
      "Night Express    23:40    4",
    ]);
  });

  it("keeps a right-to-left paragraph wrapped over lines in reading order, line by line", () => {
    const paragraph = "הפרדס שקט בלילה והרוח נושבת בין העצים הגבוהים. ליד השער עומד שומר זקן ומחכה לבוקר, ובכפר הסמוך כבר ישנים כולם מלבד הנער שכותב מכתב ארוך לאחותו הרחוקה.";
    const laid = chapterLines(paragraph);
    expect(laid.length).toBeGreaterThan(1);
    expect(laid.map((line) => drawn(line.text)).join(" ")).toBe(paragraph);
    for (const line of laid) expect(line.right).toBeCloseTo(190, 1);
  });
});
