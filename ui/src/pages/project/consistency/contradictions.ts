// The fixed comparison of a consistency scan: the roster and world elements built from the story
// bible, the name lookups, and the findings made from a chapter's extracted entities. The model
// never sees the roster and never judges a contradiction; everything here is pure.
import { isStructuredProfile } from "../../../lib/character-template";
import { asText, isObject, type CharacterRow, type RelationshipRow, type WorldItemRow } from "./bible-rows";
import type { ExtractedEntity } from "./entity-extraction";

/** Relationship descriptions that make "<other name>'s <word>" a name of the character. */
export const KINSHIP_WORDS: readonly string[] = [
  "sister", "brother", "mother", "father", "son", "daughter", "wife", "husband", "partner", "spouse",
  "parent", "child", "sibling", "friend", "best friend", "lover", "ex", "mentor", "student", "boss",
  "employee", "cousin", "aunt", "uncle", "niece", "nephew", "grandmother", "grandfather", "fiancé",
  "fiancée", "fiance", "fiancee", "stepmother", "stepfather", "stepson", "stepdaughter", "stepsister",
  "stepbrother", "half-brother", "half-sister", "godfather", "godmother",
];
const KINSHIP = new Set(KINSHIP_WORDS);

export type CanonicalAttribute = "age" | "gender" | "profession";

export interface RosterEntry {
  id: string;
  name: string;
  aliases: string[];
  /** Absent when the character has none of the three. */
  attributes?: Partial<Record<CanonicalAttribute, string>>;
}

export interface WorldElement {
  id: string;
  name: string;
  /** The item's type in lower case. */
  type: string;
}

export type FindingType = "unknown_character" | "unknown_location" | "unknown_faction" | "attribute_mismatch";
export type Severity = "hard" | "soft";

export interface Finding {
  /** Within a chapter's result the dismissal key; attached to a chapter, "<chapter id>:<key>". */
  id: string;
  dismissalKey: string;
  type: FindingType;
  severity: Severity;
  /** The entity's name as the prose writes it. */
  entity: string;
  message: string;
  detail: string;
  canonicalRef?: { id: string; name: string; type: "character" };
  occurrences: number;
  chapterId?: string;
  chapterTitle?: string;
}

const obj = (value: unknown) => (isObject(value) ? value : {});
const field = (root: Record<string, unknown>, key: string) => (Object.hasOwn(root, key) ? asText(root[key]) : "");

/** The character's own name, trimmed, without the "Unnamed" stand-in ("" when it has none). */
export function characterName(payload: unknown): string {
  if (!isObject(payload)) return "";
  return (isStructuredProfile(payload) ? field(obj(payload.coreInfo), "fullName") : field(payload, "name")).trim();
}

/** Character id to name, for the characters that have a name. */
export function nameMap(characters: readonly CharacterRow[]): Map<string, string> {
  const names = new Map<string, string>();
  for (const character of characters) {
    const name = characterName(character.payload);
    if (name !== "") names.set(character.id, name);
  }
  return names;
}

function pushTo(map: Map<string, string[]>, id: string, alias: string) {
  const list = map.get(id);
  if (list) list.push(alias);
  else map.set(id, [alias]);
}

/**
 * Names that kinship gives a character: a relationship described as "sister" between A and B lets
 * "B's sister" name A and "A's sister" name B. Other descriptions give nothing.
 */
export function relationshipAliases(relationships: readonly RelationshipRow[], names: ReadonlyMap<string, string>): Map<string, string[]> {
  const aliases = new Map<string, string[]>();
  for (const relationship of relationships) {
    const word = (relationship.description ?? "").trim().toLowerCase();
    if (!KINSHIP.has(word)) continue;
    const one = names.get(relationship.characterId1);
    const two = names.get(relationship.characterId2);
    if (one === undefined || two === undefined) continue;
    pushTo(aliases, relationship.characterId1, `${two}'s ${word}`);
    pushTo(aliases, relationship.characterId2, `${one}'s ${word}`);
  }
  return aliases;
}

/** Aliases as the profile writes them: separated by commas, semicolons or line breaks. */
export function splitAliases(text: string): string[] {
  return text
    .split(/[,;\r\n]/)
    .map((alias) => alias.trim())
    .filter((alias) => alias !== "");
}

function attributesOf(source: Record<string, unknown>, keys: readonly CanonicalAttribute[]) {
  const attributes: Partial<Record<CanonicalAttribute, string>> = {};
  let any = false;
  for (const key of keys) {
    const value = field(source, key).trim();
    if (value !== "") {
      attributes[key] = value;
      any = true;
    }
  }
  return any ? attributes : undefined;
}

/** One entry per named character, in list order: its name, aliases and the attributes that can contradict. */
export function canonicalRoster(characters: readonly CharacterRow[], kinAliases: ReadonlyMap<string, string[]>): RosterEntry[] {
  const roster: RosterEntry[] = [];
  for (const { id, payload } of characters) {
    const name = characterName(payload);
    if (name === "" || !isObject(payload)) continue;
    const structured = isStructuredProfile(payload);
    const core = structured ? obj(payload.coreInfo) : payload;
    const aliasText = structured ? field(core, "aliases") : "";
    const attributes = attributesOf(core, structured ? ["age", "gender", "profession"] : ["age", "gender"]);
    const entry: RosterEntry = { id, name, aliases: [...splitAliases(aliasText), ...(kinAliases.get(id) ?? [])] };
    if (attributes) entry.attributes = attributes;
    roster.push(entry);
  }
  return roster;
}

export function worldElements(items: readonly WorldItemRow[]): WorldElement[] {
  return items.map((item) => ({ id: item.id, name: item.name, type: item.type.toLowerCase() }));
}

/**
 * Registers a name under its lower-cased key and under the key with "the " added or taken away, so
 * "the Phantom" and "Phantom" find each other. A key already taken keeps its first owner.
 */
export function addLookupName<T>(lookup: Map<string, T>, name: string, owner: T): void {
  const key = name.trim().toLowerCase();
  if (key === "") return;
  if (!lookup.has(key)) lookup.set(key, owner);
  const other = key.startsWith("the ") ? key.slice(4).trim() : `the ${key}`;
  if (other !== "" && !lookup.has(other)) lookup.set(other, owner);
}

export function characterLookup(roster: readonly RosterEntry[]): Map<string, RosterEntry> {
  const lookup = new Map<string, RosterEntry>();
  for (const entry of roster) {
    addLookupName(lookup, entry.name, entry);
    for (const alias of entry.aliases) addLookupName(lookup, alias, entry);
  }
  return lookup;
}

export function worldLookup(elements: readonly WorldElement[]): Map<string, WorldElement> {
  const lookup = new Map<string, WorldElement>();
  for (const element of elements) addLookupName(lookup, element.name, element);
  return lookup;
}

/** An unknown name mentioned three times or more is hard, else soft. */
export const severityFor = (count: number): Severity => (count >= 3 ? "hard" : "soft");

const mentioned = (count: number) => `Mentioned ${count === 1 ? "once" : `${count} times`}`;

function unknownFinding(entity: ExtractedEntity): Finding {
  const quoted = `"${entity.name}"`;
  const base = { entity: entity.name, occurrences: entity.count, severity: severityFor(entity.count) };
  const lower = entity.name.toLowerCase();
  switch (entity.type) {
    case "person": {
      const key = `unknown_character:${lower}`;
      return {
        ...base,
        id: key,
        dismissalKey: key,
        type: "unknown_character",
        message: `${quoted} isn't in your character roster`,
        detail:
          entity.count >= 3
            ? `Mentioned ${entity.count} times, looks like a recurring character. Add them to the roster, or rename/replace in the draft.`
            : `${mentioned(entity.count)}. If this is a one-off (innkeeper, passing guard), you can dismiss.`,
      };
    }
    case "location": {
      const key = `unknown_location:${lower}`;
      return {
        ...base,
        id: key,
        dismissalKey: key,
        type: "unknown_location",
        message: `${quoted} isn't in your worldbuilding`,
        detail: `${mentioned(entity.count)}. Add it as a worldbuilding location to make it canonical, or check for typos against existing locations.`,
      };
    }
    case "faction": {
      const key = `unknown_faction:${lower}`;
      return {
        ...base,
        id: key,
        dismissalKey: key,
        type: "unknown_faction",
        message: `${quoted} isn't a known faction`,
        detail: `${mentioned(entity.count)}. Add to worldbuilding or rename to match an existing group.`,
      };
    }
  }
}

/**
 * Where the prose gives a character an age, gender or profession other than the profile's. Values
 * are compared as text, case and surrounding spaces ignored. The dismissal key holds the attribute in
 * lower case, so a dismissal sticks whatever case the model writes it in.
 */
export function attributeMismatches(entity: ExtractedEntity, entry: RosterEntry): Finding[] {
  const canonical = entry.attributes;
  if (!canonical) return [];
  const findings: Finding[] = [];
  for (const [key, prose] of entity.attributes) {
    const lower = key.toLowerCase();
    const own = (k: string) => (Object.hasOwn(canonical, k) ? canonical[k as CanonicalAttribute] : undefined);
    const value = own(key) ?? own(lower);
    if (value === undefined || value.trim().toLowerCase() === prose.trim().toLowerCase()) continue;
    const dismissalKey = `attr_mismatch:${entry.id}:${lower}`;
    findings.push({
      id: dismissalKey,
      dismissalKey,
      type: "attribute_mismatch",
      severity: "hard",
      entity: entity.name,
      message: `${entry.name}'s ${key} differs from canonical`,
      detail: `Prose says "${prose}", roster says "${value}".`,
      canonicalRef: { id: entry.id, name: entry.name, type: "character" },
      occurrences: entity.count,
    });
  }
  return findings;
}

/** Hard before soft, then the most mentioned first, then by name. */
export function compareFindings(a: Finding, b: Finding): number {
  if (a.severity !== b.severity) return a.severity === "hard" ? -1 : 1;
  if (a.occurrences !== b.occurrences) return b.occurrences - a.occurrences;
  return a.entity.localeCompare(b.entity);
}

export interface BibleLookups {
  characters: ReadonlyMap<string, RosterEntry>;
  world: ReadonlyMap<string, WorldElement>;
}

/**
 * The findings of one chapter, sorted. A person is looked up among the characters only, a place or
 * a group among the world elements only. A key found twice in one chapter (the model listing one
 * name twice) gives one finding, the first.
 */
export function detectContradictions(entities: readonly ExtractedEntity[], lookups: BibleLookups): Finding[] {
  const findings: Finding[] = [];
  const seen = new Set<string>();
  const add = (finding: Finding) => {
    if (seen.has(finding.dismissalKey)) return;
    seen.add(finding.dismissalKey);
    findings.push(finding);
  };
  for (const entity of entities) {
    const key = entity.name.toLowerCase();
    if (entity.type === "person") {
      const entry = lookups.characters.get(key);
      if (entry) attributeMismatches(entity, entry).forEach(add);
      else add(unknownFinding(entity));
    } else if (!lookups.world.has(key)) {
      add(unknownFinding(entity));
    }
  }
  return findings.sort(compareFindings);
}

/** A chapter's finding, named by the chapter. */
export function attachToChapter(finding: Finding, chapter: { id: string; title: string }): Finding {
  return { ...finding, id: `${chapter.id}:${finding.dismissalKey}`, chapterId: chapter.id, chapterTitle: chapter.title };
}

/** Everything the scan builds once from the story bible. */
export function bibleLookups(characters: readonly CharacterRow[], items: readonly WorldItemRow[], relationships: readonly RelationshipRow[]): BibleLookups {
  const roster = canonicalRoster(characters, relationshipAliases(relationships, nameMap(characters)));
  return { characters: characterLookup(roster), world: worldLookup(worldElements(items)) };
}
