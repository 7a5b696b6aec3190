import { describe, expect, test } from "vitest";
import { nextSteps, outlineScenes, type NextStepInput } from "./next-steps";

const chapter = (title: string, content: string | null, nodeType = "CHAPTER") => ({ title, content, nodeType });
const long = Array.from({ length: 300 }, () => "word").join(" ");
const outline = { acts: [{ scenes: [{ title: "Opening", summary: "It starts" }] }] };

// A book where no rule holds.
const settled: NextStepInput = {
  idea: "An idea",
  outline,
  chapters: [chapter("One", long)],
  characterCount: 2,
  stats: { consistencyCount: 1, exportCount: 1, totalWords: 5000 },
  notes: [{ resolved: true, content: "done" }],
};

describe("each rule on its own", () => {
  test.each<[string, Partial<NextStepInput>, { type: string; title: string; description: string; targetTab: string }]>([
    [
      "1 no outline scenes",
      { outline: null },
      { type: "create_outline", title: "Create Your Outline", description: "Generate an AI outline to structure your story with acts and scenes.", targetTab: "outline" },
    ],
    [
      "2 scenes without summary",
      { outline: { acts: [{ scenes: [{ title: "Opening", summary: "" }, { summary: null }, { title: "X", summary: "ok" }] }] } },
      { type: "add_beats", title: "Add Details to 2 Scene(s)", description: 'Scenes like "Opening" need summaries and story beats.', targetTab: "outline" },
    ],
    [
      "2 an untitled scene",
      { outline: { acts: [{ chapters: [{}] }] } },
      { type: "add_beats", title: "Add Details to 1 Scene(s)", description: 'Scenes like "Untitled" need summaries and story beats.', targetTab: "outline" },
    ],
    [
      "3 outline but nothing to draft in",
      { chapters: [chapter("Folder", "x", "FOLDER")] },
      { type: "draft_scene", title: "Start Drafting Your First Chapter", description: "You have an outline — time to start writing!", targetTab: "draft" },
    ],
    [
      "4 empty chapters (which rule 7 does not count as short)",
      { chapters: [chapter("One", long), chapter("Two", "  \n "), chapter("Three", null, "SCENE")] },
      { type: "draft_scene", title: "Draft 2 Empty Chapter(s)", description: '"Two" needs content. Use AI Draft to get started.', targetTab: "draft" },
    ],
    [
      "5 no characters",
      { characterCount: 0 },
      { type: "create_characters", title: "Create Your Characters", description: "Add character profiles to enrich AI generation and keep consistency.", targetTab: "characters" },
    ],
    [
      "6 open notes, a short one still gets the dots",
      { notes: [{ resolved: true, content: "old" }, { resolved: false, content: "abc" }, { resolved: false, content: "z" }] },
      { type: "resolve_note", title: "Resolve 2 Open Note(s)", description: 'You have unresolved notes: "abc..."', targetTab: "draft" },
    ],
    [
      "6 a long note is cut at 50 characters",
      { notes: [{ resolved: false, content: "x".repeat(80) }] },
      { type: "resolve_note", title: "Resolve 1 Open Note(s)", description: `You have unresolved notes: "${"x".repeat(50)}..."`, targetTab: "draft" },
    ],
    [
      "7 short chapters",
      { chapters: [chapter("One", long), chapter("Tiny", "a few words")] },
      { type: "expand_chapter", title: "Expand 1 Short Chapter(s)", description: '"Tiny" has less than 300 words. Use AI Expand.', targetTab: "draft" },
    ],
    [
      "8 outline without an idea",
      { idea: "" },
      { type: "setup_compass", title: "Define Your Story Compass", description: "Set theme, central conflict, and character goals to guide AI generation.", targetTab: "compass" },
    ],
    [
      "9 no rules and more than two chapters",
      { stats: { consistencyCount: 0, exportCount: 1, totalWords: 5000 }, chapters: [chapter("A", long), chapter("B", long), chapter("C", long, "SCENE")] },
      { type: "add_consistency", title: "Add Consistency Rules", description: "Track story facts to catch contradictions as your manuscript grows.", targetTab: "consistency" },
    ],
    [
      "10 never exported and over 1000 words",
      { stats: { consistencyCount: 1, exportCount: 0, totalWords: 12345 } },
      { type: "first_export", title: "Export Your Manuscript", description: "You have 12,345 words — export to Word, PDF, or Markdown!", targetTab: "exports" },
    ],
  ])("rule %s", (_name, change, expected) => {
    const steps = nextSteps({ ...settled, ...change }, "en-US");
    expect(steps).toHaveLength(1);
    expect(steps[0]).toMatchObject(expected);
  });

  test.each<[string, Partial<NextStepInput>]>([
    ["nothing to suggest", {}],
    ["2 chapters without rules is not enough", { stats: { consistencyCount: 0, exportCount: 1, totalWords: 5000 }, chapters: [chapter("A", long), chapter("B", long)] }],
    ["exactly 1000 words is not enough to export", { stats: { consistencyCount: 1, exportCount: 0, totalWords: 1000 } }],
    ["no idea but no outline scenes either", { idea: null, outline: { acts: [{ scenes: [] , chapters: [{ title: "c", summary: "s" }] }] }, characterCount: 2 }],
  ])("%s", (_name, change) => {
    const steps = nextSteps({ ...settled, ...change }, "en-US").filter((step) => step.type !== "create_outline");
    expect(steps).toEqual([]);
  });
});

test("twelve empty chapters and no outline: best five by priority", () => {
  const steps = nextSteps({
    idea: null,
    outline: null,
    chapters: Array.from({ length: 12 }, (_, i) => chapter(`C${i + 1}`, "")),
    characterCount: 0,
    stats: { consistencyCount: 0, exportCount: 0, totalWords: 0 },
    notes: [{ resolved: false, content: "fix" }],
  });
  expect(steps.map((step) => [step.priority, step.title])).toEqual([
    [10, "Create Your Outline"],
    [8, "Draft 12 Empty Chapter(s)"],
    [6, "Create Your Characters"],
    [5, "Resolve 1 Open Note(s)"],
    [2, "Add Consistency Rules"],
  ]);
});

test("an act with an empty scenes list adds nothing even with chapters", () => {
  expect(outlineScenes({ acts: [{ scenes: [], chapters: [{ title: "x" }] }, { chapters: [{ title: "y" }] }, "odd"] })).toEqual([{ title: "y" }]);
});
