import { describe, expect, test } from "vitest";
import type { CharacterRow, RelationshipRow, WorldItemRow } from "./bible-rows";
import {
  addLookupName,
  bibleLookups,
  canonicalRoster,
  detectContradictions,
  nameMap,
  relationshipAliases,
  type Finding,
} from "./contradictions";
import { chapterTextForScan, readEntities, type ExtractedEntity } from "./entity-extraction";
import { scanOutcome, scanStatus, withoutDismissed, type ScanTally } from "./scan-status";

const person = (id: string, coreInfo: Record<string, unknown>): CharacterRow => ({ id, payload: { coreInfo } });
const entity = (name: string, type: ExtractedEntity["type"], count = 1, attributes: Record<string, string> = {}): ExtractedEntity => ({
  name,
  type,
  count,
  attributes: new Map(Object.entries(attributes)),
});

describe("readEntities", () => {
  const read = (value: unknown) => readEntities(value)?.map((e) => ({ ...e, attributes: Object.fromEntries(e.attributes) }));
  test.each([
    ["an object with an entity list", { entities: [{ name: " Anna ", type: "PERSON", count: 3, attributes: { age: "30" } }] }, [{ name: "Anna", type: "person", count: 3, attributes: { age: "30" } }]],
    ["a bare list", [{ name: "Ravenhold", type: "location", count: 2 }], [{ name: "Ravenhold", type: "location", count: 2, attributes: {} }]],
    ["a text holding JSON", '{"entities":[{"name":"Guild","type":"faction","count":1}]}', [{ name: "Guild", type: "faction", count: 1, attributes: {} }]],
    ["a missing or unknown type is a person", [{ name: "A" }, { name: "B", type: "ship" }], [
      { name: "A", type: "person", count: 1, attributes: {} },
      { name: "B", type: "person", count: 1, attributes: {} },
    ]],
    ["counts: 0, a text, 2.7, a negative", [{ name: "A", count: 0 }, { name: "B", count: "x" }, { name: "C", count: 2.7 }, { name: "D", count: -4 }], [
      { name: "A", type: "person", count: 1, attributes: {} },
      { name: "B", type: "person", count: 1, attributes: {} },
      { name: "C", type: "person", count: 2, attributes: {} },
      { name: "D", type: "person", count: 1, attributes: {} },
    ]],
    ["elements without a usable name are dropped", [{ name: "  " }, { type: "person" }, "Anna", null, { name: 7 }], []],
    [
      "attributes keep trimmed texts, numbers and true/false, and drop the rest",
      [{ name: "A", attributes: { " age ": " 30 ", " ": "x", blank: "  ", tall: true, height: 180, list: ["x"], obj: {}, none: null } }],
      [{ name: "A", type: "person", count: 1, attributes: { age: "30", tall: "true", height: "180" } }],
    ],
    ["attributes given as a list are ignored", [{ name: "A", attributes: ["age", "30"] }], [{ name: "A", type: "person", count: 1, attributes: {} }]],
    ["an attribute named like an object property is an ordinary key", [{ name: "A", attributes: { __proto__: "x", constructor: "y" } }], [
      { name: "A", type: "person", count: 1, attributes: { constructor: "y" } },
    ]],
  ])("%s", (_name, value, expected) => {
    expect(read(value)).toEqual(expected);
  });

  test.each([
    ["a text that is not JSON", "sorry, I cannot"],
    ["an object without a list", { entities: "none" }],
    ["a number", 42],
    ["null", null],
  ])("%s has no entity list", (_name, value) => {
    expect(readEntities(value)).toBeNull();
  });
});

test.each([
  ["a short chapter is sent as it is", "  One two\nthree  ", "  One two\nthree  "],
  ["3000 words are sent whole", Array.from({ length: 3000 }, () => "w").join("\n"), Array.from({ length: 3000 }, () => "w").join("\n")],
  ["5000 words are cut to 3000 and marked", Array.from({ length: 5000 }, (_, i) => `w${i}`).join("  "), `${Array.from({ length: 3000 }, (_, i) => `w${i}`).join(" ")}\n[...truncated]`],
])("chapterTextForScan: %s", (_name, content, expected) => {
  expect(chapterTextForScan(content)).toBe(expected);
});

describe("the name map", () => {
  test("the/no-the: each form finds the other, and the first owner of a key keeps it", () => {
    const lookup = new Map<string, string>();
    addLookupName(lookup, "The Phantom", "phantom");
    addLookupName(lookup, "Raven", "raven");
    addLookupName(lookup, "phantom", "impostor");
    addLookupName(lookup, "   ", "nobody");
    expect(Object.fromEntries(lookup)).toEqual({
      "the phantom": "phantom",
      phantom: "phantom",
      raven: "raven",
      "the raven": "raven",
    });
  });

  const anna = person("a", { fullName: " Anna Vale ", aliases: "Annie; Red\nThe Vale,  ", age: "30", gender: "", profession: "Smith" });
  const ben = person("b", { fullName: "Ben" });
  const nameless = person("n", { fullName: "  " });
  const flat: CharacterRow = { id: "f", payload: { name: "Old Tom", age: 70, gender: "male", profession: "none" } };
  const relationships: RelationshipRow[] = [
    { characterId1: "a", characterId2: "b", description: " Sister " },
    { characterId1: "a", characterId2: "b", description: "rival" },
    { characterId1: "a", characterId2: "n", description: "friend" },
  ];

  test("kinship descriptions give each side an alias; other words and nameless characters give none", () => {
    const aliases = relationshipAliases(relationships, nameMap([anna, ben, nameless]));
    expect(Object.fromEntries(aliases)).toEqual({ a: ["Ben's sister"], b: ["Anna Vale's sister"] });
  });

  test("the roster: names trimmed, aliases split at commas, semicolons and line breaks, then kinship; flat profiles give age and gender", () => {
    const roster = canonicalRoster([anna, nameless, ben, flat], relationshipAliases(relationships, nameMap([anna, ben])));
    expect(roster).toEqual([
      { id: "a", name: "Anna Vale", aliases: ["Annie", "Red", "The Vale", "Ben's sister"], attributes: { age: "30", profession: "Smith" } },
      { id: "b", name: "Ben", aliases: ["Anna Vale's sister"] },
      { id: "f", name: "Old Tom", aliases: [], attributes: { age: "70", gender: "male" } },
    ]);
  });

  test.each([
    ["the full name, any case", "anna vale", "a"],
    ["an alias after a semicolon", "Red", "a"],
    ["an alias without its 'the'", "Vale", "a"],
    ["a kinship alias", "Ben's sister", "a"],
    ["the other side's kinship alias", "Anna Vale's sister", "b"],
    ["'the' added to a name", "the Ben", "b"],
  ])("a person named %s is on the roster", (_name, prose, id) => {
    const lookups = bibleLookups([anna, ben], [], relationships);
    expect(lookups.characters.get(prose.toLowerCase())?.id).toBe(id);
  });
});

describe("detectContradictions", () => {
  const characters = [
    person("a", { fullName: "Anna", age: "Thirty ", profession: "smith" }),
    person("p", { fullName: "The Phantom" }),
  ];
  const items: WorldItemRow[] = [
    { id: "w1", type: "LOCATION", name: "Ravenhold", data: {} },
    { id: "w2", type: "FACTION", name: "Iron Guild", data: {} },
  ];
  const lookups = bibleLookups(characters, items, []);
  const summary = (findings: Finding[]) => findings.map((f) => [f.dismissalKey, f.severity, f.message, f.detail]);

  test.each([
    ["a known name in any case gives nothing", [entity("ANNA", "person", 4), entity("phantom", "person"), entity("ravenhold", "location"), entity("the iron guild", "faction")], []],
    [
      "an unknown person mentioned once is soft",
      [entity("Gregor", "person")],
      [["unknown_character:gregor", "soft", '"Gregor" isn\'t in your character roster', "Mentioned once. If this is a one-off (innkeeper, passing guard), you can dismiss."]],
    ],
    [
      "an unknown person mentioned twice is soft",
      [entity("Gregor", "person", 2)],
      [["unknown_character:gregor", "soft", '"Gregor" isn\'t in your character roster', "Mentioned 2 times. If this is a one-off (innkeeper, passing guard), you can dismiss."]],
    ],
    [
      "an unknown person mentioned three times is hard and recurring",
      [entity("Gregor", "person", 3)],
      [["unknown_character:gregor", "hard", '"Gregor" isn\'t in your character roster', "Mentioned 3 times, looks like a recurring character. Add them to the roster, or rename/replace in the draft."]],
    ],
    [
      "a person named like a place is not on the roster",
      [entity("Ravenhold", "person")],
      [["unknown_character:ravenhold", "soft", '"Ravenhold" isn\'t in your character roster', "Mentioned once. If this is a one-off (innkeeper, passing guard), you can dismiss."]],
    ],
    [
      "a place named like a character is not in the world",
      [entity("Anna", "location", 3)],
      [["unknown_location:anna", "hard", '"Anna" isn\'t in your worldbuilding', "Mentioned 3 times. Add it as a worldbuilding location to make it canonical, or check for typos against existing locations."]],
    ],
    [
      "an unknown faction",
      [entity("Red Hand", "faction", 1)],
      [["unknown_faction:red hand", "soft", '"Red Hand" isn\'t a known faction', "Mentioned once. Add to worldbuilding or rename to match an existing group."]],
    ],
    ["an age differing only in case and spaces", [entity("Anna", "person", 1, { age: " thirty" })], []],
    [
      "a different age is hard, keyed by the lower-cased attribute",
      [entity("Anna", "person", 2, { Age: "forty" })],
      [["attr_mismatch:a:age", "hard", "Anna's Age differs from canonical", 'Prose says "forty", roster says "Thirty".']],
    ],
    ["an attribute the roster does not hold gives nothing", [entity("Anna", "person", 1, { eye_color: "blue", gender: "female" })], []],
    ["a character without attributes gives nothing", [entity("Phantom", "person", 1, { age: "12" })], []],
    ["an attribute named like an object property gives nothing", [entity("Anna", "person", 1, { constructor: "x", toString: "y" })], []],
    [
      "one name listed twice gives one finding",
      [entity("Gregor", "person", 1), entity("gregor", "person", 5)],
      [["unknown_character:gregor", "soft", '"Gregor" isn\'t in your character roster', "Mentioned once. If this is a one-off (innkeeper, passing guard), you can dismiss."]],
    ],
  ])("%s", (_name, entities, expected) => {
    expect(summary(detectContradictions(entities, lookups))).toEqual(expected);
  });

  test("a mismatch names its character for the fix", () => {
    const [finding] = detectContradictions([entity("Anna", "person", 2, { profession: "baker" })], lookups);
    expect(finding).toMatchObject({ type: "attribute_mismatch", entity: "Anna", occurrences: 2, canonicalRef: { id: "a", name: "Anna", type: "character" } });
  });

  test("findings are ordered hard first, then most mentioned, then by name", () => {
    const findings = detectContradictions(
      [
        entity("Zed", "person", 1),
        entity("Bram", "person", 4),
        entity("Anna", "person", 1, { age: "ten" }),
        entity("Cole", "person", 1),
        entity("Ash", "location", 4),
        entity("Dunmore", "faction", 9),
      ],
      lookups,
    );
    expect(findings.map((f) => `${f.severity} ${f.occurrences} ${f.entity}`)).toEqual([
      "hard 9 Dunmore",
      "hard 4 Ash",
      "hard 4 Bram",
      "hard 1 Anna",
      "soft 1 Cole",
      "soft 1 Zed",
    ]);
  });
});

describe("scan outcome and status", () => {
  const tally = (overrides: Partial<ScanTally>): ScanTally => ({ chapters: 3, total: 0, visible: 0, failedCalls: 0, lastError: null, unreadable: 0, ...overrides });
  const notRunning = "AI provider is not running — start Ollama or LM Studio and try again";
  const timedOut = "The model took longer than the 90-second time-out. Raise Response Timeout in Settings.";

  test.each([
    ["nothing found", tally({}), "clear", "No contradictions found!"],
    ["everything dismissed", tally({ total: 2 }), "clear", "No NEW contradictions (2 previously dismissed)."],
    ["one finding", tally({ total: 1, visible: 1 }), "findings", "Found 1 contradiction."],
    ["some dismissed", tally({ total: 5, visible: 3 }), "findings", "Found 3 contradictions (2 dismissed)."],
    [
      "an unreadable chapter is never all clear",
      tally({ unreadable: 1 }),
      "incomplete",
      "No contradictions found! AI returned unparseable output for 1 chapter — re-running usually fixes it.",
    ],
    [
      "a failed call is counted apart from unreadable answers",
      tally({ unreadable: 2, failedCalls: 1, lastError: "AI provider error: 500 Internal Server Error" }),
      "incomplete",
      "No contradictions found! AI returned unparseable output for 2 chapters — re-running usually fixes it. The AI request failed for 1 chapter: AI provider error: 500 Internal Server Error",
    ],
    ["every call failed to connect", tally({ failedCalls: 3, lastError: notRunning }), "error", notRunning],
    ["every call ran out of time", tally({ failedCalls: 3, lastError: timedOut }), "error", timedOut],
    ["every call failed otherwise", tally({ failedCalls: 3, lastError: "AI provider error: 404 Not Found" }), "error", "The AI request failed for every chapter: AI provider error: 404 Not Found"],
    ["findings with a failed chapter", tally({ total: 1, visible: 1, failedCalls: 2, lastError: "x" }), "findings", "Found 1 contradiction. The AI request failed for 2 chapters: x"],
  ])("%s", (_name, value, outcome, status) => {
    expect(scanOutcome(value)).toBe(outcome);
    expect(scanStatus(value)).toBe(status);
  });

  test("dismissed keys hide a finding in every chapter", () => {
    const finding = (id: string, key: string) => ({ id, dismissalKey: key }) as Finding;
    const kept = withoutDismissed([finding("c1:k", "k"), finding("c2:k", "k"), finding("c2:j", "j")], new Set(["k"]));
    expect(kept.map((f) => f.id)).toEqual(["c2:j"]);
  });
});
