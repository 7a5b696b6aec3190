// The Characters tab's two AI requests: a whole new character, and one section of a character
// written again. The prompts, the checks of the model's answers and the review rows live here.
import type { ChatMessage } from "../../../ai";
import type { ChangeField } from "../../../components/change-review-dialog";
import { profileFromFlat, type CharacterProfile } from "../../../lib/character-template";
import { isStructuredProfile } from "../../../lib/character-template";
import { capitalised, GOAL_KEYS, GOAL_SIDES, sectionLayout, type SectionKey } from "./profile-sections";

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const textOf = (v: unknown) => (typeof v === "string" ? v : "");

export const NO_PROJECT_CONTEXT = "No project context available.";

export const GENERATE_SYSTEM =
  "You are a creative writing assistant that generates detailed character profiles. Respond with valid JSON only.";

const GENERATE_SHAPE: Array<[string, string]> = [
  ["name", "full name"],
  ["aliases", "comma-separated nicknames, shortened names, or titles others use for this character (empty string if none)"],
  ["role", "..."],
  ["age", "..."],
  ["gender", "..."],
  ["appearance", "..."],
  ["personality", "..."],
  ["background", "..."],
  ["motivations", "..."],
  ["relationships", "..."],
  ["arc", "..."],
  ["voice", "..."],
  ["skills", "..."],
  ["weaknesses", "..."],
  ["likes", "a few concrete tastes (food, music, places)"],
  ["dislikes", "a few concrete aversions or pet peeves"],
  ["habits", "..."],
  ["notes", "..."],
];

const TIME_PERIOD_RULES = [
  "TIME PERIOD AND AGE CONSISTENCY (mandatory):",
  "- Read the Story Idea for any sign of when the story is set (a year, an era, historical events, technology).",
  "- If the story is set in a historical period, the character's age and any birth date MUST fit that era: a 20-year-old in a story set in 1640 was born around 1620, not in 1599.",
  "- The arithmetic must agree: birthYear ≈ storyYear − age. When the story year is uncertain, prefer an age-only reference over a wrong concrete year.",
  "- With no indication of the period, assume the present day.",
].join("\n");

/** The names of the existing cast for the prompt: stored full names (even empty), flat names, or "Unnamed". */
export function castNames(payloads: readonly unknown[]): string {
  if (payloads.length === 0) return "None yet";
  return payloads
    .map((payload) => {
      if (isStructuredProfile(payload)) return isObject(payload.coreInfo) ? textOf(payload.coreInfo.fullName) : "";
      return isObject(payload) && typeof payload.name === "string" ? payload.name : "Unnamed";
    })
    .join(", ");
}

/** The messages that ask for a whole new character. */
export function generationMessages(storyContext: string | null, cast: readonly unknown[]): ChatMessage[] {
  const shape = `{${GENERATE_SHAPE.map(([key, hint]) => `"${key}": "${hint}"`).join(", ")}}`;
  const user = [
    `Story context:\n${storyContext ?? NO_PROJECT_CONTEXT}`,
    `Existing characters (do NOT duplicate these): ${castNames(cast)}`,
    `Generate a new character as JSON matching this exact shape:\n${shape}`,
    "Create an original character that fits the story. Make them complex with clear motivations and flaws. DO NOT duplicate existing characters.",
    TIME_PERIOD_RULES,
  ].join("\n\n");
  return [
    { role: "system", content: GENERATE_SYSTEM },
    { role: "user", content: user },
  ];
}

/**
 * The profile of a generated character. An answer that is not an object with a non-empty `name`
 * is refused, so a junk answer never becomes an "Unnamed" character.
 */
export function generatedProfile(answer: unknown): CharacterProfile {
  if (!isObject(answer) || typeof answer.name !== "string" || answer.name.trim() === "") {
    throw new Error("The model's answer names no character");
  }
  return profileFromFlat(answer);
}

const SECTION_COVERS: Record<SectionKey, string> = {
  coreInfo: "the character's basic identifying information (name, aliases, physical description, age, profession, location, background summary)",
  narrative: "the character's logline and narrative tags (one-sentence character summary, descriptive tags)",
  psychological:
    "the character's psychology (personality type, Jungian archetype, core temperament, mannerisms, special talents, strengths, weaknesses, likes, dislikes)",
  motivation: "the character's motivations (core conflict, plus external and internal goal/motivation/conflict)",
  needs: "the character's Maslovian needs (physiological, safety, love/belonging, esteem, self-actualization)",
  relationships: "the character's relationships (family, friendships, enemies, romantic, mentors, allegiances)",
  arc: "the character's arc (starting point, breaking point, growth, end state)",
  quickRef: "the character's quick-reference details (distinctive quotes, symbols, secrets, fears, dreams, other notes)",
};

const NOTES_PLACEHOLDERS: Partial<Record<SectionKey, string>> = {
  psychological: "e.g. she's a former Olympic fencer who lost an eye in a duel",
  needs: "e.g. emphasize how isolation has shaped her core needs",
  relationships: "e.g. her brother is the antagonist; estrangement is recent",
};

/** The texts of the notes dialog for a section. */
export function regenerateDialogTexts(section: SectionKey) {
  const title = sectionLayout(section).title;
  return {
    title: `Regenerate ${title}`,
    description: `Asks the AI to rewrite just the ${title} section using the rest of the character as context. Other sections won't be touched. You'll review the result before it commits.`,
    placeholder: NOTES_PLACEHOLDERS[section] ?? "e.g. lean darker; her arc should bend toward sacrifice",
  };
}

export const REGENERATE_SYSTEM =
  "You are a character development assistant who returns structured JSON only. Honor the existing character details in surrounding sections so the regenerated section stays internally consistent. Return valid JSON only, no markdown or commentary.";

export const CORE_INFO_AGE_RULE =
  "When emitting `age` and `birthDate`, make them agree with the story's time period. If the story is set in a historical period, the birth date MUST fall in that era: a 20-year-old in a story set in 1640 was born around 1620, not in 1599. When the story year is uncertain, prefer an age-only reference (e.g. \"about 20\") over a wrong concrete year.";

/** The rest of the character, one line per filled value, never from the section being rewritten. */
export function characterContextLines(profile: CharacterProfile, section: SectionKey): string {
  const lines: string[] = [];
  const add = (label: string, value: string) => {
    if (value !== "") lines.push(label + value);
  };
  if (section !== "coreInfo") {
    const core = profile.coreInfo;
    lines.push(`Name: ${core.fullName || "(unnamed)"}${core.aliases ? ` (also: ${core.aliases})` : ""}`);
    add("Gender: ", core.gender);
    add("Age: ", core.age);
    add("Profession: ", core.profession);
    add("Location: ", core.currentLocation);
    add("Description: ", core.physicalDescription);
    add("Background: ", core.background);
  }
  if (section !== "narrative") add("Logline: ", profile.narrative.logline);
  if (section !== "psychological") {
    const p = profile.psychological;
    add("Personality: ", p.personalityType);
    add("Temperament: ", p.coreTemperament);
    add("Strengths: ", p.strengths);
    add("Weaknesses: ", p.weaknesses);
    add("Likes: ", p.likes);
    add("Dislikes: ", p.dislikes);
  }
  if (section !== "motivation") {
    add("Core conflict: ", profile.motivation.coreConflict);
    add("External goal: ", profile.motivation.external.goal);
    add("Internal goal: ", profile.motivation.internal.goal);
  }
  if (section !== "arc") {
    add("Arc start: ", profile.arc.startingPoint);
    add("Arc end: ", profile.arc.endState);
  }
  return lines.length > 0 ? lines.join("\n") : "(no other details set yet)";
}

const SHAPE_HINTS: Record<string, string> = {
  gender: "free-form, e.g. 'female', 'male', 'non-binary', 'trans woman', 'she/her'",
  logline: "one sentence about who this character is in the story",
  likes: "concrete tastes: food, music, places, habits",
  dislikes: "concrete aversions and pet peeves",
};

// The keys of each section as the template holds them.
const SECTION_KEYS: Record<SectionKey, string[]> = {
  coreInfo: ["fullName", "aliases", "gender", "physicalDescription", "age", "birthDate", "background", "profession", "currentLocation"],
  narrative: ["logline", "tags"],
  psychological: ["personalityType", "jungianArchetype", "coreTemperament", "mannerisms", "specialTalents", "strengths", "weaknesses", "likes", "dislikes"],
  motivation: ["coreConflict", "external", "internal"],
  needs: ["physiological", "safety", "loveBelonging", "esteem", "selfActualization"],
  relationships: ["family", "friendships", "enemies", "romantic", "mentors", "allegiances"],
  arc: ["startingPoint", "breakingPoint", "growth", "endState"],
  quickRef: ["distinctiveQuotes", "symbols", "secrets", "fears", "dreams", "otherNotes"],
};

/** The answer shape a section asks for, as an indented block. */
export function sectionShape(section: SectionKey): string {
  const goal = `{ "goal": "string", "motivation": "string", "conflict": "string" }`;
  const lines = SECTION_KEYS[section].map((key) => {
    if (key === "tags") return `  "tags": ["string", "string", ...]`;
    if (key === "external" || key === "internal") return `  "${key}": ${goal}`;
    const hint = SHAPE_HINTS[key];
    return `  "${key}": "string${hint ? ` — ${hint}` : ""}"`;
  });
  return `{\n${lines.join(",\n")}\n}`;
}

/** The messages that ask for one section written again. */
export function regenerationMessages(storyContext: string, profile: CharacterProfile, section: SectionKey, notes: string): ChatMessage[] {
  const title = sectionLayout(section).title;
  const system = section === "coreInfo" ? `${REGENERATE_SYSTEM}\n\n${CORE_INFO_AGE_RULE}` : REGENERATE_SYSTEM;
  const trimmedNotes = notes.trim();
  const user = [
    storyContext,
    "",
    `CHARACTER CONTEXT:\n${characterContextLines(profile, section)}`,
    "",
    `SECTION BEING REGENERATED: ${title}`,
    `This section covers ${SECTION_COVERS[section]}.`,
    "",
    `USER NOTES (optional guidance from the writer):\n${trimmedNotes || "(none — use story context and other sections to guide)"}`,
    "",
    `TASK: Regenerate the ${title} section of this character. Stay consistent with the other sections and with the story, and honour the writer's notes. If a field has no meaningful content, return an empty string rather than inventing filler.`,
    "",
    `Return JSON in EXACTLY this shape, with no markdown fences or commentary:\n${sectionShape(section)}`,
  ].join("\n");
  return [
    { role: "system", content: system },
    { role: "user", content: user },
  ];
}

/** The proposed section from the model's answer: the section's keys only, anything not text as "". */
export function proposedSection(section: SectionKey, answer: unknown): unknown {
  const source = isObject(answer) ? answer : {};
  if (section === "narrative") {
    const tags = Array.isArray(source.tags) ? source.tags.filter((t): t is string => typeof t === "string") : [];
    return { logline: textOf(source.logline), tags };
  }
  if (section === "motivation") {
    const triple = (value: unknown) => {
      const o = isObject(value) ? value : {};
      return { goal: textOf(o.goal), motivation: textOf(o.motivation), conflict: textOf(o.conflict) };
    };
    return { coreConflict: textOf(source.coreConflict), external: triple(source.external), internal: triple(source.internal) };
  }
  return Object.fromEntries(SECTION_KEYS[section].map((key) => [key, textOf(source[key])]));
}

/** The rows of the review: before and after per field, with the editor's labels. */
export function reviewRows(section: SectionKey, before: unknown, after: unknown): ChangeField[] {
  const b = isObject(before) ? before : {};
  const a = isObject(after) ? after : {};
  const list = (v: unknown) => (Array.isArray(v) ? v.filter((t) => typeof t === "string").join(", ") : "");
  if (section === "narrative") {
    return [
      { label: "Logline", before: textOf(b.logline), after: textOf(a.logline) },
      { label: "Tags", before: list(b.tags), after: list(a.tags) },
    ];
  }
  if (section === "motivation") {
    const rows: ChangeField[] = [{ label: "Core Conflict", before: textOf(b.coreConflict), after: textOf(a.coreConflict) }];
    for (const side of GOAL_SIDES) {
      const bs = isObject(b[side]) ? b[side] : {};
      const as = isObject(a[side]) ? a[side] : {};
      for (const key of GOAL_KEYS) {
        rows.push({ label: `${capitalised(side)} · ${capitalised(key)}`, before: textOf(bs[key]), after: textOf(as[key]) });
      }
    }
    return rows;
  }
  return sectionLayout(section).fields.map((field) => ({ label: field.label, before: textOf(b[field.key]), after: textOf(a[field.key]) }));
}
