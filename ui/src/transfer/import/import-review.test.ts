import { describe, expect, it } from "vitest";
import { normalizeBackup } from "./backup-reader";
import { normalizeAnalysis } from "./import-analysis";
import {
  countName,
  doneEntries,
  foundStatus,
  openProjectPath,
  reviewSummary,
  reviewTiles,
  type ImportSource,
} from "./import-review";
import type { ScrivenerItem } from "./scrivener-mapping";

const item = (uuid: string, title: string, fields: Partial<ScrivenerItem> = {}): ScrivenerItem => ({
  uuid,
  title,
  itemType: "Text",
  content: null,
  synopsis: null,
  children: [],
  sortOrder: 0,
  ...fields,
});

const place = { name: "Mill", fullName: "The Old Mill", location: null, roleInStory: "refuge", relatedCharacters: null, season: null, uniqueFeatures: null, description: null, sights: null, sounds: null, smell: null, notes: null };

describe("review", () => {
  it.each<[string, ImportSource, string[]]>([
    [
      "a Scrivener project: its plan's nodes, characters, places as world-building",
      {
        kind: "scrivener",
        project: {
          title: "S",
          frontMatter: null,
          items: [item("a", "Part", { itemType: "Folder", children: [item("b", "Ch", { itemType: "Folder", children: [item("c", "Sc")] })] })],
          characters: [],
          places: [place],
        },
      },
      ["1 Part", "1 Chapter", "1 Scene", "1 Worldbuilding"],
    ],
    [
      "a backup: chapters by node type, every list; folders get no tile",
      {
        kind: "backup",
        backup: normalizeBackup({
          chapters: [{ nodeType: "FOLDER" }, { nodeType: "CHAPTER" }, { nodeType: "CHAPTER" }],
          consistency: [{}],
          timeline: [{}, {}],
          relationships: [{}],
        }),
      },
      ["2 Chapters", "1 Consistency Item", "2 Timeline Events", "1 Relationship"],
    ],
    [
      "a manuscript: the planned nodes and the analysis's lists",
      {
        kind: "manuscript",
        manuscript: { fileName: "a.md", rawText: "", wordCount: 3, chapters: [{ title: "C", content: "a\n\n***\n\nb", kind: "chapter" }] },
        analysis: normalizeAnalysis({ characters: [{ name: "Ann" }, { name: "Bob" }] }),
      },
      ["1 Chapter", "2 Scenes", "2 Characters"],
    ],
  ])("%s", (_name, source, tiles) => {
    expect(reviewTiles(source).map((t) => `${t.count} ${t.label}`)).toEqual(tiles);
  });

  it("lists characters and places with their details", () => {
    const scrivener = reviewSummary({
      kind: "scrivener",
      project: {
        title: "S",
        frontMatter: null,
        items: [item("a", "x", { content: "three words here" }), item("b", "y", { itemType: "Folder", children: [item("c", "z", { content: "two more" })] })],
        characters: [{ name: "Maren", synopsis: "keeper" } as never, { name: "Jonas", synopsis: null } as never],
        places: [place, { ...place, fullName: null, roleInStory: null }],
      },
    });
    expect(scrivener).toMatchObject({ badge: "SCRIVENER", words: "5 words", characters: ["Maren — keeper", "Jonas"], locations: ["The Old Mill — refuge", "Mill"] });
    const backup = reviewSummary({
      kind: "backup",
      backup: normalizeBackup({ project: { title: "B", idea: "Idea" }, characters: [{ payload: { name: "Flat", role: "lead" } }, { payload: { coreInfo: {} } }] }),
    });
    expect(backup).toMatchObject({ title: "B", badge: "JSON IMPORT", idea: "Idea", characters: ["Flat — lead", "Unnamed"] });
  });
});

describe("texts", () => {
  it.each([
    ["chapters", 1, "chapter"],
    ["chapters", 2, "chapters"],
    ["compass", 1, "compass"],
    ["timeline", 1, "timeline"],
  ])("countName(%s, %i)", (name, n, expected) => {
    expect(countName(name, n)).toBe(expected);
  });

  it("done entries in the run's order", () => {
    expect(doneEntries({ chapters: 3, characters: 1, compass: 1 })).toEqual(["3 chapters", "1 character", "1 compass"]);
  });

  it("found status", () => {
    expect(foundStatus(1, 12345)).toBe(`Found 1 chapter, ${(12345).toLocaleString()} words`);
    expect(foundStatus(3, 9)).toBe("Found 3 chapters, 9 words");
  });

  it("opens the project; a Scrivener import carries its counts", () => {
    expect(openProjectPath("backup", "p1", { chapters: 2 })).toBe("/project/p1");
    const url = new URL(openProjectPath("scrivener", "p1", { chapters: 3, characters: 1 }), "http://x");
    expect(url.pathname).toBe("/project/p1");
    expect(url.searchParams.get("from")).toBe("scrivener");
    expect(JSON.parse(url.searchParams.get("stats") ?? "")).toEqual({ chapters: 3, characters: 1 });
  });
});
