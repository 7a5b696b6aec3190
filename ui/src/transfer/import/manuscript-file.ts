// Reading a manuscript file (.docx, .md, .txt) into text, chapters and a word count. Imported text
// stays text: the DOCX reader's HTML is turned into plain text here and never put into the page.

import { DOCX_UNPACKED_LIMIT, unpackDocx } from "./docx-archive";
import { splitIntoChapters, type ChapterPiece } from "./manuscript-split";
import { stripMarkdown } from "./markdown-text";
import { readingFailure } from "./reading-failure";

export { DOCX_UNPACKED_LIMIT, docxUnpackedSizeOk } from "./docx-archive";
export { stripMarkdown } from "./markdown-text";

export interface ParsedManuscriptFile {
  rawText: string;
  chapters: ChapterPiece[];
  wordCount: number;
  fileName: string;
}

export const MANUSCRIPT_SIZE_LIMIT = 52_428_800;

export function fileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

// Windows-1252 at 0x80 to 0x9F; the five unassigned bytes stand for the controls of their value.
const WINDOWS_1252_HIGH = [
  0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039, 0x152, 0x8d, 0x17d, 0x8f,
  0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e,
  0x178,
];

/**
 * UTF-16 when the bytes start with its byte-order mark (what Windows Notepad saves as "Unicode"),
 * else UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
 */
export function decodeManuscriptBytes(bytes: Uint8Array): string {
  const utf16 = bytes[0] === 0xff && bytes[1] === 0xfe ? "utf-16le" : bytes[0] === 0xfe && bytes[1] === 0xff ? "utf-16be" : null;
  if (utf16 !== null) {
    try {
      return new TextDecoder(utf16, { fatal: true }).decode(bytes);
    } catch {
      throw new Error("This text file is marked as UTF-16 but its bytes are damaged, so its text cannot be read.");
    }
  }
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    let text = "";
    for (let i = 0; i < bytes.length; i += 8192) {
      const chunk = Array.from(bytes.subarray(i, i + 8192), (b) => (b >= 0x80 && b < 0xa0 ? WINDOWS_1252_HIGH[b - 0x80] : b));
      text += String.fromCharCode(...chunk);
    }
    return text;
  }
}

/** The bytes of a picked or dropped file. */
export async function fileBytes(file: Blob): Promise<Uint8Array> {
  if (typeof file.arrayBuffer === "function") return new Uint8Array(await file.arrayBuffer());
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error ?? new Error("The file could not be read."));
    reader.readAsArrayBuffer(file);
  });
}

const ENTITIES: Record<string, string> = { nbsp: " ", amp: "&", lt: "<", gt: ">", quot: '"', "#39": "'" };

function decodeEntities(text: string): string {
  return text.replace(/&([a-z0-9#]+);/gi, (whole, name: string) => {
    const known = ENTITIES[name.toLowerCase()];
    if (known !== undefined) return known;
    const decimal = /^#(\d{1,6})$/.exec(name);
    if (decimal) {
      const code = Number(decimal[1]);
      if (code <= 0x10ffff && (code < 0xd800 || code > 0xdfff)) return String.fromCodePoint(code);
    }
    return whole;
  });
}

// The DOCX reader writes foot- and endnotes as one list at the end of the document, each note with
// a back-link arrow, and marks each reference with a linked "[n]".
const NOTE = /<li id="((?:foot|end)note-\d+)">(.*?)<\/li>/gi;
const BACK_LINK = /<a href="#(?:foot|end)note-ref-\d+">.*?<\/a>/gi;
const REFERENCE = /<sup><a href="#((?:foot|end)note-\d+)" id="(?:foot|end)note-ref-\d+">.*?<\/a><\/sup>/gi;
const NOTE_HOLDER = /<(p|h[1-6]|li)\b[^>]*>.*?<\/\1>/gi;

/**
 * The notes moved next to the text that cites them: each note's text becomes the paragraphs right
 * after the paragraph holding its reference, so it stays in that chapter; the reference marks and
 * the back-link arrows are left out.
 */
function placeNotes(html: string): string {
  const notes = new Map<string, string>();
  let text = html.replace(NOTE, (_whole, id: string, inner: string) => {
    notes.set(id, inner.replace(BACK_LINK, "").replace(/(<p\b[^>]*>)\s+/gi, "$1").replace(/\s+(<\/p>)/gi, "$1").trim());
    return "";
  });
  if (notes.size === 0) return html;
  text = text.replace(/<ol>(?:\s*)<\/ol>/gi, "");
  text = text.replace(NOTE_HOLDER, (block: string) => {
    const cited: string[] = [];
    const bare = block.replace(REFERENCE, (_whole, id: string) => {
      const note = notes.get(id);
      if (note !== undefined) cited.push(/<p\b/i.test(note) ? note : `<p>${note}</p>`);
      notes.delete(id);
      return "";
    });
    return bare + cited.join("");
  });
  return text.replace(REFERENCE, "");
}

/** The text of the DOCX reader's HTML; heading texts are added to `headings`. */
export function docxHtmlToText(html: string, headings: string[]): string {
  let text = placeNotes(html).replace(/<h([1-6])[^>]*>(.*?)<\/h\1>/gi, (_whole, _level, inner: string) => {
    const heading = decodeEntities(inner.replace(/<[^>]*>/g, "")).trim();
    if (heading !== "") headings.push(heading);
    return `\n\n${inner}\n\n`;
  });
  text = text
    .replace(/<p[^>]*>(.*?)<\/p>/gi, "$1\n\n")
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/<li[^>]*>(.*?)<\/li>/gi, "• $1\n")
    .replace(/<[^>]*>/g, "");
  return decodeEntities(text)
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

async function docxText(bytes: Uint8Array, headings: string[]): Promise<string> {
  const archive = await unpackDocx(bytes, DOCX_UNPACKED_LIMIT);
  // The reader's browser build takes `arrayBuffer`, its Node build (the tests) `buffer`.
  const input = { arrayBuffer: archive, buffer: archive };
  const mammoth = await import("mammoth");
  // Pictures are no manuscript text; leaving them out spares their bytes as data addresses.
  const options = { convertImage: mammoth.images.imgElement(async () => ({ src: "" })) };
  let html: string;
  try {
    html = (await mammoth.convertToHtml(input as never, options)).value;
  } catch {
    html = "";
  }
  if (html.trim() !== "") return docxHtmlToText(html, headings);
  try {
    return (await mammoth.extractRawText(input as never)).value;
  } catch (error) {
    throw readingFailure("This Word file is damaged, so its text cannot be read.", error);
  }
}

/** The manuscript of a file, or fails with a message for the writer. */
export async function readManuscriptFile(file: File): Promise<ParsedManuscriptFile> {
  const ext = fileExtension(file.name);
  if (ext !== "docx" && ext !== "md" && ext !== "txt") {
    throw new Error(`Unsupported file type: .${ext}. Supported: .docx, .md, .txt`);
  }
  if (file.size > MANUSCRIPT_SIZE_LIMIT) {
    const mb = Math.round(file.size / 1_048_576);
    throw new Error(`This file is ${mb} MB. Tallowind imports manuscripts up to 50 MB; a novel is usually under 5 MB.`);
  }
  const headings: string[] = [];
  const bytes = await fileBytes(file);
  let text: string;
  if (ext === "docx") {
    text = await docxText(bytes, headings);
  } else {
    text = decodeManuscriptBytes(bytes);
    if (ext === "md") text = stripMarkdown(text, headings);
  }
  text = text.replace(/\r\n/g, "\n").replace(/\r/g, "\n");
  if (text.trim() === "") throw new Error("This file has no text in it.");
  return {
    rawText: text,
    chapters: splitIntoChapters(text, headings),
    wordCount: text.split(/\s+/).filter((w) => w !== "").length,
    fileName: file.name,
  };
}
