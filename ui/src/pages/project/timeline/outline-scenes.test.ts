import { expect, test } from "vitest";
import { outlineScenes } from "./outline-scenes";

test.each([
  ["no outline", null, []],
  ["an outline without acts", { title: "x" }, []],
  ["acts that are not a list", { acts: { a: 1 } }, []],
  [
    "scenes of every act in order, summary before description",
    {
      acts: [
        { title: "I", scenes: [{ title: " Dawn ", summary: "Sun", description: "ignored" }, { title: "Noon", description: "Heat" }] },
        { title: "II", scenes: [{ title: "Dusk" }] },
      ],
    },
    [{ title: "Dawn", description: "Sun" }, { title: "Noon", description: "Heat" }, { title: "Dusk" }],
  ],
  [
    "chapters when an act has no scenes",
    { acts: [{ chapters: [{ title: "One", summary: "" , description: "Start" }] }, { scenes: [], chapters: [{ title: "Two" }] }] },
    [{ title: "One", description: "Start" }, { title: "Two" }],
  ],
  [
    "scenes win over chapters",
    { acts: [{ scenes: [{ title: "S" }], chapters: [{ title: "C" }] }] },
    [{ title: "S" }],
  ],
  [
    "untitled, blank and malformed entries are passed over",
    { acts: [null, "act", { scenes: [{ title: "   " }, { title: 7 }, null, ["x"], { title: "Kept", summary: 3 }] }] },
    [{ title: "Kept" }],
  ],
])("%s", (_name, outline, expected) => {
  expect(outlineScenes(outline)).toEqual(expected);
});
