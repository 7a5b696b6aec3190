import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it, vi } from "vitest";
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

const fontNames = (pdf: ReturnType<typeof pdfDocument>["pdf"]) => pdf.output().match(/\/BaseFont \/[\w+-]+/g) ?? [];

describe("buildPdf", () => {
  it.each([
    ["Latin text with quotes and dashes", "“Zoë” — café, 5 €\u0007\u00ad\ttab", false],
    ["Cyrillic", "Мы ждём.", true],
    ["Greek in a heading", "Plain text.", true, "Κεφάλαιο"],
    ["arrows", "Left ← right →", true],
  ])("loads the embedded fonts only for text Helvetica cannot show: %s", async (_name, content, embeds, heading?: string) => {
    const load = vi.fn(async () => fonts);
    const blob = await buildPdf(book(content, heading), { author: "Zoë" }, load);
    expect(blob.size).toBeGreaterThan(0);
    expect(load).toHaveBeenCalledTimes(embeds ? 1 : 0);
  });

  it("draws text beyond Helvetica in the embedded font, every character of it shown", () => {
    const { pdf, missing } = pdfDocument(book("Мы ждём рассвета → Ελπίδα."), {}, fonts);
    expect(missing.size).toBe(0);
    expect(fontNames(pdf).some((name) => name.includes("DejaVuSans"))).toBe(true);
  });

  it("refuses text no font of the PDF can show, naming it, before any file is made", async () => {
    const refusal = buildPdf(book("Am Abend kam der Regen. 雨が降った。"), {}, async () => fonts);
    await expect(refusal).rejects.toBeInstanceOf(ExportRefused);
    await expect(refusal).rejects.toThrow(/"雨", "が", "降", "っ", "た" and others \(Chinese, Japanese or Korean writing\)/);
  });
});
