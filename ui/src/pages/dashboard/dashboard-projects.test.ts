import { describe, expect, test } from "vitest";
import { coverFor, filterProjects, seriesPositions } from "./dashboard-projects";
import { projectRecord } from "../../test/project-fixtures";

const books = [
  projectRecord({ id: "a", title: "The Glass Orchard", idea: "A botanist hides a map in a greenhouse." }),
  projectRecord({ id: "b", title: "Salt Road", idea: null }),
  projectRecord({ id: "c", title: "Winter Ledger", idea: "Smugglers cross the frozen BAY" }),
];

describe("filterProjects", () => {
  const cases: Array<{ name: string; query: string; ids: string[] }> = [
    { name: "empty query shows every book", query: "", ids: ["a", "b", "c"] },
    { name: "a query of spaces shows every book", query: "   ", ids: ["a", "b", "c"] },
    { name: "title, any case", query: "SALT", ids: ["b"] },
    { name: "idea text, query in capitals", query: "GREENHOUSE", ids: ["a"] },
    { name: "idea in capitals, query in lower case", query: "frozen bay", ids: ["c"] },
    { name: "spaces around the query are kept", query: " road", ids: ["b"] },
    { name: "leading space that no text has", query: " salt", ids: [] },
    { name: "nothing matches", query: "dragon", ids: [] },
    { name: "a project without idea is matched by title only", query: "map", ids: ["a"] },
  ];
  test.each(cases)("$name", ({ query, ids }) => {
    expect(filterProjects(books, query).map((p) => p.id)).toEqual(ids);
  });

  test("keeps the list order", () => {
    const list = [books[2], books[0], books[1]];
    expect(filterProjects(list, "r").map((p) => p.id)).toEqual(["c", "a", "b"]);
  });
});

describe("seriesPositions", () => {
  test("numbers each series oldest first, whatever the list order, and skips books outside a series", () => {
    const list = [
      projectRecord({ id: "c", seriesId: "s1", createdAt: "2026-03-01T00:00:00.000Z" }),
      projectRecord({ id: "solo" }),
      projectRecord({ id: "a", seriesId: "s1", createdAt: "2026-01-01T00:00:00.000Z" }),
      projectRecord({ id: "x", seriesId: "s2", createdAt: "2026-02-01T00:00:00.000Z" }),
      projectRecord({ id: "b", seriesId: "s1", createdAt: "2026-02-01T00:00:00.000Z" }),
      projectRecord({ id: "empty", seriesId: "" }),
    ];
    const positions = seriesPositions(list);
    expect(Object.fromEntries(positions)).toEqual({
      a: { position: 1, total: 3 },
      b: { position: 2, total: 3 },
      c: { position: 3, total: 3 },
      x: { position: 1, total: 1 },
    });
  });

  test("a search does not renumber: positions come from the whole list", () => {
    const list = [
      projectRecord({ id: "one", title: "Book One", seriesId: "s", createdAt: "2026-01-01T00:00:00.000Z" }),
      projectRecord({ id: "two", title: "Book Two", seriesId: "s", createdAt: "2026-01-02T00:00:00.000Z" }),
    ];
    const visible = filterProjects(list, "two");
    expect(visible.map((p) => p.id)).toEqual(["two"]);
    expect(seriesPositions(list).get("two")).toEqual({ position: 2, total: 2 });
  });

  test("books created in the same millisecond keep their list order", () => {
    const list = [
      projectRecord({ id: "first", seriesId: "s" }),
      projectRecord({ id: "second", seriesId: "s" }),
    ];
    expect(seriesPositions(list).get("first")).toEqual({ position: 1, total: 2 });
    expect(seriesPositions(list).get("second")).toEqual({ position: 2, total: 2 });
  });
});

describe("coverFor", () => {
  const cases: Array<{ name: string; title: string; cover: string }> = [
    { name: "an empty title takes the first cover", title: "", cover: "from-chart-2 to-hero-to" },
    { name: "one letter: its code point picks the cover", title: "B", cover: "from-chart-1 to-info" },
    { name: "two letters: the hash of both", title: "AB", cover: "from-chart-1 to-info" },
    { name: "a letter outside the basic plane counts as one code point", title: "\u{1F4D6}", cover: "from-chart-4 to-chart-3" },
  ];
  test.each(cases)("$name", ({ title, cover }) => {
    expect(coverFor(title)).toBe(cover);
  });

  test("a long title whose hash wraps still takes one of the covers, the same each time", () => {
    const title = "The Unbearably Long Chronicle of the Seventeen Lighthouses of the Northern Reach".repeat(4);
    expect(coverFor(title)).toMatch(/^from-\S+ to-\S+$/);
    expect(coverFor(title)).toBe(coverFor(title));
  });
});
