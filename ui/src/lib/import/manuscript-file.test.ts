import JSZip from "jszip";
import { describe, expect, it } from "vitest";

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
    expect(stripMarkdown(md, headings)).toBe("Chapter 1 #\nSome bold and  text, a link \n\n⁂\n\nquoted\nTwo");
    expect(headings).toEqual(["Chapter 1", "Two"]);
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

describe("readManuscriptFile", () => {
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
