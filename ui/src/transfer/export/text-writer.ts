// The plain-text layout: underlined title and headings, indented subsections.
import type { ExportDocument, ExportMeta } from "./export-document";

const RULE = "-".repeat(50);

export function buildPlainText(doc: ExportDocument, meta: ExportMeta): string {
  let out = `${doc.title.toUpperCase()}\n${"=".repeat(doc.title.length)}\n`;
  if (meta.author) out += `by ${meta.author}\n`;
  if (meta.publisher) out += `${meta.publisher}\n`;
  out += "\n";
  if (meta.frontMatter && meta.frontMatter.trim() !== "") out += `${meta.frontMatter.trim()}\n\n${RULE}\n\n`;
  if (meta.acknowledgements && meta.acknowledgements.trim() !== "") {
    out += `ACKNOWLEDGEMENTS\n${"-".repeat(16)}\n\n${meta.acknowledgements.trim()}\n\n${RULE}\n\n`;
  }
  for (const section of doc.sections) {
    out += `\n${section.heading.toUpperCase()}\n${"-".repeat(section.heading.length)}\n\n`;
    if (section.content !== "") out += `${section.content}\n\n`;
    for (const sub of section.subsections ?? []) {
      out += `\n  ${sub.heading}\n  ${"-".repeat(sub.heading.length)}\n\n`;
      for (const line of sub.content.split("\n")) out += `  ${line}\n`;
      out += "\n";
    }
  }
  if (doc.footer) out += `\n${RULE}\n${doc.footer}\n`;
  return out;
}
