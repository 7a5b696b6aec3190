import { describe, expect, it } from "vitest";
import {
  characterDisplayName,
  characterMentionedIn,
  characterNameVariants,
  characterProfileFields,
  emptyCharacterProfile,
  namesMentionedIn,
  normalizeCharacterProfile,
  profileExtraLines,
  profileFromFlat,
} from "./character-template";
import { isDirectionalRelationshipType, relationshipLabel, relationshipTypeOrder } from "./relationships";

const structured = (core: Record<string, unknown>, rest: Record<string, unknown> = {}) => ({
  ...emptyCharacterProfile(),
  coreInfo: { ...emptyCharacterProfile().coreInfo, ...core },
  ...rest,
});

describe("normalizeCharacterProfile", () => {
  it("fills a structured payload's missing sections and keeps unknown keys", () => {
    const { needs: _dropped, ...withoutNeeds } = structured({ fullName: "Ada", age: 30 });
    const p = normalizeCharacterProfile({ ...withoutNeeds, voice: "dry" });
    expect(p.needs).toEqual({ physiological: "", safety: "", loveBelonging: "", esteem: "", selfActualization: "" });
    expect(p.voice).toBe("dry");
    expect(p.coreInfo.age).toBe(""); // a number in a text field reads as empty
    expect(p.customFields).toEqual([]);
  });

  it("reads a structured tags text as no tags, a flat one as a list", () => {
    expect(normalizeCharacterProfile(structured({}, { narrative: { logline: "", tags: "a,b" } })).narrative.tags).toEqual([]);
    expect(normalizeCharacterProfile({ name: "X", tags: "brave; loyal,  kind\nshy" }).narrative.tags).toEqual([
      "brave",
      "loyal",
      "kind",
      "shy",
    ]);
  });

  it.each([
    ["tags first", { tags: ["t"], traits: ["r"], skills: ["s"] }, ["t"]],
    ["traits without tags", { traits: ["r"], skills: ["s"] }, ["r"]],
    ["skills last", { skills: "s1, s2" }, ["s1", "s2"]],
  ])("takes flat tags from %s", (_name, flat, tags) => {
    expect(normalizeCharacterProfile(flat).narrative.tags).toEqual(tags);
  });

  it("converts a flat profile without losing any field", () => {
    const flat = {
      name: "Mara",
      role: "smuggler",
      aliases: "The Fox",
      secrets: "owes the guild",
      description: "tall",
      appearance: "scar over one eye",
      voice: "clipped",
      habits: "counts coins",
      tags: ["bold"],
      traits: ["wary"],
      motivations: "freedom",
      empty: "   ",
    };
    const p = normalizeCharacterProfile(flat);
    expect(p.coreInfo.fullName).toBe("Mara");
    expect(p.coreInfo.profession).toBe("smuggler");
    expect(p.coreInfo.aliases).toBe("The Fox");
    expect(p.quickRef.secrets).toBe("owes the guild");
    expect(p.coreInfo.physicalDescription).toBe("tall");
    expect(p.motivation.external.motivation).toBe("freedom");
    // What the structured form has no place for is kept beside it.
    expect(p.appearance).toBe("scar over one eye");
    expect(p.voice).toBe("clipped");
    expect(p.habits).toBe("counts coins");
    expect(p.traits).toEqual(["wary"]);
    expect("empty" in p).toBe(false);
    expect("customFields" in p).toBe(false);
  });

  it("reads anything that is not an object as the empty template", () => {
    for (const v of [null, "text", 5, [1]]) expect(normalizeCharacterProfile(v)).toEqual(emptyCharacterProfile());
  });

  it("gives a custom field without an id a new one", () => {
    const p = normalizeCharacterProfile(structured({}, { customFields: [{ label: "Horse", value: "Biscuit" }, "junk"] }));
    expect(p.customFields).toHaveLength(1);
    expect(p.customFields![0].id).not.toBe("");
    expect(p.customFields![0]).toMatchObject({ label: "Horse", value: "Biscuit" });
  });
});

describe("names", () => {
  it.each([
    ["structured without a name", structured({}), "Unnamed"],
    ["flat without a name", { role: "x" }, "Unnamed"],
    ["not an object", null, "Unnamed"],
    ["flat", { name: "Ivo" }, "Ivo"],
    ["structured", structured({ fullName: "Ada Lovelace" }), "Ada Lovelace"],
  ])("display name of %s", (_name, payload, expected) => {
    expect(characterDisplayName(payload)).toBe(expected);
  });

  it("lists the full name, the aliases, then the longer name parts", () => {
    expect(characterNameVariants(structured({ fullName: "Mary Jane Watson", aliases: "MJ;; Red" }))).toEqual([
      "Mary Jane Watson",
      "MJ",
      "Red",
      "Mary",
      "Jane",
      "Watson",
    ]);
    expect(characterNameVariants(structured({ fullName: "Jo Li" }))).toEqual(["Jo Li"]);
    expect(characterNameVariants({ name: "Ivo", aliases: "ignored" })).toEqual(["Ivo"]);
  });

  it.each([
    ["a whole word, any case", ["Anna"], "anna said", true],
    ["not inside a longer name", ["Anna"], "Annabel said", false],
    ["a name ending in a non-ASCII letter", ["Zoë"], "Zoë, come here", true],
    ["a name starting with one", ["Émile"], "said Émile.", true],
    ["non-ASCII case folding", ["émile"], "ÉMILE left", true],
    ["regex characters are literal", ["Dr. (X)"], "Then Dr. (X) spoke", true],
    ["regex characters do not match anything", ["A.B"], "AxB", false],
    ["no names", [], "anything", false],
    ["empty text", ["Anna"], "", false],
  ] as const)("mention test: %s", (_name, names, text, found) => {
    expect(namesMentionedIn(names, text)).toBe(found);
  });

  it("finds a character by any of its variants", () => {
    const mara = structured({ fullName: "Mara Voss", aliases: "The Fox" });
    expect(characterMentionedIn(mara, "Voss drew her knife")).toBe(true);
    expect(characterMentionedIn(mara, "the fox ran")).toBe(true);
    expect(characterMentionedIn(mara, "")).toBe(false);
    expect(characterMentionedIn(null, "anything")).toBe(false);
  });
});

describe("printed fields", () => {
  it("prints filled structured fields in order, tags only when present, custom fields last", () => {
    const payload = structured(
      { fullName: "Ada", age: " 36 ", gender: "   " },
      {
        narrative: { logline: "A mathematician", tags: ["analytical", "bold"] },
        customFields: [
          { id: "1", label: "Horse", value: "Biscuit" },
          { id: "2", label: "", value: "hidden" },
        ],
      },
    );
    expect(characterProfileFields(payload)).toEqual([
      { label: "Logline", value: "A mathematician" },
      { label: "Age", value: "36" },
      { label: "Tags", value: "analytical, bold" },
      { label: "Horse", value: "Biscuit" },
    ]);
    expect(characterProfileFields(structured({}, { narrative: { logline: "", tags: [] } }))).toEqual([]);
  });

  it("prints flat fields with their fallbacks", () => {
    expect(characterProfileFields({ name: "Ivo", role: "guard", backstory: "orphan", motivation: "revenge" })).toEqual([
      { label: "Role", value: "guard" },
      { label: "Background", value: "orphan" },
      { label: "Motivations", value: "revenge" },
    ]);
    expect(characterProfileFields({ background: "", backstory: "ignored" })).toEqual([]);
  });

  it("builds extra prompt lines from tastes and custom fields", () => {
    const p = normalizeCharacterProfile(
      structured({}, {
        psychological: { ...emptyCharacterProfile().psychological, likes: " tea ", dislikes: "" },
        customFields: [{ id: "x", label: "Pet", value: "cat" }],
      }),
    );
    expect(profileExtraLines(p)).toEqual(["Likes: tea", "Pet: cat"]);
  });

  it("maps a generated character's role to the logline", () => {
    const p = profileFromFlat({ name: "Kit", role: "the reluctant heir", skills: "archery", other: "dropped" });
    expect(p.narrative.logline).toBe("the reluctant heir");
    expect(p.psychological.specialTalents).toBe("archery");
    expect(p.coreInfo.profession).toBe("");
    expect("other" in p).toBe(false);
  });
});

describe("relationships", () => {
  it("orders, labels and marks direction", () => {
    expect(relationshipTypeOrder).toHaveLength(8);
    expect(relationshipTypeOrder.indexOf("MENTOR_STUDENT")).toBeLessThan(relationshipTypeOrder.indexOf("ANTAGONISTIC"));
    expect(relationshipLabel("MENTOR_STUDENT")).toBe("Mentor and student");
    expect(relationshipLabel("NEMESIS")).toBe("NEMESIS");
    expect(relationshipTypeOrder.filter(isDirectionalRelationshipType)).toEqual(["MENTOR_STUDENT"]);
  });
});
