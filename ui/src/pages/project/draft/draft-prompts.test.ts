import { describe, expect, it } from "vitest";
import type { Chapter } from "../../../lib/binder-tree";
import {
  buildWorldContext,
  characterLines,
  draftMessages,
  outlineSummary,
  previousContent,
  sceneDetails,
  selectionLabel,
  selectionMessages,
  withoutEchoedQuotes,
  type WorldContextInput,
} from "./draft-prompts";

const node = (id: string, title: string, content: string, extra: Partial<Chapter> = {}): Chapter => ({
  id,
  projectId: "p",
  title,
  content,
  sceneRef: null,
  sortOrder: 0,
  nodeType: "CHAPTER",
  parentId: null,
  collapsed: false,
  outlineActId: null,
  outlineSceneId: null,
  createdAt: "",
  updatedAt: "",
  ...extra,
});

describe("previousContent", () => {
  // A part holding one, two and three, a folded folder with four; reading order ignores folding.
  const nodes = [
    node("part", "Part", "", { nodeType: "PART", sortOrder: 0 }),
    node("one", "One", "First ending.", { parentId: "part", sortOrder: 0 }),
    node("two", "Two", `  ${"x".repeat(600)}END  `, { parentId: "part", sortOrder: 1, nodeType: "SCENE" }),
    node("three", "Three", "", { parentId: "part", sortOrder: 2 }),
    node("folder", "Folder", "", { nodeType: "FOLDER", sortOrder: 1, collapsed: true }),
    node("four", "Four", "Four text", { parentId: "folder" }),
  ];

  it.each([
    ["the first node gets none", "one", 2, ""],
    ["a node not in the list gets none", "nope", 2, ""],
    ["no open node gets none", null, 2, ""],
    [
      "the third gets the endings of the first two",
      "three",
      2,
      `## Previous Content (endings for continuity)\n\n### Chapter: One\n...First ending.\n\n### Scene: Two\n...${"x".repeat(497)}END...`,
    ],
    ["a count of 1 takes only the one before", "three", 1, `## Previous Content (endings for continuity)\n\n### Scene: Two\n...${"x".repeat(497)}END...`],
    ["blank nodes before are left out", "four", 1, ""],
  ])("%s", (_name, openId, count, expected) => {
    expect(previousContent(nodes, openId, count)).toBe(expected);
  });
});

describe("sceneDetails and outlineSummary", () => {
  it("lists present values in order, the intensity after the target", () => {
    expect(
      sceneDetails({ actTitle: "Act I", title: "Storm", summary: "", conflict: "Wind", setting: "Cliff", emotionalTarget: "dread", emotionalIntensity: 8 }),
    ).toBe("Act: Act I\nScene: Storm\nConflict: Wind\nSetting: Cliff\nEmotional Target: dread (intensity 8/10)");
    expect(sceneDetails(null)).toBe("");
  });

  it("summarises acts with numbered scenes, falling back to chapters and default titles", () => {
    expect(
      outlineSummary([
        { title: "Setup", scenes: [{ title: "Arrival", summary: "She comes." }, { summary: "" }] },
        { chapters: [{ title: "Fall" }] },
      ]),
    ).toBe("## Story Outline\n### Setup\n  1. Arrival — She comes.\n  2. Scene 2\n\n### Untitled Act\n  1. Fall");
    expect(outlineSummary([])).toBe("");
  });
});

describe("draftMessages", () => {
  const profile = { sceneWordTarget: [400, 800] as [number, number], chapterWordTarget: [1500, 3000] as [number, number] };

  it("joins the non-empty blocks in order and ends with the request for a scene", () => {
    const [system, user] = draftMessages({
      storyContext: "Story Title: T",
      worldContext: "## Worldbuilding\n- Harbor",
      outlineSummary: "",
      sceneDetails: "Scene: Storm",
      previousContent: "## Previous Content (endings for continuity)\n\n### Chapter: One\n...end",
      nodeType: "SCENE",
      title: "Storm",
      profile,
    });
    expect(system.role).toBe("system");
    expect(system.content).toMatch(/^You are a creative writing assistant/);
    expect(user.content).toBe(
      [
        "Story Title: T",
        "## Worldbuilding\n- Harbor",
        "## Current Scene Details\nScene: Storm",
        "## Previous Content (endings for continuity)\n\n### Chapter: One\n...end",
        "Write a compelling scene titled 'Storm'. Follow the current scene details above closely — hit the emotional target, incorporate the conflict, and deliver the intended outcome. Write 400-800 words of focused narrative prose. Use ONLY the characters and world elements described above. Make it engaging with vivid descriptions, dialogue, and emotion.",
      ].join("\n\n"),
    );
  });

  it("asks a chapter to follow the outline with the chapter range", () => {
    const [, user] = draftMessages({
      storyContext: "",
      worldContext: "",
      outlineSummary: "",
      sceneDetails: "",
      previousContent: "",
      nodeType: "CHAPTER",
      title: "One",
      profile,
    });
    expect(user.content).toBe(
      "Write a compelling chapter titled 'One'. Follow the story outline above. Write 1500-3000 words of narrative prose. Use ONLY the characters and world elements described above. Make it engaging with vivid descriptions, dialogue, and emotion.",
    );
  });
});

describe("buildWorldContext", () => {
  const mara = { id: "c1", payload: { coreInfo: { fullName: "Mara Vell", profession: "keeper", age: "34" }, arc: { startingPoint: "afraid", endState: "brave" } } };
  const tom = { id: "c2", payload: { name: "Tom", role: "smuggler" } };
  const input: WorldContextInput = {
    characters: [tom, mara],
    worldItems: [
      { type: "LOCATION", name: "Gull Rock", data: { description: "A rock." } },
      { type: "MAGIC_SYSTEM", name: "Tide Law", data: {} },
      { type: "LOCATION", name: "Harbor", data: null },
    ],
    consistencyItems: [{ category: "RULE", title: "No boats", content: "Nobody sails at night." }],
    compass: { theme: "Courage", centralConflict: null, worldRules: ["Tides obey"], characterGoals: {} },
    relationships: [
      { characterId1: "c1", characterId2: "c2", type: "RIVALRY", description: "old debt", dynamics: "" },
      { characterId1: "c1", characterId2: "gone", type: "FAMILY", description: null, dynamics: null },
    ],
    text: "Mara walked to the harbor.",
    now: 42,
  };

  it("puts mentioned characters and items first and keeps the block order", () => {
    const { text, record } = buildWorldContext(input);
    const order = ["## Story Compass", "## CHARACTER CANON", "### Mara Vell — keeper", "### Tom — smuggler", "### Established relationships", "HARD RULES", "## Worldbuilding", "## Consistency Rules"];
    const positions = order.map((marker) => text.indexOf(marker));
    expect(positions.every((p) => p >= 0)).toBe(true);
    expect([...positions].sort((a, b) => a - b)).toEqual(positions);
    expect(text).toContain("## Story Compass\nTheme: Courage\nWorld Rules: Tides obey\n\n");
    expect(text).toContain("- Mara Vell and Tom — Rivalry: old debt");
    expect(text).not.toContain("gone");
    expect(text).toContain("## Worldbuilding\n### LOCATION\n- Harbor\n- Gull Rock: A rock.\n\n### MAGIC SYSTEM\n- Tide Law");
    expect(text).toContain("## Consistency Rules\n- [RULE] No boats: Nobody sails at night.");
    expect(record).toEqual({
      matchedCharacters: [{ id: "c1", name: "Mara Vell" }],
      otherCharacters: [{ id: "c2", name: "Tom" }],
      matchedWorldItems: ["Harbor"],
      otherWorldItems: ["Gull Rock", "Tide Law"],
      consistencyRules: ["No boats"],
      hasCompass: true,
      builtAt: 42,
    });
  });

  it("is empty without any records", () => {
    expect(buildWorldContext({ ...input, characters: [], worldItems: [], consistencyItems: [], compass: null, relationships: [] }).text).toBe("");
  });

  it("writes a character's lines with the arc and the profession only when it is not the role", () => {
    expect(characterLines(mara.payload)).toEqual(["### Mara Vell — keeper", "Age: 34", "Arc: start: afraid → end: brave"]);
    expect(characterLines({ coreInfo: { fullName: " ", profession: "cook" }, role: "hero" })).toEqual(["### Unnamed Character — hero", "Profession: cook"]);
  });
});

describe("selection edits", () => {
  it.each([
    ["refine", "", "Refine selection"],
    ["insert", "", "Insert after selection"],
    ["custom", "Make it sad", "Custom: Make it sad"],
    ["custom", "x".repeat(61), `Custom: ${"x".repeat(60)}…`],
  ] as const)("%s labels as %s", (kind, instruction, label) => {
    expect(selectionLabel(kind, instruction)).toBe(label);
  });

  it.each([
    ["echoed straight quotes are removed", '"The middle sentence sings."', "The middle sentence hums.", "The middle sentence sings."],
    ["echoed curly quotes are removed", "\u201CThe middle sentence sings.\u201D", "The middle sentence hums.", "The middle sentence sings."],
    ["space inside the quotes goes with them", '" The middle sentence sings. "', "The middle sentence hums.", "The middle sentence sings."],
    ["only one pair goes", '""Sings.""', "Hums.", '""Sings.""'],
    ["a quoted selection keeps its quotes", '"Run!"', '"Go!"', '"Run!"'],
    ["a quoted selection with space around it keeps them", '"Run!"', ' "Go!" ', '"Run!"'],
    ["dialogue inside the answer is left whole", '"Go," she whispered, "now."', "She told him to go.", '"Go," she whispered, "now."'],
    ["an answer quoted on one side only", '"Go, she said.', "Go.", '"Go, she said.'],
    ["mismatched straight and curly quotes", '"Go.\u201D', "Go.", '"Go.\u201D'],
    ["an unquoted answer", "Plain.", "Plain text.", "Plain."],
    ["nothing but a pair of quotes", '""', "x", '""'],
  ])("%s", (_name, answer, selected, shown) => {
    expect(withoutEchoedQuotes(answer, selected)).toBe(shown);
  });

  it("quotes the passage and names it for an insertion", () => {
    expect(selectionMessages("insert", "She ran.")[1].content).toMatch(/\n\nPassage:\n"She ran\."$/);
    expect(selectionMessages("custom", "She ran.", "Make it sad")[1].content).toBe(
      'Apply this edit to the selected passage: Make it sad\n\nReturn ONLY the resulting text, nothing else.\n\nSelected passage:\n"She ran."',
    );
  });
});
