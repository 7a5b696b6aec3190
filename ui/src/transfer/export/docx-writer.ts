// The Word layout, laid out by one of the manuscript presets.
import { AlignmentType, Document, HeadingLevel, Packer, PageBreak, Paragraph, TextRun } from "docx";
import { stripXmlInvalid } from "./xml-text";
import { manuscriptPresets, paragraphsOf, SCENE_BREAKS, type ExportDocument, type ExportMeta, type PresetKey } from "./export-document";

const pageBreak = () => new Paragraph({ children: [new PageBreak()] });
const clean = stripXmlInvalid;

/** The paragraphs of the document body (also read by the tests). */
export function docxParagraphs(doc: ExportDocument, presetKey: PresetKey, meta: ExportMeta): Paragraph[] {
  const p = manuscriptPresets[presetKey];
  // A line feed inside a paragraph is a line break: inside a w:t element Word and LibreOffice would
  // show it as a space and join the lines (every Scrivener chapter keeps its paragraphs that way).
  const run = (text: string, italics = false) =>
    clean(text)
      .split("\n")
      .map((line, i) => new TextRun({ text: line, font: p.font, size: p.fontSize, italics, ...(i > 0 ? { break: 1 } : {}) }));
  const body = (text: string) =>
    new Paragraph({
      children: run(text),
      spacing: { after: p.spaceAfter, line: p.lineSpacing },
      indent: { firstLine: p.firstLineIndent },
    });
  const out: Paragraph[] = [];

  if (p.titlePage) {
    out.push(new Paragraph({ text: clean(doc.title), heading: HeadingLevel.TITLE, alignment: AlignmentType.CENTER, spacing: { before: 2400, after: 400 } }));
    if (meta.author) {
      out.push(new Paragraph({ children: [new TextRun({ text: clean(`by ${meta.author}`), size: 28 })], alignment: AlignmentType.CENTER, spacing: { after: 400 } }));
    }
    if (meta.publisher) {
      out.push(
        new Paragraph({ children: [new TextRun({ text: clean(meta.publisher), italics: true, size: 22 })], alignment: AlignmentType.CENTER, spacing: { after: 800 } }),
      );
    }
    if (doc.footer && !meta.author) {
      out.push(
        new Paragraph({ children: [new TextRun({ text: clean(doc.footer), italics: true, size: 20 })], alignment: AlignmentType.CENTER, spacing: { after: 2400 } }),
      );
    }
    out.push(pageBreak());
  }
  if (meta.frontMatter && meta.frontMatter.trim() !== "") {
    for (const para of paragraphsOf(meta.frontMatter)) {
      out.push(new Paragraph({ children: run(para, true), alignment: AlignmentType.CENTER, spacing: { after: p.spaceAfter } }));
    }
    out.push(pageBreak());
  }
  if (meta.acknowledgements && meta.acknowledgements.trim() !== "") {
    out.push(new Paragraph({ text: "Acknowledgements", heading: HeadingLevel.HEADING_1, alignment: AlignmentType.CENTER, spacing: { before: 240, after: 200 } }));
    for (const para of paragraphsOf(meta.acknowledgements)) {
      out.push(new Paragraph({ children: run(para), spacing: { after: p.spaceAfter, line: p.lineSpacing } }));
    }
    out.push(pageBreak());
  }
  for (const section of doc.sections) {
    out.push(new Paragraph({ text: clean(section.heading), heading: HeadingLevel.HEADING_1, spacing: { before: 240, after: 120 } }));
    for (const para of paragraphsOf(section.content)) {
      if (SCENE_BREAKS.has(para)) {
        out.push(new Paragraph({ text: "* * *", alignment: AlignmentType.CENTER, spacing: { before: 240, after: 240 } }));
      } else {
        out.push(body(para));
      }
    }
    for (const sub of section.subsections ?? []) {
      out.push(new Paragraph({ text: clean(sub.heading), heading: HeadingLevel.HEADING_3, spacing: { before: 160, after: 80 } }));
      for (const para of paragraphsOf(sub.content)) out.push(body(para));
    }
  }
  return out;
}

export function docxDocument(doc: ExportDocument, presetKey: PresetKey, meta: ExportMeta): Document {
  const p = manuscriptPresets[presetKey];
  return new Document({
    title: clean(doc.title),
    creator: clean(meta.author ?? ""),
    sections: [{ properties: { page: { margin: p.margins } }, children: docxParagraphs(doc, presetKey, meta) }],
  });
}

export async function buildDocx(doc: ExportDocument, presetKey: PresetKey, meta: ExportMeta): Promise<Blob> {
  const bytes = await Packer.toArrayBuffer(docxDocument(doc, presetKey, meta));
  return new Blob([bytes], { type: "application/vnd.openxmlformats-officedocument.wordprocessingml.document" });
}
