import { expect, test } from "vitest";
import type { ProjectStyle } from "../core/records/projects";
import { buildStoryContext } from "./story-context";

test.each([
  { name: "a title only", idea: null, style: null, text: "Story Title: Dusk" },
  { name: "an empty idea is left out", idea: "", style: {}, text: "Story Title: Dusk" },
  {
    name: "every field in order, values as stored",
    idea: "A lighthouse keeper's last winter",
    style: {
      voice: "wry",
      tense: "past",
      pov: "third_limited",
      audience: "adult",
      tone: "melancholy",
      genre: "literary",
      guidelines: { dos: ["short chapters", "sea imagery"], donts: ["prologues"] },
    },
    text: [
      "Story Title: Dusk",
      "Story Idea: A lighthouse keeper's last winter",
      "Genre: literary",
      "Tone: melancholy",
      "Target Audience: adult",
      "POV: third_limited",
      "Tense: past",
      "Voice: wry",
      "Do: short chapters, sea imagery",
      "Don't: prologues",
    ].join("\n"),
  },
  { name: "empty dos and some donts", idea: null, style: { genre: "", guidelines: { dos: [], donts: ["a", "b"] } }, text: "Story Title: Dusk\nDon't: a, b" },
  { name: "stored values of other types are left out", idea: null, style: { genre: 5, guidelines: { dos: "x" } } as unknown as ProjectStyle, text: "Story Title: Dusk" },
])("$name", ({ idea, style, text }) => {
  expect(buildStoryContext({ title: "Dusk", idea, style })).toBe(text);
});
