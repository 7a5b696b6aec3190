// The PDF layout: A4 in millimetres, Helvetica, blocks that never run off the bottom of a page.
import { jsPDF } from "jspdf";
import { paragraphsOf, type ExportDocument, type ExportMeta } from "./export-document";

const MARGIN = 20;

export function pdfDocument(doc: ExportDocument, meta: ExportMeta): jsPDF {
  const pdf = new jsPDF({ unit: "mm", format: "a4", orientation: "portrait" });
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
  const block = (text: string, size: number, style: "normal" | "bold" | "italic", align: "left" | "center") => {
    pdf.setFont("helvetica", style);
    pdf.setFontSize(size);
    const lines = pdf.splitTextToSize(text, textWidth) as string[];
    const lineHeight = 0.5 * size;
    makeRoom(lines.length * lineHeight);
    for (const line of lines) {
      if (y > bottom) newPage(MARGIN);
      if (align === "center") pdf.text(line, pageWidth / 2, y, { align: "center" });
      else pdf.text(line, MARGIN, y);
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
  return pdf;
}

export function buildPdf(doc: ExportDocument, meta: ExportMeta): Blob {
  return pdfDocument(doc, meta).output("blob");
}
