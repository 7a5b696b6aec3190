// The EPUB 3 book of the manuscript: a title page, optional front matter and acknowledgements, one
// page per chapter piece with separator pages for groups, the navigation document and the package.
import JSZip from "jszip";
import { escapeXml, stripXmlInvalid } from "./xml-text";
import { SCENE_BREAKS, type ExportDocument, type ExportMeta, type ExportSubsection } from "./export-document";

export interface EpubPage {
  id: string;
  filename: string;
  title: string;
  xhtml: string;
  isActSeparator?: boolean;
  group?: string;
}

export const epubStyleSheet = [
  "body { font-family: Georgia, serif; margin: 2em 1.5em; line-height: 1.8; color: #1a1a1a; }",
  "h1 { font-size: 1.8em; margin: 1.5em 0 0.8em; text-align: center; }",
  "h2 { font-size: 1.3em; margin: 1.5em 0 0.6em; }",
  "p { margin: 0.4em 0; text-indent: 1.5em; }",
  "p.first { text-indent: 0; }",
  "hr { margin: 1.5em auto; width: 30%; border: none; border-top: 1px solid #999; }",
  ".title-page { text-align: center; margin-top: 30vh; }",
  ".title-page h1 { font-size: 2.2em; margin-bottom: 0.3em; }",
  ".title-page .author { font-size: 1.1em; color: #666; margin-top: 1em; }",
  ".title-page .publisher { font-size: 0.9em; color: #888; margin-top: 2em; }",
  ".front-matter { margin-top: 10vh; text-align: center; }",
  ".front-matter p { text-indent: 0; font-style: italic; }",
].join("\n");

/**
 * Paragraph elements of a text; a scene-break paragraph becomes a rule. A tab, which XHTML would
 * fold into one space, becomes an em space, so the cells of an imported table row stay apart.
 */
export function epubParagraphs(text: string): string {
  return stripXmlInvalid(text)
    .split("\n\n")
    .map((p) => p.trim())
    .filter((p) => p !== "")
    .map((p) =>
      SCENE_BREAKS.has(p) ? "<hr/>" : `<p>${p.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/\n/g, "<br/>").replace(/\t/g, "\u2003")}</p>`,
    )
    .join("\n");
}

export function xhtmlPage(title: string, body: string, extraNamespaces = ""): string {
  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    "<!DOCTYPE html>",
    `<html xmlns="http://www.w3.org/1999/xhtml"${extraNamespaces} xml:lang="en" lang="en">`,
    "<head>",
    '<meta charset="UTF-8"/>',
    `<title>${escapeXml(title)}</title>`,
    `<style>\n${epubStyleSheet}\n</style>`,
    "</head>",
    `<body>\n${body}\n</body>`,
    "</html>",
  ].join("\n");
}

/** The pages of one section: cut at lines starting with "## ", then one piece per subsection. */
export function splitEpubChapters(heading: string, text: string, subsections: readonly ExportSubsection[] = []): Array<{ title: string; body: string }> {
  const pieces: Array<{ title: string; body: string }> = [];
  const parts = text.split(/^## /m);
  const before = parts[0].trim();
  if (before !== "") pieces.push({ title: heading, body: epubParagraphs(before) });
  for (const part of parts.slice(1)) {
    const lineEnd = part.indexOf("\n");
    if (lineEnd < 0) pieces.push({ title: part.trim(), body: "" });
    else pieces.push({ title: part.slice(0, lineEnd).trim(), body: epubParagraphs(part.slice(lineEnd + 1).trim()) });
  }
  for (const sub of subsections) pieces.push({ title: sub.heading, body: epubParagraphs(sub.content) });
  if (pieces.length === 0) pieces.push({ title: heading, body: epubParagraphs(text) });
  return pieces;
}

export function epubPages(doc: ExportDocument, meta: ExportMeta): EpubPage[] {
  const author = meta.author || "Unknown";
  const pages: EpubPage[] = [];
  const titleBody = [
    '<div class="title-page">',
    `<h1>${escapeXml(doc.title)}</h1>`,
    `<p class="author">${escapeXml(author)}</p>`,
    ...(meta.publisher ? [`<p class="publisher">${escapeXml(meta.publisher)}</p>`] : []),
    "</div>",
  ].join("\n");
  pages.push({ id: "title", filename: "title.xhtml", title: doc.title, xhtml: xhtmlPage(doc.title, titleBody) });
  if (meta.frontMatter && meta.frontMatter.trim() !== "") {
    const body = `<div class="front-matter">\n${epubParagraphs(meta.frontMatter)}\n</div>`;
    pages.push({ id: "frontmatter", filename: "frontmatter.xhtml", title: "Front Matter", xhtml: xhtmlPage("Front Matter", body) });
  }
  if (meta.acknowledgements && meta.acknowledgements.trim() !== "") {
    const body = `<h1>Acknowledgements</h1>\n${epubParagraphs(meta.acknowledgements)}`;
    pages.push({ id: "ack", filename: "acknowledgements.xhtml", title: "Acknowledgements", xhtml: xhtmlPage("Acknowledgements", body) });
  }
  let counter = 0;
  const next = () => {
    counter += 1;
    return `ch${counter}`;
  };
  for (const section of doc.sections) {
    const pieces = splitEpubChapters(section.heading, section.content, section.subsections ?? []);
    if (pieces.length === 1 && pieces[0].title === section.heading) {
      const id = next();
      const body = `<h1>${escapeXml(section.heading)}</h1>\n${pieces[0].body}`;
      pages.push({ id, filename: `${id}.xhtml`, title: section.heading, xhtml: xhtmlPage(section.heading, body) });
      continue;
    }
    const sepId = next();
    const sepBody = `<div class="title-page">\n<h1>${escapeXml(section.heading)}</h1>\n</div>`;
    pages.push({ id: sepId, filename: `${sepId}.xhtml`, title: section.heading, isActSeparator: true, xhtml: xhtmlPage(section.heading, sepBody) });
    for (const piece of pieces) {
      const id = next();
      const body = `<h1>${escapeXml(piece.title)}</h1>\n${piece.body}`;
      pages.push({ id, filename: `${id}.xhtml`, title: piece.title, group: section.heading, xhtml: xhtmlPage(piece.title, body) });
    }
  }
  return pages;
}

/** The ordered list of the table of contents; never empty (the title page stands in). */
export function epubTocList(pages: readonly EpubPage[]): string {
  const lines: string[] = [];
  let openGroup: string | null = null;
  const close = () => {
    if (openGroup !== null) lines.push("</ol></li>");
    openGroup = null;
  };
  for (const page of pages) {
    if (page.id === "title" || page.id === "frontmatter" || page.isActSeparator) continue;
    const item = `<li><a href="${page.filename}">${escapeXml(page.title)}</a></li>`;
    if (page.group === undefined) {
      close();
      lines.push(item);
      continue;
    }
    if (page.group !== openGroup) {
      close();
      const separator = pages.find((p) => p.isActSeparator && p.title === page.group);
      lines.push(`<li><a href="${(separator ?? page).filename}">${escapeXml(page.group)}</a><ol>`);
      openGroup = page.group;
    }
    lines.push(item);
  }
  close();
  if (lines.length === 0) lines.push(`<li><a href="${pages[0].filename}">${escapeXml(pages[0].title)}</a></li>`);
  return `<ol>\n${lines.join("\n")}\n</ol>`;
}

export interface EpubEntry {
  name: string;
  text: string;
}

/** Every entry of the archive in order, "mimetype" first. `now` fixes the identifier and modified time. */
export function epubEntries(doc: ExportDocument, meta: ExportMeta, now: Date = new Date()): EpubEntry[] {
  const pages = epubPages(doc, meta);
  const author = meta.author || "Unknown";
  const modified = `${now.toISOString().slice(0, 19)}Z`;
  const opf = [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="uid">',
    '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">',
    `<dc:identifier id="uid">tallowind-${now.getTime()}</dc:identifier>`,
    `<dc:title>${escapeXml(doc.title)}</dc:title>`,
    `<dc:creator>${escapeXml(author)}</dc:creator>`,
    "<dc:language>en</dc:language>",
    ...(meta.publisher ? [`<dc:publisher>${escapeXml(meta.publisher)}</dc:publisher>`] : []),
    `<meta property="dcterms:modified">${modified}</meta>`,
    "</metadata>",
    "<manifest>",
    '<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>',
    ...pages.map((p) => `<item id="${p.id}" href="${p.filename}" media-type="application/xhtml+xml"/>`),
    "</manifest>",
    "<spine>",
    ...pages.map((p) => `<itemref idref="${p.id}"/>`),
    "</spine>",
    "</package>",
  ].join("\n");
  const container = [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">',
    "<rootfiles>",
    '<rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>',
    "</rootfiles>",
    "</container>",
  ].join("\n");
  const nav = xhtmlPage(
    "Table of Contents",
    `<nav epub:type="toc" id="toc">\n<h1>Table of Contents</h1>\n${epubTocList(pages)}\n</nav>`,
    ' xmlns:epub="http://www.idpf.org/2007/ops"',
  );
  return [
    { name: "mimetype", text: "application/epub+zip" },
    { name: "META-INF/container.xml", text: container },
    { name: "OEBPS/content.opf", text: opf },
    { name: "OEBPS/nav.xhtml", text: nav },
    ...pages.map((p) => ({ name: `OEBPS/${p.filename}`, text: p.xhtml })),
  ];
}

/** The archive, every entry stored in order. */
export function epubZip(doc: ExportDocument, meta: ExportMeta, now?: Date): JSZip {
  const zip = new JSZip();
  for (const entry of epubEntries(doc, meta, now)) zip.file(entry.name, entry.text, { compression: "STORE" });
  return zip;
}

export async function buildEpub(doc: ExportDocument, meta: ExportMeta): Promise<Blob> {
  const bytes = await epubZip(doc, meta).generateAsync({ type: "arraybuffer", compression: "STORE", mimeType: "application/epub+zip" });
  return new Blob([bytes], { type: "application/epub+zip" });
}
