import { describe, expect, it } from "vitest";
import type { Character, CharacterRelationship } from "../../core/records/characters";
import { chapterRecord, projectRecord } from "../../test/project-fixtures";
import {
  buildCharactersDocument,
  buildManuscriptDocument,
  buildOutlineDocument,
  exportFileName,
  exportFileStem,
  exportMeta,
  manuscriptPresets,
} from "./export-document";
import { buildPlainText } from "./text-writer";

const node = (id: string, nodeType: string, parentId: string | null, sortOrder: number, content: string | null = null) =>
  chapterRecord({ id, title: id, nodeType, parentId, sortOrder, content });

const character = (id: string, fullName: string): Character => ({
  id,
  projectId: "p",
  payload: { coreInfo: { fullName }, narrative: { logline: `${fullName}'s line` } },
  seriesId: null,
  sortOrder: null,
  groupName: null,
  createdAt: "",
  updatedAt: "",
});

describe("exportFileStem", () => {
  it.each([
    ["Night & Day: Part 2", "night___day__part_2"],
    ["", "tallowind"],
    ["Ærø Öl", "_r___l"],
    ["ABC123", "abc123"],
    ["Book 📖", "book__"],
  ])("%j gives %j", (title, stem) => {
    expect(exportFileStem(title)).toBe(stem);
  });

  it("names the file by stem, kind and format", () => {
    expect(exportFileName("Night & Day: Part 2", "manuscript", "docx")).toBe("night___day__part_2_manuscript.docx");
    expect(exportFileName("", "manuscript", "docx")).toBe("tallowind_manuscript.docx");
  });
});

describe("manuscript presets", () => {
  it.each([
    ["standard", "Times New Roman", 24, 276, 120, 720, true, [1440, 1440, 1440, 1440]],
    ["beta", "Arial", 22, 240, 100, 360, false, [1080, 1080, 1080, 1080]],
    ["editor", "Courier New", 24, 360, 200, 720, true, [1440, 1440, 1800, 1440]],
    ["submission", "Courier New", 24, 480, 0, 720, true, [1440, 1440, 1440, 1440]],
  ] as const)("%s", (key, font, size, line, after, indent, titlePage, margins) => {
    const p = manuscriptPresets[key];
    expect([p.font, p.fontSize, p.lineSpacing, p.spaceAfter, p.firstLineIndent, p.titlePage]).toEqual([font, size, line, after, indent, titlePage]);
    expect([p.margins.top, p.margins.bottom, p.margins.left, p.margins.right]).toEqual(margins);
  });
});

describe("buildManuscriptDocument", () => {
  it("flattens a part's chapters and their scenes into subsections", () => {
    const nodes = [
      node("Part", "PART", null, 0),
      node("One", "CHAPTER", "Part", 0),
      node("S1", "SCENE", "One", 0, "first scene"),
      node("S2", "SCENE", "One", 1, "second scene"),
      node("Two", "CHAPTER", "Part", 1, "own text"),
      node("S3", "SCENE", "Two", 0, "third scene"),
      node("Empty", "FOLDER", null, 1),
      node("Solo", "CHAPTER", null, 2),
    ];
    const doc = buildManuscriptDocument(projectRecord({ id: "p", title: "Book" }), nodes);
    expect(doc.title).toBe("Book");
    expect(doc.footer).toBe("Exported from Tallowind Desktop");
    expect(doc.sections).toEqual([
      {
        heading: "Part",
        content: "",
        subsections: [
          { heading: "One", content: "(empty)\n\nS1\n\nfirst scene\n\nS2\n\nsecond scene" },
          { heading: "Two", content: "own text\n\nS3\n\nthird scene" },
        ],
      },
      { heading: "Solo", content: "(empty)", subsections: [] },
    ]);
  });

  it("exports direct children with text only, never grandchildren", () => {
    const nodes = [
      node("Ch", "CHAPTER", null, 0, "text"),
      node("Blank", "SCENE", "Ch", 0, "  "),
      node("Kept", "SCENE", "Ch", 1, "kept"),
      node("Deep", "SCENE", "Kept", 0, "deep"),
    ];
    const doc = buildManuscriptDocument(projectRecord({ id: "p", title: "" }), nodes);
    expect(doc.title).toBe("Untitled Manuscript");
    expect(doc.sections).toEqual([{ heading: "Ch", content: "text", subsections: [{ heading: "Kept", content: "kept" }] }]);
  });
});

describe("buildOutlineDocument", () => {
  const scene = { title: "", summary: "Sum", purpose: "P", pov: "Ann", emotionalTarget: "dread", emotionalIntensity: 7 };
  it.each(["scenes", "chapters"])("reads an act's %s list", (key) => {
    const outline = { acts: [{ title: "", description: "D", [key]: [scene, { title: "Named" }] }] };
    const doc = buildOutlineDocument(projectRecord({ id: "p", title: "Book", outline }));
    expect(doc.title).toBe("Book — Outline");
    expect(doc.sections).toEqual([
      {
        heading: "Act 1",
        content: "D",
        subsections: [
          { heading: "Scene 1", content: "Sum\nPurpose: P\nPOV: Ann\nEmotional target: dread (7/10)" },
          { heading: "Named", content: "" },
        ],
      },
    ]);
  });
});

describe("buildCharactersDocument", () => {
  it("names the unnamed and leaves out links to missing characters", () => {
    const rel = (id: string, a: string, b: string, type: string, description: string | null): CharacterRelationship => ({
      id,
      projectId: "p",
      characterId1: a,
      characterId2: b,
      type,
      description,
      dynamics: null,
      history: null,
      createdAt: "",
      updatedAt: "",
    });
    const doc = buildCharactersDocument(
      projectRecord({ id: "p", title: "" }),
      [character("a", "Ann"), character("b", " ")],
      [rel("r1", "a", "b", "FAMILY", "sisters"), rel("r2", "a", "gone", "RIVALRY", null)],
    );
    expect(doc.title).toBe("Story — Characters");
    expect(doc.sections.map((s) => s.heading)).toEqual(["Ann", "Unnamed Character"]);
    expect(doc.sections[0].content).toMatch(/\n\nLinked Characters:\nUnnamed Character \(Family\)\nsisters$/);
    expect(doc.sections[0].content).not.toContain("Rivalry");
  });
});

describe("buildPlainText", () => {
  it("lays out title, book data, sections and indented subsections", () => {
    const text = buildPlainText(
      { title: "Straße", sections: [{ heading: "Eins", content: "Text.", subsections: [{ heading: "Szene", content: "a\nb" }] }], footer: "F" },
      exportMeta(projectRecord({ id: "p", author: "Zoë", publisher: null, frontMatter: " For you. ", acknowledgements: null })),
    );
    const rule = "-".repeat(50);
    expect(text).toBe(`STRASSE\n======\nby Zoë\n\nFor you.\n\n${rule}\n\n\nEINS\n----\n\nText.\n\n\n  Szene\n  -----\n\n  a\n  b\n\n\n${rule}\nF\n`);
  });
});
