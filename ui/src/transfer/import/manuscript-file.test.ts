import JSZip from "jszip";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

import { unpackDocx } from "./docx-archive";

import {
  decodeManuscriptBytes,
  docxHtmlToText,
  docxUnpackedSizeOk,
  readManuscriptFile,
  stripMarkdown,
} from "./manuscript-file";

describe("decodeManuscriptBytes", () => {
  it.each([
    ["utf-8", [0x63, 0x61, 0x66, 0xc3, 0xa9], "café"],
    ["windows-1252", [0x93, 0x68, 0x69, 0x94, 0x20, 0xe9], "\u201chi\u201d é"],
    ["unassigned bytes", [0x81, 0x9d], "\u0081\u009d"],
    ["utf-8 with its byte-order mark", [0xef, 0xbb, 0xbf, 0x68, 0xc3, 0xa9], "hé"],
    ["utf-16 little-endian", [0xff, 0xfe, 0x43, 0x00, 0x68, 0x00, 0x1f, 0x04, 0x0a, 0x00], "Ch\u041f\n"],
    ["utf-16 big-endian", [0xfe, 0xff, 0x00, 0x43, 0x04, 0x1f, 0xd8, 0x3d, 0xde, 0x00], "C\u041f\u{1f600}"],
  ])("%s", (_name, bytes, text) => {
    expect(decodeManuscriptBytes(new Uint8Array(bytes))).toBe(text);
  });

  it("refuses damaged UTF-16 in its own words", () => {
    expect(() => decodeManuscriptBytes(new Uint8Array([0xff, 0xfe, 0x43, 0x00, 0x00, 0xd8, 0x41]))).toThrow(
      "This text file is marked as UTF-16 but its bytes are damaged, so its text cannot be read.",
    );
  });
});

describe("docxHtmlToText", () => {
  it("turns the reader's HTML into text and collects headings", () => {
    const headings: string[] = [];
    const html =
      '<h1>Chapter <em>One</em></h1><p>It was &quot;late&quot; &amp; dark.</p><p>Line<br />two</p><ul><li>A</li></ul><p>&#8212; &#99999999; &copy;</p><script>alert(1)</script>';
    expect(docxHtmlToText(html, headings)).toBe('Chapter One\n\nIt was "late" & dark.\n\nLine\ntwo\n\n• A\n— &#99999999; &copy;\n\nalert(1)');
    expect(headings).toEqual(["Chapter One"]);
  });
});

describe("stripMarkdown", () => {
  it("keeps the text, marks scene breaks and collects headings", () => {
    const headings: string[] = [];
    const md = "# **Chapter 1** #\nSome *bold* and `code` text, [a link](http://x) ![img](y.png)\n\n* * *\n\n> quoted\n## _Two_";
    expect(stripMarkdown(md, headings)).toBe("Chapter 1\n\nSome bold and code text, a link\n\n⁂\n\nquoted\n\nTwo");
    expect(headings).toEqual(["Chapter 1", "Two"]);
  });

  it.each([
    ["escapes are undone", "\\* \\* \\*\n\n\\# 5 was the house.", "* * *\n\n# 5 was the house."],
    ["wrapped lines join their paragraph", "It was late\nand dark.\n\nNext.", "It was late and dark.\n\nNext."],
    ["a hard break stays a line break", "Line one\\\nLine two", "Line one\nLine two"],
    ["attributes carry no text", '![map](m.png){width="1in"} A [word]{.underline} here.\n\n# Two {#two}', "A word here.\n\nTwo"],
    ["a footnote follows the paragraph citing it", "Cited.[^n]\n\nMore.\n\n[^n]: The note.", "Cited.\n\nThe note.\n\nMore."],
    ["a pipe table is its cells", "| A | B |\n|---|---|\n| c | d |", "A\tB\nc\td"],
    ["a simple table's border is no break", "  Boat    Owner\n  ------- -------\n  Heron   Pell\n\nAfter.", "Boat\tOwner\nHeron\tPell\n\nAfter."],
    [
      "a multiline table's borders are no break and no heading",
      "Before.\n\n  ---------------\n  Boat    Owner\n  ------- -------\n  Heron   Pell\n\n  Swift   Mara\n  ---------------\n\nAfter.",
      "Before.\n\nBoat\tOwner\nHeron\tPell\nSwift\tMara\n\nAfter.",
    ],
    ["a grid table is its cells", "+---+---+\n| A | B |\n+===+===+\n| c | d |\n+---+---+", "A\tB\nc\td"],
    ["a rule of dashes is a scene break", "One.\n\n-----\n\nTwo.\n\n- - -\n\nThree.", "One.\n\n⁂\n\nTwo.\n\n⁂\n\nThree."],
    ["indented text is kept", "    Indented paragraph.", "Indented paragraph."],
    ["metadata closed by dots is no text", "---\ntitle: The Quay\nauthor: A. Writer\ntags:\n  - sea\n  - bells\n...\n\nMorning.", "Morning."],
    ["a block of comments alone is metadata", "---\n# second draft\n---\n\nMorning.", "Morning."],
    ["a block holding only a null is metadata", "---\n~\n---\n\nMorning.", "Morning."],
    ["metadata repeating a key is no text", "---\ntitle: Bells\ntitle: The Quay\n---\n\nMorning.", "Morning."],
    [
      "a block refused as YAML keeps its dotted closing line",
      "---\ntitle: The Quay\ntags:\n  - sea\n- bells\n...\n\nMorning.",
      "title: The Quay tags:\n\n• sea\n• bells ...\n\nMorning.",
    ],
    ["aliases in metadata are never expanded", "---\na: &a [x, x, x, x, x, x, x, x, x, x]\nb: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a, *a]\nc: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b, *b]\nd: [*c, *c, *c, *c, *c, *c, *c, *c, *c, *c]\n---\n\nMorning.", "Morning."],
    ["an opening rule before a heading keeps the heading", "---\n# One\n\nDawn.\n\n---\n\nNoon.", "One\n\nDawn.\n\n⁂\n\nNoon."],
    ["an opening rule before prose keeps the prose", "---\nThe storm came.\n\n---\n\nMorning.", "The storm came.\n\n⁂\n\nMorning."],
    ["a block of list items alone is no metadata", "---\n- Dawn came.\n- Noon.\n---\n\nMorning.", "• Dawn came.\n• Noon.\n\n⁂\n\nMorning."],
    ["a \"#\" line after a key is a YAML comment, so the block is metadata", "---\ntitle: The Quay\n# One\n---\n\nMorning.", "Morning."],
  ])("%s", (_name, md, text) => {
    expect(stripMarkdown(md, [])).toBe(text);
  });
});

async function zip(files: Record<string, string>): Promise<Uint8Array> {
  const z = new JSZip();
  for (const [name, content] of Object.entries(files)) z.file(name, content);
  return z.generateAsync({ type: "uint8array", compression: "DEFLATE" });
}

describe("docxUnpackedSizeOk", () => {
  it("accepts an archive within the bound and refuses one that inflates past it", async () => {
    const small = await zip({ "word/document.xml": "<w:document/>" });
    expect(docxUnpackedSizeOk(small)).toBe(true);
    const bomb = await zip({ "a.xml": "0".repeat(2_000_000) });
    expect(bomb.length).toBeLessThan(100_000);
    expect(docxUnpackedSizeOk(bomb, 1_000_000)).toBe(false);
  });

  it("refuses what is no archive", () => {
    expect(docxUnpackedSizeOk(new TextEncoder().encode("not a zip at all, just text"))).toBe(false);
  });
});

/** The archive with every declared uncompressed size set to `size`, as a hostile file may. */
function declareSizes(bytes: Uint8Array, size: number): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(bytes);
  const view = new DataView(out.buffer);
  for (let i = 0; i + 4 <= out.length; i++) {
    const signature = view.getUint32(i, true);
    if (signature === 0x04034b50) view.setUint32(i + 22, size, true);
    if (signature === 0x02014b50) view.setUint32(i + 24, size, true);
  }
  return out;
}

describe("unpackDocx", () => {
  it("counts the bytes it inflates, whatever the archive declares", async () => {
    const bomb = declareSizes(await zip({ "word/document.xml": "0".repeat(3_000_000) }), 100);
    expect(docxUnpackedSizeOk(bomb, 1_000_000)).toBe(true);
    await expect(unpackDocx(bomb, 1_000_000)).rejects.toThrow("This Word file unpacks to more than a manuscript can be.");
  });
});

async function fixtureZip(change: (z: JSZip) => void): Promise<File> {
  const z = await JSZip.loadAsync(readFileSync(join(__dirname, "fixtures", "novel-libreoffice.docx")));
  change(z);
  return new File([await z.generateAsync({ type: "arraybuffer" })], "book.docx");
}

describe("readManuscriptFile", () => {
  it.each([
    ["text named .docx", async () => new File(["just text"], "book.docx"), "This file is not a Word document, or it is damaged: it cannot be opened as one.", "(Details: "],
    [
      "sizes that do not match the data",
      async () => new File([declareSizes(await zip({ "word/document.xml": "0".repeat(5000) }), 100)], "book.docx"),
      "This Word file is damaged: its parts cannot be unpacked.",
      "(Details: ",
    ],
    ["no document in the archive", () => fixtureZip((z) => z.remove("word/document.xml")), "This Word file is damaged, so its text cannot be read.", "(Details: "],
    [
      "a document with an unknown entity",
      () => fixtureZip((z) => z.file("word/document.xml", '<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>&bad;</w:t></w:r></w:p></w:body></w:document>')),
      "This Word file is damaged, so its text cannot be read.",
      "(Details: ",
    ],
  ])("refuses a damaged Word file in its own words: %s", async (_name, make, words, detail) => {
    const message = await readManuscriptFile(await make()).then(
      () => "read",
      (error: Error) => error.message,
    );
    expect(message.startsWith(`${words} ${detail}`)).toBe(true);
  });

  it.each([
    ["notes.pdf", "Unsupported file type: .pdf. Supported: .docx, .md, .txt"],
    ["noext", "Unsupported file type: .. Supported: .docx, .md, .txt"],
    ["blank.txt", "This file has no text in it."],
  ])("refuses %s", async (name, message) => {
    await expect(readManuscriptFile(new File([" \r\n "], name))).rejects.toThrow(message);
  });

  it("refuses a manuscript over 50 MB", async () => {
    const file = new File(["x"], "big.txt");
    Object.defineProperty(file, "size", { value: 60 * 1_048_576 });
    await expect(readManuscriptFile(file)).rejects.toThrow(
      "This file is 60 MB. Tallowind imports manuscripts up to 50 MB; a novel is usually under 5 MB.",
    );
  });

  it("reads a windows-1252 text into chapters", async () => {
    const page = Array.from({ length: 60 }, () => "word").join(" ");
    const text = `Chapter 1\r\n\x93Caf\xe9\x94 ${page}\r\nChapter 2\r\n${page}`;
    const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
    const parsed = await readManuscriptFile(new File([bytes], "book.txt"));
    expect(parsed.chapters.map((c) => c.title)).toEqual(["Chapter 1", "Chapter 2"]);
    expect(parsed.chapters[0].content.startsWith("\u201cCafé\u201d")).toBe(true);
    expect(parsed.wordCount).toBe(125);
    expect(parsed.fileName).toBe("book.txt");
  });
});
