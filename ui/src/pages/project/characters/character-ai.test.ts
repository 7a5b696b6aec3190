import { describe, expect, test } from "vitest";
import { emptyCharacterProfile } from "../../../lib/character-template";
import {
  castNames,
  characterContextLines,
  CORE_INFO_AGE_RULE,
  generatedProfile,
  generationMessages,
  proposedSection,
  regenerationMessages,
  reviewRows,
  sectionShape,
} from "./character-ai";
import { SECTIONS } from "./profile-sections";

describe("the generated character's answer", () => {
  test.each([
    ["an array", [{ name: "Mira" }]],
    ["an empty object", {}],
    ["an empty name", { name: "", role: "smuggler" }],
    ["a blank name", { name: "   " }],
    ["a name that is not text", { name: 7 }],
    ["null", null],
    ["a text", "Mira Vale"],
  ])("%s is refused", (_name, answer) => {
    expect(() => generatedProfile(answer)).toThrow();
  });

  test("a named answer becomes a structured profile; links, arc, voice and habits stay out", () => {
    const profile = generatedProfile({
      name: "Mira Vale",
      role: "smuggler",
      skills: "knives",
      motivations: "freedom",
      secrets: "a map",
      relationships: "a brother",
      arc: "redemption",
      voice: "clipped",
      habits: "counts coins",
      age: 34,
    });
    expect(profile.coreInfo.fullName).toBe("Mira Vale");
    expect(profile.narrative.logline).toBe("smuggler");
    expect(profile.psychological.specialTalents).toBe("knives");
    expect(profile.motivation.coreConflict).toBe("freedom");
    expect(profile.quickRef.secrets).toBe("a map");
    expect(profile.coreInfo.age).toBe("");
    expect(JSON.stringify(profile)).not.toMatch(/brother|redemption|clipped|counts coins/);
  });
});

describe("the generation prompt", () => {
  test.each([
    ["no cast", [], "None yet"],
    ["structured, flat and odd payloads", [{ coreInfo: { fullName: "" } }, { coreInfo: { fullName: "Ada" } }, { name: "Tom" }, { role: "x" }, 5], ", Ada, Tom, Unnamed, Unnamed"],
  ])("cast with %s", (_name, payloads, expected) => {
    expect(castNames(payloads)).toBe(expected);
  });

  test("without a loaded book the context says so; the shape and the period rules are asked for", () => {
    const [system, user] = generationMessages(null, []);
    expect(system.content).toBe("You are a creative writing assistant that generates detailed character profiles. Respond with valid JSON only.");
    expect(user.content).toContain("Story context:\nNo project context available.");
    expect(user.content).toContain("Existing characters (do NOT duplicate these): None yet");
    expect(user.content).toContain('{"name": "full name", "aliases": ');
    expect(user.content).toContain("TIME PERIOD AND AGE CONSISTENCY (mandatory):");
    expect(user.content).toContain("birthYear ≈ storyYear − age");
  });
});

describe("section regeneration", () => {
  const filled = () => {
    const p = emptyCharacterProfile();
    p.coreInfo.fullName = "Mira";
    p.coreInfo.aliases = "Red";
    p.coreInfo.age = "34";
    p.narrative.logline = "A smuggler";
    p.psychological.personalityType = "INTJ";
    p.psychological.likes = "tea";
    p.motivation.external.goal = "escape";
    p.arc.endState = "free";
    p.needs.safety = "never shown";
    p.quickRef.secrets = "never shown";
    p.customFields = [{ id: "1", label: "Music", value: "never shown" }];
    return p;
  };

  test.each([
    ["psychological leaves out its own lines", "psychological" as const, "Name: Mira (also: Red)\nAge: 34\nLogline: A smuggler\nExternal goal: escape\nArc end: free"],
    ["coreInfo leaves out the name", "coreInfo" as const, "Logline: A smuggler\nPersonality: INTJ\nLikes: tea\nExternal goal: escape\nArc end: free"],
    ["needs shows every other section's lines", "needs" as const, "Name: Mira (also: Red)\nAge: 34\nLogline: A smuggler\nPersonality: INTJ\nLikes: tea\nExternal goal: escape\nArc end: free"],
  ])("context: %s", (_name, section, expected) => {
    expect(characterContextLines(filled(), section)).toBe(expected);
  });

  test("an empty profile: no lines for coreInfo, the Name line for any other section", () => {
    expect(characterContextLines(emptyCharacterProfile(), "coreInfo")).toBe("(no other details set yet)");
    expect(characterContextLines(emptyCharacterProfile(), "arc")).toBe("Name: (unnamed)");
  });

  test("only a coreInfo request carries the age and birth-date rule", () => {
    for (const { key } of SECTIONS) {
      const [system] = regenerationMessages("Story Title: T", emptyCharacterProfile(), key, "");
      expect(system.content.includes(CORE_INFO_AGE_RULE), key).toBe(key === "coreInfo");
    }
    expect(CORE_INFO_AGE_RULE.startsWith("When emitting")).toBe(true);
  });

  test("the user message in its order, with the notes or their stand-in", () => {
    const [, user] = regenerationMessages("Story Title: T", filled(), "narrative", "  darker  ");
    const order = ["Story Title: T", "CHARACTER CONTEXT:", "SECTION BEING REGENERATED: Narrative", "This section covers the character's logline", "USER NOTES (optional guidance from the writer):\ndarker", "TASK:", "Return JSON in EXACTLY this shape"];
    const at = order.map((part) => user.content.indexOf(part));
    expect(at.every((i) => i >= 0)).toBe(true);
    expect([...at].sort((a, b) => a - b)).toEqual(at);
    expect(regenerationMessages("", filled(), "arc", " ")[1].content).toContain("(none — use story context and other sections to guide)");
  });

  test("answer shapes: hints, the tag list and the goal objects", () => {
    expect(sectionShape("coreInfo")).toContain(`"gender": "string — free-form, e.g. 'female', 'male', 'non-binary', 'trans woman', 'she/her'"`);
    expect(sectionShape("narrative")).toContain(`"tags": ["string", "string", ...]`);
    expect(sectionShape("motivation")).toContain(`"internal": { "goal": "string", "motivation": "string", "conflict": "string" }`);
    expect(sectionShape("arc")).toBe(`{\n  "startingPoint": "string",\n  "breakingPoint": "string",\n  "growth": "string",\n  "endState": "string"\n}`);
  });

  test.each([
    ["numbers, nulls and unknown keys", "arc" as const, { startingPoint: 5, breakingPoint: null, growth: "grows", extra: "x" }, { startingPoint: "", breakingPoint: "", growth: "grows", endState: "" }],
    ["tags keep their texts only", "narrative" as const, { logline: "L", tags: ["a", 2, "b"] }, { logline: "L", tags: ["a", "b"] }],
    ["tags that are not a list", "narrative" as const, { tags: "a, b" }, { logline: "", tags: [] }],
    [
      "missing goal objects count as empty",
      "motivation" as const,
      { coreConflict: "C", external: { goal: "G", conflict: 3 } },
      { coreConflict: "C", external: { goal: "G", motivation: "", conflict: "" }, internal: { goal: "", motivation: "", conflict: "" } },
    ],
    ["an answer that is not an object", "needs" as const, ["x"], { physiological: "", safety: "", loveBelonging: "", esteem: "", selfActualization: "" }],
  ])("proposal from %s", (_name, section, answer, expected) => {
    expect(proposedSection(section, answer)).toEqual(expected);
  });

  test("review rows use the editor's labels", () => {
    const motivation = reviewRows("motivation", emptyCharacterProfile().motivation, { coreConflict: "C", external: { goal: "G" }, internal: {} });
    expect(motivation.map((r) => r.label)).toEqual([
      "Core Conflict",
      "External · Goal",
      "External · Motivation",
      "External · Conflict",
      "Internal · Goal",
      "Internal · Motivation",
      "Internal · Conflict",
    ]);
    expect(motivation[1]).toEqual({ label: "External · Goal", before: "", after: "G" });
    expect(reviewRows("narrative", { logline: "", tags: ["a", "b"] }, { logline: "x", tags: [] })).toEqual([
      { label: "Logline", before: "", after: "x" },
      { label: "Tags", before: "a, b", after: "" },
    ]);
    expect(reviewRows("needs", {}, {}).map((r) => r.label)).toEqual(["Physiological", "Safety", "Love & Belonging", "Esteem", "Self-Actualization"]);
  });
});
