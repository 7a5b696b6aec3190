import { Packer } from "docx";
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { docxDocument } from "./docx-writer";
import type { ExportDocument, ExportMeta, PresetKey } from "./export-document";

const doc: ExportDocument = {
  title: "Die Brücke",
  sections: [
    {
      heading: "Kapitel Eins",
      content: "Erster Absatz mit Umlauten: äöü.\n\n* * *\n\nNach dem Bruch\u0001.",
      subsections: [{ heading: "Szene", content: "In der Szene.\n\n* * *" }],
    },
  ],
  footer: "Exported from Tallowind Desktop",
};

async function documentXml(presetKey: PresetKey, meta: ExportMeta = {}, source: ExportDocument = doc): Promise<Document> {
  const zip = await JSZip.loadAsync(await Packer.toArrayBuffer(docxDocument(source, presetKey, meta)));
  const xml = await zip.file("word/document.xml")!.async("string");
  const parsed = new DOMParser().parseFromString(xml, "application/xml");
  expect(parsed.getElementsByTagName("parsererror")).toHaveLength(0);
  return parsed;
}

const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const attr = (el: Element, name: string) => el.getAttributeNS(W, name) ?? el.getAttribute(`w:${name}`);
const paragraphs = (d: Document) => Array.from(d.getElementsByTagNameNS(W, "p"));
const textOf = (p: Element) => Array.from(p.getElementsByTagNameNS(W, "t"), (t) => t.textContent).join("");
const styleOf = (p: Element) => {
  const s = p.getElementsByTagNameNS(W, "pStyle")[0];
  return s ? attr(s, "val") : null;
};

describe("buildDocx", () => {
  it.each([
    ["standard", { top: "1440", bottom: "1440", left: "1440", right: "1440" }],
    ["beta", { top: "1080", bottom: "1080", left: "1080", right: "1080" }],
    ["editor", { top: "1440", bottom: "1440", left: "1800", right: "1440" }],
    ["submission", { top: "1440", bottom: "1440", left: "1440", right: "1440" }],
  ] as const)("%s sets the page margins", async (key, margins) => {
    const d = await documentXml(key);
    const pgMar = d.getElementsByTagNameNS(W, "pgMar")[0];
    expect({ top: attr(pgMar, "top"), bottom: attr(pgMar, "bottom"), left: attr(pgMar, "left"), right: attr(pgMar, "right") }).toEqual(margins);
  });

  it("starts with a title page except for beta readers", async () => {
    const standard = paragraphs(await documentXml("standard", { author: "Zoë" }));
    expect(styleOf(standard[0])).toBe("Title");
    expect(textOf(standard[0])).toBe("Die Brücke");
    expect(textOf(standard[1])).toBe("by Zoë");
    const beta = paragraphs(await documentXml("beta", { frontMatter: "Für alle." }));
    expect(textOf(beta[0])).toBe("Für alle.");
    const betaPlain = paragraphs(await documentXml("beta"));
    expect(styleOf(betaPlain[0])).toBe("Heading1");
  });

  it("centres a scene break in a section but not inside a scene, and removes XML-invalid characters", async () => {
    const ps = paragraphs(await documentXml("submission"));
    const breaks = ps.filter((p) => textOf(p) === "* * *");
    expect(breaks).toHaveLength(2);
    const jc = (p: Element) => {
      const j = p.getElementsByTagNameNS(W, "jc")[0];
      return j ? attr(j, "val") : null;
    };
    expect(jc(breaks[0])).toBe("center");
    expect(jc(breaks[1])).toBeNull();
    expect(ps.map(textOf)).toContain("Nach dem Bruch.");
    const body = ps.find((p) => textOf(p).startsWith("Erster"))!;
    const spacing = body.getElementsByTagNameNS(W, "spacing")[0];
    expect([attr(spacing, "after"), attr(spacing, "line")]).toEqual(["0", "480"]);
    expect(attr(body.getElementsByTagNameNS(W, "ind")[0], "firstLine")).toBe("720");
    const fonts = body.getElementsByTagNameNS(W, "rFonts")[0];
    expect(attr(fonts, "ascii")).toBe("Courier New");
    expect(attr(body.getElementsByTagNameNS(W, "sz")[0], "val")).toBe("24");
  });

  it("keeps the lines of a paragraph apart as line breaks", async () => {
    const lined: ExportDocument = {
      title: "Lines",
      sections: [{ heading: "Eins", content: "Kapitel A\nKapitel B\n\n* * *", subsections: [{ heading: "Szene", content: "Szene A\nSzene B" }] }],
    };
    const d = await documentXml("standard", { frontMatter: "Front A\nFront B", acknowledgements: "Dank A\nDank B" }, lined);
    expect(Array.from(d.getElementsByTagNameNS(W, "t"), (t) => t.textContent).filter((t) => t!.includes("\n"))).toEqual([]);
    for (const [first, second] of [["Kapitel A", "Kapitel B"], ["Szene A", "Szene B"], ["Front A", "Front B"], ["Dank A", "Dank B"]]) {
      const p = paragraphs(d).find((el) => textOf(el).startsWith(first))!;
      expect(textOf(p)).toBe(first + second);
      const children = Array.from(p.getElementsByTagNameNS(W, "r")).flatMap((r) => Array.from(r.children, (c) => c.localName));
      expect(children.filter((name) => name === "t" || name === "br")).toEqual(["t", "br", "t"]);
    }
  });
});
