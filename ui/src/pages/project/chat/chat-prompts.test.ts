import { describe, expect, test } from "vitest";
import { chapterRecord } from "../../../test/project-fixtures";
import {
  ASSISTANT_INSTRUCTIONS,
  buildAssistantPrompt,
  buildCharacterPrompt,
  keyLabel,
  squashText,
  type AssistantPromptInput,
  type PromptCharacter,
} from "./chat-prompts";

describe("squashText", () => {
  test.each([
    ["not a text: null", null, 10, ""],
    ["not a text: a number", 42, 10, ""],
    ["not a text: an object", { a: 1 }, 10, ""],
    ["trimmed", "  calm sea  ", 20, "calm sea"],
    ["a run of line feeds with the white space around it", "one  \n\n   two\nthree", 40, "one two three"],
    ["carriage returns belong to the run", "one\r\n\r\ntwo", 20, "one two"],
    ["spaces inside a line stay", "one   two\tthree", 40, "one   two\tthree"],
    ["exactly the length: kept whole", "abcde", 5, "abcde"],
    ["longer: cut and marked", "abcdef", 5, "abcde..."],
    ["cut after the squashing", "ab\n\ncd\nef", 5, "ab cd..."],
  ])("%s", (_name, value, length, expected) => {
    expect(squashText(value, length)).toBe(expected);
  });
});

test.each([
  ["socialStructure", "Social Structure"],
  ["population", "Population"],
  ["climateAndSeasons", "Climate And Seasons"],
  ["Leader", "Leader"],
])("a data key %s reads as the label %s", (key, label) => {
  expect(keyLabel(key)).toBe(label);
});

const project = (overrides: Partial<AssistantPromptInput["project"]> = {}) => ({
  title: "The Tide Door",
  idea: null,
  style: null,
  outline: null,
  ...overrides,
});

const structured = (fullName: string, extra: Record<string, unknown> = {}) => ({
  coreInfo: { fullName, aliases: "", ...(extra.coreInfo as object) },
  narrative: { logline: "", tags: [], ...(extra.narrative as object) },
  ...Object.fromEntries(Object.entries(extra).filter(([k]) => k !== "coreInfo" && k !== "narrative")),
});

const character = (id: string, payload: unknown): PromptCharacter => ({ id, payload });

const input = (overrides: Partial<AssistantPromptInput> = {}): AssistantPromptInput => ({
  project: project(),
  characters: [],
  worldItems: [],
  consistencyItems: [],
  compass: null,
  nodes: [],
  relationships: [],
  question: "",
  ...overrides,
});

const HEAD = 'You are an AI writing assistant for Tallowind, helping the author with their story: "The Tide Door".\n';

describe("buildAssistantPrompt: head and sections", () => {
  test("an empty story bible gives the head and the instructions only", () => {
    expect(buildAssistantPrompt(input())).toBe(`${HEAD}\n${ASSISTANT_INSTRUCTIONS}`);
  });

  test("premise, style, guidelines and compass in the head", () => {
    const prompt = buildAssistantPrompt(
      input({
        project: project({
          idea: "  A keeper\n\nfinds a door.  ",
          style: { tone: "Wistful", genre: "Fantasy", pov: "first_person", voice: "", guidelines: { dos: ["Show", "Smell"], donts: [] } },
        }),
        compass: {
          theme: "Grief",
          centralConflict: null,
          worldRules: ["The tide keeps time", "", 3],
          characterGoals: { Mara: "Find her brother", Jon: "" },
        },
      }),
    );
    expect(prompt.split("\n").slice(0, 18)).toEqual([
      HEAD.trimEnd(),
      "",
      "STORY PREMISE:",
      "A keeper finds a door.",
      "",
      "STYLE:",
      "- Genre: Fantasy",
      "- Tone: Wistful",
      "- POV: first_person",
      "",
      "STYLE GUIDELINES:",
      "- Do: Show, Smell",
      "",
      "STORY COMPASS (keep the story aligned with these):",
      "- Theme: Grief",
      "- World rules: The tide keeps time",
      "- Character goals: Mara: Find her brother",
      "",
    ]);
  });

  test("every section's lines at a large budget, in the sections' order", () => {
    const mara = character("c1", structured("Mara Vell", { narrative: { logline: "A keeper\nof lights" }, quickRef: { fears: "Deep water" } }));
    const jon = character("c2", { name: "Jon", role: "Ferryman" });
    const nodes = [
      chapterRecord({ id: "part", nodeType: "PART", title: "Part One", sortOrder: 0 }),
      chapterRecord({ id: "ch1", nodeType: "CHAPTER", title: "Arrival", parentId: "part", sortOrder: 0, content: "Mara came.\n\nThe sea rose." }),
      chapterRecord({ id: "sc1", nodeType: "SCENE", title: "Dock", parentId: "ch1", sortOrder: 0, content: "   " }),
    ];
    const prompt = buildAssistantPrompt(
      input({
        project: project({
          outline: {
            acts: [
              null,
              {
                title: "Descent",
                description: "Into\nthe deep",
                scenes: [{ title: "  The dock ", summary: "They meet", pov: "Mara", outcome: "A deal" }, "junk", { title: "" }],
              },
            ],
          },
        }),
        characters: [mara, jon],
        relationships: [
          { characterId1: "c1", characterId2: "c2", type: "RIVALRY", description: "Old grudge", dynamics: null, history: "" },
          { characterId1: "c1", characterId2: "gone", type: "FAMILY", description: null, dynamics: null, history: null },
          { characterId1: "c1", characterId2: "c2", type: "CUSTOM_LINK", description: null, dynamics: null, history: null },
        ],
        worldItems: [{ name: "Saltmarch", type: "location", data: { description: "A town", socialStructure: "Guilds", tags: ["x"], size: 3 } }],
        consistencyItems: [{ category: "rule", title: "Tides", content: "Twice\na day" }],
        nodes,
        budget: 100_000,
      }),
    );
    const body = prompt.slice(HEAD.length + 1, prompt.indexOf(ASSISTANT_INSTRUCTIONS) - 1);
    expect(body.split("\n")).toEqual([
      "STORY STRUCTURE (acts and scenes, in order):",
      "- Act 2: Descent: Into the deep",
      "  - Act 2, Scene 1: The dock — They meet",
      "      POV: Mara | Outcome: A deal",
      "  - Act 2, Scene 3: (untitled scene)",
      "",
      "CHARACTERS (the complete cast you know about):",
      "- Mara Vell — A keeper of lights",
      "    Fears: Deep water",
      "- Jon",
      "    Role: Ferryman",
      "",
      "CHARACTER RELATIONSHIPS (explicit links the author recorded):",
      "- Mara Vell and Jon — Rivalry: Old grudge",
      "- Mara Vell and Jon — CUSTOM_LINK",
      "",
      "WORLD ELEMENTS:",
      "- Saltmarch (location)",
      "    A town",
      "    Social Structure: Guilds",
      "",
      "CONSISTENCY RULES (established facts that must stay true):",
      "- [rule] Tides: Twice a day",
      "",
      "MANUSCRIPT STRUCTURE:",
      "- [Part] Part One",
      "  - [Chapter] Arrival (5 words)",
      "    - [Scene] Dock",
      "",
      "RECENT WRITING (latest content for continuity):",
      "- Chapter: Arrival — ...Mara came. The sea rose.",
      "- Scene: Dock — (empty)",
      "",
    ]);
  });

  test("recent writing holds the last three chapters or scenes and the last 600 characters of each", () => {
    const long = `${"a".repeat(100)}${"b".repeat(600)}`;
    const nodes = [1, 2, 3, 4].map((n) =>
      chapterRecord({ id: `c${n}`, title: `Ch ${n}`, sortOrder: n, content: n === 4 ? long : `text ${n}` }),
    );
    const prompt = buildAssistantPrompt(input({ nodes, budget: 100_000 }));
    const recent = prompt.slice(prompt.indexOf("RECENT WRITING")).split("\n").slice(1, 4);
    expect(recent).toEqual(["- Chapter: Ch 2 — ...text 2", "- Chapter: Ch 3 — ...text 3", `- Chapter: Ch 4 — ...${"b".repeat(600)}`]);
  });

  test("the default budget is 3000 characters", () => {
    const characters = Array.from({ length: 80 }, (_, i) => character(`c${i}`, { name: `Person ${i}`, role: "x".repeat(40) }));
    const prompt = buildAssistantPrompt(input({ characters }));
    expect(prompt.length).toBeLessThanOrEqual(3000);
    expect(prompt.length).toBeGreaterThan(2800);
    expect(prompt).toMatch(/ {2}\.\.\. and \d+ more characters \(not shown; ask about one by name and it will be included\)/);
  });
});

describe("buildAssistantPrompt: scoring", () => {
  const cast = [
    character("a", { name: "Alder" }),
    character("b", structured("Bram Stone", { coreInfo: { aliases: "The Miller" } })),
    character("c", { name: "Cole" }),
    character("d", { name: "Dara" }),
  ];
  const castOrder = (prompt: string) =>
    prompt
      .split("\n")
      .filter((line) => /^- (Alder|Bram Stone|Cole|Dara)$/.test(line))
      .map((line) => line.slice(2));
  const recentNodes = (text: string) => [chapterRecord({ id: "x", content: text })];

  test.each([
    ["no mentions: list order", "", "", ["Alder", "Bram Stone", "Cole", "Dara"]],
    ["named in the question first", "What does dara want?", "", ["Dara", "Alder", "Bram Stone", "Cole"]],
    ["an alias counts", "Is the miller honest?", "", ["Bram Stone", "Alder", "Cole", "Dara"]],
    ["the question outweighs the recent text", "Tell me about Cole", "Dara and Bram walked.", ["Cole", "Bram Stone", "Dara", "Alder"]],
    ["both add up", "Cole or Dara?", "Dara slept.", ["Dara", "Cole", "Alder", "Bram Stone"]],
    ["whole words only", "Colette and Aldersgate", "", ["Alder", "Bram Stone", "Cole", "Dara"]],
  ])("%s", (_name, question, recent, expected) => {
    const prompt = buildAssistantPrompt(input({ characters: cast, question, nodes: recentNodes(recent), budget: 100_000 }));
    expect(castOrder(prompt)).toEqual(expected);
  });

  test("world elements named in the question come first, then those in the recent text", () => {
    const worldItems = ["Saltmarch", "Greywater", "Hollow Keep"].map((name) => ({ name, type: "place", data: {} }));
    const prompt = buildAssistantPrompt(
      input({ worldItems, question: "Who rules hollow keep?", nodes: recentNodes("At Greywater."), budget: 100_000 }),
    );
    const names = prompt.split("\n").filter((line) => line.endsWith("(place)"));
    expect(names).toEqual(["- Hollow Keep (place)", "- Greywater (place)", "- Saltmarch (place)"]);
  });
});

describe("buildAssistantPrompt: packing into small budgets", () => {
  const characters = Array.from({ length: 6 }, (_, i) => character(`c${i}`, { name: `Name${i}`, role: `role ${i} `.repeat(4) }));
  const bible = (budget: number, question = "") =>
    input({
      characters,
      worldItems: [{ name: "Saltmarch", type: "town", data: { description: "Salt and wind" } }],
      consistencyItems: [{ category: "rule", title: "Tides", content: "Twice a day" }],
      nodes: [chapterRecord({ id: "c", title: "One", content: "Words here." })],
      question,
      budget,
    });
  const minimum = buildAssistantPrompt(bible(0)).length;
  const budgets = Array.from({ length: 900 }, (_, i) => minimum + i);
  const headings = ["CHARACTERS (", "WORLD ELEMENTS:", "CONSISTENCY RULES (", "MANUSCRIPT STRUCTURE:", "RECENT WRITING ("];
  const shownNames = (prompt: string) => [...prompt.matchAll(/^- (Name\d)$/gm)].map((m) => m[1]);

  test("no budget is exceeded and a bigger budget never shows less", () => {
    let previous = -1;
    for (const budget of budgets) {
      const prompt = buildAssistantPrompt(bible(budget));
      expect(prompt.length, `budget ${budget}`).toBeLessThanOrEqual(budget);
      expect(prompt.length).toBeGreaterThanOrEqual(previous);
      previous = prompt.length;
      // The sections present are always the first ones of the order: a section that does not fit
      // ends the packing.
      const present = headings.map((h) => prompt.includes(`\n${h}`));
      expect(present.indexOf(false) === -1 || present.slice(present.indexOf(false)).every((p) => !p), `budget ${budget}`).toBe(true);
    }
  });

  test("left-out characters are counted, and the shown ones follow the scoring order", () => {
    const notes = new Set<string>();
    for (const budget of budgets) {
      const prompt = buildAssistantPrompt(bible(budget, "Is Name4 kind to Name2?"));
      const shown = shownNames(prompt);
      expect(shown, `budget ${budget}`).toEqual(["Name2", "Name4", "Name0", "Name1", "Name3", "Name5"].slice(0, shown.length));
      const note = /^ {2}\.\.\. and (\d+) more characters \(not shown; ask about one by name and it will be included\)$/m.exec(prompt);
      if (note) {
        expect(Number(note[1]) + shown.length).toBe(6);
        notes.add(note[1]);
      } else if (shown.length > 0) {
        // Without the note every character is shown, or the note did not fit even beside one.
        expect([1, 6], `budget ${budget}`).toContain(shown.length);
      }
    }
    // The sweep met the note for several counts, down to a single character shown.
    expect(notes.size).toBeGreaterThanOrEqual(3);
    expect(notes).toContain("5");
  });

  test("a heading that does not fit ends the packing even when later sections are small", () => {
    const prompt = buildAssistantPrompt(bible(minimum + 30));
    expect(prompt).toBe(buildAssistantPrompt(bible(0)));
    expect(prompt).not.toContain("MANUSCRIPT STRUCTURE:");
  });
});

describe("buildCharacterPrompt", () => {
  const book = project({ idea: `A keeper finds a door. ${"x".repeat(400)}`, style: { genre: "Fantasy", tone: "" } });

  test("a structured profile gives its filled fields in order, then the custom fields", () => {
    const payload = {
      coreInfo: { fullName: "Mara Vell", aliases: "The Keeper", age: " 34 ", physicalDescription: "", currentLocation: "Saltmarch" },
      narrative: { logline: "Lights the way" },
      psychological: { likes: "Storms", coreTemperament: "Wry" },
      motivation: { external: { goal: "Find Bram" }, internal: { conflict: "Guilt" } },
      arc: { startingPoint: "Alone", growth: "Trust" },
      relationships: { friendships: "Jon" },
      quickRef: { secrets: "She opened the door", otherNotes: "Hums" },
      customFields: [
        { id: "1", label: "Boat", value: "The Gull" },
        { id: "2", label: " ", value: "hidden" },
        { id: "3", label: "Empty", value: "" },
      ],
    };
    const prompt = buildCharacterPrompt(book, character("m", payload));
    const lines = prompt.split("\n");
    expect(lines[0]).toBe('You are Mara Vell, a character in the story "The Tide Door".');
    expect(lines.slice(4, 9)).toEqual([
      "WORLD CONTEXT:",
      '- Story: "The Tide Door"',
      "- Genre: Fantasy",
      `- Premise: ${`A keeper finds a door. ${"x".repeat(400)}`.slice(0, 300)}`,
      "",
    ]);
    const identity = lines.slice(lines.indexOf("YOUR IDENTITY — Mara Vell:") + 1, lines.indexOf("INSTRUCTIONS:") - 1);
    expect(identity).toEqual([
      "- Also known as: The Keeper",
      "- Age: 34",
      "- Location: Saltmarch",
      "- Role in story: Lights the way",
      "- Temperament: Wry",
      "- Things you like: Storms",
      "- External goal: Find Bram",
      "- Internal conflict: Guilt",
      "- Where you started: Alone",
      "- Your growth: Trust",
      "- Friends: Jon",
      "- Secrets (you know these but rarely reveal them): She opened the door",
      "- Additional: Hums",
      "- Boat: The Gull",
    ]);
    expect(prompt).toContain("\nINSTRUCTIONS:\n- Speak as Mara Vell. Use first person.\n");
    expect(prompt.endsWith("- Keep responses conversational, not a wall of exposition.")).toBe(true);
  });

  test("a flat profile gives its text fields under their own labels", () => {
    const payload = { name: "Jon", role: "Ferryman", voice: "Gruff", habits: "Whittles", arc: "Learns to stay", skills: ["a list"], notes: "" };
    const prompt = buildCharacterPrompt(project(), character("j", payload));
    const lines = prompt.split("\n");
    expect(lines.slice(4, 7)).toEqual(["WORLD CONTEXT:", '- Story: "The Tide Door"', ""]);
    const identity = lines.slice(lines.indexOf("YOUR IDENTITY — Jon:") + 1, lines.indexOf("INSTRUCTIONS:") - 1);
    expect(identity).toEqual(["- Role: Ferryman", "- Voice and speech: Gruff", "- Habits: Whittles", "- Your arc: Learns to stay"]);
  });

  test("a profile that is not an object speaks as Unnamed with no identity lines", () => {
    const prompt = buildCharacterPrompt(project(), character("u", null));
    expect(prompt).toContain("YOUR IDENTITY — Unnamed:\n\nINSTRUCTIONS:\n- Speak as Unnamed.");
  });

  test("a small budget cuts the identity and marks the cut; the instructions stay whole", () => {
    const payload = { name: "Jon", background: "b".repeat(5000) };
    const whole = buildCharacterPrompt(project(), character("j", payload), 100_000);
    const instructions = whole.slice(whole.indexOf("INSTRUCTIONS:"));
    const cut = buildCharacterPrompt(project(), character("j", payload), 1200);
    const room = 1200 - instructions.length - 2;
    expect(cut).toBe(`${whole.slice(0, room)}\n...\n\n${instructions}`);
    // No room at all: nothing is cut.
    expect(buildCharacterPrompt(project(), character("j", payload), 10)).toBe(whole);
  });
});
