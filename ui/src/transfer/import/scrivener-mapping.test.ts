import { describe, expect, it } from "vitest";

import {
  buildScrivenerOutline,
  countScrivenerWords,
  planScrivenerNodes,
  scrivenerCharacterProfile,
  scrivenerPlaceItem,
  type ScrivenerCharacter,
  type ScrivenerItem,
  type ScrivenerPlace,
} from "./scrivener-mapping";

let next = 0;
const item = (title: string, children: ScrivenerItem[] = [], extra: Partial<ScrivenerItem> = {}): ScrivenerItem => ({
  uuid: `u${next++}`,
  title,
  itemType: children.length > 0 ? "Folder" : "Text",
  content: null,
  synopsis: null,
  children,
  sortOrder: 0,
  ...extra,
});

const plan = (items: ScrivenerItem[]) =>
  planScrivenerNodes(items).map((n) => [n.tempId, n.parentId, n.nodeType, n.title, n.content, n.sortOrder]);

describe("planScrivenerNodes", () => {
  it("plans chapter folders with their scenes", () => {
    const items = [item("Ch 1", [item("S1", [], { content: "a" }), item("S2")]), item("Ch 2", [item("S3")])];
    expect(plan(items)).toEqual([
      ["n0", null, "CHAPTER", "Ch 1", null, 0],
      ["n1", "n0", "SCENE", "S1", "a", 1],
      ["n2", "n0", "SCENE", "S2", null, 2],
      ["n3", null, "CHAPTER", "Ch 2", null, 3],
      ["n4", "n3", "SCENE", "S3", null, 4],
    ]);
  });

  it("gives a part with text of its own a chapter of that text before its chapters", () => {
    const items = [item("Part", [item("Ch", [item("S")])], { content: "Part text" })];
    expect(plan(items)).toEqual([
      ["n0", null, "PART", "Part", null, 0],
      ["n1", "n0", "CHAPTER", "Part", "Part text", 1],
      ["n2", "n0", "CHAPTER", "Ch", null, 2],
      ["n3", "n2", "SCENE", "S", null, 3],
    ]);
  });

  it("plans loose documents as chapters and a folder holding a folder as a part", () => {
    const items = [item("Doc", [], { content: "x" }), item("Ch", [item("Box", [], { itemType: "Folder" })])];
    expect(plan(items)).toEqual([
      ["n0", null, "CHAPTER", "Doc", "x", 0],
      ["n1", null, "PART", "Ch", null, 1],
      ["n2", "n1", "CHAPTER", "Box", null, 2],
    ]);
  });

  it("attaches children to the right parent when items share or lack an id", () => {
    const a = item("A", [item("A1", [], { uuid: "" })], { uuid: "" });
    const b = item("B", [item("B1", [], { uuid: "same" })], { uuid: "same" });
    const c = item("C", [item("C1", [], { uuid: "" })], { uuid: "" });
    const nodes = planScrivenerNodes([a, b, c]);
    const byKey = new Map(nodes.map((n) => [n.tempId, n]));
    for (const scene of nodes.filter((n) => n.nodeType === "SCENE")) {
      expect(byKey.get(scene.parentId!)!.title).toBe(scene.title.slice(0, 1));
    }
    expect(new Set(nodes.map((n) => n.tempId)).size).toBe(nodes.length);
  });

  it("titles untitled items", () => {
    expect(planScrivenerNodes([item("")])[0].title).toBe("Untitled");
  });
});

describe("buildScrivenerOutline", () => {
  it("makes one act per folder with its scenes", () => {
    const items = [
      item("Ch 1", [item("S1", [], { synopsis: "first" }), item("S2")], { synopsis: "The start" }),
      item("Ch 2", [item("Sub", [item("Deep")]), item("")]),
    ];
    expect(buildScrivenerOutline(items)).toEqual({
      acts: [
        { title: "Ch 1", description: "The start", scenes: [{ title: "S1", summary: "first" }, { title: "S2" }] },
        { title: "Ch 2", scenes: [{ title: "Sub: Deep" }, { title: "Untitled Scene" }] },
      ],
    });
  });

  it("gathers loose items into Uncategorized acts", () => {
    const items = [item("Loose 1"), item("Ch", [item("S")]), item("Loose 2"), item("Loose 3")];
    expect(buildScrivenerOutline(items).acts.map((a) => [a.title, a.scenes.map((s) => s.title)])).toEqual([
      ["Uncategorized", ["Loose 1"]],
      ["Ch", ["S"]],
      ["Uncategorized", ["Loose 2", "Loose 3"]],
    ]);
  });

  it("puts only loose documents into Act 1", () => {
    const items = [item("One"), item("Image", [], { itemType: "Image" }), item("Pdf", [], { itemType: "PDF", content: "x" })];
    expect(buildScrivenerOutline(items)).toEqual({ acts: [{ title: "Act 1", scenes: [{ title: "One" }, { title: "Pdf" }] }] });
  });
});

const character = (values: Partial<ScrivenerCharacter>): ScrivenerCharacter => ({
  name: "Maren", synopsis: null, role: null, goal: null, physicalDescription: null, personality: null,
  occupation: null, habits: null, background: null, internalConflicts: null, externalConflicts: null, notes: null,
  age: null, location: null, ...values,
});

describe("scrivenerCharacterProfile", () => {
  it("uses the synopsis as background and notes when there is no background", () => {
    const p = scrivenerCharacterProfile(character({ synopsis: "Keeper's daughter", age: "34", goal: "Relight" }));
    expect(p.coreInfo.fullName).toBe("Maren");
    expect(p.coreInfo.background).toBe("Keeper's daughter");
    expect(p.quickRef.otherNotes).toBe("Keeper's daughter");
    expect(p.coreInfo.age).toBe("34");
    expect(p.motivation.external.goal).toBe("Relight");
  });

  it("joins synopsis and notes", () => {
    const p = scrivenerCharacterProfile(character({ synopsis: "S", notes: "N", background: "B", habits: "H" }));
    expect(p.coreInfo.background).toBe("B");
    expect(p.quickRef.otherNotes).toBe("S\n\nN");
    expect(p.psychological.mannerisms).toBe("H");
  });
});

const place = (values: Partial<ScrivenerPlace>): ScrivenerPlace => ({
  name: "Mill", fullName: null, location: null, roleInStory: null, relatedCharacters: null, season: null,
  uniqueFeatures: null, description: null, sights: null, sounds: null, smell: null, notes: null, ...values,
});

describe("scrivenerPlaceItem", () => {
  it("leaves out a full name equal to the name and gives null details when there are none", () => {
    expect(scrivenerPlaceItem(place({ fullName: "Mill", description: "Old" }))).toEqual({
      name: "Mill",
      type: "LOCATION",
      data: { description: "Old", details: null },
    });
  });

  it("joins the present values in order", () => {
    const entry = scrivenerPlaceItem(
      place({ fullName: "The Old Mill", location: "North Bank", uniqueFeatures: "Wheel", sounds: "Water", notes: "n" }),
    );
    expect(entry.name).toBe("The Old Mill");
    expect(entry.data.description).toBe("The Old Mill\nLocation: North Bank\nFeatures: Wheel");
    expect(entry.data.details).toBe("Sounds: Water\nNotes: n");
  });
});

describe("countScrivenerWords", () => {
  it("counts the words of every item and child", () => {
    expect(countScrivenerWords([item("A", [item("B", [], { content: " two  words " })], { content: "one" })])).toBe(3);
  });
});
