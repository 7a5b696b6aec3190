import { describe, expect, test } from "vitest";
import { projectRecord } from "../../../test/project-fixtures";
import { addGuideline, copiesFrom, removeGuideline, savePayload, type IdeaCopies } from "./idea-save";

const copies = (overrides: Partial<IdeaCopies> = {}): IdeaCopies => ({
  projectId: "p1",
  title: "Book",
  idea: "An idea",
  style: { genre: "Fantasy", custom: 1 },
  author: "Jane",
  publisher: "Self",
  frontMatter: "For Sam",
  acknowledgements: "Thanks",
  ...overrides,
});

describe("the save payload", () => {
  test("sends trimmed texts and the whole style sheet", () => {
    expect(savePayload(copies({ title: "  Book  ", author: " Jane Doe " }))).toEqual({
      title: "Book",
      idea: "An idea",
      style: { genre: "Fantasy", custom: 1 },
      author: "Jane Doe",
      publisher: "Self",
      frontMatter: "For Sam",
      acknowledgements: "Thanks",
    });
  });

  test.each(["idea", "author", "publisher", "frontMatter", "acknowledgements"] as const)(
    "an emptied %s is sent as the empty text, so it clears",
    (field) => {
      const input = savePayload(copies({ [field]: "   " }));
      expect(input[field]).toBe("");
      expect(field in input).toBe(true);
    },
  );

  test.each(["", "   "])("a blank title %j is left out", (title) => {
    expect("title" in savePayload(copies({ title }))).toBe(false);
  });
});

test("copies of a project read absent values as empty and a style that is not an object as {}", () => {
  const project = projectRecord({ id: "p9", style: ["odd"] as never, idea: null, author: null });
  expect(copiesFrom(project)).toMatchObject({ projectId: "p9", idea: "", style: {}, author: "" });
});

describe("guidelines", () => {
  test.each([
    ["", null],
    ["   ", null],
    ["  vivid detail  ", ["old", "vivid detail"]],
    ["old", ["old", "old"]],
  ])("adding %j to dos gives %j", (text, dos) => {
    const next = addGuideline({ guidelines: { dos: ["old"], donts: ["x"] }, tone: "dark" }, "dos", text);
    if (dos === null) expect(next).toBeNull();
    else expect(next).toEqual({ tone: "dark", guidelines: { dos, donts: ["x"] } });
  });

  test("adding to a sheet without guidelines starts both lists", () => {
    expect(addGuideline({}, "donts", "passive voice")).toEqual({ guidelines: { dos: [], donts: ["passive voice"] } });
  });

  test("removing drops the entry at that position only", () => {
    expect(removeGuideline({ guidelines: { dos: ["a", "b", "a"], donts: [] } }, "dos", 2)).toEqual({
      guidelines: { dos: ["a", "b"], donts: [] },
    });
  });
});
