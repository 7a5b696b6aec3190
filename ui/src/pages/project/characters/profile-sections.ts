// The profile editor's eight sections, their fields in the order shown, and the edits the editor
// makes to a profile. Every edit returns a new profile; keys the editor does not know stay as they are.
import type { CharacterProfile, CustomField, GoalTriple } from "../../../lib/character-template";
import { newCustomFieldId } from "../../../lib/character-template";

export type SectionKey = "coreInfo" | "narrative" | "psychological" | "motivation" | "needs" | "relationships" | "arc" | "quickRef";

/** A text field of a section: a one-line input ("line") or a growing area of at least `rows` rows. */
export interface TextFieldLayout {
  key: string;
  label: string;
  rows: number | "line";
  placeholder?: string;
}

export interface SectionLayout {
  key: SectionKey;
  /** The heading in the editor. */
  heading: string;
  /** The shorter title the AI dialogs use. */
  title: string;
  fields: TextFieldLayout[];
}

const f = (key: string, label: string, rows: number | "line", placeholder?: string): TextFieldLayout =>
  placeholder === undefined ? { key, label, rows } : { key, label, rows, placeholder };

export const SECTIONS: readonly SectionLayout[] = [
  {
    key: "coreInfo",
    heading: "Core Information",
    title: "Core Info",
    fields: [
      f("fullName", "Full Name", "line"),
      f("aliases", "Aliases", "line"),
      f("gender", "Gender", "line"),
      f("age", "Age", "line"),
      f("physicalDescription", "Physical Description", 3),
      f("birthDate", "Birth Date", "line"),
      f("background", "Background", 3),
      f("profession", "Profession", 1),
      f("currentLocation", "Current Location", 1),
    ],
  },
  { key: "narrative", heading: "Narrative Summary", title: "Narrative", fields: [f("logline", "Logline", 2)] },
  {
    key: "psychological",
    heading: "Psychological Framework",
    title: "Psychological",
    fields: [
      f("personalityType", "Personality Type", 1),
      f("jungianArchetype", "Jungian Archetype", 1),
      f("coreTemperament", "Core Temperament", 1),
      f("mannerisms", "Mannerisms", 3),
      f("specialTalents", "Special Talents", 3),
      f("strengths", "Strengths", 3),
      f("weaknesses", "Weaknesses", 3),
      f("likes", "Likes", 3, "Tastes and small pleasures (e.g., black coffee, old vinyl, rainy mornings)"),
      f("dislikes", "Dislikes", 3, "Pet peeves and aversions (e.g., sugary lattes, small talk, crowded rooms)"),
    ],
  },
  { key: "motivation", heading: "Motivational Structure", title: "Motivation", fields: [f("coreConflict", "Core Conflict", 2)] },
  {
    key: "needs",
    heading: "Psychological Needs",
    title: "Needs",
    fields: [
      f("physiological", "Physiological", 3),
      f("safety", "Safety", 3),
      f("loveBelonging", "Love & Belonging", 3),
      f("esteem", "Esteem", 3),
      f("selfActualization", "Self-Actualization", 3),
    ],
  },
  {
    key: "relationships",
    heading: "Relationships",
    title: "Relationships",
    fields: [
      f("family", "Family", 3),
      f("friendships", "Friendships", 3),
      f("enemies", "Enemies", 3),
      f("romantic", "Romantic", 3),
      f("mentors", "Mentors", 3),
      f("allegiances", "Allegiances", 3),
    ],
  },
  {
    key: "arc",
    heading: "Character Arc",
    title: "Arc",
    fields: [f("startingPoint", "Starting Point", 3), f("breakingPoint", "Breaking Point", 3), f("growth", "Growth", 3), f("endState", "End State", 3)],
  },
  {
    key: "quickRef",
    heading: "Quick Reference & Notes",
    title: "Quick Reference",
    fields: [
      f("distinctiveQuotes", "Distinctive Quotes", 3),
      f("symbols", "Symbols", 3),
      f("secrets", "Secrets", 3),
      f("fears", "Fears", 3),
      f("dreams", "Dreams", 3),
      f("otherNotes", "Other Notes", 3),
    ],
  },
];

export const GOAL_SIDES = ["external", "internal"] as const;
export type GoalSide = (typeof GOAL_SIDES)[number];
export const GOAL_KEYS = ["goal", "motivation", "conflict"] as const satisfies ReadonlyArray<keyof GoalTriple>;

export const sectionLayout = (key: SectionKey): SectionLayout => SECTIONS.find((s) => s.key === key) ?? SECTIONS[0];

/** "external" → "External". */
export const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

/** The text of a section's field (empty when it holds no text). */
export function fieldText(profile: CharacterProfile, section: SectionKey, key: string): string {
  const value = (profile[section] as unknown as Record<string, unknown>)[key];
  return typeof value === "string" ? value : "";
}

/** The profile with one text field of a section set. */
export function withField(profile: CharacterProfile, section: SectionKey, key: string, value: string): CharacterProfile {
  return { ...profile, [section]: { ...profile[section], [key]: value } };
}

/** The profile with one field of the external or internal goal set. */
export function withGoal(profile: CharacterProfile, side: GoalSide, key: keyof GoalTriple, value: string): CharacterProfile {
  return { ...profile, motivation: { ...profile.motivation, [side]: { ...profile.motivation[side], [key]: value } } };
}

/** The profile with the trimmed tag appended (duplicates allowed); unchanged for a blank tag. */
export function withTagAdded(profile: CharacterProfile, tag: string): CharacterProfile {
  const trimmed = tag.trim();
  if (trimmed === "") return profile;
  return { ...profile, narrative: { ...profile.narrative, tags: [...profile.narrative.tags, trimmed] } };
}

/** The profile without the tag at `index`. */
export function withTagRemoved(profile: CharacterProfile, index: number): CharacterProfile {
  return { ...profile, narrative: { ...profile.narrative, tags: profile.narrative.tags.filter((_, i) => i !== index) } };
}

const fieldsOf = (profile: CharacterProfile): CustomField[] => profile.customFields ?? [];

/** The profile with a new empty custom field at the end. */
export function withCustomFieldAdded(profile: CharacterProfile, id: string = newCustomFieldId()): CharacterProfile {
  return { ...profile, customFields: [...fieldsOf(profile), { id, label: "", value: "" }] };
}

/** The profile with the label or value of one custom field changed. */
export function withCustomFieldChanged(profile: CharacterProfile, id: string, change: Partial<Pick<CustomField, "label" | "value">>): CharacterProfile {
  return { ...profile, customFields: fieldsOf(profile).map((field) => (field.id === id ? { ...field, ...change } : field)) };
}

/** The profile without one custom field. */
export function withCustomFieldRemoved(profile: CharacterProfile, id: string): CharacterProfile {
  return { ...profile, customFields: fieldsOf(profile).filter((field) => field.id !== id) };
}

/** The profile with one whole section replaced (an accepted AI proposal). */
export function withSection(profile: CharacterProfile, section: SectionKey, value: unknown): CharacterProfile {
  return { ...profile, [section]: value };
}
