import { describe, expect, test } from "vitest";
import type { ConsistencyItem } from "../../../core/records/consistency-items";
import type { CharacterRow, WorldItemRow } from "./bible-rows";
import {
  categoryForWorldType,
  characterRuleText,
  EMPTY_CHARACTER_TEXT,
  EMPTY_WORLD_ITEM_TEXT,
  planSync,
  syncSummary,
  worldItemReference,
  worldItemRuleText,
} from "./rule-sync";

const structured = (coreInfo: Record<string, unknown>, rest: Record<string, unknown> = {}) => ({ coreInfo, ...rest });
const character = (id: string, payload: unknown): CharacterRow => ({ id, payload });
const item = (id: string, type: string, name: string, data: unknown = {}): WorldItemRow => ({ id, type, name, data });
const rule = (id: string, category: string, title: string, content: string, reference: string | null) =>
  ({ id, category, title, content, reference }) as Pick<ConsistencyItem, "id" | "category" | "title" | "content" | "reference">;

describe("characterRuleText", () => {
  test.each([
    ["an empty structured profile", structured({}), EMPTY_CHARACTER_TEXT],
    ["a flat profile with nothing filled", { name: "Old" }, EMPTY_CHARACTER_TEXT],
    [
      "structured lines in their order, values untrimmed",
      structured(
        { fullName: "Elara", age: " 30", gender: "female", profession: "smith", currentLocation: "Ravenhold" },
        { narrative: { logline: "The heir" }, motivation: { external: { goal: "Win" }, internal: { conflict: "Doubt" } }, quickRef: { otherNotes: "Left-handed" } },
      ),
      "Gender: female\nAge:  30\nProfession: smith\nLocation: Ravenhold\nRole: The heir\nGoal: Win\nInternal Conflict: Doubt\nNotes: Left-handed",
    ],
    [
      "tastes and custom fields between the head and the goals",
      structured(
        { age: "30" },
        { psychological: { likes: " tea ", dislikes: "  " }, customFields: [{ id: "c", label: " Eyes ", value: " violet " }], arc: { endState: "Queen" } },
      ),
      "Age: 30\nLikes: tea\nEyes: violet\nArc End: Queen",
    ],
    ["a flat profile with a number age", { name: "Old", role: "guard", age: 41, voice: "gruff" }, "Role: guard\nAge: 41\nVoice/Speech: gruff"],
  ])("%s", (_name, payload, expected) => {
    expect(characterRuleText(payload)).toBe(expected);
  });
});

describe("world items", () => {
  test.each([
    ["description then details in label order", item("w", "LOCATION", "Ravenhold", { landmarks: "Tower", description: "A city", climate: "Cold" }), "A city\nClimate: Cold\nLandmarks: Tower"],
    ["a detail of another type is not listed", item("w", "FACTION", "Guild", { climate: "Cold", leader: "Mara" }), "Leader: Mara"],
    ["no details", item("w", "CULTURE", "Folk", { description: "  " }), EMPTY_WORLD_ITEM_TEXT],
    ["data that is not an object", item("w", "HISTORY", "War", "corrupt"), EMPTY_WORLD_ITEM_TEXT],
  ])("%s", (_name, world, expected) => {
    expect(worldItemRuleText(world)).toBe(expected);
  });

  test.each([
    ["LOCATION", "LOCATION", "Location entry"],
    ["HISTORY", "EVENT", "History entry"],
    ["MAGIC_SYSTEM", "RULE", "Magic system entry"],
    ["FACTION", "RULE", "Faction entry"],
    ["TECHNOLOGY", "RULE", "Technology entry"],
    ["CULTURE", "RULE", "Culture entry"],
    ["SPACESHIP", "CUSTOM", "Spaceship entry"],
  ])("%s files under %s with the reference %s", (type, category, reference) => {
    expect(categoryForWorldType(type)).toBe(category);
    expect(worldItemReference(type)).toBe(reference);
  });
});

describe("planSync", () => {
  const elara = character("c1", structured({ fullName: "Elara", age: "30" }));
  const elaraText = "Age: 30";

  test.each([
    {
      name: "creates a rule per character and item when none exist",
      rules: [],
      characters: [elara, character("c2", {})],
      items: [item("w1", "HISTORY", "The Fall", { era: "Old" })],
      expected: [
        { kind: "create", category: "CHARACTER", title: "Elara", content: elaraText, reference: "Character profile" },
        { kind: "create", category: "CHARACTER", title: "Unnamed", content: EMPTY_CHARACTER_TEXT, reference: "Character profile" },
        { kind: "create", category: "EVENT", title: "The Fall", content: "Era: Old", reference: "History entry" },
      ],
    },
    {
      name: "leaves an unchanged synced rule alone",
      rules: [rule("r1", "CHARACTER", "elara", elaraText, "Character profile")],
      characters: [elara],
      items: [],
      expected: [],
    },
    {
      name: "updates its own rule when the text changed",
      rules: [rule("r1", "CHARACTER", "ELARA", "Age: 29", "Character profile")],
      characters: [elara],
      items: [],
      expected: [{ kind: "update", id: "r1", title: "Elara", content: elaraText, reference: "Character profile" }],
    },
    {
      name: "updates its own rule when an item changed type within one category",
      rules: [rule("r1", "RULE", "Guild", "Leader: Mara", "Faction entry")],
      characters: [],
      items: [item("w1", "CULTURE", "Guild", { customs: "Bows" })],
      expected: [{ kind: "update", id: "r1", title: "Guild", content: "Customs: Bows", reference: "Culture entry" }],
    },
    {
      name: "leaves the writer's own rule with the same title alone and makes no second one",
      rules: [rule("r1", "CHARACTER", "Elara", "Her eyes are violet", "Chapter 1"), rule("r2", "CHARACTER", "Tom", "Tall", null)],
      characters: [elara, character("c2", structured({ fullName: "Tom" }))],
      items: [],
      expected: [],
    },
    {
      name: "updates the synced rule when the writer also has one with that title",
      rules: [rule("r1", "CHARACTER", "Elara", "Her eyes are violet", "Chapter 1"), rule("r2", "CHARACTER", "Elara", "old", "Character profile")],
      characters: [elara],
      items: [],
      expected: [{ kind: "update", id: "r2", title: "Elara", content: elaraText, reference: "Character profile" }],
    },
    {
      name: "two characters with one name are handled once, the first listed winning",
      rules: [],
      characters: [elara, character("c9", structured({ fullName: "elara", age: "60" }))],
      items: [],
      expected: [{ kind: "create", category: "CHARACTER", title: "Elara", content: elaraText, reference: "Character profile" }],
    },
    {
      name: "a faction and a magic system with one name never flip their rule",
      rules: [rule("r1", "RULE", "Ember", "Leader: Ash", "Faction entry")],
      characters: [],
      items: [item("w1", "FACTION", "Ember", { leader: "Ash" }), item("w2", "MAGIC_SYSTEM", "Ember", { source: "Fire" })],
      expected: [],
    },
    {
      name: "a renamed character gets a new rule; the old one stays",
      rules: [rule("r1", "CHARACTER", "Elara", elaraText, "Character profile")],
      characters: [character("c1", structured({ fullName: "Elara Vane", age: "30" }))],
      items: [],
      expected: [{ kind: "create", category: "CHARACTER", title: "Elara Vane", content: elaraText, reference: "Character profile" }],
    },
  ])("$name", ({ rules, characters, items, expected }) => {
    expect(planSync(rules, characters, items)).toEqual(expected);
  });
});

test.each([
  [0, 0, null],
  [1, 0, "Sync complete — 1 new rule"],
  [3, 0, "Sync complete — 3 new rules"],
  [0, 2, "Sync complete — 2 updated"],
  [2, 1, "Sync complete — 2 new rules, 1 updated"],
])("syncSummary(%i, %i)", (created, updated, expected) => {
  expect(syncSummary(created, updated)).toBe(expected);
});
