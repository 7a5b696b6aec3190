import { describe, expect, test } from "vitest";
import type { Character, CharacterRelationship } from "../../../core/records/characters";
import {
  filterCharacters,
  groupCharacters,
  groupOptions,
  headerText,
  linkCandidates,
  linksOf,
  listName,
  reorderAfterDrop,
  sectionHeading,
  sortCharacters,
  visibleSections,
} from "./character-list";

let clock = 0;
function character(id: string, payload: unknown, extra: Partial<Character> = {}): Character {
  clock += 1;
  return {
    id,
    projectId: "p",
    payload,
    seriesId: null,
    sortOrder: null,
    groupName: null,
    createdAt: `2026-01-01T00:00:${String(clock).padStart(2, "0")}.000Z`,
    updatedAt: "2026-01-01T00:00:00.000Z",
    ...extra,
  };
}
const structured = (fullName: string, logline = "") => ({ coreInfo: { fullName }, narrative: { logline, tags: [] } });
const names = (list: Character[]) => list.map((c) => listName(c.payload));

describe("list names and the search", () => {
  const cast = [
    character("a", structured("Élodie Marsh", "a smuggler with a debt")),
    character("b", { name: "Thomas", role: "Lighthouse keeper" }),
    character("c", structured("")),
    character("d", "not an object"),
  ];

  test.each([
    ["empty search keeps everyone", "", ["Élodie Marsh", "Thomas", "Unnamed", "Unnamed"]],
    ["spaces only count as empty", "   ", ["Élodie Marsh", "Thomas", "Unnamed", "Unnamed"]],
    ["name, any case", "THOM", ["Thomas"]],
    ["structured logline", "smuggler", ["Élodie Marsh"]],
    ["flat role", "keeper", ["Thomas"]],
    ["nameless characters answer to unnamed", " unnamed ", ["Unnamed", "Unnamed"]],
    ["no match", "nobody", []],
  ])("%s", (_name, search, expected) => {
    expect(names(filterCharacters(cast, search))).toEqual(expected);
  });
});

describe("the three orders", () => {
  const zoe = character("z", structured("zoë"), { sortOrder: 2 });
  const anna = character("a", structured("Anna"), { sortOrder: null });
  const emile = character("e", structured("Émile"), { sortOrder: 0 });
  const bob = character("b", structured("bob"), { sortOrder: 2 });
  const ada = character("x", structured("Ada"), { sortOrder: null });
  const added = [zoe, anna, emile, bob, ada];

  test.each([
    ["added keeps the core's order", "added" as const, ["zoë", "Anna", "Émile", "bob", "Ada"]],
    ["A-Z ignores case and accents", "az" as const, ["Ada", "Anna", "bob", "Émile", "zoë"]],
    // Ties on the order fall back to the creation time; never arranged ones come last, oldest first.
    ["custom by order, ties and missing orders by creation", "custom" as const, ["Émile", "zoë", "bob", "Anna", "Ada"]],
  ])("%s", (_name, mode, expected) => {
    expect(names(sortCharacters(added, mode))).toEqual(expected);
  });
});

describe("groups", () => {
  test("named groups by name, then the ungrouped; blank groups count as none", () => {
    const cast = [
      character("1", structured("Mira"), { groupName: "villains" }),
      character("2", structured("Ada"), { groupName: "   " }),
      character("3", structured("Bo"), { groupName: "Heroes" }),
      character("4", structured("Cy"), { groupName: "Ávila" }),
      character("5", structured("Dee"), { groupName: "heroes " }),
    ];
    const sections = groupCharacters(cast);
    expect(sections.map((s) => [s.group, names(s.characters)])).toEqual([
      ["Ávila", ["Cy"]],
      ["Heroes", ["Bo"]],
      ["heroes", ["Dee"]],
      ["villains", ["Mira"]],
      [null, ["Ada"]],
    ]);
    expect(sections.map((s) => sectionHeading(s, sections.length))).toEqual(["Ávila (1)", "Heroes (1)", "heroes (1)", "villains (1)", "Ungrouped (1)"]);
  });

  test("without any named group the list has one section and no heading", () => {
    const sections = groupCharacters([character("1", structured("A"), { groupName: " " }), character("2", structured("B"))]);
    expect(sections).toHaveLength(1);
    expect(sectionHeading(sections[0], sections.length)).toBeNull();
  });

  test("a search that leaves only ungrouped characters drops the headings", () => {
    const cast = [character("1", structured("Mira"), { groupName: "Crew" }), character("2", structured("Ada"))];
    const sections = visibleSections(cast, "ada", "added");
    expect(sections.map((s) => sectionHeading(s, sections.length))).toEqual([null]);
  });

  test("group suggestions are distinct and sorted", () => {
    const cast = [
      character("1", {}, { groupName: "Crew" }),
      character("2", {}, { groupName: "Crew" }),
      character("3", {}, { groupName: " " }),
      character("4", {}, { groupName: "antagonists" }),
    ];
    expect(groupOptions(cast)).toEqual(["antagonists", "Crew"]);
  });
});

test.each([
  ["no search", 2, 5, "", "Characters (5)"],
  ["searching", 2, 5, "a", "Characters (2/5)"],
])("header while %s", (_name, visible, total, search, expected) => {
  expect(headerText(visible, total, search)).toBe(expected);
});

describe("a drop in the custom order", () => {
  const cast = [
    character("h1", structured("H1"), { groupName: "Heroes", sortOrder: 0 }),
    character("h2", structured("H2"), { groupName: "Heroes", sortOrder: 1 }),
    character("h3", structured("H3"), { groupName: "Heroes", sortOrder: 2 }),
    character("u1", structured("U1"), { sortOrder: 3 }),
    character("u2", structured("U2"), { groupName: "", sortOrder: 4 }),
  ];
  const sections = visibleSections(cast, "", "custom");

  test.each([
    ["down within a group", "h1", "h3", ["h2", "h3", "h1", "u1", "u2"]],
    ["up within a group", "h3", "h1", ["h3", "h1", "h2", "u1", "u2"]],
    ["within the ungrouped (null and empty group alike)", "u2", "u1", ["h1", "h2", "h3", "u2", "u1"]],
    ["onto a character of another group", "u1", "h2", null],
    ["onto itself", "h2", "h2", null],
    ["onto nothing", "h2", null, null],
  ])("%s", (_name, active, over, expected) => {
    expect(reorderAfterDrop(sections, active, over)).toEqual(expected);
  });
});

describe("links", () => {
  const thomas = character("t", structured("Thomas"));
  const evie = character("e", structured("Evie"));
  const ada = character("a", structured("Ada"));
  const nameless = character("n", structured(""));
  const cast = [thomas, evie, ada, nameless];
  const link = (id: string, one: string, two: string): CharacterRelationship => ({
    id,
    projectId: "p",
    characterId1: one,
    characterId2: two,
    type: "FRIENDSHIP",
    description: null,
    dynamics: null,
    history: null,
    createdAt: "",
    updatedAt: "",
  });
  // "gone" stands for a character the book no longer lists (left behind in a series).
  const relationships = [link("r1", "e", "t"), link("r2", "a", "t"), link("r3", "gone", "t"), link("r4", "a", "e")];

  test("a character's links from either side, by partner name, unlisted partners left out", () => {
    expect(linksOf("t", relationships, cast).map((l) => [l.relationship.id, l.partner.id])).toEqual([
      ["r2", "a"],
      ["r1", "e"],
    ]);
  });

  test("candidates are the others not linked yet; the partner of the link being edited stays", () => {
    expect(linkCandidates("t", relationships, cast).map((c) => c.id)).toEqual(["n"]);
    expect(linkCandidates("t", relationships, cast, "e").map((c) => c.id)).toEqual(["e", "n"]);
    expect(linkCandidates("n", relationships, cast).map((c) => c.id)).toEqual(["a", "e", "t"]);
  });
});
