import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it, vi } from "vitest";
import { fileBytes } from "../import/manuscript-file";
import { ExportRefused, type ExportDocument } from "./export-document";
import type { PdfFontFiles } from "./pdf-fonts";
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

  it("refuses text no font of the PDF can show, naming it, before any file is made", async () => {
    const refusal = buildPdf(book("Am Abend kam der Regen. 雨が降った。"), {}, async () => fonts);
    await expect(refusal).rejects.toBeInstanceOf(ExportRefused);
    await expect(refusal).rejects.toThrow(/"雨", "が", "降", "っ", "た" and others \(Chinese, Japanese or Korean writing\)/);
  });
});
