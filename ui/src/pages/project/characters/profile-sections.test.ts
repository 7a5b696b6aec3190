// What the editor sends as a character's payload after its edits.
import { describe, expect, test } from "vitest";
import { emptyCharacterProfile, normalizeCharacterProfile, type CharacterProfile } from "../../../lib/character-template";
import {
  SECTIONS,
  withCustomFieldAdded,
  withCustomFieldChanged,
  withCustomFieldRemoved,
  withField,
  withGoal,
  withSection,
  withTagAdded,
  withTagRemoved,
} from "./profile-sections";

const base = (): CharacterProfile => {
  const p = normalizeCharacterProfile({ ...emptyCharacterProfile(), mood: "kept", coreInfo: { fullName: "Mira", favouriteSword: "Vex" } });
  p.narrative.tags = ["brave"];
  p.customFields = [{ id: "f1", label: "Music", value: "jazz" }];
  return p;
};

describe("edits keep everything they do not touch", () => {
  test.each<[string, (p: CharacterProfile) => CharacterProfile, (p: CharacterProfile) => void]>([
    ["a field", (p) => withField(p, "coreInfo", "age", "31"), (p) => expect(p.coreInfo).toMatchObject({ age: "31", fullName: "Mira", favouriteSword: "Vex" })],
    ["a goal", (p) => withGoal(p, "internal", "conflict", "pride"), (p) => expect(p.motivation.internal).toEqual({ goal: "", motivation: "", conflict: "pride" })],
    ["a tag, trimmed, duplicates allowed", (p) => withTagAdded(withTagAdded(p, " brave "), "x"), (p) => expect(p.narrative.tags).toEqual(["brave", "brave", "x"])],
    ["a blank tag is no tag", (p) => withTagAdded(p, "   "), (p) => expect(p.narrative.tags).toEqual(["brave"])],
    ["a removed tag by its place", (p) => withTagRemoved(withTagAdded(p, "brave"), 0), (p) => expect(p.narrative.tags).toEqual(["brave"])],
    [
      "a custom field added and filled",
      (p) => withCustomFieldChanged(withCustomFieldAdded(p, "f2"), "f2", { label: "Dish", value: "stew" }),
      (p) => expect(p.customFields).toEqual([{ id: "f1", label: "Music", value: "jazz" }, { id: "f2", label: "Dish", value: "stew" }]),
    ],
    ["a custom field removed", (p) => withCustomFieldRemoved(p, "f1"), (p) => expect(p.customFields).toEqual([])],
  ])("%s", (_name, edit, check) => {
    const before = base();
    const snapshot = JSON.stringify(before);
    const after = edit(before);
    check(after);
    expect(JSON.stringify(before)).toBe(snapshot);
    expect(after.mood).toBe("kept");
    expect(after.psychological).toBe(before.psychological);
  });
});

test("a flat profile opens converted and its first edit sends the structured form, nothing dropped", () => {
  const flat = { name: "Old Tom", role: "Ferryman", voice: "gravelly", habits: "whittling", aliases: "Tom", secrets: "owes the river" };
  const payload = withField(normalizeCharacterProfile(flat), "coreInfo", "age", "60");
  expect(payload.coreInfo).toMatchObject({ fullName: "Old Tom", profession: "Ferryman", aliases: "Tom", age: "60" });
  expect(payload.quickRef.secrets).toBe("owes the river");
  expect(payload).toMatchObject({ voice: "gravelly", habits: "whittling" });
  expect(Object.keys(payload)).toEqual(expect.arrayContaining(SECTIONS.map((s) => s.key)));
});

test("an accepted section replaces only that section", () => {
  const before = base();
  const after = withSection(before, "narrative", { logline: "new", tags: [] });
  expect(after.narrative).toEqual({ logline: "new", tags: [] });
  expect({ ...after, narrative: before.narrative }).toEqual(before);
});
