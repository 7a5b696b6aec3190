import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { epubEntries, epubPages, epubParagraphs, epubZip, splitEpubChapters } from "./epub-writer";
import type { ExportDocument } from "./export-document";

const NOW = new Date("2024-05-01T12:34:56.789Z");

const parses = (xml: string) => new DOMParser().parseFromString(xml, "application/xml").getElementsByTagName("parsererror").length === 0;

function entry(doc: ExportDocument, name: string, meta = {}): string {
  return epubEntries(doc, meta, NOW).find((e) => e.name === name)!.text;
}

const partBook: ExportDocument = {
  title: "Night & \"Day\"",
  sections: [{ heading: "Part One", content: "", subsections: [{ heading: "Ch A", content: "a" }, { heading: "Ch B", content: "b" }] }],
};

describe("EPUB pages", () => {
  it("gives a part a separator page and nests its chapters in the table of contents", () => {
    const pages = epubPages(partBook, {});
    expect(pages.map((p) => [p.id, p.title, p.isActSeparator ?? false])).toEqual([
      ["title", partBook.title, false],
      ["ch1", "Part One", true],
      ["ch2", "Ch A", false],
      ["ch3", "Ch B", false],
    ]);
    const nav = entry(partBook, "OEBPS/nav.xhtml");
    expect(nav).toContain('<li><a href="ch1.xhtml">Part One</a><ol>\n<li><a href="ch2.xhtml">Ch A</a></li>\n<li><a href="ch3.xhtml">Ch B</a></li>\n</ol></li>');
    expect(nav).not.toContain("title.xhtml");
  });

  it.each([
    ["a chapter without scenes", "text", [], [["Ch", "<p>text</p>"]]],
    ["a line starting with ## ", "before\n## Later\nafter", [], [["Ch", "<p>before</p>"], ["Later", "<p>after</p>"]]],
    ["a marker without a body", "## Alone", [], [["Alone", ""]]],
    ["scenes and no own text", "(empty)", [{ heading: "S1", content: "x" }], [["Ch", "<p>(empty)</p>"], ["S1", "<p>x</p>"]]],
    ["scene breaks and line breaks", "a & b\n<c>\n\n* * *", [], [["Ch", "<p>a &amp; b<br/>&lt;c&gt;</p>\n<hr/>"]]],
  ])("splits %s", (_, text, subs, pieces) => {
    expect(splitEpubChapters("Ch", text, subs).map((p) => [p.title, p.body])).toEqual(pieces);
  });

  it("lists the title page when the book has no text pages, so the table of contents is never empty", () => {
    const nav = entry({ title: "Empty", sections: [] }, "OEBPS/nav.xhtml");
    expect(nav).toContain('<ol>\n<li><a href="title.xhtml">Empty</a></li>\n</ol>');
  });

  it("removes characters XML does not allow, so every page parses", () => {
    const dirty: ExportDocument = { title: "T\u0000itle", sections: [{ heading: "H\u000b", content: "bad \u0007 text \ud800 end\uffff" }] };
    for (const e of epubEntries(dirty, { author: "A\u001f" }, NOW)) {
      if (e.name.endsWith(".xhtml") || e.name.endsWith(".opf")) expect(parses(e.text), e.name).toBe(true);
    }
    expect(entry(dirty, "OEBPS/ch1.xhtml")).toContain("<p>bad  text  end</p>");
  });
});

describe("epubParagraphs", () => {
  it("keeps the cells of a table row apart: a tab, which XHTML folds into a space, is an em space", () => {
    expect(epubParagraphs("Train\tLeaves\nNight Express\t23:40")).toBe("<p>Train\u2003Leaves<br/>Night Express\u200323:40</p>");
  });
});

describe("EPUB package", () => {
  it("escapes the title and fills the metadata, manifest and spine", () => {
    const opf = entry(partBook, "OEBPS/content.opf", { author: "Zoë", publisher: "P & Q" });
    expect(parses(opf)).toBe(true);
    expect(opf).toContain("<dc:title>Night &amp; &quot;Day&quot;</dc:title>");
    expect(opf).toContain(`<dc:identifier id="uid">tallowind-${NOW.getTime()}</dc:identifier>`);
    expect(opf).toContain("<dc:creator>Zoë</dc:creator>");
    expect(opf).toContain("<dc:publisher>P &amp; Q</dc:publisher>");
    expect(opf).toContain('<meta property="dcterms:modified">2024-05-01T12:34:56Z</meta>');
    const d = new DOMParser().parseFromString(opf, "application/xml");
    expect(Array.from(d.getElementsByTagName("item"), (i) => i.getAttribute("id"))).toEqual(["nav", "title", "ch1", "ch2", "ch3"]);
    expect(d.getElementsByTagName("item")[0].getAttribute("properties")).toBe("nav");
    expect(Array.from(d.getElementsByTagName("itemref"), (i) => i.getAttribute("idref"))).toEqual(["title", "ch1", "ch2", "ch3"]);
    expect(entry(partBook, "OEBPS/title.xhtml")).toContain("<title>Night &amp; &quot;Day&quot;</title>");
  });

  // What a reading system needs of every package: the identifier the package names as unique, a
  // title, a language and the modified time, each in its namespace and not blank.
  it.each([
    ["a book with every detail", partBook, { author: "Zoë", publisher: "P & Q" }],
    ["a book without author or publisher", { title: "Bare", sections: [] }, {}],
    ["a title with markup characters", { title: "<A> & 'B'", sections: [{ heading: "H", content: "c" }] }, { author: "A" }],
  ])("holds the required package metadata: %s", (_, doc: ExportDocument, meta) => {
    const d = new DOMParser().parseFromString(entry(doc, "OEBPS/content.opf", meta), "application/xml");
    const OPF = "http://www.idpf.org/2007/opf";
    const DC = "http://purl.org/dc/elements/1.1/";
    const pkg = d.documentElement;
    expect([pkg.namespaceURI, pkg.localName, pkg.getAttribute("version")]).toEqual([OPF, "package", "3.0"]);
    const metadata = d.getElementsByTagNameNS(OPF, "metadata");
    expect(metadata).toHaveLength(1);
    const dc = (name: string) => Array.from(metadata[0].getElementsByTagNameNS(DC, name));
    const uid = dc("identifier").filter((e) => e.getAttribute("id") === pkg.getAttribute("unique-identifier"));
    expect(uid).toHaveLength(1);
    expect(uid[0].textContent?.trim()).not.toBe("");
    expect(dc("title").map((e) => e.textContent)).toEqual([doc.title]);
    const languages = dc("language").map((e) => e.textContent ?? "");
    expect(languages.length).toBeGreaterThan(0);
    for (const tag of languages) expect(tag).toMatch(/^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$/);
    const modified = Array.from(metadata[0].getElementsByTagNameNS(OPF, "meta"))
      .filter((e) => e.getAttribute("property") === "dcterms:modified")
      .map((e) => e.textContent);
    expect(modified).toEqual(["2024-05-01T12:34:56Z"]);
  });

  it("leaves out front matter, acknowledgements and publisher when not given", () => {
    const names = epubEntries(partBook, {}, NOW).map((e) => e.name);
    expect(names).toEqual(["mimetype", "META-INF/container.xml", "OEBPS/content.opf", "OEBPS/nav.xhtml", "OEBPS/title.xhtml", "OEBPS/ch1.xhtml", "OEBPS/ch2.xhtml", "OEBPS/ch3.xhtml"]);
    expect(entry(partBook, "OEBPS/content.opf")).not.toContain("dc:publisher");
    const full = epubEntries(partBook, { frontMatter: "For you", acknowledgements: "Thanks" }, NOW).map((e) => e.name);
    expect(full.slice(4, 7)).toEqual(["OEBPS/title.xhtml", "OEBPS/frontmatter.xhtml", "OEBPS/acknowledgements.xhtml"]);
    expect(entry(partBook, "OEBPS/nav.xhtml", { acknowledgements: "Thanks" })).toContain('<ol>\n<li><a href="acknowledgements.xhtml">Acknowledgements</a></li>');
  });

  it("writes mimetype first and stored, and no entry compressed", async () => {
    const bytes = await epubZip(partBook, {}, NOW).generateAsync({ type: "uint8array", compression: "STORE" });
    const view = new DataView(bytes.buffer, bytes.byteOffset);
    expect(view.getUint32(0, true)).toBe(0x04034b50);
    expect(view.getUint16(8, true)).toBe(0); // stored
    expect(new TextDecoder().decode(bytes.slice(30, 38))).toBe("mimetype");
    expect(view.getUint16(28, true)).toBe(0); // no extra field
    expect(new TextDecoder().decode(bytes.slice(38, 58))).toBe("application/epub+zip");
    const zip = await JSZip.loadAsync(bytes);
    expect(Object.keys(zip.files)[0]).toBe("mimetype");
    // Every local header names method 0.
    for (let i = 0; i + 4 < bytes.length; i++) {
      if (view.getUint32(i, true) === 0x04034b50) expect(view.getUint16(i + 8, true)).toBe(0);
    }
  });
});
