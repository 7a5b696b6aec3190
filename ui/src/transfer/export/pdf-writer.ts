// The PDF layout: A4 in millimetres, Helvetica, blocks that never run off the bottom of a page.
// Text beyond what Helvetica can show (Cyrillic, Greek, Hebrew, arrows) is written in the embedded
// DejaVu Sans instead; text no font of the PDF can show (Chinese, Japanese, Korean), and writing
// whose letters must be joined (Arabic), is refused before the file is written, since it would
// come out as gibberish. Right-to-left paragraphs are laid out in their reading order and set flush
// right.
import bidiFactory from "bidi-js";
import { jsPDF } from "jspdf";
import { ExportRefused, paragraphsOf, type ExportDocument, type ExportMeta } from "./export-document";
import { fetchPdfFonts, helveticaShows, PDF_FONT_FAMILY, type PdfFontFiles, type PdfFontLoader } from "./pdf-fonts";

const MARGIN = 20;

// Controls and invisible format characters draw nothing, or a box. A tab is a gap of four spaces,
// so the cells of an imported table row stay apart. The marks that steer the order of
// right-to-left text are kept until the order is settled.
const DIRECTION_MARK = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/;
const DIRECTION_MARKS = new RegExp(DIRECTION_MARK.source, "g");
const INVISIBLE = /[\p{Cc}\p{Cf}]/gu;
const TAB_GAP = "    ";
const printable = (text: string) =>
  text.replace(/\t/g, TAB_GAP).replace(INVISIBLE, (char) => (char === "\n" || DIRECTION_MARK.test(char) ? char : ""));

// Joining scripts: the fonts have Arabic and N'Ko letters, but the PDF writer draws each letter
// on its own (Arabic only in the few forms it knows), which no reader of those scripts can read.
const JOINED_WRITINGS: Array<[RegExp, string]> = [
  [/\p{Script=Arabic}/u, "Arabic"],
  [/\p{Script=Nko}/u, "N'Ko"],
];
const needsJoining = (char: string) => JOINED_WRITINGS.some(([script]) => script.test(char));

const bidi = bidiFactory();
type EmbeddingLevels = ReturnType<typeof bidi.getEmbeddingLevels>;

// Lines go to the PDF writer in the order they are drawn, left to right; its own reordering, which
// takes each line for a paragraph of its own, is kept out of the way.
const AS_DRAWN = { isInputVisual: true, isOutputVisual: true };

/**
 * The characters of text[start..end], one line of a paragraph, in the order they are drawn from
 * left to right: the paragraph's levels decide the order, and brackets in right-to-left runs face
 * the other way.
 */
function drawingOrder(text: string, levels: EmbeddingLevels, start: number, end: number): string {
  const order: number[] = [];
  for (let i = start; i <= end; i++) order.push(i);
  for (const [from, to] of bidi.getReorderSegments(text, levels, start, end)) {
    const run = order.slice(from - start, to - start + 1).reverse();
    order.splice(from - start, run.length, ...run);
  }
  return order.map((i) => ((levels.levels[i] & 1) === 1 && bidi.getMirroredCharacter(text[i])) || text[i]).join("");
}

// The PDF writer takes a font file as a string of bytes; made once per file, not per export.
const binaryStrings = new WeakMap<Uint8Array, string>();

function binaryString(bytes: Uint8Array): string {
  let out = binaryStrings.get(bytes);
  if (out === undefined) {
    const parts: string[] = [];
    for (let i = 0; i < bytes.length; i += 8192) parts.push(String.fromCharCode(...bytes.subarray(i, i + 8192)));
    out = parts.join("");
    binaryStrings.set(bytes, out);
  }
  return out;
}

type Style = "normal" | "bold" | "italic";

function embedFonts(pdf: jsPDF, fonts: PdfFontFiles): Map<Style, Record<number, number>> {
  const maps = new Map<Style, Record<number, number>>();
  for (const style of ["normal", "bold", "italic"] as const) {
    const file = `${PDF_FONT_FAMILY}-${style}.ttf`;
    pdf.addFileToVFS(file, binaryString(fonts[style]));
    pdf.addFont(file, PDF_FONT_FAMILY, style);
    pdf.setFont(PDF_FONT_FAMILY, style);
    const metadata = (pdf.getFont() as unknown as { metadata: { cmap: { unicode: { codeMap: Record<number, number> } } } }).metadata;
    maps.set(style, metadata.cmap.unicode.codeMap);
  }
  return maps;
}

/**
 * The PDF laid out with Helvetica, or with the embedded fonts when given, and the characters of
 * its text it cannot show: those the fonts used lack, and letters it would have to join.
 */
export function pdfDocument(doc: ExportDocument, meta: ExportMeta, fonts: PdfFontFiles | null = null): { pdf: jsPDF; missing: Set<string> } {
  const pdf = new jsPDF({ unit: "mm", format: "a4", orientation: "portrait" });
  const codeMaps = fonts ? embedFonts(pdf, fonts) : null;
  const family = fonts ? PDF_FONT_FAMILY : "helvetica";
  const missing = new Set<string>();
  const pageWidth = pdf.internal.pageSize.getWidth();
  const pageHeight = pdf.internal.pageSize.getHeight();
  const textWidth = pageWidth - 2 * MARGIN;
  const bottom = pageHeight - MARGIN;
  let y = MARGIN;

  const newPage = (at: number) => {
    pdf.addPage();
    y = at;
  };
  const makeRoom = (height: number) => {
    if (y + height > bottom) newPage(MARGIN);
  };
  const block = (raw: string, size: number, style: Style, align: "left" | "center") => {
    const steered = printable(raw);
    const text = steered.replace(DIRECTION_MARKS, "");
    const codeMap = codeMaps?.get(style);
    for (const char of text) {
      if (char === "\n" || char === " ") continue;
      if (needsJoining(char) || (codeMap ? !codeMap[char.codePointAt(0)!] : !helveticaShows(char))) missing.add(char);
    }
    pdf.setFont(family, style);
    pdf.setFontSize(size);
    const lines = pdf.splitTextToSize(text, textWidth) as string[];
    // Each paragraph (line breaks in the text end one) takes its direction from its first letter,
    // or from the marks that steer it.
    const levels = bidi.getEmbeddingLevels(steered);
    const at: number[] = [];
    for (let i = 0; i < steered.length; i++) if (!DIRECTION_MARK.test(steered[i])) at.push(i);
    const lineHeight = 0.5 * size;
    makeRoom(lines.length * lineHeight);
    let from = 0;
    for (const line of lines) {
      if (y > bottom) newPage(MARGIN);
      // The wrapped lines are pieces of the text in order, the spaces they break at left out.
      const start = line === "" ? -1 : text.indexOf(line, from);
      let drawn = line;
      let rightToLeft = false;
      if (start >= 0) {
        from = start + line.length;
        drawn = drawingOrder(steered, levels, at[start], at[from - 1]).replace(DIRECTION_MARKS, "");
        rightToLeft = levels.paragraphs.some((p) => p.start <= at[start] && at[start] <= p.end && p.level === 1);
      } else if (line !== "") {
        const own = bidi.getEmbeddingLevels(line);
        drawn = drawingOrder(line, own, 0, line.length - 1);
        rightToLeft = own.paragraphs[0].level === 1;
      }
      if (align === "center") pdf.text(drawn, pageWidth / 2, y, { align: "center", ...AS_DRAWN });
      else if (rightToLeft) pdf.text(drawn, pageWidth - MARGIN, y, { align: "right", ...AS_DRAWN });
      else pdf.text(drawn, MARGIN, y, AS_DRAWN);
      y += lineHeight;
    }
  };

  block(doc.title, 20, "bold", "center");
  y += 5;
  if (meta.author) {
    block(`by ${meta.author}`, 14, "normal", "center");
    y += 3;
  }
  if (meta.publisher) {
    block(meta.publisher, 11, "italic", "center");
    y += 3;
  }
  y += 5;
  if (meta.frontMatter && meta.frontMatter.trim() !== "") {
    newPage(50);
    for (const para of paragraphsOf(meta.frontMatter)) {
      block(para, 11, "italic", "center");
      y += 4;
    }
  }
  if (meta.acknowledgements && meta.acknowledgements.trim() !== "") {
    newPage(MARGIN);
    block("Acknowledgements", 16, "bold", "center");
    y += 8;
    for (const para of paragraphsOf(meta.acknowledgements)) {
      block(para, 11, "normal", "left");
      y += 3;
    }
  }
  for (const section of doc.sections) {
    makeRoom(20);
    block(section.heading, 16, "bold", "left");
    y += 5;
    for (const para of paragraphsOf(section.content)) {
      block(para, 11, "normal", "left");
      y += 3;
    }
    for (const sub of section.subsections ?? []) {
      makeRoom(15);
      block(sub.heading, 12, "bold", "left");
      y += 3;
      for (const para of paragraphsOf(sub.content)) {
        block(para, 11, "normal", "left");
        y += 3;
      }
    }
    y += 5;
  }
  if (doc.footer) {
    makeRoom(10);
    y += 10;
    block(doc.footer, 9, "italic", "center");
  }
  return { pdf, missing };
}

const EAST_ASIAN = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}\p{Script=Bopomofo}]/u;

/**
 * The refusal for text the PDF cannot show, naming a few of the characters: those no font of the
 * PDF has, and those of writing whose letters it cannot join.
 */
export function unshowableText(missing: ReadonlySet<string>): string {
  const name = (chars: string[]) => chars.slice(0, 5).map((c) => `"${c}"`).join(", ") + (chars.length > 5 ? " and others" : "");
  const unjoined = Array.from(missing).filter(needsJoining);
  const absent = Array.from(missing).filter((c) => !needsJoining(c));
  const reasons: string[] = [];
  if (absent.length > 0) {
    const script = absent.some((c) => EAST_ASIAN.test(c)) ? " (Chinese, Japanese or Korean writing)" : "";
    reasons.push(`its fonts have no letters for ${name(absent)}${script}`);
  }
  if (unjoined.length > 0) {
    const writings = JOINED_WRITINGS.filter(([script]) => unjoined.some((c) => script.test(c))).map(([, writing]) => writing);
    reasons.push(`it cannot join the letters of ${writings.join(" and ")} writing (${name(unjoined)})`);
  }
  return `The PDF cannot show some of this text: ${reasons.join("; ")}. Word, EPUB and text exports keep every character.`;
}

/**
 * The PDF file. Helvetica when it shows every character; otherwise the embedded fonts are loaded
 * (only then) and used; text they cannot show either is refused with a text for the writer.
 */
export async function buildPdf(doc: ExportDocument, meta: ExportMeta, loadFonts: PdfFontLoader = fetchPdfFonts): Promise<Blob> {
  const plain = pdfDocument(doc, meta);
  if (plain.missing.size === 0) return plain.pdf.output("blob");
  const embedded = pdfDocument(doc, meta, await loadFonts());
  if (embedded.missing.size > 0) throw new ExportRefused(unshowableText(embedded.missing));
  return embedded.pdf.output("blob");
}
